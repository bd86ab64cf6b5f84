#pragma once
// What a chart draws of its axes, read back from the chart's own scene: the labels as they
// stand beside the plot, each with the axis value at its middle, and the grid lines across
// the plot. Nothing of the screen's own bookkeeping is used.

#include <QAbstractAxis>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QJsonObject>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

#include <gtest/gtest.h>

struct TDrawnLabel {
    QString Text;
    double Value = 0;   // the axis value at the label's middle
};

inline std::ostream& operator<<(std::ostream& os, const TDrawnLabel& l)
{
    return os << l.Text.toStdString() << "@" << l.Value;
}

// Lists of labels read as text in failure messages.
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << "{" << list.join(QStringLiteral(", ")).toStdString() << "}";
}

namespace DrawnChart {

// The charts' layouts and their axes' geometry are brought up to date first.
inline void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

inline bool Range(QAbstractAxis* axis, double& min, double& max)
{
    if (auto* v = qobject_cast<QValueAxis*>(axis)) {
        min = v->min();
        max = v->max();
        return true;
    }
    if (auto* d = qobject_cast<QDateTimeAxis*>(axis)) {
        min = double(d->min().toMSecsSinceEpoch());
        max = double(d->max().toMSecsSinceEpoch());
        return true;
    }
    return false;
}

// The value that a chart position stands for on Axis, as the plot area maps it.
inline double ValueAt(QChart* chart, QAbstractAxis* axis, const QPointF& at)
{
    double min = 0, max = 0;
    Range(axis, min, max);
    const QRectF plot = chart->plotArea();
    if (axis->orientation() == Qt::Vertical)
        return min + (plot.bottom() - at.y()) / plot.height() * (max - min);
    return min + (at.x() - plot.left()) / plot.width() * (max - min);
}

}  // namespace DrawnChart

// The labels drawn for Axis, an axis attached to View's chart: every visible text item with
// text beside the plot on the axis' side, in the order of their values. An axis that is not
// attached to the chart, or hidden, draws none.
inline QList<TDrawnLabel> DrawnLabels(QChartView* view, QAbstractAxis* axis)
{
    DrawnChart::Settle();
    QChart* chart = view->chart();
    QList<TDrawnLabel> out;
    if (!chart->axes().contains(axis) || !axis->isVisible())
        return out;
    const QRectF plot = chart->plotArea();
    for (QGraphicsItem* item : view->scene()->items()) {
        QString text;
        if (auto* t = dynamic_cast<QGraphicsTextItem*>(item))
            text = t->toPlainText();
        else if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            text = s->text();
        else
            continue;
        if (text.isEmpty() || !item->isVisible())
            continue;
        const QRectF box = chart->mapFromScene(item->sceneBoundingRect()).boundingRect();
        const QPointF middle = box.center();
        bool beside = false;
        switch (axis->alignment()) {
        case Qt::AlignLeft:
            beside = box.right() <= plot.left() + 1 && middle.y() >= plot.top() - box.height() &&
                     middle.y() <= plot.bottom() + box.height();
            break;
        case Qt::AlignRight:
            beside = box.left() >= plot.right() - 1 && middle.y() >= plot.top() - box.height() &&
                     middle.y() <= plot.bottom() + box.height();
            break;
        case Qt::AlignBottom:
            beside = box.top() >= plot.bottom() - 1 && middle.x() >= plot.left() - box.width() &&
                     middle.x() <= plot.right() + box.width();
            break;
        default:
            break;
        }
        if (beside)
            out.append({text, DrawnChart::ValueAt(chart, axis, middle)});
    }
    std::sort(out.begin(), out.end(), [](const TDrawnLabel& a, const TDrawnLabel& b) { return a.Value < b.Value; });
    return out;
}

inline QStringList DrawnTexts(const QList<TDrawnLabel>& labels)
{
    QStringList texts;
    for (const TDrawnLabel& l : labels)
        texts << l.Text;
    return texts;
}

// The values of the grid lines drawn across the whole plot for Axis (lines across for a
// vertical axis, lines up for a horizontal one), each once, in order.
inline QList<double> DrawnGridLines(QChartView* view, QAbstractAxis* axis)
{
    DrawnChart::Settle();
    QChart* chart = view->chart();
    QList<double> out;
    if (!chart->axes().contains(axis) || !axis->isVisible() || !axis->isGridLineVisible())
        return out;
    const QRectF plot = chart->plotArea();
    const bool vertical = axis->orientation() == Qt::Vertical;
    QList<double> pixels;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* l = dynamic_cast<QGraphicsLineItem*>(item);
        if (!l || !l->isVisible() || l->pen().color() != axis->gridLineColor())
            continue;
        const QPointF a = chart->mapFromScene(l->mapToScene(l->line().p1()));
        const QPointF b = chart->mapFromScene(l->mapToScene(l->line().p2()));
        if (vertical && std::abs(a.y() - b.y()) < 0.01 && std::abs(std::abs(b.x() - a.x()) - plot.width()) < 1)
            pixels << a.y();
        else if (!vertical && std::abs(a.x() - b.x()) < 0.01 && std::abs(std::abs(b.y() - a.y()) - plot.height()) < 1)
            pixels << a.x();
    }
    for (double p : pixels) {
        const double v = DrawnChart::ValueAt(chart, axis, vertical ? QPointF(0, p) : QPointF(p, 0));
        out << v;
    }
    std::sort(out.begin(), out.end());
    // Lines drawn twice at one place count once.
    double min = 0, max = 0;
    DrawnChart::Range(axis, min, max);
    const double pixel = (max - min) / (vertical ? plot.height() : plot.width());
    out.erase(std::unique(out.begin(), out.end(), [&](double x, double y) { return std::abs(x - y) < pixel / 2; }),
              out.end());
    return out;
}

// The ticks a category axis holds: each label and the value it stands on.
inline QList<TDrawnLabel> HeldTicks(QAbstractAxis* axis)
{
    QList<TDrawnLabel> out;
    if (auto* c = qobject_cast<QCategoryAxis*>(axis))
        for (const QString& label : c->categoriesLabels())
            out.append({label, c->endValue(label)});
    return out;
}

// One axis as a chart must draw it: its range, and a label and a grid line at each value of
// Values reading the text of Labels, no other label and no other line but those along the
// plot's ends. A drawn label may stand up to 1.5 pixels off its value (labels sit on whole
// pixels).
inline ::testing::AssertionResult AxisDrawnAs(QChartView* view, QAbstractAxis* axis, double low, double high,
                                              const QList<double>& values, const QStringList& labels)
{
    double min = 0, max = 0;
    if (!DrawnChart::Range(axis, min, max))
        return ::testing::AssertionFailure() << "not a value axis";
    const double span = high - low;
    if (std::abs(min - low) > 1e-9 * std::max(1.0, std::abs(span)) || std::abs(max - high) > 1e-9 * std::max(1.0, std::abs(span)))
        return ::testing::AssertionFailure() << "range " << min << " to " << max << ", not " << low << " to " << high;
    if (values.size() != labels.size())
        return ::testing::AssertionFailure() << "the case gives " << values.size() << " values for " << labels.size() << " labels";
    // What the axis holds...
    const QList<TDrawnLabel> held = HeldTicks(axis);
    if (held.size() != values.size())
        return ::testing::AssertionFailure() << "the axis holds " << held.size() << " ticks: "
                                             << DrawnTexts(held).join(QLatin1Char(' ')).toStdString();
    for (qsizetype i = 0; i < held.size(); ++i)
        if (held[i].Text != labels[i] || std::abs(held[i].Value - values[i]) > 1e-9 * std::max(1.0, std::abs(span)))
            return ::testing::AssertionFailure() << "tick " << i << " is " << held[i] << ", not "
                                                 << labels[i].toStdString() << "@" << values[i];
    // ... and what it draws.
    const QRectF plot = view->chart()->plotArea();
    const double pixel = (high - low) / (axis->orientation() == Qt::Vertical ? plot.height() : plot.width());
    const QList<TDrawnLabel> drawn = DrawnLabels(view, axis);
    if (DrawnTexts(drawn) != labels)
        return ::testing::AssertionFailure() << "drawn labels " << DrawnTexts(drawn).join(QLatin1Char(' ')).toStdString()
                                             << ", not " << labels.join(QLatin1Char(' ')).toStdString();
    for (qsizetype i = 0; i < drawn.size(); ++i)
        if (std::abs(drawn[i].Value - values[i]) > 1.5 * pixel)
            return ::testing::AssertionFailure() << "label " << drawn[i] << " is drawn " << (drawn[i].Value - values[i]) / pixel
                                                 << " pixels off " << values[i];
    if (axis->isGridLineVisible()) {
        // A category axis draws lines along both ends of the plot besides its ticks'.
        QList<double> lines;
        for (double line : DrawnGridLines(view, axis)) {
            const bool edge = std::abs(line - low) < pixel / 2 || std::abs(line - high) < pixel / 2;
            const bool tick = std::any_of(values.begin(), values.end(), [&](double v) { return std::abs(v - line) < pixel; });
            if (tick || !edge)
                lines << line;
        }
        if (lines.size() != values.size())
            return ::testing::AssertionFailure() << lines.size() << " grid lines drawn for " << values.size() << " ticks";
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (std::abs(lines[i] - values[i]) > pixel)
                return ::testing::AssertionFailure() << "grid line " << i << " at " << lines[i] << ", not " << values[i];
    }
    return ::testing::AssertionSuccess();
}

// The values Low + k * (High - Low) / 8 for k = 0 to 8: nine ticks an eighth of the range apart.
inline QList<double> NineTicks(double low, double high)
{
    QList<double> values;
    for (int k = 0; k <= 8; ++k)
        values << low + k * (high - low) / 8;
    return values;
}

// The odds axes of the bet charts, for a known range: labels in "0.##", and in "0.###" with log
// odds, never with trailing zeros.
// The bars a chart paints in Colour, read from its picture along a row of pixels just above
// the foot of the plot: each bar's first and last column in the view. A line drawn across a
// bar (no more than Gap pixels wide) does not break it in two.
struct TPaintedBar {
    int Left = 0, Right = 0;
    int Width() const { return Right - Left + 1; }
};
inline QList<TPaintedBar> PaintedBars(QChartView* view, const QColor& colour, int gap = 4)
{
    DrawnChart::Settle();
    const QImage picture = view->grab().toImage();
    QChart* chart = view->chart();
    const QRect plot = view->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
    const int y = plot.bottom() - 4;
    const auto near = [&](int x) {
        const QColor c = picture.pixelColor(x, y);
        return std::abs(c.red() - colour.red()) <= 8 && std::abs(c.green() - colour.green()) <= 8 &&
               std::abs(c.blue() - colour.blue()) <= 8;
    };
    QList<TPaintedBar> bars;
    for (int x = std::max(0, plot.left()); x <= std::min(plot.right(), picture.width() - 1); ++x) {
        if (!near(x))
            continue;
        if (!bars.isEmpty() && x - bars.last().Right <= gap + 1)
            bars.last().Right = x;
        else
            bars.append({x, x});
    }
    return bars;
}

struct TOddsAxisCase {
    bool LogOdds;
    double Low, High;
    QStringList Labels;
};
inline const QList<TOddsAxisCase>& OddsAxisCases()
{
    static const QList<TOddsAxisCase> cases{
        {false, 2.0, 2.64, {"2", "2.08", "2.16", "2.24", "2.32", "2.4", "2.48", "2.56", "2.64"}},
        {true, 0.125, 0.5, {"0.125", "0.172", "0.219", "0.266", "0.313", "0.359", "0.406", "0.453", "0.5"}},
    };
    return cases;
}

// For each known odds range: Next makes the gateway send the range with the coming chart
// reply, a click on the log-odds box (ticked or not as the case asks) reloads the chart, and
// the odds axis is checked as drawn.
inline void ExpectOddsAxesDrawn(QCheckBox* logOdds, QChartView* view, QAbstractAxis* axis,
                                const std::function<void(const QJsonObject& fields)>& next)
{
    for (const TOddsAxisCase& c : OddsAxisCases()) {
        SCOPED_TRACE(c.LogOdds ? "log odds" : "odds");
        if (logOdds->isChecked() == c.LogOdds)
            QTest::mouseClick(logOdds, Qt::LeftButton);
        next(QJsonObject{{"LowestOdds", c.Low}, {"HighestOdds", c.High}});
        QTest::mouseClick(logOdds, Qt::LeftButton);
        ASSERT_EQ(logOdds->isChecked(), c.LogOdds);
        EXPECT_TRUE(AxisDrawnAs(view, axis, c.Low, c.High, NineTicks(c.Low, c.High), c.Labels));
    }
}
