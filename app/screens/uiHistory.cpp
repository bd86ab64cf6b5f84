/*
 * Runs the bet history screen: a filter form with a selection tree, a paged grid of bets, and a
 * chart with statistics for one chosen bet. For a page, the controls' values go into the THistory
 * request, GetPage answers with packed rows, and FillGrid puts them in the grid. Choosing a row
 * takes Grid->RecordID into ChartBetID, and GetBetChart fills the chart and labels. The grid is
 * shared: ShowFrame takes over its mode and callback and HideFrame gives the callback up, so page
 * and bet loads belong between the two. Result must be checked after each request before its
 * fields are used.
 */
#include "uiHistory.h"
#include "uiScreenParts.h"

#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiGridRules.h"
#include "uiHistoryHeader.h"
#include "uiTeamRow.h"
#include "uqzDates.h"
#include "uqzPanel.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QCategoryAxis>

#include <cmath>

namespace {

constexpr TColour ControlBarColour = 0xC1A283;
constexpr TColour StakeColour = 0xFAE9DA;
constexpr TColour StakeOutline = 0xF2CFB0;
// Qt reads "MM" as the month and "mm" as minutes, so the capitals matter. The date edits show this
// format and ReadFilterCriteria writes it into the request, from where LoadCriteria reads it back
// as day, month, year.
const QString DateFormat = QStringLiteral("dd-MM-yyyy");   // "dd-mm-yyyy"
// The finalized-at line runs past both ends of any odds range shown.
constexpr double FinalizedLineReach = 1000;
// Measured in chart pixels to either side of a line, so the clickable strip keeps its width
// whatever range the axes show.
constexpr int SeriesHitPixels = 4;
// At most this many round ticks on the stake axis.
constexpr int StakeTicks = 9;

// A QDateTimeAxis counts in milliseconds since the epoch while TDateTime counts in days. Every x
// value put into a series has to pass through here, or it lands far outside the axis.
qreal XOf(TDateTime t)
{
    return qreal(DateTimeOf(t).toMSecsSinceEpoch());
}

QColor Colour(TColour c)
{
    return ToQColor(c);
}

// A funds edit: "0.##".
class TFundsEdit : public QDoubleSpinBox {
public:
    // The range has to be set before the value: a new QDoubleSpinBox ends at 99.99, so a start
    // value of 1000 would be cut down to that.
    TFundsEdit(QWidget* parent, double low, double high, double value) : QDoubleSpinBox(parent)
    {
        setRange(low, high);
        setDecimals(2);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setValue(value);
    }

protected:
    // Drops trailing zeros, so 2.50 shows as "2.5" and 3.00 as "3". Reading typed text back is
    // left to the base class.
    QString textFromValue(double value) const override
    {
        return FormatFloat(QString::fromLatin1(DiscoveryFormat::Odds), value);
    }
};

// The records edit: ",0;(,0)". It takes any count, as the other screens' do: the page request
// brings it into the server's range, which reaches past the edit's design maximum of 100.
class TRecordsEdit : public QSpinBox {
public:
    explicit TRecordsEdit(QWidget* parent) : QSpinBox(parent)
    {
        setRange(0, 99999);
        setValue(10);
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        setAlignment(Qt::AlignRight);
    }

protected:
    QString textFromValue(int value) const override
    {
        const QString digits = QLocale::c().toString(std::abs(value));
        return value < 0 ? QStringLiteral("(") + digits + QStringLiteral(")") : digits;
    }
    // The reverse of textFromValue: commas go, and an opening bracket makes the number negative,
    // so "(1,250)" gives -1250. Empty text, or digits too many for an int, give 0, because toInt
    // answers 0 when it fails.
    int valueFromText(const QString& text) const override
    {
        QString t = text;
        t.remove(QLatin1Char(','));
        const bool negative = t.startsWith(QLatin1Char('('));
        t.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        return negative ? -t.toInt() : t.toInt();
    }
    // Looks at the characters alone, not at their order or at the range. Empty text therefore
    // passes while the member is typing, and valueFromText counts it as 0.
    QValidator::State validate(QString& text, int&) const override
    {
        for (QChar c : text)
            if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('(') && c != QLatin1Char(')'))
                return QValidator::Invalid;
        return QValidator::Acceptable;
    }
};

// The dotted leader between a statistic's caption and its value.
class TLeader : public QWidget {
public:
    explicit TLeader(QWidget* parent) : QWidget(parent) { setMinimumWidth(8); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(QColor(0x80, 0x80, 0x80));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // Two pixels above the baseline of text that stands on the bottom edge. With a height of
        // 16 and a descent of 4 the dots run at y = 10.
        const int y = height() - fontMetrics().descent() - 2;
        p.drawLine(0, y, width(), y);
    }
};

// The one size serves both directions: it is the height of a panel aligned to the top or bottom
// and the width of one aligned to the left. The alignment settles the other side, and for alClient
// or alNone panels the size is just a start value.
TBufferPanel* Panel(QWidget* parent, const QString& name, TAlign align, int size, TColour colour)
{
    auto* p = new TBufferPanel(parent);
    p->setObjectName(name);
    p->SetBorderOuter(fsNone);
    p->resize(size, size);
    SetControlColour(p, colour);
    SetAlign(p, align);
    return p;
}


QLabel* Heading(QWidget* parent, const QString& text, const QString& help)
{
    QLabel* l = NamedLabel(parent, QString(), text, help);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

// Sets no mouse handler. The screen's event filter passes over every TStateButton, so the
// OnMouseUp a caller adds must also answer the right button with Help, or the button has none.
TStateButton* Button(QWidget* parent, const QString& name, const QString& caption, const QString& help)
{
    auto* b = new TStateButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    SetHelpKeyword(b, help);
    b->DisplayDefault().SetColor(0xE8DCD0);
    b->DisplayDefault().SetBorderStyle(fsFlat);
    return b;
}

// Gives the first field of the row as text. A table that is too short, or a row without fields,
// gives an empty string, so the label goes blank instead of keeping the last bet's figure. The row
// must not be negative.
QString StatisticText(const TStringMultiArray& table, int row)
{
    if (row >= int(table.size()) || table[size_t(row)].isEmpty())
        return QString();
    return QString::fromUtf8(table[size_t(row)].front());
}

}  // namespace


// ---- THistoryChart ----

THistoryChart::THistoryChart(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->legend()->hide();
    c->setTitle(QString());
    c->setMargins(QMargins(2, 2, 2, 2));
    c->setBackgroundRoundness(0);
    SetHelpKeyword(this, QStringLiteral("History Chart"));

    // The right axis carries the stakes and stays hidden, as does the time axis. They are still
    // needed, because the series get their scale from the axes they are attached to.
    axisBottom = new QDateTimeAxis(c);
    axisBottom->setVisible(false);
    axisLeft = new QCategoryAxis(c);
    axisRight = new QCategoryAxis(c);
    axisRight->setVisible(false);
    QFont small = font();
    small.setPointSize(7);
    axisBottom->setLabelsFont(small);
    StyleValueAxis(axisLeft);
    StyleValueAxis(axisRight);
    c->addAxis(axisBottom, Qt::AlignBottom);
    c->addAxis(axisLeft, Qt::AlignLeft);
    c->addAxis(axisRight, Qt::AlignRight);

    // Makes one line on the shared time axis and the given value axis. The order matters: Qt
    // attaches an axis to a series only when both already belong to the chart, so addAxis above
    // and addSeries here come before attachAxis.
    auto line = [&](const QString& keyword, TColour colour, qreal width, Qt::PenStyle style, QAbstractAxis* y) {
        auto* s = new QLineSeries(c);
        s->setName(keyword);
        SetHelpKeyword(s, keyword);
        QPen pen(Colour(colour));
        pen.setWidthF(width);
        pen.setStyle(style);
        s->setPen(pen);
        c->addSeries(s);
        s->attachAxis(axisBottom);
        s->attachAxis(y);
        return s;
    };
    // This line is the upper edge of the area and is not added to the chart itself. Without a
    // lower series the area is filled down to the x axis. It goes in ahead of the odds lines so
    // that they are drawn over the bars.
    seStakesTop = new QLineSeries(c);
    seStakes = new QAreaSeries(seStakesTop);
    seStakes->setName(QStringLiteral("Stake Volume Series"));
    SetHelpKeyword(seStakes, seStakes->name());
    seStakes->setBrush(Colour(StakeColour));
    seStakes->setPen(QPen(Colour(StakeOutline)));
    c->addSeries(seStakes);
    seStakes->attachAxis(axisBottom);
    seStakes->attachAxis(axisRight);
    seBest = line(QStringLiteral("Best Odds Series"), MarketLineColour, 2, Qt::SolidLine, axisLeft);
    seWorst = line(QStringLiteral("Worst Odds Series"), MarketLineColour, 2, Qt::SolidLine, axisLeft);
    seAverage = line(QStringLiteral("Average Odds Series"), AverageLineColour, 1, Qt::DashLine, axisLeft);
    seOddsTaken = line(QStringLiteral("Odds Taken Series"), 0x000000, 1, Qt::SolidLine, axisLeft);
    seFinalizedAt = line(QStringLiteral("Finalized At Series"), AverageLineColour, 1, Qt::SolidLine, axisLeft);
    // A chart without data still needs axes of some length: odds from 1 to 2, stakes from 0 to 1
    // and a single day of time.
    SetAxes(1, 2, 1, 0, 1, QString::fromLatin1(DiscoveryFormat::Odds));
}

void THistoryChart::SetStakes(const std::vector<TChartPoint>& points)
{
    Stakes = points;
    // Bars 80 % of the spacing between neighbouring points wide, centred on their time.
    QList<QPointF> outline;
    for (size_t i = 0; i < points.size(); ++i) {
        // The gap to the next point sets the width, and the last point takes the gap before it.
        // Points at days 10.0 and 10.5 have a spacing of 0.5 and a half width of 0.2, so the first
        // bar runs from 9.8 to 10.2.
        double spacing = 0;
        if (i + 1 < points.size())
            spacing = points[i + 1].Time - points[i].Time;
        else if (i > 0)
            spacing = points[i].Time - points[i - 1].Time;
        // A lone point has no neighbour, and equal or backward times give no usable gap. Such a
        // bar is laid out for a spacing of one hour, as TDateTime counts days, and so does not
        // shrink to nothing.
        if (spacing <= 0)
            spacing = 1.0 / 24;
        const double half = spacing * 0.4;
        const qreal a = XOf(points[i].Time - half);
        const qreal b = XOf(points[i].Time + half);
        // Each bar is exactly four points: bottom left, top left, top right, bottom right.
        // SeriesAt steps through the outline in fours and picks corners by position, so a change
        // here has to be made there too.
        outline << QPointF(a, 0) << QPointF(a, points[i].Value) << QPointF(b, points[i].Value) << QPointF(b, 0);
    }
    seStakesTop->replace(outline);
    // Works on the time axis, whose range SetAxes sets. FillChart therefore calls SetAxes first;
    // run afterwards, it would overwrite whatever range was settled here.
    HoldBars(axisBottom, outline);
}

void THistoryChart::AddPoint(QLineSeries* series, TDateTime time, double value)
{
    series->append(XOf(time), value);
}

// Empties the bars' outline together with the Stakes copy, since both describe the same bars. The
// axes keep their ranges until the next SetAxes.
void THistoryChart::ClearSeries()
{
    for (QLineSeries* s : {seBest, seWorst, seAverage, seOddsTaken, seFinalizedAt, seStakesTop})
        s->clear();
    Stakes.clear();
}

void THistoryChart::SetAxes(double Low, double High, double Stake, TDateTime First, TDateTime Last,
                            const QString& Format)
{
    SetValueAxis(axisLeft, Low, High, Format);
    // An axis from 0 to 0 has no length to scale by, so a bet without stakes gets the range 0 to
    // 1. The axis starts at 0 because the bars stand on 0.
    const double stake = Stake > 0 ? Stake : 1;
    SetAxisTicks(axisRight, 0, stake, RoundTicks(0, stake, StakeTicks, Format));
    axisBottom->setRange(DateTimeOf(First), DateTimeOf(Last));
}

// Finds what lies under a point of the view, or null when there is nothing or the point is outside
// the plot area. Lines are tried before bars, because they are drawn over them and are far
// thinner. Where several lines are within reach, the first in the loop's list wins, beginning with
// the odds taken.
QObject* THistoryChart::SeriesAt(const QPoint& pos) const
{
    const QPointF scene = mapToScene(pos);
    const QPointF at = chart()->mapFromScene(scene);
    if (!chart()->plotArea().contains(at))
        return nullptr;
    for (QLineSeries* s : {seOddsTaken, seFinalizedAt, seBest, seWorst, seAverage}) {
        if (!s->isVisible())
            continue;
        const QList<QPointF> pts = s->points();
        for (int i = 0; i + 1 < pts.size(); ++i) {
            // Both ends are turned into chart pixels first. The axes have different units,
            // milliseconds against odds, so a distance in series values would mean nothing.
            const QPointF a = chart()->mapToPosition(pts[i], s);
            const QPointF b = chart()->mapToPosition(pts[i + 1], s);
            const QPointF d = b - a;
            const qreal len2 = QPointF::dotProduct(d, d);
            // The place on the segment nearest to the click, from 0 at a to 1 at b. For a = (0,
            // 0), b = (10, 0) and a click at (13, 3), t is 1.3 and is clamped to 1, so the
            // distance is taken from b: about 4.24, a miss. Two equal points would divide by zero,
            // so t stays 0 and the distance is taken from a.
            const qreal t = len2 > 0 ? std::clamp(QPointF::dotProduct(at - a, d) / len2, 0.0, 1.0) : 0.0;
            const QPointF n = a + t * d - at;
            if (std::hypot(n.x(), n.y()) <= SeriesHitPixels)
                return s;
        }
    }
    // Inside a stake bar.
    const QPointF value = chart()->mapToValue(at, seStakes);
    // The click was mapped through seStakes, so its y is read on the stake axis and not on that of
    // the odds. A bar (100, 0), (100, 50), (200, 50), (200, 0) is hit at (150, 30) but not at
    // (150, 60): corner i gives the left edge, i + 2 the right edge and i + 1 the height.
    const QList<QPointF> bars = seStakesTop->points();
    for (int i = 0; i + 3 < bars.size(); i += 4)
        if (value.x() >= bars[i].x() && value.x() <= bars[i + 2].x() && value.y() >= 0 && value.y() <= bars[i + 1].y())
            return seStakes;
    return nullptr;
}

void THistoryChart::mousePressEvent(QMouseEvent* event)
{
    // The right button is kept from QChartView and marks the chart as ready to give help. The help
    // itself waits for the release.
    if (event->button() == Qt::RightButton) {
        ChartHelpArmed = true;
        event->accept();
        return;
    }
    QChartView::mousePressEvent(event);
}

void THistoryChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        // The series' help comes alone: the chart's own does not follow it.
        if (QObject* series = SeriesAt(event->position().toPoint())) {
            ChartHelpArmed = false;
            // A series is passed as the sender, not the chart, so its own help keyword, set when
            // it was made, is the one that counts.
            Fire(OnHelp, series);
        } else if (ChartHelpArmed) {
            ChartHelpArmed = false;
            Fire(OnHelp, this);
        }
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

// ---- TfmeHistory ----

TfmeHistory::TfmeHistory(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                         TOwnerEvent OwnerEvent)
    : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    Request = std::make_unique<THistory>(ProxyNotify());
    BuildControls();
    ThemeControls();
    // Has to come last: it puts the event filter on the widgets that exist at this moment, and one
    // made later gets none.
    WatchHelp(this);
}

// The grid's mode tells whose callback it holds. Once another screen has changed the mode, the
// callback may be that screen's and is left alone.
TfmeHistory::~TfmeHistory()
{
    // The grid outlives the screen: it must not call back into it.
    if (Grid && Grid->Mode == GridMode::History)
        Grid->OnCallback = nullptr;
}

void TfmeHistory::GetTitle(QString& Title)
{
    Title = QStringLiteral("History");
}

// ---- building ----

void TfmeHistory::BuildControls()
{
    // Of the three parts only the control bar is aligned from the start. The filter view and the
    // bet view begin hidden and without alignment, and ShowPanelMode then gives the whole
    // remaining area to one of them.
    resize(600, 420);
    SetControlColour(this, 0xFFFFFF);

    // The control bar.
    pnlControl = Panel(this, QStringLiteral("pnlControl"), alBottom, 36, ControlBarColour);
    SetColourRole(pnlControl, crWindow);
    SetControlColour(pnlControl, ControlBarColour);
    SetHelpKeyword(pnlControl, QStringLiteral("Control Bar"));
    {
        auto* row = new QHBoxLayout(pnlControl);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(6);
        lblRecords = NamedLabel(pnlControl, QStringLiteral("lblRecords"), QStringLiteral("Records"), QString());
        edRecords = new TRecordsEdit(pnlControl);
        edRecords->setObjectName(QStringLiteral("edRecords"));
        edRecords->setFixedWidth(50);
        SetHelpKeyword(edRecords, QStringLiteral("Records Field"));
        SetHelpKeyword(lblRecords, QStringLiteral("Records Field"));
        lblLogOdds = NamedLabel(pnlControl, QStringLiteral("lblLogOdds"), QStringLiteral("Log Odds"), QStringLiteral("Log Odds"));
        cbLogOdds = new QCheckBox(pnlControl);
        cbLogOdds->setObjectName(QStringLiteral("cbLogOdds"));
        SetHelpKeyword(cbLogOdds, QStringLiteral("Log Odds"));
        bnShow = Button(pnlControl, QStringLiteral("bnShow"), QStringLiteral("Show"), QStringLiteral("Show Button"));
        bnShow->setFixedSize(70, 22);
        row->addWidget(lblRecords);
        row->addWidget(edRecords);
        row->addSpacing(12);
        row->addWidget(cbLogOdds);
        row->addWidget(lblLogOdds);
        row->addStretch(1);
        row->addWidget(bnShow);
    }
    // Show asks for the first page, because changed filters make a new list in which the old
    // position means nothing.
    bnShow->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            Guarded([&] {
                Grid->PageAction = PageAction::First;
                RunRequest([&] { LoadGridPage(); });
            });
        else if (button == Qt::RightButton)
            Help(bnShow);
    };
    // Listens to clicked and not to toggled, so LoadCriteria can set the box without starting a
    // request. With no bet on view there is nothing to reload, and the box is read when the next
    // bet is loaded.
    connect(cbLogOdds, &QCheckBox::clicked, this, [this] {
        if (History().ChartBetID > 0)
            Guarded([&] { RunRequest([&] { LoadBetChart(); }); });
    });
    // Needed for the Enter key. WatchHelp installs the same filter again later; Qt keeps one entry
    // for it, so events do not arrive twice.
    edRecords->installEventFilter(this);

    // The filter view: the selection tree, then the filters.
    pnlSearch = Panel(this, QStringLiteral("pnlSearch"), alNone, 100, 0xFFFFFF);
    pnlSelection = Panel(pnlSearch, QStringLiteral("pnlSelection"), alLeft, 300, SchemeColour(crWindow));
    SetColourRole(pnlSelection, crWindow);
    {
        auto* col = new QVBoxLayout(pnlSelection);
        col->setContentsMargins(6, 6, 6, 6);
        col->setSpacing(4);
        auto* head = new QHBoxLayout;
        lblSelection = Heading(pnlSelection, QStringLiteral("Selection"), QStringLiteral("Selection Tree"));
        bnSelectionPrior = Button(pnlSelection, QStringLiteral("bnSelectionPrior"), QStringLiteral("<"),
                                  QStringLiteral("Selection Tree"));
        bnSelectionNext = Button(pnlSelection, QStringLiteral("bnSelectionNext"), QStringLiteral(" >"),
                                 QStringLiteral("Selection Tree"));
        for (TStateButton* b : {bnSelectionPrior, bnSelectionNext})
            b->setFixedSize(20, 18);
        head->addWidget(lblSelection);
        head->addStretch(1);
        head->addWidget(bnSelectionPrior);
        head->addWidget(bnSelectionNext);
        col->addLayout(head);
        ctSelection = new QTreeWidget(pnlSelection);
        ctSelection->setObjectName(QStringLiteral("ctSelection"));
        ctSelection->setHeaderHidden(true);
        ctSelection->setColumnCount(1);
        ctSelection->setFrameShape(QFrame::NoFrame);
        SetHelpKeyword(ctSelection, QStringLiteral("Selection Tree"));
        col->addWidget(ctSelection, 1);
    }
    // The tree's arrows page it up and down.
    bnSelectionPrior->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            ctSelection->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        else if (button == Qt::RightButton)
            Help(bnSelectionPrior);
    };
    bnSelectionNext->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            ctSelection->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        else if (button == Qt::RightButton)
            Help(bnSelectionNext);
    };

    pnlFilters = Panel(pnlSearch, QStringLiteral("pnlFilters"), alClient, 300, 0xFFFFFF);
    {
        auto* g = new QGridLayout(pnlFilters);
        g->setContentsMargins(8, 8, 8, 8);
        g->setHorizontalSpacing(2);
        g->setVerticalSpacing(4);
        g->setColumnMinimumWidth(0, 56);
        // The next free row of the layout. The call that completes a row raises it, so in a new
        // row only the last widget may use r++.
        int r = 0;
        g->addWidget(Heading(pnlFilters, QStringLiteral("Dates"), QStringLiteral("Date From Filter")), r++, 0, 1, 3);
        // Today stands in each date edit until LoadCriteria brings the request's date, and it
        // stays if that text cannot be read as a date.
        auto date = [&](const QString& name, const QString& help) {
            auto* d = new QDateEdit(pnlFilters);
            d->setObjectName(name);
            d->setDisplayFormat(DateFormat);
            d->setCalendarPopup(true);
            d->setDate(Today());
            SetHelpKeyword(d, help);
            return d;
        };
        dtStart = date(QStringLiteral("dtStart"), QStringLiteral("Date From Filter"));
        dtEnd = date(QStringLiteral("dtEnd"), QStringLiteral("Date To Filter"));
        g->addWidget(NamedLabel(pnlFilters, QString(), QStringLiteral("From"), QStringLiteral("Date From Filter")), r, 0);
        g->addWidget(dtStart, r++, 1, 1, 2);
        g->addWidget(NamedLabel(pnlFilters, QString(), QStringLiteral("To"), QStringLiteral("Date To Filter")), r, 0);
        g->addWidget(dtEnd, r++, 1, 1, 2);
        g->setRowMinimumHeight(r++, 6);

        g->addWidget(Heading(pnlFilters, QStringLiteral("Funds"), QStringLiteral("Stake Filter")), r, 0);
        lblCurrencyLow = NamedLabel(pnlFilters, QStringLiteral("lblCurrencyLow"), QStringLiteral("Low"),
                               QStringLiteral("Stake Filter"));
        g->addWidget(lblCurrencyLow, r, 1);
        g->addWidget(NamedLabel(pnlFilters, QString(), QStringLiteral("High"), QStringLiteral("Stake Filter")), r++, 2);
        // A stake starts at 1, while a return may be negative. The spin boxes clamp what they are
        // given: a StakeLow of 0 in the request shows as 1 and is sent back as 1. The start values
        // last until LoadCriteria.
        edStakeLow = new TFundsEdit(pnlFilters, 1, 1000000, 1);
        edStakeHigh = new TFundsEdit(pnlFilters, 1, 1000000, 1000);
        edReturnLow = new TFundsEdit(pnlFilters, -1000000, 1000000, -1000);
        edReturnHigh = new TFundsEdit(pnlFilters, -1000000, 1000000, 10000);
        edStakeLow->setObjectName(QStringLiteral("edStakeLow"));
        edStakeHigh->setObjectName(QStringLiteral("edStakeHigh"));
        edReturnLow->setObjectName(QStringLiteral("edReturnLow"));
        edReturnHigh->setObjectName(QStringLiteral("edReturnHigh"));
        for (QDoubleSpinBox* e : {edStakeLow, edStakeHigh})
            SetHelpKeyword(e, QStringLiteral("Stake Filter"));
        for (QDoubleSpinBox* e : {edReturnLow, edReturnHigh})
            SetHelpKeyword(e, QStringLiteral("Return Filter"));
        g->addWidget(NamedLabel(pnlFilters, QString(), QStringLiteral("Stake"), QStringLiteral("Stake Filter")), r, 0);
        g->addWidget(edStakeLow, r, 1);
        g->addWidget(edStakeHigh, r++, 2);
        g->addWidget(NamedLabel(pnlFilters, QString(), QStringLiteral("Return"), QStringLiteral("Return Filter")), r, 0);
        g->addWidget(edReturnLow, r, 1);
        g->addWidget(edReturnHigh, r++, 2);
        g->setRowMinimumHeight(r++, 6);

        g->addWidget(Heading(pnlFilters, QStringLiteral("Bet Type"), QStringLiteral("Bet Type Filter")), r++, 0, 1, 3);
        // Makes a button with a separate caption and takes one layout row. The caption is a plain
        // label that does nothing when clicked, so it gets the event filter, which ticks the
        // button for it. The label comes back through the reference because the filter has to
        // recognise it.
        auto radio = [&](const QString& name, QLabel*& label, const QString& text) {
            auto* w = new QWidget(pnlFilters);
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            auto* b = new QRadioButton(w);
            b->setObjectName(name);
            SetHelpKeyword(b, QStringLiteral("Bet Type Filter"));
            label = NamedLabel(w, QStringLiteral("lbl") + text, text, QStringLiteral("Bet Type Filter"));
            label->installEventFilter(this);
            h->addWidget(b);
            h->addWidget(label, 1);
            g->addWidget(w, r++, 0, 1, 3);
            return b;
        };
        rbBacking = radio(QStringLiteral("rbBacking"), lblBacking, QStringLiteral("Backing"));
        rbLaying = radio(QStringLiteral("rbLaying"), lblLaying, QStringLiteral("Laying"));
        // The two buttons sit in panels of their own: they exclude each other as a group.
        auto* betType = new QButtonGroup(pnlFilters);
        betType->addButton(rbBacking);
        betType->addButton(rbLaying);
        // With one button ticked from the start the exclusive group cannot be empty, so
        // ReadFilterCriteria can take "not backing" to mean laying.
        rbBacking->setChecked(true);
        g->setRowStretch(r, 1);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(2, 1);
    }

    // The bet view: the chart over the two statistics panels.
    pnlHistory = Panel(this, QStringLiteral("pnlHistory"), alNone, 100, 0xFFFFFF);
    pnlHistory->hide();
    pnlSearch->hide();
    // Builds one statistics panel. Each row is a caption and its help keyword, and the value label
    // made for row k is stored through values[k], so values needs at least as many entries as
    // rows. The heading has layout row 0, which moves the statistics down by one, and the row
    // after the last takes the spare height.
    auto stats = [&](const QString& name, TAlign align, int role, const QString& heading, const QString& help,
                     const std::vector<std::pair<QString, QString>>& rows, std::vector<QLabel**> values) {
        TBufferPanel* p = Panel(pnlHistory, name, align, 300, SchemeColour(role));
        SetColourRole(p, role);
        SetHelpKeyword(p, help);
        auto* g = new QGridLayout(p);
        g->setContentsMargins(10, 6, 10, 6);
        g->setHorizontalSpacing(4);
        g->setVerticalSpacing(2);
        g->addWidget(Heading(p, heading, help), 0, 0, 1, 3);
        for (size_t k = 0; k < rows.size(); ++k) {
            const int row = int(k) + 1;
            g->addWidget(NamedLabel(p, QString(), rows[k].first, rows[k].second), row, 0);
            g->addWidget(new TLeader(p), row, 1);
            QLabel* v = NamedLabel(p, QString(), QString(), rows[k].second);
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v->setMinimumWidth(40);
            g->addWidget(v, row, 2);
            *values[k] = v;
        }
        g->setColumnStretch(1, 1);
        g->setRowStretch(int(rows.size()) + 1, 1);
        return p;
    };
    pnlChart = Panel(pnlHistory, QStringLiteral("pnlChart"), alTop, 190, 0xFFFFFF);
    {
        auto* col = new QVBoxLayout(pnlChart);
        col->setContentsMargins(4, 4, 4, 0);
        col->setSpacing(0);
        lblTeams = Heading(pnlChart, QString(), QStringLiteral("Chart Team Names"));
        lblTeams->setObjectName(QStringLiteral("lblTeams"));
        lblEvent = NamedLabel(pnlChart, QStringLiteral("lblEvent"), QString(), QStringLiteral("Chart Event Name"));
        for (QLabel* l : {lblTeams, lblEvent})
            l->setAlignment(Qt::AlignCenter);
        chartPlace = new TChartPlace(pnlChart, chartBuilder);
        chartPlace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        chartPlace->setFixedHeight(140);
        // The chart is not made here but when the builder runs this function. Until then chOdds
        // points to no chart, so code that draws on it has to run after the build.
        chartBuilder.SetBuild([this] {
            auto* chart = new THistoryChart(chartPlace);
            chOdds = chart;
            chart->setObjectName(QStringLiteral("chOdds"));
            chart->OnHelp = [this](QObject* s) { Help(s); };
            chartPlace->Hold(chart);
        });
        col->addWidget(lblTeams);
        col->addWidget(lblEvent);
        col->addWidget(chartPlace);
    }
    // These rows are in display order, with Highest before Lowest. The server's table has them the
    // other way round, and ShowBetStatistics does the matching.
    pnlOdds = stats(QStringLiteral("pnlOdds"), alLeft, crWindow, QStringLiteral("Odds"), QStringLiteral("Odds Statistics"),
                    {{QStringLiteral("Taken"), QStringLiteral("Odds Taken")},
                     {QStringLiteral("Highest"), QStringLiteral("Highest Odds")},
                     {QStringLiteral("Lowest"), QStringLiteral("Lowest Odds")},
                     {QStringLiteral("Average"), QStringLiteral("Average Odds")},
                     {QStringLiteral("Closing"), QStringLiteral("Closing Odds")}},
                    {&lblOddsTaken, &lblOddsHighest, &lblOddsLowest, &lblOddsAverage, &lblOddsClosing});
    // Takes the width that pnlOdds leaves, so resizeEvent needs to set only the width of that
    // panel.
    pnlAdvert = stats(QStringLiteral("pnlAdvert"), alClient, crSecondary, QStringLiteral("Popularity"),
                      QStringLiteral("Popularity Statistics"),
                      {{QStringLiteral("Average Match Stake"), QStringLiteral("Average Match Stake")},
                       {QStringLiteral("Average Odds Stake"), QStringLiteral("Average Odds Stake")},
                       {QStringLiteral("Match Popularity"), QStringLiteral("Match Popularity")},
                       {QStringLiteral("Odds Popularity"), QStringLiteral("Odds Popularity")}},
                      {&lblAverageMatchStake, &lblAverageOddsStake, &lblMatchPopularity, &lblOddsPopularity});
    lblOddsTaken->setObjectName(QStringLiteral("lblOddsTaken"));
    lblMatchPopularity->setObjectName(QStringLiteral("lblMatchPopularity"));
}

// Every control gives its help on a right mouse-up; the chart handles its own.
void TfmeHistory::WatchHelp(QWidget* root)
{
    // findChildren goes down through all levels, so the edit inside a spin box and the viewport of
    // the tree are watched as well. They are the widgets that receive the mouse there.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w == chartPlace || chartPlace->isAncestorOf(w))
            continue;
        w->installEventFilter(this);
    }
}

void TfmeHistory::Help(QObject* Sender)
{
    Fire(OwnerEvent, Sender, TOwnerCode::Help);
}

bool TfmeHistory::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // A label takes no mouse: its press is the one it sees.
        if (me->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonPress) {
            // The press is not consumed: after the button is ticked the event goes on to the base
            // class like any other left press.
            if (watched == lblBacking)
                rbBacking->setChecked(true);
            else if (watched == lblLaying)
                rbLaying->setChecked(true);
        }
        // State buttons answer the right button in their own OnMouseUp. Handling them here too
        // would give the help twice.
        if (me->button() != Qt::RightButton || qobject_cast<TStateButton*>(watched))
            break;
        // The nearest control that carries a keyword (a spin box's inner edit, the tree's
        // viewport) gives the help.
        QObject* control = watched;
        while (control && control != this && HelpKeyword(control).isEmpty()) {
            // A state button met on the way up also gives its own help, so the event is passed on
            // to the widget untouched.
            if (qobject_cast<TStateButton*>(control))
                return false;
            control = control->parent();
        }
        // The climb ended at the screen itself, or ran out of parents, without finding a keyword.
        // There is no help to give and the event takes its normal course.
        if (!control || control == this)
            break;
        // Help comes with the release, but the press is swallowed as well, so the control never
        // sees one half of a right click without the other.
        if (event->type() == QEvent::MouseButtonRelease)
            Help(control);
        return true;
    }
    case QEvent::KeyPress:
        if (watched == edRecords) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter in the Records field does the same as the Show button. The typed text is
            // turned into the value first, because PrepareHistory takes the number of records from
            // this edit.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The Enter goes no further: it would only beep or finish the edit.
                edRecords->interpretText();
                Guarded([&] {
                    Grid->PageAction = PageAction::First;
                    RunRequest([&] { LoadGridPage(); });
                });
                return true;
            }
        }
        break;
    default:
        break;
    }
    return TClientScreen::eventFilter(watched, event);
}

void TfmeHistory::resizeEvent(QResizeEvent* event)
{
    TClientScreen::resizeEvent(event);
    const int w = width();
    pnlOdds->resize(w / 2, pnlOdds->height());
    pnlSelection->resize(w / 2, pnlSelection->height());
    // The room for each of the two funds columns in the right half. The 76 is the caption column
    // of 56, margins of 8 on both sides and two gaps of 2. At a width of 601 the right half is
    // 301, which leaves 225 and gives each edit 112. In a very narrow window the edits stop
    // shrinking at 40.
    const int funds = std::max(40, ((w / 2 + w % 2) - 76) / 2);
    for (QDoubleSpinBox* e : {edStakeLow, edStakeHigh, edReturnLow, edReturnHigh})
        e->setFixedWidth(funds);
    // The "Low" heading gets the width of the edits below it, so that "High" starts over the
    // second column.
    lblCurrencyLow->setFixedWidth(funds);
    Realign(pnlSearch);
    Realign(pnlHistory);
}

// ---- views ----

void TfmeHistory::ShowPanelMode(int Mode)
{
    // The view that is not shown also loses its alignment, so that it claims no space beside the
    // other. HistoryPanelMode::None leaves both hidden.
    PanelMode = Mode;
    pnlSearch->setVisible(Mode == HistoryPanelMode::Filters);
    SetAlign(pnlSearch, Mode == HistoryPanelMode::Filters ? alClient : alNone);
    pnlHistory->setVisible(Mode == HistoryPanelMode::Bet);
    SetAlign(pnlHistory, Mode == HistoryPanelMode::Bet ? alClient : alNone);
    Realign(this);
    // The owner is told at every call, even when the mode has not changed. Only the bet view
    // reports CloseShown, since it is the one CloseDetail can leave.
    Fire(OwnerEvent, this, Mode == HistoryPanelMode::Bet ? TOwnerCode::CloseShown : TOwnerCode::CloseHidden);
}

// ---- lifecycle ----

void TfmeHistory::ShowFrame()
{
    TClientScreen::ShowFrame();
    THistory& h = History();
    // The check comes before the grid is touched, so a failed start leaves the grid's mode and
    // callback as they were. The exception keeps the caller from going on with a screen that has
    // just been hidden.
    if (h.Result != TProxyResult::OK) {
        ShowMessageForCode(h.Result);
        setVisible(false);
        throw EAbort();
    }
    Grid->Mode = GridMode::History;
    Grid->OnCallback = [this](QObject* s, int c) { GridEvent(s, c); };
    Fire(OwnerEvent, this, TOwnerCode::GridHidden);
    // The grid stays out of sight until a page is asked for; LoadGridPage brings it up the first
    // time and sets this flag.
    GridShown = false;
    ShowPanelMode(HistoryPanelMode::Filters);
    BuildSelectionTree();
    LoadCriteria();
    dtStart->setFocus();
    // Puts the member on the day, the first section of the date format, ready to type.
    dtStart->setCurrentSectionIndex(0);
    if (QLineEdit* e = dtStart->findChild<QLineEdit*>())
        e->setCursorPosition(0);
}

void TfmeHistory::HideFrame()
{
    // The controls are read while they still hold the member's input and before the base class
    // hides the screen. The tree's ticks are not part of this: they go with clear(), and
    // BuildSelectionTree starts with every box empty.
    ReadCriteria();
    ctSelection->clear();
    ShowPanelMode(HistoryPanelMode::None);
    Grid->Reset();
    Grid->OnCallback = nullptr;
    TClientScreen::HideFrame();
}

void TfmeHistory::Command(int Code)
{
    switch (Code) {
    case TCommandCode::Refresh: RefreshIfShown(); break;
    case TCommandCode::CloseDetail: ClearBetSelection(); break;
    default: break;
    }
}

// ---- criteria ----

void TfmeHistory::LoadCriteria()
{
    THistory& h = History();
    // The sort order is kept in the grid while the screen is open, and PrepareHistory copies it
    // back into the request from there.
    Grid->SortIndex = h.SortIndex;
    edRecords->setValue(h.RecordsPerPage);
    cbLogOdds->setChecked(h.LogOdds != 0);
    // A date the server sends that is no date leaves the edit as it was.
    for (auto [edit, text] : {std::pair{dtStart, h.StartDate}, std::pair{dtEnd, h.EndDate}}) {
        // Text that does not read as a date raises an exception, and one that reads but names no
        // real day fails isValid. Each date is tried by itself, so a bad start date does not stop
        // the end date from being set.
        try {
            const QDate d = DateOf(StrToDateDMY(text));
            if (d.isValid())
                edit->setDate(d);
        } catch (const EConvertError&) {
        }
    }
    edStakeLow->setValue(h.StakeLow);
    edStakeHigh->setValue(h.StakeHigh);
    edReturnLow->setValue(h.ReturnLow);
    edReturnHigh->setValue(h.ReturnHigh);
    // Any value other than 1 counts as laying. ReadFilterCriteria writes 1 or 0, so the choice
    // survives the round trip.
    if (h.Backing == 1)
        rbBacking->setChecked(true);
    else
        rbLaying->setChecked(true);
}

void TfmeHistory::ReadFilterCriteria()
{
    THistory& h = History();
    h.StartDate = dtStart->date().toString(DateFormat);
    h.EndDate = dtEnd->date().toString(DateFormat);
    h.StakeLow = edStakeLow->value();
    h.StakeHigh = edStakeHigh->value();
    h.ReturnLow = edReturnLow->value();
    h.ReturnHigh = edReturnHigh->value();
    h.Backing = rbBacking->isChecked() ? 1 : 0;
}

void TfmeHistory::ReadCriteria()
{
    // Used when the screen closes, and therefore takes in the log odds box too. A page request
    // goes through PrepareHistory, which leaves that box to LoadBetChart.
    ReadFilterCriteria();
    History().RecordsPerPage = RecordsPerPageIn(edRecords);
    History().LogOdds = cbLogOdds->isChecked() ? 1 : 0;
}

// ---- selection tree ----

void TfmeHistory::BuildSelectionTree()
{
    // Rebuilds the tree from a flat list of rows holding caption, level and key, each parent ahead
    // of its children. The key is kept as the item's user data, where SelectedKeys finds it.
    ctSelection->clear();
    TStringMultiArray rows;
    if (!History().SelectionTree.isEmpty())
        TSplice::Unpack(History().SelectionTree, rows);
    // The node last added at each level; a row deeper than one below the last hangs under
    // the deepest node there is.
    std::vector<QTreeWidgetItem*> last;
    for (const TStringArray& row : rows) {
        const QByteArray caption = row.size() > 0 ? row[0] : QByteArray();
        bool ok = false;
        // A missing, unreadable or negative level makes the row a top-level node instead of
        // dropping it.
        int level = row.size() > 1 ? row[1].toInt(&ok) : 0;
        if (!ok || level < 0)
            level = 0;
        // Keeps the parent lookup inside the vector. With levels 0, 1, 3 the third row finds two
        // nodes in last, so it becomes level 2 and hangs under the second. A first row with level
        // 3 becomes level 0.
        level = std::min(level, int(last.size()));
        QTreeWidgetItem* node = level == 0 ? new QTreeWidgetItem(ctSelection) : new QTreeWidgetItem(last[size_t(level - 1)]);
        node->setText(0, QStringLiteral(" ") + QString::fromUtf8(caption));
        node->setData(0, Qt::UserRole, row.size() > 2 ? row[2] : QByteArray());
        // With the automatic tristate, ticking a parent ticks its children, and a parent with only
        // some of them ticked shows as partial. The check state is set next because Qt draws no
        // box for an item that has none.
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        node->setCheckState(0, Qt::Unchecked);
        // Forgets this level's former node and all deeper ones. After levels 0, 1, 2 a new row at
        // level 1 leaves the vector with two entries, so a following level 2 hangs under the new
        // node and not in the finished branch.
        last.resize(size_t(level));
        last.push_back(node);
    }
    for (int i = 0; i < ctSelection->topLevelItemCount(); ++i)
        ctSelection->topLevelItem(i)->setExpanded(true);
}

QByteArray TfmeHistory::SelectedKeys() const
{
    QByteArray out;
    qint32 rows = 0;
    for (QTreeWidgetItemIterator it(ctSelection); *it; ++it) {
        // Partially ticked parents do not count. With one of two children ticked, one key is sent;
        // with both ticked, three are, because the parent is then ticked as well.
        if ((*it)->checkState(0) == Qt::Checked) {
            TSplice::AppendField(out, (*it)->data(0, Qt::UserRole).toByteArray());
            ++rows;
        }
    }
    // Comes after the loop because the number of rows is known only then. With nothing ticked it
    // still writes a header, for 0 rows of one field.
    TSplice::WriteHeader(out, rows, 1);
    return out;
}

// ---- the page ----

void TfmeHistory::LoadGridPage()
{
    if (!GridShown) {
        Fire(OwnerEvent, this, TOwnerCode::GridShown);
        GridShown = true;
    }
    // Holds the grid until the method is left, the early return after a failed request included.
    TFrameUpdate lock(Grid);
    EnsureHistoryHeader();
    PrepareHistory();
    THistory& h = History();
    // Whoever starts the load sets Grid->PageAction beforehand: First for a new search, Same to
    // reload in place.
    h.PageAction = Grid->PageAction;
    h.GetPage();
    // On a failure the rows already in the grid stay, because FillGrid, which clears them, is not
    // reached.
    if (h.Result != TProxyResult::OK) {
        ShowMessageForCode(h.Result);
        return;
    }
    FillGrid();
}

void TfmeHistory::EnsureHistoryHeader()
{
    TVirtualGrid* g = Grid->gdMain;
    // Pages of the same screen keep the header they have. A new one is made only when the grid has
    // none or one of another type, such as another screen's.
    if (qobject_cast<TfmeHistoryHeader*>(g->Header()))
        return;
    g->SetHeader(new TfmeHistoryHeader(this));
    if (auto* footer = qobject_cast<TfmeGridFooter*>(g->Footer()))
        footer->SetCaption(TfmeGridFooter::CaptionFor(QStringLiteral("History")));
    Grid->ApplyButtonColours();
}

void TfmeHistory::PrepareHistory()
{
    // During a refresh the request keeps the criteria of the last page. Filters the member has
    // changed but not yet shown therefore do not slip into it.
    if (InRefresh)
        return;
    THistory& h = History();
    h.SortIndex = Grid->SortIndex;
    h.RecordsPerPage = RecordsPerPageIn(edRecords);
    h.Selection = SelectedKeys();
    ReadFilterCriteria();
}

int TfmeHistory::BetIDOf(int ItemIndex)
{
    // Takes Data for the bet's row of fields without any check of the type. That holds for level 0
    // items, so each caller tests the level first.
    const TVirtualItem& item = Grid->gdMain->GetItem(ItemIndex);
    return GridRules::RecordIDOf(static_cast<const TStringArray*>(item.Data));
}

void TfmeHistory::FillGrid()
{
    THistory& h = History();
    TStringMultiArray rows;
    if (!h.Grid.isEmpty())
        TSplice::Unpack(h.Grid, rows);
    TVirtualGrid* g = Grid->gdMain;
    // Both the scroll position and the open details must be read before Clear, which takes the old
    // items away.
    const int top = g->TopIndex();

    // The team details the member had open stay open when their bets come back.
    for (int i = 0; i < g->ItemCount(); ++i) {
        if (g->GetItem(i).Level != 0)
            continue;
        // Remembered by bet ID and not by index, since the same bet may come back at another
        // position. A bet is noted for one side only, with column 1 taking precedence.
        const QString id = QString::number(BetIDOf(i));
        if (g->IsExpanded(i, 1))
            ExpandedHome << id;
        else if (g->IsExpanded(i, 2))
            ExpandedAway << id;
    }

    g->BeginUpdate();
    {
        // Ends the update on every way out of the block. An exception while rows are being added
        // would otherwise leave the grid in its update state.
        const auto end = qScopeGuard([&] { g->EndUpdate(); });
        g->Clear();
        // Never reads past the rows that arrived, whatever the count says: a count of 25 with 10
        // rows adds 10, and a negative count adds none.
        const int n = std::clamp(int(h.Count), 0, int(rows.size()));
        for (int i = 0; i < n; ++i)
            Grid->AddRow(GridRowType::History, rows[size_t(i)]);
        g->ContractLevel(0, 0, false);
        UpdatePager();
    }

    // Opening a detail can add items below the bet, so the count is read afresh at each step and
    // items of a deeper level are skipped.
    for (int i = 0; i < g->ItemCount(); ++i) {
        if (g->GetItem(i).Level != 0)
            continue;
        const QString id = QString::number(BetIDOf(i));
        if (ExpandedHome.contains(id))
            g->Expand(i, 1, false);
        else if (ExpandedAway.contains(id))
            g->Expand(i, 2, false);
    }
    // The two sets serve a single refill. A bet that has left the page is forgotten and does not
    // open again when it returns later.
    ExpandedHome.clear();
    ExpandedAway.clear();

    // Only a reload of the same page keeps its place; the old position would mean nothing on a
    // different page.
    if (Grid->PageAction == PageAction::Same)
        g->ScrollTo(top);

    if (h.ChartBetID >= 1) {
        // Marks the bet on view again after the refill. If it is not on this page no row is
        // marked, and the chart stays as it is.
        for (int i = 0; i < g->ItemCount(); ++i) {
            if (g->GetItem(i).Level == 0 && BetIDOf(i) == h.ChartBetID) {
                g->SetSelected(i);
                break;
            }
        }
    }
}

void TfmeHistory::UpdatePager()
{
    THistory& h = History();
    auto* pager = qobject_cast<TfmeGridHeader*>(Grid->gdMain->OuterHeader());
    const int rows = std::max(0, int(h.Count));
    if (pager) {
        pager->SetShowing(TfmeGridHeader::ShowingText(h.FirstRecord, rows, h.TotalRecords));
        pager->SetSort(Grid->SortOrderText());
    }
    // An empty page also closes the bet view. As this sets ChartBetID to 0, FillGrid, which calls
    // this method, then skips its search for the bet to mark.
    if (rows == 0)
        ClearBetSelection();
}

// ---- the bet ----

void TfmeHistory::LoadBetChart()
{
    THistory& h = History();
    h.LogOdds = cbLogOdds->isChecked() ? 1 : 0;
    // The bet comes from the grid's current record and not from the bet last charted. It has to be
    // set before GetBetChart, which is asked for this bet.
    h.ChartBetID = Grid->RecordID;
    h.GetBetChart();
    if (h.Result != TProxyResult::OK) {
        // Set to 0 before the page is loaded again, so that FillGrid does not mark the bet that
        // failed and the log odds box does not ask for it again.
        h.ChartBetID = 0;
        ShowMessageForCode(h.Result);
        Grid->PageAction = PageAction::Same;
        RunRequest([&] { LoadGridPage(); });
        return;
    }
    ShowBetChart();
}

void TfmeHistory::ShowBetChart()
{
    // The points are read first: a list that does not read leaves the view as it was.
    FillChart();
    ShowBetStatistics();
    ShowPanelMode(HistoryPanelMode::Bet);
}

void TfmeHistory::ShowBetStatistics()
{
    TStringMultiArray table;
    if (!History().Statistics.isEmpty())
        TSplice::Unpack(History().Statistics, table);
    // Entry k belongs to row k of the server's table, where the lowest odds come before the
    // highest. Changing the order here would put figures under the wrong captions without any
    // error.
    QLabel* labels[] = {lblOddsTaken,         lblOddsLowest,       lblOddsHighest,     lblOddsAverage,   lblOddsClosing,
                        lblAverageMatchStake, lblAverageOddsStake, lblMatchPopularity, lblOddsPopularity};
    for (int k = 0; k < 9; ++k) {
        QString text = StatisticText(table, k);
        // Rows 7 and 8 are the two popularity figures, so "12" becomes "12%". A missing figure
        // stays blank instead of showing a lone percent sign.
        if (k >= 7 && !text.isEmpty())
            text += QLatin1Char('%');
        labels[k]->setText(text);
    }
}

void TfmeHistory::FillChart()
{
    THistory& h = History();
    // All four lists are read before the chart is cleared. If one of them fails, the exception
    // leaves here with the former bet still fully drawn.
    const std::vector<TChartPoint> average = ReadStrictPoints(h.AveragePoints);
    const std::vector<TChartPoint> stakes = ReadStrictPoints(h.StakePoints);
    const std::vector<TChartPoint> worst = ReadStrictPoints(h.WorstPoints);
    const std::vector<TChartPoint> best = ReadStrictPoints(h.BestPoints);

    chOdds->ClearSeries();
    // The scale's format follows the check box, which LoadBetChart has just copied into the
    // request, so the labels match the kind of odds that was asked for.
    chOdds->SetAxes(h.LowestOdds, h.HighestOdds, h.HighestStake, h.FirstTime, h.LastTime,
                    QString::fromLatin1(cbLogOdds->isChecked() ? DiscoveryFormat::LogOdds : DiscoveryFormat::Odds));

    chOdds->seAverage->replace(StairsPoints(average));
    chOdds->SetStakes(stakes);
    chOdds->seWorst->replace(StairsPoints(worst));
    chOdds->seBest->replace(StairsPoints(best));
    // Two points of equal value at the ends of the time range make a level line across the whole
    // chart.
    chOdds->AddPoint(chOdds->seOddsTaken, h.LastTime, h.OddsTaken);
    chOdds->AddPoint(chOdds->seOddsTaken, h.FirstTime, h.OddsTaken);
    // All four points share one time, which makes an upright line. With odds from 1.5 to 3 it runs
    // through -1000, 1.5, 3 and 1000, so it crosses the plot from bottom to top, beyond both ends
    // of the scale.
    for (double y : {-FinalizedLineReach, h.LowestOdds, h.HighestOdds, FinalizedLineReach})
        chOdds->AddPoint(chOdds->seFinalizedAt, h.FinalizedAt, y);

    lblEvent->setText(h.EventCaption);
    lblTeams->setText(h.TeamsCaption);
}

void TfmeHistory::ClearBetSelection()
{
    // Forgets the bet in the grid and in the request together. If one kept it, a refresh or the
    // next refill would bring the closed bet back.
    Grid->RecordID = -1;
    Grid->gdMain->SetSelected(-1);
    History().ChartBetID = 0;
    ShowPanelMode(HistoryPanelMode::Filters);
}

void TfmeHistory::RefreshIfShown()
{
    // Before the first page has been asked for there is nothing on view to refresh.
    if (!GridShown)
        return;
    if (History().ChartBetID > 0)
        RunRequest([&] { LoadBetChart(); });
    // Set after the bet has been loaded, and to Same, so that FillGrid returns to the row the
    // member had scrolled to.
    Grid->PageAction = PageAction::Same;
    RunRequest([&] { LoadGridPage(); });
}

// ---- the grid's callback ----

void TfmeHistory::GridEvent(QObject* Sender, int Code)
{
    switch (Code) {
    case GridCallback::Page: RunRequest([&] { LoadGridPage(); }); break;
    case GridCallback::Selected:
        // A selection reported during a refresh is not the member's own choice, and RefreshIfShown
        // loads the charted bet itself. Answering it here would ask for the same bet twice.
        if (!InRefresh)
            RunRequest([&] { LoadBetChart(); });
        break;
    case GridCallback::Help: Help(Sender); break;
    case GridCallback::TeamLogos:
        // The callback's sender is a plain QObject, so anything that is not a team row is ignored.
        if (auto* row = qobject_cast<TfmeTeamRow*>(Sender))
            LoadTeamLogos(row);
        break;
    default: break;
    }
}

// ---- team logos ----

void TfmeHistory::LoadTeamLogos(TfmeTeamRow* Row)
{
    ShowTeamLogosOf(Row, History());
}
