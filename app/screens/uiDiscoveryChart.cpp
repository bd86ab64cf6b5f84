/*
 * Draws stepped odds lines over time on two shared axes and handles the mouse: reading values,
 * dragging out a zoom, undoing it and asking for help. Packed bytes become points, points become
 * stairs in axis units, and the stairs go into series attached to both axes. The bottom axis
 * counts milliseconds since the epoch while callers speak TDateTime, so times are converted at the
 * edges. Range changes go through ShowView, which sets both axes and then rebuilds their ticks. A
 * zoom or its undo is a timed move between two views; setting bounds first finishes a move under
 * way, so that new bounds are not overwritten by a later tick.
 */
#include "uiDiscoveryChart.h"

#include "uqzArea.h"
#include "uqzBase.h"
#include "uqzDates.h"
#include "uqzOLEControl.h"
#include "uqzStrings.h"
#include "uqzTimer.h"

#include <QMouseEvent>
#include <QRubberBand>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

namespace {

constexpr double HoursPerDay = 24;
// How near (pixels) a right click must be to a market line to ask for that line's help.
constexpr double SeriesHitDistance = 4.0;
// The least room between two date labels, in percent of a label's width.
constexpr int LabelSeparation = 20;
// The least room (pixels) between two automatic odds labels, beyond their height.
constexpr int OddsLabelGap = 8;
// Whole hours the zoomed date axis may step by before it steps by days.
constexpr int HourSteps[] = {1, 2, 3, 4, 6, 8, 12};
// The zoom's ramp: easing from 0 by half the rest each tick ends one short of 2^(steps - 1),
// after steps - 1 ticks; the tick that finds nothing left to move is the last step.
constexpr int ZoomRampEnd = 1 << (TDiscoveryChart::ZoomSteps - 1);
// Tied to ZoomRampEnd, whose power of two assumes that half of the rest is covered per tick;
// changing one without the other changes how many ticks a zoom takes.
constexpr double ZoomRampRate = 0.5;

qint64 ToMSecs(TDateTime t)
{
    return DateTimeOf(t).toMSecsSinceEpoch();
}

// Rounds to the nearest millisecond, since axis values in the middle of a zoom or under the mouse
// are fractional.
TDateTime FromMSecs(qreal ms)
{
    return ToDateTime(QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms))));
}

// Distance from p to the segment a-b, not to the endless line through it. With a (0,0), b (10,0)
// and p (13,4), t is 1.3, clamped to 1, so the nearest point is b and the result is 5.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    // A segment of no length gives t = 0, which makes this the plain distance to a and avoids
    // dividing by zero.
    double t = len2 > 0 ? ((p - a).x() * ab.x() + (p - a).y() * ab.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

}


// The lenient reader: data that cannot be unpacked gives an empty list, and a row with fewer than
// two fields or a field that is not a number is dropped while the others are kept.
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

// The strict reader: empty input is a valid empty list, but one bad row throws EConvertError and
// no points are returned. Exceptions from Unpack also reach the caller, unlike in ReadPoints.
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
    // Times are already in milliseconds here, the unit of the bottom axis, so the result can go
    // straight into a series.
    return StairPoints(line);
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

    axisBottom = new QCategoryAxis(c);
    StyleValueAxis(axisBottom);
    axisBottom->setVisible(false);
    axisLeft = new QCategoryAxis(c);
    StyleValueAxis(axisLeft);
    QPen grid = axisLeft->gridLinePen();
    grid.setStyle(Qt::DotLine);
    axisLeft->setGridLinePen(grid);
    // Both axes must belong to the chart before the first NewStairs call, because that attaches
    // the new series to them.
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

    // The timer must exist before the bounds are set at the end of this constructor: they call
    // FinishMove, which asks the timer whether a move is running.
    zoomRamp_ = new TRampTimer(this);
    zoomRamp_->SetInterval(ZoomStepInterval);
    zoomRamp_->SetRampFrom(0);
    zoomRamp_->SetRampTo(ZoomRampEnd);
    zoomRamp_->SetRampRate(ZoomRampRate);
    zoomRamp_->OnTimer = [this](TEventTimer* t) { ZoomStep(t); };
    zoomRamp_->OnRamped = [this](TEventTimer* t) { ZoomArrived(t); };
    // The ticks that fit depend on the plot's size; they follow it once the layout is done.
    connect(c, &QChart::plotAreaChanged, this, [this] { ApplyTicks(); }, Qt::QueuedConnection);

    // A starting range of the last day and odds from 1 to 2, so that the axes have a usable span
    // before data arrives.
    const TDateTime now = ToDateTime(Now());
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
    // The series has to be in the chart before it can be attached to the chart's axes.
    chart()->addSeries(s);
    s->attachAxis(axisBottom);
    s->attachAxis(axisLeft);
    return s;
}

void TDiscoveryChart::SetSeriesPoints(QLineSeries* series, const std::vector<TChartPoint>& points)
{
    // Replaces the whole list in one go, so the chart updates once rather than point by point.
    series->replace(StairsPoints(points));
}

QLineSeries* TDiscoveryChart::AddLine(TColour colour, const std::vector<TChartPoint>& points)
{
    QLineSeries* s = NewStairs(colour, 1, Qt::SolidLine);
    SetSeriesPoints(s, points);
    return s;
}

// Null is ignored. Removing a series from its chart hands ownership back, hence the delete; the
// caller's pointer is dead afterwards. Not for seBest, through which ZoomTo and PointToValues map
// pixels to values.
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
    // Starts from the current pen, so that width and line style survive the colour change.
    QPen pen = series->pen();
    pen.setColor(ToQColor(colour));
    series->setPen(pen);
}

// The two bounds may come in either order.
void TDiscoveryChart::SetLeftBounds(double a, double b)
{
    // Must come before CurrentView, which reads the axes: in mid-move it would pick up a passing
    // range for the axis that is not being set here.
    FinishMove();
    TView view = CurrentView();
    view.LeftMin = std::min(a, b);
    view.LeftMax = std::max(a, b);
    // Fixed-step ticks count from this value. Zooming changes the range through ShowView and
    // leaves the anchor alone, so the ticks stay on the same odds while zoomed.
    leftAnchor_ = view.LeftMin;
    ShowView(view);
}

void TDiscoveryChart::SetBottomBounds(TDateTime a, TDateTime b)
{
    FinishMove();
    TView view = CurrentView();
    view.BottomMin = double(ToMSecs(std::min(a, b)));
    view.BottomMax = double(ToMSecs(std::max(a, b)));
    ShowView(view);
}

double TDiscoveryChart::LeftMin() const { return axisLeft->min(); }
double TDiscoveryChart::LeftMax() const { return axisLeft->max(); }
TDateTime TDiscoveryChart::BottomMin() const { return FromMSecs(axisBottom->min()); }
TDateTime TDiscoveryChart::BottomMax() const { return FromMSecs(axisBottom->max()); }

void TDiscoveryChart::SetBottomMin(TDateTime value)
{
    // Finishes the move before BottomMax is read, else the other end would be taken from a passing
    // view. A start later than the present end pulls the end along, giving an empty span rather
    // than swapped bounds.
    FinishMove();
    SetBottomBounds(value, std::max(value, BottomMax()));
}

void TDiscoveryChart::SetBottomMax(TDateTime value)
{
    FinishMove();
    SetBottomBounds(std::min(value, BottomMin()), value);
}

// An increment above 0 fixes the step and uses this format; 0 or less lets ApplyLeftTicks choose
// round steps to suit the plot's height.
void TDiscoveryChart::SetLeftStyle(double increment, const QString& format)
{
    leftIncrement_ = increment;
    leftFormat_ = format;
    ApplyLeftTicks();
}

// An increment below 1 makes the ticks count hours, otherwise days. The increment sets just that
// unit; the actual step follows from the width of the labels.
void TDiscoveryChart::SetBottomStyle(double incrementDays, const QString& format)
{
    bottomIncrement_ = incrementDays;
    bottomFormat_ = format;
    ApplyBottomTicks();
}

TDiscoveryChart::TView TDiscoveryChart::CurrentView() const
{
    return {axisLeft->min(), axisLeft->max(), axisBottom->min(), axisBottom->max()};
}

void TDiscoveryChart::ShowView(const TView& view)
{
    axisLeft->setRange(view.LeftMin, view.LeftMax);
    axisBottom->setRange(view.BottomMin, view.BottomMax);
    // Ticks are worked out for one particular range, so they are rebuilt here on every change,
    // including the steps of a zoom.
    ApplyTicks();
}

void TDiscoveryChart::ApplyTicks()
{
    ApplyLeftTicks();
    ApplyBottomTicks();
}

void TDiscoveryChart::ApplyLeftTicks()
{
    const double low = axisLeft->min(), high = axisLeft->max();
    if (leftIncrement_ > 0) {
        SetAxisTicks(axisLeft, low, high, StepTicks(low, high, leftAnchor_, leftIncrement_, leftFormat_));
        return;
    }
    // As many round ticks as the plot's height holds with room between their labels.
    const QFontMetrics metrics(axisLeft->labelsFont());
    // Before the layout has given the plot a size, the height of the widget stands in for it.
    const double height = PlotRect().height() > 0 ? PlotRect().height() : double(this->height());
    // At least two ticks. A height of 300 with labels 16 high gives 300 / 24 = 12.5, cut to 12,
    // plus one for the tick at the other end: 13.
    const int most = std::max(2, int(height / (metrics.height() + OddsLabelGap)) + 1);
    leftAutoFormat_ = StepFormat(RoundStep(low, high, most));
    SetAxisTicks(axisLeft, low, high, RoundTicks(low, high, most, LeftLabelFormat()));
}

void TDiscoveryChart::ApplyBottomTicks()
{
    const double low = axisBottom->min(), high = axisBottom->max();
    const TDateTime first = FromMSecs(low), last = FromMSecs(high);
    // The unit: a whole day, or a whole hour zoomed.
    const bool hours = bottomIncrement_ < 1;
    const double perDay = hours ? HoursPerDay : 1;
    const double units = (last - first) * perDay;
    // Every unit a tick where the labels keep their separation, else every so many units.
    const QFontMetrics metrics(axisBottom->labelsFont());
    const double label = std::max(metrics.horizontalAdvance(FormatDateTime(bottomFormat_, first)),
                                  metrics.horizontalAdvance(FormatDateTime(bottomFormat_, last))) *
                         (100 + LabelSeparation) / 100.0;
    const double width = PlotRect().width() > 0 ? PlotRect().width() : double(this->width());
    // An empty span counts as one unit filling the width, which avoids dividing by zero.
    const double perUnit = units > 0 ? width / units : width;
    qint64 step = 1;
    if (perUnit * step < label) {
        step = qint64(std::ceil(label / std::max(perUnit, 1e-9)));
        // The listed hour steps divide 24, so ticks fall on the same hours each day. At 10 pixels
        // an hour and a label of 48, the step is 5 and becomes 6; a step of 13 is past the list
        // and becomes 24, a whole day.
        if (hours) {
            const int* fit = std::find_if(std::begin(HourSteps), std::end(HourSteps), [&](int h) { return h >= step; });
            step = fit != std::end(HourSteps) ? *fit : qint64(std::ceil(step / HoursPerDay)) * qint64(HoursPerDay);
        }
    }
    QList<TAxisTick> ticks;
    // Whole units from the first at or after the start, on the multiples of the step.
    const qint64 from = qint64(std::ceil(first * perDay - 1e-9));
    const qint64 to = qint64(std::floor(last * perDay + 1e-9));
    // The remainder, made non-negative for counts below zero too. With step 6, from 10 gives 4 and
    // the first tick is 12; with step 3, from -5 gives 1 and the first tick is -3.
    const qint64 past = ((from % step) + step) % step;
    for (qint64 k = past ? from + step - past : from; k <= to; k += step) {
        const TDateTime at = double(k) / perDay;
        // The tolerance above can let a tick fall just outside the range; it is pulled back to the
        // bound.
        const double value = std::clamp(double(ToMSecs(at)), low, high);
        const QString text = FormatDateTime(bottomFormat_, at);
        // A label that would stick out past either end of the plot is not drawn; neither is
        // its tick, which would stand there unnamed.
        const double x = high > low ? (value - low) / (high - low) * width : 0;
        const double half = metrics.horizontalAdvance(text) / 2.0 + 1;
        if (x - half >= 0 && x + half <= width)
            ticks.append({value, text});
    }
    SetAxisTicks(axisBottom, low, high, ticks);
}

bool TDiscoveryChart::Animating() const
{
    return zoomRamp_->Enabled();
}

// Starts from the view now on screen, so a move begun during another one carries on without a
// jump. The direction is overwritten too, so arrival reports the newest move.
void TDiscoveryChart::MoveTo(const TView& target, bool zoomIn)
{
    moveFrom_ = CurrentView();
    moveTo_ = target;
    movingIn_ = zoomIn;
    zoomRamp_->SetEnabled(true);
}

// One frame of the move: each of the four bounds goes the same fraction of its way. With ZoomSteps
// at 4 the ramp end is 8, and positions 4, 6 and 7 give 0.5, 0.75 and 0.875.
void TDiscoveryChart::ZoomStep(TEventTimer*)
{
    const double f = double(zoomRamp_->Position()) / ZoomRampEnd;
    const auto at = [f](double a, double b) { return a + (b - a) * f; };
    ShowView({at(moveFrom_.LeftMin, moveTo_.LeftMin), at(moveFrom_.LeftMax, moveTo_.LeftMax),
              at(moveFrom_.BottomMin, moveTo_.BottomMin), at(moveFrom_.BottomMax, moveTo_.BottomMax)});
}

void TDiscoveryChart::ZoomArrived(TEventTimer*)
{
    // The ramp stops just short of its end, so the exact target is set here, before the handler
    // that may read the bounds.
    ShowView(moveTo_);
    Fire(movingIn_ ? OnZoom : OnUndoZoom);
}

void TDiscoveryChart::FinishMove()
{
    if (!Animating())
        return;
    // Stopped before the handler runs: a handler that sets bounds comes back into FinishMove and
    // must find no move running.
    zoomRamp_->SetEnabled(false);
    ZoomArrived(zoomRamp_);
}

// Stops a move where it stands, with no event, and drops the view to return to. Setting bounds
// does not do this: without ForgetZoom, a later UndoZoom would go back to the range from before
// the zoom.
void TDiscoveryChart::ForgetZoom()
{
    zoomRamp_->SetEnabled(false);
    zoomed_ = false;
}

void TDiscoveryChart::ZoomTo(const QRectF& rect)
{
    const QRectF r = rect.normalized().intersected(PlotRect());
    // A rectangle under two pixels either way after clipping to the plot is ignored, since it
    // would zoom into almost nothing.
    if (r.width() < 2 || r.height() < 2)
        return;
    // All series share the same two axes, so mapping through seBest holds for the others too, even
    // when its line is hidden.
    const QPointF a = chart()->mapToValue(chart()->mapFromParent(mapToScene(r.topLeft().toPoint())), seBest);
    const QPointF b = chart()->mapToValue(chart()->mapFromParent(mapToScene(r.bottomRight().toPoint())), seBest);
    // Kept from the first zoom only, so one undo leaves any number of nested zooms. If an undo is
    // still running, its target is stored rather than the passing view.
    if (!zoomed_)
        preZoom_ = Animating() ? moveTo_ : CurrentView();
    zoomed_ = true;
    // Odds grow upwards while pixels grow downwards, so the corners are sorted again as values.
    MoveTo({std::min(a.y(), b.y()), std::max(a.y(), b.y()), std::min(a.x(), b.x()), std::max(a.x(), b.x())}, true);
}

// With no zoom and no move, OnUndoZoom still fires, so a handler must cope with being called when
// nothing changed.
void TDiscoveryChart::UndoZoom()
{
    if (!zoomed_) {
        // An undo under way ends where it was going, and says so once.
        if (Animating())
            FinishMove();
        else
            Fire(OnUndoZoom);
        return;
    }
    zoomed_ = false;
    MoveTo(preZoom_, false);
}

// The plot area in the view's own pixels, the same coordinates as mouse positions.
QRectF TDiscoveryChart::PlotRect() const
{
    const QRectF area = chart()->plotArea();
    const QPointF tl = mapFromScene(chart()->mapToScene(area.topLeft()));
    const QPointF br = mapFromScene(chart()->mapToScene(area.bottomRight()));
    return QRectF(tl, br);
}

bool TDiscoveryChart::PointToValues(const QPoint& pos, TDateTime& time, double& value) const
{
    // Outside the plot, time and value are left untouched.
    if (!PlotRect().contains(pos))
        return false;
    const QPointF v = chart()->mapToValue(chart()->mapFromScene(mapToScene(pos)), seBest);
    time = FromMSecs(v.x());
    value = v.y();
    return true;
}

// Tests best, average and worst in that order, so the first of these wins where lines overlap.
// Distances are measured in pixels, which keeps the reach the same at any zoom.
QLineSeries* TDiscoveryChart::SeriesAt(const QPoint& pos) const
{
    for (QLineSeries* s : {seBest, seAverage, seWorst}) {
        if (!s->isVisible() || s->count() == 0)
            continue;
        const QList<QPointF> pts = s->points();
        QPointF prev = mapFromScene(chart()->mapToScene(chart()->mapToPosition(pts[0], s)));
        // A single point has no segment for the loop below, so it is tested as a segment of no
        // length.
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
            // Disarmed because this press has already asked for help; the release would otherwise
            // ask again for the whole chart.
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
    // Fires during a drag as well, so the readout keeps following the mouse.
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
    ApplyTicks();
}

void TDiscoveryChart::paintEvent(QPaintEvent* event)
{
    QChartView::paintEvent(event);
    if (!ChartDrawn) {
        // Set before firing, so a repaint caused by the handler cannot fire OnFirstDraw a second
        // time.
        ChartDrawn = true;
        Fire(OnFirstDraw);
    }
}
