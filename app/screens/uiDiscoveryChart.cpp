#include "uiDiscoveryChart.h"

#include "uqzArea.h"
#include "uqzOLEControl.h"
#include "uqzBase.h"
#include "uqzStrings.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr double HourDays = 1.0 / 24.0;
// How near (pixels) a right click must be to a market line to ask for that line's help.
constexpr double SeriesHitDistance = 4.0;
// The date axis shows at most this many labels, however small its increment.
constexpr int MaxBottomTicks = 12;
constexpr int LabelGap = 20;

qint64 ToMSecs(TDateTime t)
{
    return DateTimeOf(t).toMSecsSinceEpoch();
}

TDateTime FromMSecs(qreal ms)
{
    return ToDateTime(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms))));
}

QString QtNumberFormat(const QString& pattern)
{
    const int decimals = int(pattern.count(QLatin1Char('#')));
    return pattern.isEmpty() ? QStringLiteral("%g") : QStringLiteral("%.%1f").arg(decimals);
}

double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p - a).x() * ab.x() + (p - a).y() * ab.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

}


std::vector<TChartPoint> ReadPoints(const QByteArray& packed)
{
    std::vector<TChartPoint> points;
    TStringMultiArray rows;
    try {
        TSplice::Unpack(packed, rows);
    } catch (const Exception&) {
        return points;
    }
    points.reserve(size_t(rows.size()));
    for (const TStringArray& row : rows) {
        TChartPoint p;
        if (row.size() < 2 || !TryDecimalNumber(row[0], p.Time) || !TryDecimalNumber(row[1], p.Value))
            continue;
        points.push_back(p);
    }
    return points;
}

std::vector<TChartPoint> ReadStrictPoints(const QByteArray& packed)
{
    std::vector<TChartPoint> points;
    if (packed.isEmpty())
        return points;
    TStringMultiArray rows;
    TSplice::Unpack(packed, rows);
    points.reserve(rows.size());
    for (const TStringArray& row : rows) {
        TChartPoint p;
        if (row.size() < 2 || !TryDecimalNumber(row[0], p.Time) || !TryDecimalNumber(row[1], p.Value))
            throw EConvertError(QStringLiteral("'%1' is not a chart point")
                                    .arg(QString::fromUtf8(row.isEmpty() ? QByteArray() : row.join(';'))));
        points.push_back(p);
    }
    return points;
}

QList<QPointF> StairsPoints(const std::vector<TChartPoint>& points)
{
    QList<QPointF> line;
    line.reserve(qsizetype(points.size()));
    for (const TChartPoint& p : points)
        line.append(QPointF(qreal(ToMSecs(p.Time)), p.Value));
    return StairPoints(line);
}

QString FormatNumber(const QString& pattern, double value)
{
    return pattern.isEmpty() ? QString::number(value) : FormatFloat(pattern, value);
}

// ---- the chart ----

TDiscoveryChart::TDiscoveryChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("chOdds"));
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
    setRubberBand(QChartView::NoRubberBand);
    setDragMode(QGraphicsView::NoDrag);
    QChart* c = chart();
    c->legend()->hide();
    c->setTitle(QString());
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(2, 2, 2, 2));
    c->setBackgroundRoundness(0);

    axisBottom = new QDateTimeAxis(c);
    axisBottom->setFormat(QString::fromLatin1(DiscoveryFormat::DayAxis));
    axisBottom->setVisible(false);
    axisLeft = new QValueAxis(c);
    axisLeft->setLabelFormat(QtNumberFormat(leftFormat_));
    QPen grid = axisLeft->gridLinePen();
    grid.setStyle(Qt::DotLine);
    axisLeft->setGridLinePen(grid);
    c->addAxis(axisBottom, Qt::AlignBottom);
    c->addAxis(axisLeft, Qt::AlignLeft);

    seBest = NewStairs(MarketLineColour, 2, Qt::SolidLine);
    seBest->setObjectName(QStringLiteral("seBest"));
    SetHelpKeyword(seBest, QStringLiteral("Best Odds Series"));
    seWorst = NewStairs(MarketLineColour, 2, Qt::SolidLine);
    seWorst->setObjectName(QStringLiteral("seWorst"));
    SetHelpKeyword(seWorst, QStringLiteral("Worst Odds Series"));
    seAverage = NewStairs(AverageLineColour, 2, Qt::DotLine);
    seAverage->setObjectName(QStringLiteral("seAverage"));
    SetHelpKeyword(seAverage, QStringLiteral("Average Odds Series"));
    for (QLineSeries* s : {seBest, seWorst, seAverage})
        s->setName(HelpKeyword(s));
    SetHelpKeyword(this, QStringLiteral("Odds Discovery Chart"));

    const TDateTime now = ToDateTime(QDateTime::currentDateTime());
    SetBottomBounds(now - 1, now);
    SetLeftBounds(1, 2);
}

TDiscoveryChart::~TDiscoveryChart() = default;

QLineSeries* TDiscoveryChart::NewStairs(TColour colour, qreal width, Qt::PenStyle style)
{
    auto* s = new QLineSeries(chart());
    QPen pen(ToQColor(colour));
    pen.setWidthF(width);
    pen.setStyle(style);
    s->setPen(pen);
    s->setPointsVisible(false);
    s->setPointLabelsVisible(false);
    chart()->addSeries(s);
    s->attachAxis(axisBottom);
    s->attachAxis(axisLeft);
    return s;
}

void TDiscoveryChart::SetSeriesPoints(QLineSeries* series, const std::vector<TChartPoint>& points)
{
    series->replace(StairsPoints(points));
}

QLineSeries* TDiscoveryChart::AddLine(TColour colour, const std::vector<TChartPoint>& points)
{
    QLineSeries* s = NewStairs(colour, 1, Qt::SolidLine);
    SetSeriesPoints(s, points);
    return s;
}

void TDiscoveryChart::FreeSeries(QLineSeries* series)
{
    if (!series)
        return;
    if (series->chart())
        series->chart()->removeSeries(series);
    delete series;
}

void TDiscoveryChart::SetSeriesColour(QLineSeries* series, TColour colour)
{
    QPen pen = series->pen();
    pen.setColor(ToQColor(colour));
    series->setPen(pen);
}

void TDiscoveryChart::SetLeftBounds(double a, double b)
{
    axisLeft->setRange(std::min(a, b), std::max(a, b));
    if (leftIncrement_ > 0)
        axisLeft->setTickAnchor(axisLeft->min());
}

void TDiscoveryChart::SetBottomBounds(TDateTime a, TDateTime b)
{
    axisBottom->setRange(DateTimeOf(std::min(a, b)), DateTimeOf(std::max(a, b)));
    ApplyBottomTicks();
}

double TDiscoveryChart::LeftMin() const { return axisLeft->min(); }
double TDiscoveryChart::LeftMax() const { return axisLeft->max(); }
TDateTime TDiscoveryChart::BottomMin() const { return ToDateTime(axisBottom->min()); }
TDateTime TDiscoveryChart::BottomMax() const { return ToDateTime(axisBottom->max()); }

void TDiscoveryChart::SetBottomMin(TDateTime value)
{
    SetBottomBounds(value, std::max(value, BottomMax()));
}

void TDiscoveryChart::SetBottomMax(TDateTime value)
{
    SetBottomBounds(std::min(value, BottomMin()), value);
}

void TDiscoveryChart::SetLeftStyle(double increment, const QString& format)
{
    leftIncrement_ = increment;
    leftFormat_ = format;
    axisLeft->setLabelFormat(QtNumberFormat(format));
    if (increment > 0) {
        axisLeft->setTickType(QValueAxis::TicksDynamic);
        axisLeft->setTickAnchor(axisLeft->min());
        axisLeft->setTickInterval(increment);
    } else {
        axisLeft->setTickType(QValueAxis::TicksFixed);
        axisLeft->setTickCount(5);
    }
}

void TDiscoveryChart::SetBottomStyle(double incrementDays, const QString& format)
{
    bottomIncrement_ = incrementDays;
    bottomFormat_ = format;
    axisBottom->setFormat(format);
    ApplyBottomTicks();
}

void TDiscoveryChart::ApplyBottomTicks()
{
    // The date axis counts ticks rather than stepping by an increment: as many as the
    // increment gives, within what fits.
    const double span = BottomMax() - BottomMin();
    int ticks = bottomIncrement_ > 0 ? int(span / bottomIncrement_) + 1 : 5;
    // Labels keep LabelGap pixels apart.
    const QFontMetrics metrics(axisBottom->labelsFont());
    const int label = metrics.horizontalAdvance(QLocale::c().toString(axisBottom->min(), bottomFormat_)) + LabelGap;
    const double width = PlotRect().width() > 0 ? PlotRect().width() : double(this->width());
    ticks = std::min(ticks, int(width / std::max(1, label)) + 1);
    axisBottom->setTickCount(std::clamp(ticks, 2, MaxBottomTicks));
}

void TDiscoveryChart::ZoomTo(const QRectF& rect)
{
    const QRectF r = rect.normalized().intersected(PlotRect());
    if (r.width() < 2 || r.height() < 2)
        return;
    const QPointF a = chart()->mapToValue(chart()->mapFromParent(mapToScene(r.topLeft().toPoint())), seBest);
    const QPointF b = chart()->mapToValue(chart()->mapFromParent(mapToScene(r.bottomRight().toPoint())), seBest);
    if (!zoomed_) {
        preZoomLeft_[0] = LeftMin();
        preZoomLeft_[1] = LeftMax();
        preZoomBottom_[0] = BottomMin();
        preZoomBottom_[1] = BottomMax();
    }
    zoomed_ = true;
    axisLeft->setRange(std::min(a.y(), b.y()), std::max(a.y(), b.y()));
    axisBottom->setRange(QDateTime::fromMSecsSinceEpoch(qint64(std::min(a.x(), b.x()))),
                         QDateTime::fromMSecsSinceEpoch(qint64(std::max(a.x(), b.x()))));
    Fire(OnZoom);
    ApplyBottomTicks();
}

void TDiscoveryChart::UndoZoom()
{
    if (zoomed_) {
        zoomed_ = false;
        axisLeft->setRange(preZoomLeft_[0], preZoomLeft_[1]);
        axisBottom->setRange(DateTimeOf(preZoomBottom_[0]), DateTimeOf(preZoomBottom_[1]));
    }
    Fire(OnUndoZoom);
    ApplyBottomTicks();
}

QRectF TDiscoveryChart::PlotRect() const
{
    const QRectF area = chart()->plotArea();
    const QPointF tl = mapFromScene(chart()->mapToScene(area.topLeft()));
    const QPointF br = mapFromScene(chart()->mapToScene(area.bottomRight()));
    return QRectF(tl, br);
}

bool TDiscoveryChart::PointToValues(const QPoint& pos, TDateTime& time, double& value) const
{
    if (!PlotRect().contains(pos))
        return false;
    const QPointF v = chart()->mapToValue(chart()->mapFromScene(mapToScene(pos)), seBest);
    time = FromMSecs(v.x());
    value = v.y();
    return true;
}

QLineSeries* TDiscoveryChart::SeriesAt(const QPoint& pos) const
{
    for (QLineSeries* s : {seBest, seAverage, seWorst}) {
        if (!s->isVisible() || s->count() == 0)
            continue;
        const QList<QPointF> pts = s->points();
        QPointF prev = mapFromScene(chart()->mapToScene(chart()->mapToPosition(pts[0], s)));
        if (pts.size() == 1 && SegmentDistance(pos, prev, prev) <= SeriesHitDistance)
            return s;
        for (qsizetype i = 1; i < pts.size(); ++i) {
            const QPointF next = mapFromScene(chart()->mapToScene(chart()->mapToPosition(pts[i], s)));
            if (SegmentDistance(pos, prev, next) <= SeriesHitDistance)
                return s;
            prev = next;
        }
    }
    return nullptr;
}

void TDiscoveryChart::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (QLineSeries* s = SeriesAt(pos)) {
            ChartHelpArmed = false;
            Fire(OnHelp, static_cast<QObject*>(s));
        } else {
            ChartHelpArmed = true;
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        dragStart_ = pos;
        dragging_ = true;
        if (!band_)
            band_ = new QRubberBand(QRubberBand::Rectangle, this);
        band_->setGeometry(QRect(pos, QSize()));
        band_->show();
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void TDiscoveryChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_ && band_)
        band_->setGeometry(QRect(dragStart_, pos).normalized());
    Fire(OnMouseMove, pos);
    event->accept();
}

void TDiscoveryChart::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (ChartHelpArmed) {
            ChartHelpArmed = false;
            Fire(OnHelp, static_cast<QObject*>(this));
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        if (band_)
            band_->hide();
        // Dragging down and to the right zooms in; up or to the left undoes the zoom.
        if (pos.x() > dragStart_.x() && pos.y() > dragStart_.y())
            ZoomTo(QRectF(dragStart_, pos));
        else if (pos != dragStart_)
            UndoZoom();
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void TDiscoveryChart::leaveEvent(QEvent* event)
{
    QChartView::leaveEvent(event);
    Fire(OnMouseLeave);
}

void TDiscoveryChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    ApplyBottomTicks();
}

void TDiscoveryChart::paintEvent(QPaintEvent* event)
{
    QChartView::paintEvent(event);
    if (!ChartDrawn) {
        ChartDrawn = true;
        Fire(OnFirstDraw);
    }
}
