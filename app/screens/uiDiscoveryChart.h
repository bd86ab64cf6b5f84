#pragma once
// The odds chart of Odds Discovery: the market's best, average and worst odds and any
// bookmaker's own odds as stairs lines over a date axis, a zoom by dragging a rectangle (down
// and right zooms in, up and left undoes it) that the ramp timer animates, and the mouse
// readout's conversions.

#include "uiCharts.h"
#include "uqzDates.h"
#include "uqzGlobals.h"
#include "uqzWidgets.h"

#include <QtCharts/QChartView>

#include <functional>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QRubberBand;
class TEventTimer;
class TRampTimer;

// One chart point: a date-time (day number) and a value.
struct TChartPoint {
    TDateTime Time = 0;
    double Value = 0;
    bool operator==(const TChartPoint&) const = default;
};

// The rows [date-time, value] of a packed point list. A row whose cells are missing or not
// numbers is left out; bytes that are no packed table give no points.
std::vector<TChartPoint> ReadPoints(const QByteArray& packed);
// The same rows where a bad row fails the whole list: a row that is short or not decimal text
// raises EConvertError (the bet charts, whose points must all be right or none shown).
std::vector<TChartPoint> ReadStrictPoints(const QByteArray& packed);
// The line through the points as stairs: along at the old value to the next time, then up or
// down to the new value. X is milliseconds since the epoch, as the date-time axis takes it.
QList<QPointF> StairsPoints(const std::vector<TChartPoint>& points);

// The chart's number and date patterns: the class library's, written out by FormatFloat and
// FormatDateTime; the date edits' pattern is Qt's, with the program's date separator.
namespace DiscoveryFormat {
inline constexpr char Odds[] = "0.##";
inline constexpr char LogOdds[] = "0.###";
inline constexpr char Automatic[] = "";
inline constexpr char DayAxis[] = "dd-mm-yyyy";
inline constexpr char ZoomAxis[] = "ddd hhnn";
inline constexpr char Readout[] = "dd-mmm-yyyy hh:nn";
inline constexpr char DateEdit[] = "dd-MM-yyyy";
}

// Series colours of the market lines.
inline constexpr TColour MarketLineColour = 0x00D7FE;
inline constexpr TColour AverageLineColour = 0xC0C0C0;   // silver

class TDiscoveryChart : public QChartView {
    Q_OBJECT
public:
    // The zoom and its undo move the axes there in this many steps, the last on the target.
    static constexpr int ZoomSteps = 5;
    // Milliseconds between two steps.
    static constexpr int ZoomStepInterval = 20;

    explicit TDiscoveryChart(QWidget* parent = nullptr);
    ~TDiscoveryChart() override;

    QLineSeries* seBest;
    QLineSeries* seAverage;
    QLineSeries* seWorst;
    // The date axis (x in milliseconds since the epoch) and the odds axis. Both draw the ticks
    // the chart gives them.
    QCategoryAxis* axisBottom;
    QCategoryAxis* axisLeft;

    // Replaces a series' points by the stairs through Points.
    void SetSeriesPoints(QLineSeries* series, const std::vector<TChartPoint>& points);
    // A bookmaker's stairs line in Colour, on both axes; the caller owns it and frees it with
    // FreeSeries.
    QLineSeries* AddLine(TColour colour, const std::vector<TChartPoint>& points);
    void FreeSeries(QLineSeries* series);
    static void SetSeriesColour(QLineSeries* series, TColour colour);

    // The smaller of the two values is the minimum. Bounds set while the zoom moves end its
    // move first, on its target.
    void SetLeftBounds(double a, double b);
    void SetBottomBounds(TDateTime a, TDateTime b);
    double LeftMin() const;
    double LeftMax() const;
    TDateTime BottomMin() const;
    TDateTime BottomMax() const;
    void SetBottomMin(TDateTime value);
    void SetBottomMax(TDateTime value);

    // Increment 0: automatic, on round steps. The left axis steps from its minimum as last
    // set by SetLeftBounds. The date axis ticks on whole days or hours, every one of them
    // where the labels fit, else every second, third... Formats are the DiscoveryFormat
    // patterns.
    void SetLeftStyle(double increment, const QString& format);
    void SetBottomStyle(double incrementDays, const QString& format);
    QString LeftFormat() const { return leftFormat_; }
    // The pattern the odds axis writes its labels in now: its format, or while automatic, the
    // decimals of its round step.
    QString LeftLabelFormat() const { return leftFormat_.isEmpty() ? leftAutoFormat_ : leftFormat_; }

    // Zooms into the rectangle (widget coordinates), or back to the bounds held before. Both
    // move the axes in ZoomSteps steps; OnZoom and OnUndoZoom follow the last.
    void ZoomTo(const QRectF& rect);
    void UndoZoom();
    bool Zoomed() const { return zoomed_; }
    // A zoom or its undo on its way.
    bool Animating() const;
    // New bounds replace the zoom: an undo then keeps them.
    void ForgetZoom();

    // The plot rectangle in widget coordinates, and a point there as (time, value).
    QRectF PlotRect() const;
    bool PointToValues(const QPoint& pos, TDateTime& time, double& value) const;

    // Notifications: after a zoom and an undo; mouse moves (widget coordinates) and leaving;
    // help on a market series (the series as sender) or on the chart elsewhere.
    std::function<void()> OnZoom, OnUndoZoom, OnMouseLeave, OnFirstDraw;
    std::function<void(const QPoint& Pos)> OnMouseMove;
    std::function<void(QObject* Sender)> OnHelp;

    bool ChartHelpArmed = false;
    bool ChartDrawn = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The four bounds of a view: odds, then milliseconds.
    struct TView {
        double LeftMin = 0, LeftMax = 0, BottomMin = 0, BottomMax = 0;
    };
    TView CurrentView() const;
    void ShowView(const TView& view);
    void MoveTo(const TView& target, bool zoomIn);
    void ZoomStep(TEventTimer* sender);
    void ZoomArrived(TEventTimer* sender);
    void FinishMove();
    void ApplyTicks();
    void ApplyLeftTicks();
    void ApplyBottomTicks();
    QLineSeries* NewStairs(TColour colour, qreal width, Qt::PenStyle style);
    QLineSeries* SeriesAt(const QPoint& pos) const;

    double leftIncrement_ = 0;
    double leftAnchor_ = 0;
    QString leftFormat_ = QString::fromLatin1(DiscoveryFormat::Odds);
    QString leftAutoFormat_ = QString::fromLatin1(DiscoveryFormat::Odds);
    double bottomIncrement_ = 1;
    QString bottomFormat_ = QString::fromLatin1(DiscoveryFormat::DayAxis);
    bool zoomed_ = false;
    TView preZoom_;
    TRampTimer* zoomRamp_ = nullptr;
    TView moveFrom_, moveTo_;
    bool movingIn_ = false;
    QPoint dragStart_;
    bool dragging_ = false;
    QRubberBand* band_ = nullptr;
};
