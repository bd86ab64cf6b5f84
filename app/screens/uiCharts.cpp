/*
 * Turns packed text into chart points, draws stairs and bars as outlines, works out axis ticks and
 * finds the series under the mouse. Number text goes through a strict parser, so one bad value
 * throws EConvertError and the caller gets no list at all. Ticks come from StepTicks or
 * RoundTicks, take their text from FormatFloat and reach the axis through SetAxisTicks, which
 * drops those the axis cannot hold. Time axes count milliseconds since 1970 in UTC, so an x given
 * as a day number has to pass through ChartTime to line up with a range set by SetTimeRange.
 */
#include "uiCharts.h"

#include "uiGridRules.h"
#include "uqzStrings.h"
#include "uqzWidgets.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPieSeries>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {
// Days from 30 December 1899 to 1 January 1970.
constexpr double UnixEpochDay = 25569.0;
constexpr double MSecsPerDay = 86400000.0;

EConvertError NotANumber(const QByteArray& text)
{
    return EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromUtf8(text)));
}
}  // namespace

bool TryDecimalNumber(const QByteArray& text, double& value)
{
    static const QRegularExpression Pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QByteArray t = text.trimmed();
    if (!Pattern.match(QString::fromLatin1(t)).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);   // QByteArray reads the C locale's way
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double DecimalNumber(const QByteArray& text)
{
    double value = 0;
    if (!TryDecimalNumber(text, value))
        throw NotANumber(text);
    return value;
}

qint32 DecimalInteger(const QByteArray& text)
{
    return GridRules::StrictInt(text);   // the grid reads its record ids the same way
}

// Columns after the second are ignored, and the order of the rows is kept. The x values stay as
// they were sent, with no conversion to chart time.
QList<QPointF> UnpackPoints(const QByteArray& packed)
{
    TStringMultiArray table;
    TSplice::Unpack(packed, table);
    QList<QPointF> points;
    points.reserve(table.size());
    for (const TStringArray& row : table) {
        if (row.size() < 2)
            throw EConvertError(QStringLiteral("A point needs two values"));
        points.append(QPointF(DecimalNumber(row[0]), DecimalNumber(row[1])));
    }
    return points;
}

namespace {
// Value rounded half away from zero to Decimals places, taken from its 15 significant digits
// (so 1.9275, held in binary a hair below, still rounds up), as fixed-point text.
QString RoundDecimal(double value, int decimals)
{
    // For 1.9275 to 3 places the digits are 192750000000000 and the exponent is 0, so keep is 4.
    // The kept digits are 1927, the next one is 5, and the result is 1.928.
    const QString e = QString::number(std::abs(value), 'e', 14);   // d.dddddddddddddde±x
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(at);
    digits.remove(QLatin1Char('.'));
    int exponent = e.mid(at + 1).toInt();
    // digits[0] stands at 10^exponent; keep those down to 10^-decimals.
    int keep = exponent + 1 + decimals;
    // Here even the first digit lies more than one place below the last one shown, so it cannot
    // round up. With keep at exactly 0 it still can: 0.06 to 1 place keeps no digits, the 6 sets
    // up, and the carry below makes 0.1.
    if (keep < 0)
        return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
    QString kept = digits.left(keep).leftJustified(keep, QLatin1Char('0'));
    bool up = keep < digits.size() && digits.at(keep) >= QLatin1Char('5');
    for (qsizetype i = kept.size() - 1; up && i >= 0; --i) {
        if (kept[i] == QLatin1Char('9')) {
            kept[i] = QLatin1Char('0');
        } else {
            kept[i] = QChar(kept[i].unicode() + 1);
            up = false;
        }
    }
    // The carry ran out past the first digit, so the number gains one: 9.96 to 1 place goes from
    // 99 to 00, then to 100, and reads 10.0.
    if (up) {
        kept.prepend(QLatin1Char('1'));
        ++exponent;
    }
    // kept holds the digits from 10^(exponent) (or 10^0 when smaller) down to 10^-decimals.
    int intDigits = int(kept.size()) - decimals;
    // Values below 1 lack their leading zeros. 0.05 to 2 places keeps just "5", so intDigits is
    // -1; two zeros are put in front, and "005" splits into 0 and 05.
    if (intDigits <= 0) {
        kept.prepend(QString(1 - intDigits, QLatin1Char('0')));
        intDigits = 1;
    }
    QString text = kept.left(intDigits);
    if (decimals > 0)
        text += QLatin1Char('.') + kept.mid(intDigits);
    bool zero = true;
    for (QChar c : kept)
        zero = zero && c == QLatin1Char('0');
    // A negative value that rounds to nothing loses its sign, so -0.004 to 2 places reads 0.00 and
    // not -0.00.
    return value < 0 && !zero ? QLatin1Char('-') + text : text;
}
}  // namespace

// Only the part of the format after the point counts: a 0 there is a digit that stays, any other
// character one that goes when it is a trailing zero. With "0.##", 2.5 gives "2.5" and 2 gives
// "2"; with "0.0#", 2 gives "2.0". An empty format falls back to Qt's default of six significant
// digits.
QString FormatFloat(const QString& format, double value)
{
    if (format.isEmpty())
        return QString::number(value);
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const QString decimals = point < 0 ? QString() : format.mid(point + 1);
    const int shown = int(decimals.size());
    const int fixed = int(decimals.count(QLatin1Char('0')));
    QString text = RoundDecimal(value, shown);
    if (shown > fixed) {
        // Drop trailing zeros of the optional digits, then a point left alone.
        qsizetype cut = text.size();
        for (int k = 0; k < shown - fixed && text.at(cut - 1) == QLatin1Char('0'); ++k)
            --cut;
        if (text.at(cut - 1) == QLatin1Char('.'))
            --cut;
        text.truncate(cut);
    }
    return text;
}

// The fraction of the day number is the time of day, so 25569.5 becomes 43200000, noon on 1
// January 1970.
qreal ChartTime(double dayNumber)
{
    return (dayNumber - UnixEpochDay) * MSecsPerDay;
}

void SetTimeRange(QDateTimeAxis* axis, double first, double last)
{
    const QTimeZone utc = QTimeZone::utc();
    axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ChartTime(first))), utc),
                   QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ChartTime(last))), utc));
}

// Holds the previous y until the next x and then steps: (1,2), (3,5) becomes (1,2), (3,2), (3,5).
// The extra point must come before the real one, or the line would slope. An empty list stays
// empty.
QList<QPointF> StairPoints(const QList<QPointF>& points)
{
    QList<QPointF> out;
    out.reserve(points.size() * 2);
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            out.append(QPointF(points[i].x(), points[i - 1].y()));
        out.append(points[i]);
    }
    return out;
}

QList<QPointF> BarOutline(const QList<QPointF>& points, qreal width)
{
    // Without a given width, bars take 0.7 of the smallest gap between neighbouring points, so
    // that the closest two do not touch: x values 0, 1 and 3 give 0.7. Points at the same x are
    // passed over, since a zero gap would leave no width. A single point gets a width of 1 axis
    // unit.
    if (width <= 0) {
        qreal gap = 0;
        for (qsizetype i = 1; i < points.size(); ++i) {
            const qreal d = std::abs(points[i].x() - points[i - 1].x());
            if (d > 0 && (gap == 0 || d < gap))
                gap = d;
        }
        width = gap > 0 ? gap * 0.7 : 1;
    }
    QList<QPointF> out;
    out.reserve(points.size() * 4);
    for (const QPointF& p : points) {
        const qreal left = p.x() - width / 2, right = p.x() + width / 2;
        // Four corners per bar, beginning and ending at 0, so consecutive bars join along the base
        // line and one series can hold them all.
        out << QPointF(left, 0) << QPointF(left, p.y()) << QPointF(right, p.y()) << QPointF(right, 0);
    }
    return out;
}

void SetBars(QAreaSeries* bars, const QList<QPointF>& points)
{
    // The upper series is made on first use, with bars as its parent, and later calls just replace
    // its points.
    QLineSeries* upper = bars->upperSeries();
    if (!upper) {
        upper = new QLineSeries(bars);
        bars->setUpperSeries(upper);
    }
    upper->replace(BarOutline(points));
}

// Widens the axis so the outer halves of the first and last bars are not cut off; it never narrows
// it. The outline has to run in ascending x, because its first and last points are taken as the
// outer edges.
void HoldBars(QDateTimeAxis* axis, const QList<QPointF>& outline)
{
    if (outline.isEmpty())
        return;
    const QDateTime min = axis->min(), max = axis->max();
    const qint64 low = std::min(min.toMSecsSinceEpoch(), qint64(std::floor(outline.first().x())));
    const qint64 high = std::max(max.toMSecsSinceEpoch(), qint64(std::ceil(outline.last().x())));
    // Each end in the time representation it had.
    axis->setRange(min.addMSecs(low - min.toMSecsSinceEpoch()), max.addMSecs(high - max.toMSecsSinceEpoch()));
}

// Ticks stand at from plus whole multiples of increment, and from may lie outside the range: with
// from 0, increment 5 and a range of 3 to 10 they are 5 and 10.
QList<TAxisTick> StepTicks(double low, double high, double from, double increment, const QString& format)
{
    QList<TAxisTick> ticks;
    // Written as negations so that a NaN also ends here with no ticks.
    if (!(increment > 0) || !(high >= low))
        return ticks;
    // A tick that misses an end by rounding alone stands on that end.
    const double slack = increment * 1e-9;
    const double first = std::ceil((low - from) / increment - 1e-9);
    for (double k = first;; ++k) {
        // Multiplied afresh for each tick, so rounding errors do not add up along the axis.
        double value = from + k * increment;
        if (value > high + slack)
            break;
        if (std::abs(value - low) <= slack)
            value = low;
        if (std::abs(value - high) <= slack)
            value = high;
        if (value >= low)
            ticks.append({value, FormatFloat(format, value)});
        if (ticks.size() > 10000)   // an increment far too small for its range
            break;
    }
    return ticks;
}

namespace {
// These two return the multiple's number, not its value. The small allowance makes up for
// division: 0.3 / 0.1 comes out just below 3, and a plain floor would lose that last tick.
double FirstMultiple(double low, double step) { return std::ceil(low / step - 1e-9); }
double LastMultiple(double high, double step) { return std::floor(high / step + 1e-9); }
}  // namespace

// Finds the smallest step of 1, 2 or 5 times a power of ten that puts no more than most multiples
// in the range. For 0 to 10 with most 6 it starts at 0.1, passes 1 with its 11 ticks, and settles
// on 2 with 6. An empty range or a most below 1 gives 0, which RoundTicks takes as no ticks.
double RoundStep(double low, double high, int most)
{
    if (!(high > low) || most < 1)
        return 0;
    // From a tenth of the power of ten below the range's share of a tick upwards.
    double power = std::pow(10.0, std::floor(std::log10((high - low) / most)) - 1);
    double step = power;
    for (int i = 0; i < 40; ++i, power *= 10)
        for (double factor : {1.0, 2.0, 5.0}) {
            step = power * factor;
            if (LastMultiple(high, step) - FirstMultiple(low, step) + 1 <= most)
                return step;
        }
    return step;
}

// A step of 0.05 gives "0.##", 0.1 gives "0.#" and 20 gives "0". The allowance keeps a power of
// ten whose logarithm lands a hair low from gaining a decimal. The count fits steps with one
// significant digit, as RoundStep returns.
QString StepFormat(double step)
{
    if (!(step > 0))
        return QStringLiteral("0");
    // The step's decimals: a round step is a whole number of its own power of ten.
    const int decimals = std::max(0, -int(std::floor(std::log10(step) + 1e-9)));
    return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('#'));
}

QList<TAxisTick> RoundTicks(double low, double high, int most, const QString& format)
{
    const double step = RoundStep(low, high, most);
    if (!(step > 0))
        return {};
    QList<TAxisTick> ticks;
    for (double k = FirstMultiple(low, step); k <= LastMultiple(high, step); ++k) {
        // k * step, not a running sum, so that every tick is its round value; never -0.
        const double value = std::clamp(k * step, low, high) + 0.0;
        ticks.append({value, FormatFloat(format, value)});
    }
    return ticks;
}

// Each tick is the end value of a category. QCategoryAxis ignores a repeated label or an end value
// that does not rise, so such ticks are filtered out first and kept matches what the axis will
// hold. Ticks must come in ascending order.
void SetAxisTicks(QCategoryAxis* axis, double low, double high, const QList<TAxisTick>& ticks)
{
    QList<TAxisTick> kept;
    QSet<QString> labels;
    for (const TAxisTick& tick : ticks) {
        if (tick.Value < low || tick.Value > high || (!kept.isEmpty() && tick.Value <= kept.last().Value))
            continue;
        // Labels name their categories, so two ticks that read alike keep only the first.
        if (labels.contains(tick.Label))
            continue;
        labels.insert(tick.Label);
        kept.append(tick);
    }
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The same ticks again: nothing to lay out anew.
    if (kept == AxisTicks(axis) && (kept.isEmpty() || axis->startValue() == kept.first().Value)) {
        // The range may have moved although the ticks did not, so it is set in this case too.
        axis->setRange(low, high);
        return;
    }
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    axis->setRange(low, high);
    // The start must be set before the first append, which uses it as the lower end of the first
    // category.
    if (!kept.isEmpty())
        axis->setStartValue(kept.first().Value);
    for (const TAxisTick& tick : kept)
        axis->append(tick.Label, tick.Value);
    // Appending may have stretched the range to a category's end.
    axis->setRange(low, high);
}

// Reads back what SetAxisTicks wrote, in the same order, so the two lists can be compared. The
// cast is there because categoriesLabels is not a const method.
QList<TAxisTick> AxisTicks(const QCategoryAxis* axis)
{
    auto* a = const_cast<QCategoryAxis*>(axis);
    QList<TAxisTick> ticks;
    for (const QString& label : a->categoriesLabels())
        ticks.append({a->endValue(label), label});
    return ticks;
}

// A flat range is widened by 1 both ways, so 5 to 5 becomes 4 to 6. Eight equal steps from low
// then give up to nine ticks; those whose labels read alike under a coarse format are thinned out
// by SetAxisTicks.
void SetValueAxis(QCategoryAxis* axis, double low, double high, const QString& format)
{
    if (!(high > low)) {
        low -= 1;
        high += 1;
    }
    SetAxisTicks(axis, low, high, StepTicks(low, high, low, (high - low) / 8, format));
}

QStringList AxisLabels(const QCategoryAxis* axis)
{
    return const_cast<QCategoryAxis*>(axis)->categoriesLabels();
}

void StyleValueAxis(QCategoryAxis* axis)
{
    QFont small = axis->labelsFont();
    small.setPointSize(7);
    axis->setLabelsFont(small);
    axis->setTruncateLabels(false);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
}

// ---- the chart view ----

TChartView::TChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent)
{
    setRubberBand(QChartView::NoRubberBand);
    setRenderHint(QPainter::Antialiasing);
    setMouseTracking(true);
}

namespace {
// Projects p onto the segment and clamps to its ends, so beyond an end the distance is to that
// end: from (13,4) to the segment (0,0)-(10,0) it is 5. A segment of no length counts as the point
// a.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length = QPointF::dotProduct(ab, ab);
    const double t = length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::sqrt(QPointF::dotProduct(d, d));
}
}  // namespace

QAbstractSeries* TChartView::SeriesAt(const QPoint& position) const
{
    QChart* c = chart();
    // The mouse position and the series points are both brought into the chart's coordinates, so
    // the distances below are measured on screen and not in axis values.
    const QPointF at = c->mapFromScene(mapToScene(position));
    if (!c->plotArea().contains(at))
        return nullptr;
    const QList<QAbstractSeries*> all = c->series();
    // The series drawn last lies on top.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        QAbstractSeries* series = *it;
        if (!series->isVisible())
            continue;
        if (auto* line = qobject_cast<QLineSeries*>(series)) {
            const QList<QPointF> points = line->points();
            for (qsizetype i = 1; i < points.size(); ++i)
                if (SegmentDistance(at, c->mapToPosition(points[i - 1], line), c->mapToPosition(points[i], line)) <= 3)
                    return series;
        } else if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            QPolygonF shape;
            for (const QPointF& p : area->upperSeries()->points())
                shape << c->mapToPosition(p, area);
            // The outline is open along the base, but containsPoint treats a polygon as closed.
            // Gaps between bars do not count as a hit.
            if (shape.containsPoint(at, Qt::OddEvenFill))
                return series;
        } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            const QRectF plot = c->plotArea();
            const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(),
                                 plot.top() + plot.height() * pie->verticalPosition());
            // The pie size is a share of the shorter side: a plot of 300 by 200 with size 0.7
            // gives a radius of 70. The whole disc counts, whichever slice is hit.
            const double radius = std::min(plot.width(), plot.height()) * pie->pieSize() / 2;
            const QPointF d = at - centre;
            if (std::sqrt(QPointF::dotProduct(d, d)) <= radius)
                return series;
        }
    }
    return nullptr;
}

void TChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        Fire(OnRightDown);
        event->accept();
        return;
    }
    event->accept();   // no zoom, no panning
}

// Help comes on release and OnRightDown on press, so a right click fires them in that order.
// Releasing another button does nothing.
void TChartView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::RightButton)
        return;
    if (QAbstractSeries* series = SeriesAt(event->position().toPoint()))
        Fire(OnSeriesHelp, series);
    else
        Fire(OnChartHelp);
}

void TChartView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

// Accepted so that the right click does not go on to a parent widget as a menu request.
void TChartView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}
