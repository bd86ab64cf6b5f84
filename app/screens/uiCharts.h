#pragma once
// What the member screens' charts share: the numbers of packed point lists, read the same
// whatever the machine's locale; the stairs and bars drawn from those points; value axes
// labelled with the screens' number formats; and a chart view that asks for help on a right
// click, naming the series under the mouse when there is one.

#include "uqzGlobals.h"

#include <QByteArray>
#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>

class QAbstractSeries;
class QAreaSeries;
class QCategoryAxis;
class QDateTimeAxis;
class QLineSeries;

// A decimal number as the server writes it: "." as the decimal separator, an optional sign
// and exponent, nothing else. EConvertError for any other text.
double DecimalNumber(const QByteArray& text);
// The same reading without raising: false, and Value untouched, for any other text.
bool TryDecimalNumber(const QByteArray& text, double& value);
// A decimal integer (an id); EConvertError for any other text.
qint32 DecimalInteger(const QByteArray& text);

// The [x, y] rows of a packed point list. A table that is not packed raises its own error; a
// row of fewer than two cells or a cell that is not a decimal number raises EConvertError.
QList<QPointF> UnpackPoints(const QByteArray& packed);

// A value in a number format of the screens: "0", "0.##", "0.###" (a '0' after the point is a
// digit always shown, a '#' one shown only when it is not a trailing zero). The empty format
// writes the value in its general form, at most six significant digits.
QString FormatFloat(const QString& format, double value);

// The chart's x of a date-time day number: milliseconds since 1970 in UTC, as the date-time
// axis reads them.
qreal ChartTime(double dayNumber);
// Both ends of a date-time axis from two day numbers.
void SetTimeRange(QDateTimeAxis* axis, double first, double last);

// Stairs: each point holds its value until the next point's x, where the line steps.
QList<QPointF> StairPoints(const QList<QPointF>& points);
// Bars from the x axis up to each point's y, as the outline of one area: each bar is Width
// wide, centred on its x. Width 0 takes 0.7 of the closest two points' gap.
QList<QPointF> BarOutline(const QList<QPointF>& points, qreal width = 0);
// The upper line of an area series that draws those bars (its lower line is the x axis).
void SetBars(QAreaSeries* bars, const QList<QPointF>& points);
// Widens a date-time axis where a bar would stand past either end, so that the plot shows
// every bar whole: a bar stands centred on its time, half of it beyond the axis's end when
// the first or last time is the end's. Outline: the bars' upper line, left to right.
void HoldBars(QDateTimeAxis* axis, const QList<QPointF>& outline);

// One tick of a value axis: where it stands and the label drawn there.
struct TAxisTick {
    double Value = 0;
    QString Label;
    bool operator==(const TAxisTick&) const = default;
};

// The ticks From + k * Increment that lie within Low to High (a rounding's breadth beyond
// either end counts as the end), each labelled in Format.
QList<TAxisTick> StepTicks(double low, double high, double from, double increment, const QString& format);
// The round step (1, 2 or 5 times a power of ten), the smallest whose multiples put no more
// than Most ticks between Low and High; 0 when there is no range.
double RoundStep(double low, double high, int most);
// Ticks on the multiples of RoundStep, each labelled in Format.
QList<TAxisTick> RoundTicks(double low, double high, int most, const QString& format);
// The number pattern that writes every multiple of Step in full and no more: "0" for whole
// steps, "0.#" for tenths, "0.##" for hundredths...
QString StepFormat(double step);
// A value axis from Low to High with a grid line and a label at each tick. Ticks must rise;
// ticks outside the range, and a tick whose label reads as an earlier one's, are left out.
void SetAxisTicks(QCategoryAxis* axis, double low, double high, const QList<TAxisTick>& ticks);
// The ticks an axis holds, bottom up or left to right.
QList<TAxisTick> AxisTicks(const QCategoryAxis* axis);

// A value axis from Low to High with nine labelled ticks (the increment is an eighth of the
// range), each label in Format. A range without width is widened by one either way.
void SetValueAxis(QCategoryAxis* axis, double low, double high, const QString& format);
// The labels that axis shows, bottom up.
QStringList AxisLabels(const QCategoryAxis* axis);
// The look the screens give their value axes: labels in a small font drawn whole, never
// shortened, since the axes make room for them.
void StyleValueAxis(QCategoryAxis* axis);

// A chart view with no zoom, no panning and no context menu. A right press arms the help; on
// the release OnSeriesHelp names the series under the mouse, or OnChartHelp the chart when
// no series is there. Either way the caller decides whether help is due.
class TChartView : public QChartView {
    Q_OBJECT
public:
    // The view owns the chart from the start: it never makes a default one of its own.
    TChartView(QChart* chart, QWidget* parent);

    std::function<void()> OnRightDown;
    std::function<void()> OnChartHelp;
    std::function<void(QAbstractSeries* series)> OnSeriesHelp;

    // The series drawn at a point of the view (a line within 3 pixels, inside an area or a
    // pie slice), nullptr when none.
    QAbstractSeries* SeriesAt(const QPoint& position) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
