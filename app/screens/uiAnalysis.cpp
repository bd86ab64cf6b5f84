/*
 * Lets the user pick a field, a metric and backing or laying, asks for the analysis, and draws it
 * as two stepped lines and a pie. BuildControls makes the panels and labels straight away, while
 * BuildCharts waits until chartBuilder needs the charts. ShowFrame fills the lists and restores
 * the saved choice, the Show button or a refresh leads through ShowAnalysis to ShowAnalysisResult,
 * and HideFrame saves the choice and empties the screen. AnalysisShown tells that a result is on
 * show; chart help and refreshes depend on it. InRefresh marks a reload that must leave titles and
 * the user's pending choice alone.
 */
#include "uiAnalysis.h"

#include "uiCharts.h"
#include "uiGrid.h"
#include "uiScreenParts.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QRadioButton>

#include <cmath>
#include <memory>

namespace {
constexpr TColour White = 0xFFFFFF;
constexpr TColour SelectionGround = 0xE8E8E8;
constexpr TColour GridLine = 0xDDDDDD;
constexpr TColour AxisLine = 0x808080;
constexpr TColour Navy = 0x800000;
constexpr TColour PercentileLine = 0x00D7FE;
// In pixels; BuildCharts turns it into the share of the plot area that the pie takes.
constexpr int PieRadius = 40;
// The field and metric lists: where they start in the selection panel, and the least they keep.
constexpr int ListLeft = 64;
constexpr int ListMinWidth = 60;

QChart* NewChart()
{
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setBackgroundRoundness(0);
    // Without animation, a refresh puts the new points in place at once instead of sliding there
    // from the old ones.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}
}  // namespace

QString PercentileCaption(double Percentile)
{
    const qint64 whole = qint64(std::ceil(Percentile));
    const qint64 last = std::abs(whole) % 10, lastTwo = std::abs(whole) % 100;
    QString ending = QStringLiteral("th");
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1)
            ending = QStringLiteral("st");
        else if (last == 2)
            ending = QStringLiteral("nd");
        else if (last == 3)
            ending = QStringLiteral("rd");
    }
    return QString::number(whole) + ending + QStringLiteral(" Percentile");
}

TfmeAnalysis::TfmeAnalysis(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                           TOwnerEvent OwnerEvent)
    : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    // AnalysisRequest casts Request to TAnalysis without a check, so nothing but a TAnalysis may
    // be stored here.
    Request = std::make_unique<TAnalysis>(ProxyNotify());
    BuildControls();
    placeAnalysis = new TChartPlace(pnlChart, chartBuilder);
    placeAnalysis->resize(760, 140);
    SetAlign(placeAnalysis, alBottom);
    placeAnalysis->hide();
    placePercentile = new TChartPlace(pnlPercentile, chartBuilder);
    // Just stores the recipe. It needs both chart places, which in turn need the panels from
    // BuildControls, so this order has to stay.
    chartBuilder.SetBuild([this] { BuildCharts(); });
    ThemeControls();
}

TfmeAnalysis::~TfmeAnalysis() = default;

void TfmeAnalysis::Help(QObject* Control)
{
    Fire(OwnerEvent, Control, TOwnerCode::Help);
}

void TfmeAnalysis::BuildControls()
{
    resize(760, 330);
    auto* help = new THelpWatch(this, [this](QObject* control) { Help(control); });
    // Reads AnalysisShown when called, not when the controls are built, so the answer follows the
    // screen's state.
    const auto shown = [this] { return AnalysisShown; };

    pnlControl = ScreenPanel(this, alBottom, 760, 36, SchemeColour(crWindow), crWindow);
    help->Watch(pnlControl, QStringLiteral("Control Bar"));
    bnShow = new TStateButton(pnlControl);
    bnShow->SetCaption(QStringLiteral("Show"));
    bnShow->resize(60, 22);
    bnShow->move(12, 7);
    bnShow->DisplayDefault().SetBorderStyle(fsFlat);
    SetHelpKeyword(static_cast<QObject*>(bnShow), QStringLiteral("Show Analysis"));
    bnShow->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton)
            RunRequest([this] { ShowAnalysis(); });
        else if (b == Qt::RightButton)
            Help(s);
    };

    pnlShortlist = ScreenPanel(this, alClient, 760, 294, SchemeColour(crWindow), crWindow);
    pnlChart = ScreenPanel(pnlShortlist, alTop, 760, 176, SchemeColour(crWindow), crWindow);
    help->Watch(pnlChart, QStringLiteral("Analysis Chart"), shown);
    lblPopulation = new TLabel(pnlChart);
    lblPopulation->setAlignment(Qt::AlignCenter);
    help->Watch(lblPopulation, QStringLiteral("Analysis Title"), shown);
    lblMetricField = new TLabel(pnlChart);
    lblMetricField->setAlignment(Qt::AlignCenter);
    QFont bold = lblMetricField->font();
    bold.setBold(true);
    lblMetricField->setFont(bold);
    SetHelpKeyword(static_cast<QObject*>(lblMetricField), QStringLiteral("Analysis Chart"));

    pnlPercentile = ScreenPanel(pnlShortlist, alLeft, 380, 118, SchemeColour(crWindow), crWindow);
    help->Watch(pnlPercentile, QStringLiteral("Analysis Percentile"), shown);
    lblPercentile = ScreenLabel(pnlPercentile, QString(), 12, 4, true);
    help->Watch(lblPercentile, QStringLiteral("Analysis Percentile"), shown);
    lblMetric = ScreenLabel(pnlPercentile, QString(), 200, 4, true);
    lblMetric->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    help->Watch(lblMetric, QStringLiteral("Analysis Metric"), shown);

    pnlSelection = ScreenPanel(pnlShortlist, alClient, 380, 118, SelectionGround, crSecondary);
    help->Watch(pnlSelection, QStringLiteral("Analysis Selection"));
    lblFinalize = ScreenLabel(pnlSelection, QStringLiteral("Selection"), 12, 4, true);
    help->Watch(lblFinalize, QStringLiteral("Analysis Selection"));
    capField = ScreenLabel(pnlSelection, QStringLiteral("Field"), 12, 32);
    help->Watch(capField, QStringLiteral("Analysis Field Selection"));
    capMetric = ScreenLabel(pnlSelection, QStringLiteral("Metric"), 12, 60);
    help->Watch(capMetric, QStringLiteral("Analysis Metric Selection"));
    cbField = new QComboBox(pnlSelection);
    cbField->setObjectName(QStringLiteral("cbField"));
    cbField->setGeometry(ListLeft, 28, 200, 22);
    cbMetric = new QComboBox(pnlSelection);
    cbMetric->setObjectName(QStringLiteral("cbMetric"));
    cbMetric->setGeometry(ListLeft, 56, 200, 22);
    // Both lists send their events through eventFilter, which answers a context menu request with
    // help. The default policy is what makes Qt deliver that request as a ContextMenu event.
    for (QComboBox* list : {cbField, cbMetric}) {
        list->setEditable(false);
        SetColourRole(list, crField);
        list->setContextMenuPolicy(Qt::DefaultContextMenu);
        list->installEventFilter(this);
    }
    SetHelpKeyword(static_cast<QObject*>(cbField), QStringLiteral("Analysis Field"));
    SetHelpKeyword(static_cast<QObject*>(cbMetric), QStringLiteral("Analysis Metric"));
    // The radio buttons carry no text of their own; separate labels stand beside them, and
    // eventFilter passes clicks on the labels on. Sharing the parent pnlSelection makes the two
    // buttons exclude each other, so checking one is enough to clear the other.
    rbBacking = new QRadioButton(pnlSelection);
    rbBacking->move(ListLeft, 86);
    rbBacking->adjustSize();
    rbBacking->setChecked(true);
    lblBacking = ScreenLabel(pnlSelection, QStringLiteral("Backing"), ListLeft + rbBacking->width() + 2, 86);
    rbLaying = new QRadioButton(pnlSelection);
    rbLaying->move(lblBacking->geometry().right() + 20, 86);
    rbLaying->adjustSize();
    lblLaying = ScreenLabel(pnlSelection, QStringLiteral("Laying"), rbLaying->geometry().right() + 2, 86);
    for (QWidget* w : {static_cast<QWidget*>(rbBacking), static_cast<QWidget*>(lblBacking),
                       static_cast<QWidget*>(rbLaying), static_cast<QWidget*>(lblLaying)})
        help->Watch(w, QStringLiteral("Analysis Odds Type"), {}, true);
    lblBacking->installEventFilter(this);
    lblLaying->installEventFilter(this);
    lblUnavailable = ScreenLabel(pnlSelection, QStringLiteral("Unavailable"), 280, 4, true);
    QPalette red = lblUnavailable->palette();
    red.setColor(QPalette::WindowText, QColor(0xC0, 0x20, 0x20));
    lblUnavailable->setPalette(red);
    lblUnavailable->hide();
    help->Watch(lblUnavailable, QStringLiteral("Analysis Unavailable"));

    // A resize of one of these panels ends in ArrangeLabels, which moves controls in all three, so
    // the filters go on after the controls exist.
    pnlChart->installEventFilter(this);
    pnlPercentile->installEventFilter(this);
    pnlSelection->installEventFilter(this);
}

// Wraps a chart in a view, hands it to its place and wires its help. A right press arms
// ChartHelpArmed, and the chart's help needs both that and a result on show, so one press gives
// help at most once.
TChartView* TfmeAnalysis::ChartView(TChartPlace* Place, QChart* Chart, const QString& Keyword)
{
    auto* view = new TChartView(Chart, Place);
    Place->Hold(view);
    SetHelpKeyword(static_cast<QObject*>(view), Keyword);
    view->OnRightDown = [this] { ChartHelpArmed = true; };
    view->OnChartHelp = [this, view] {
        if (!AnalysisShown || !ChartHelpArmed)
            return;
        ChartHelpArmed = false;
        Help(view);
    };
    view->OnSeriesHelp = [this](QAbstractSeries* series) {
        if (!AnalysisShown)
            return;
        // Help for the series uses up the press, so the chart's own help does not follow for the
        // same click.
        ChartHelpArmed = false;
        Help(series);
    };
    return view;
}

// Makes both charts in one go, still empty of data; ShowAnalysisResult fills them. The two lines
// share the time axis, but the metric is measured on the left axis and the percentile on the right
// one.
void TfmeAnalysis::BuildCharts()
{
    chartAnalysis = NewChart();
    chartAnalysis->setMargins(QMargins(0, 2, 0, 0));
    axisBottom = new QDateTimeAxis(chartAnalysis);
    axisBottom->setVisible(false);
    axisBottom->setLabelsVisible(false);
    axisLeft = new QCategoryAxis(chartAnalysis);
    axisLeft->setLinePen(ScreenPen(AxisLine, 1));
    axisLeft->setGridLinePen(ScreenPen(GridLine, 1, Qt::DotLine));
    StyleValueAxis(axisLeft);
    axisRight = new QCategoryAxis(chartAnalysis);
    StyleValueAxis(axisRight);
    axisRight->setGridLineVisible(false);
    // The percentile's fixed range, on round ticks.
    SetAxisTicks(axisRight, PercentileLow, PercentileHigh,
                 RoundTicks(PercentileLow, PercentileHigh, PercentileTicks, QStringLiteral("0")));
    chartAnalysis->addAxis(axisBottom, Qt::AlignBottom);
    chartAnalysis->addAxis(axisLeft, Qt::AlignLeft);
    chartAnalysis->addAxis(axisRight, Qt::AlignRight);
    seMetric = new QLineSeries(chartAnalysis);
    seMetric->setName(QStringLiteral("Analysis Metric Series"));
    seMetric->setPen(ScreenPen(Navy, 1));
    sePercentile = new QLineSeries(chartAnalysis);
    sePercentile->setName(QStringLiteral("Analysis Percentile Series"));
    sePercentile->setPen(ScreenPen(PercentileLine, 2));
    // A series can be attached to an axis only once both belong to the chart, hence axes first,
    // then addSeries, then attachAxis.
    chartAnalysis->addSeries(seMetric);
    seMetric->attachAxis(axisBottom);
    seMetric->attachAxis(axisLeft);
    chartAnalysis->addSeries(sePercentile);
    sePercentile->attachAxis(axisBottom);
    sePercentile->attachAxis(axisRight);
    chAnalysis = ChartView(placeAnalysis, chartAnalysis, QStringLiteral("Analysis Chart"));

    chartPercentile = NewChart();
    chartPercentile->setMargins(QMargins(0, 0, 0, 0));
    chartPercentile->setBackgroundVisible(false);
    sePie = new QPieSeries(chartPercentile);
    sePie->setName(QStringLiteral("Percentile Pie"));
    chartPercentile->addSeries(sePie);
    chPercentile = ChartView(placePercentile, chartPercentile, QStringLiteral("Percentile Pie"));
    chPercentile->setStyleSheet(QStringLiteral("background: transparent"));
    // A circle of the same radius whatever room the panel gives it.
    connect(chartPercentile, &QChart::plotAreaChanged, this, [this](const QRectF& plot) {
        // The pie size is a fraction of the shorter side of the plot. With a radius of 40 the
        // circle is 80 wide, so a side of 160 gives 0.5, and a side under 80 is capped at 1 and
        // fills the room. An empty plot is skipped to avoid dividing by zero.
        const qreal side = std::min(plot.width(), plot.height());
        if (side > 0)
            sePie->setPieSize(std::min<qreal>(1, 2.0 * PieRadius / side));
    });

    // The series names double as their help keywords, so renaming a series changes the help it
    // opens.
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(seMetric), static_cast<QAbstractSeries*>(sePercentile),
                               static_cast<QAbstractSeries*>(sePie)})
        SetHelpKeyword(static_cast<QObject*>(s), s->name());
}

// ---- life ----

void TfmeAnalysis::ShowFrame()
{
    TClientScreen::ShowFrame();
    TAnalysis& r = AnalysisRequest();
    // FillList appends, so it relies on HideFrame having emptied the lists. They must be filled
    // before LoadCriteria, which looks for the saved ids among their items.
    FillList(cbMetric, r.MetricList);
    FillList(cbField, r.FieldList);
    LoadCriteria();
    Grid->Mode = GridMode::Analysis;
    // The grid is hidden while this screen is up, and a callback left by another screen must not
    // run meanwhile.
    Grid->OnCallback = nullptr;
    Fire(OwnerEvent, this, TOwnerCode::GridHidden);
    cbField->setFocus();
}

void TfmeAnalysis::HideFrame()
{
    // Must come before ClearLists: an emptied list has no current item, and the saved ids would
    // both become -1.
    ReadCriteria();
    placeAnalysis->hide();
    for (QLabel* l : {lblPopulation, lblMetricField, lblPercentile, lblMetric})
        l->clear();
    ClearLists();
    ClearAnalysisSeries();
    TClientScreen::HideFrame();
}

void TfmeAnalysis::Command(int Code)
{
    if (Code == TCommandCode::Refresh)
        RefreshAnalysis();
}

void TfmeAnalysis::RefreshAnalysis()
{
    RunRequest([this] { ShowAnalysis(); });
}

// ---- lists ----

void TfmeAnalysis::FillList(QComboBox* List, const QByteArray& Packed)
{
    TStringMultiArray table;
    TSplice::Unpack(Packed, table);
    for (const TStringArray& row : table) {
        if (row.size() < 2)
            throw EConvertError(QStringLiteral("A list row needs an id and a name"));
        const TSelectionData data{DecimalInteger(row[0])};
        List->addItem(QString::fromUtf8(row[1]), QVariant::fromValue(data));
    }
    // A combo box selects the first item added to it while empty; this undoes that, so the user
    // starts with no choice unless LoadCriteria finds one.
    List->setCurrentIndex(-1);
}

void TfmeAnalysis::ClearLists()
{
    cbMetric->clear();
    cbField->clear();
    AnalysisShown = false;
}

qint32 TfmeAnalysis::SelectedID(const QComboBox* List)
{
    const int at = List->currentIndex();
    return at < 0 ? -1 : List->itemData(at).value<TSelectionData>().ID;
}

void TfmeAnalysis::SelectItemByID(QComboBox* List, qint32 ID)
{
    for (int i = 0; i < List->count(); ++i) {
        if (List->itemData(i).value<TSelectionData>().ID == ID) {
            List->setCurrentIndex(i);
            return;
        }
    }
}

// A saved id that is no longer in its list leaves that list without a selection, and ShowAnalysis
// then does nothing until the user picks an item. A Backing value other than 1 selects laying.
void TfmeAnalysis::LoadCriteria()
{
    TAnalysis& r = AnalysisRequest();
    SelectItemByID(cbField, r.FieldID);
    SelectItemByID(cbMetric, r.MetricID);
    (r.Backing == 1 ? rbBacking : rbLaying)->setChecked(true);
}

void TfmeAnalysis::ReadCriteria()
{
    TAnalysis& r = AnalysisRequest();
    r.FieldID = SelectedID(cbField);
    r.MetricID = SelectedID(cbMetric);
    r.Backing = rbBacking->isChecked() ? 1 : 0;
}

// ---- the analysis ----

void TfmeAnalysis::ShowAnalysis()
{
    // A refresh renews a result already on show; it does not bring up a first one.
    if (InRefresh && !AnalysisShown)
        return;
    if (cbField->currentIndex() < 0 || cbMetric->currentIndex() < 0)
        return;
    TAnalysis& r = AnalysisRequest();
    // In a refresh the request keeps the criteria of the last analysis, so a choice the user has
    // changed but not yet shown is not picked up.
    if (!InRefresh)
        ReadCriteria();
    r.GetAnalysis();
    if (r.Result != TProxyResult::OK)
        AnalysisFailed();
    else
        ShowAnalysisResult();
}

// A failed refresh stays silent and leaves the earlier result in place. A failure of the user's
// own request shows the label, which stays until a later request succeeds, and a message.
void TfmeAnalysis::AnalysisFailed()
{
    if (InRefresh)
        return;
    lblUnavailable->show();
    ShowMessageForCode(AnalysisRequest().Result);
}

void TfmeAnalysis::ClearAnalysisSeries()
{
    sePie->clear();
    seMetric->clear();
    sePercentile->clear();
}

QString TfmeAnalysis::DefaultMetricCaption() const
{
    return cbField->currentText() + QStringLiteral(" ") + cbMetric->currentText()
        + (rbBacking->isChecked() ? QStringLiteral("  (B)") : QStringLiteral("  (L)"));
}

void TfmeAnalysis::ShowAnalysisResult()
{
    TAnalysis& r = AnalysisRequest();
    // Every point first, so that a malformed one leaves the result on show as it was.
    QList<QPointF> metric = UnpackPoints(r.MetricPoints);
    QList<QPointF> percentile = UnpackPoints(r.PercentilePoints);
    // The times are converted in place before StairPoints runs, so the steps are built from x
    // values the time axis understands.
    for (QList<QPointF>* points : {&metric, &percentile})
        for (QPointF& p : *points)
            p.setX(ChartTime(p.x()));

    ClearAnalysisSeries();
    SetValueAxis(axisLeft, r.LeftMin, r.LeftMax, QStringLiteral("0.##"));
    SetTimeRange(axisBottom, r.BottomMin, r.BottomMax);
    seMetric->replace(StairPoints(metric));
    sePercentile->replace(StairPoints(percentile));

    const double p = r.PercentileValue;
    struct TSlice {
        double value;
        TColour colour;
    };
    TSlice slices[] = {{p, PieMember}, {100 - p, PieRest}};
    // The larger slice goes in first, and its colour moves with it. For a percentile of 30 the
    // slices 30 and 70 swap, so the rest is appended before the member; at 50 nothing is swapped.
    if (slices[1].value > slices[0].value)
        std::swap(slices[0], slices[1]);
    for (const TSlice& s : slices) {
        QPieSlice* slice = sePie->append(QString(), s.value);
        slice->setColor(ToQColor(s.colour));
        slice->setBorderColor(ToQColor(s.colour));
        slice->setLabelVisible(false);
    }

    // The fallback title is read from the lists, which may hold a newer choice than the one
    // refreshed, so a refresh keeps the titles it finds.
    if (!InRefresh) {
        lblPopulation->setText(r.PopulationText);
        lblMetricField->setText(r.ChartTitle.isEmpty() ? DefaultMetricCaption() : r.ChartTitle);
    }
    lblPercentile->setText(PercentileCaption(p));
    lblMetric->setText(FormatFloat(QStringLiteral("0.###"), r.Value));
    // The labels are sized to their text, so this has to follow the setText calls.
    ArrangeLabels();

    if (!InRefresh) {
        lblUnavailable->hide();
        placeAnalysis->show();
        AnalysisShown = true;
    }
}

// ---- layout and events ----

void TfmeAnalysis::ArrangeLabels()
{
    const int w = pnlChart->width();
    lblPopulation->setGeometry(0, 2, w, 16);
    lblMetricField->setGeometry(0, 18, w, 16);
    const int pw = pnlPercentile->width();
    lblPercentile->adjustSize();
    lblPercentile->move(12, 4);
    lblMetric->adjustSize();
    // Right-aligns the label by hand with a margin of 12; in a panel too narrow for it, it starts
    // at 0 instead of a negative position.
    lblMetric->move(std::max(0, pw - 12 - lblMetric->width()), 4);
    placePercentile->setGeometry(0, 22, pw, std::max(0, pnlPercentile->height() - 22));
    lblUnavailable->move(std::max(0, pnlSelection->width() - 12 - lblUnavailable->width()), 4);
    // The lists take the panel's width, so that their arrows stay in it.
    for (QComboBox* list : {cbField, cbMetric})
        list->resize(std::max(ListMinWidth, pnlSelection->width() - ListLeft - 12), list->height());
}

void TfmeAnalysis::resizeEvent(QResizeEvent* event)
{
    TClientScreen::resizeEvent(event);
    // The percentile panel takes half the width and Realign gives the rest to the selection panel:
    // at 760 both get 380. ArrangeLabels comes last because it reads the new widths.
    pnlPercentile->resize(width() / 2, pnlPercentile->height());
    Realign(pnlShortlist);
    ArrangeLabels();
}

bool TfmeAnalysis::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (watched == cbField || watched == cbMetric) {
            auto* list = static_cast<QComboBox*>(watched);
            const bool field = list == cbField;
            // The keyword is chosen at the moment of asking: a selected item gives help on that
            // item, such as "Metric " and its text, and an empty list gives help on choosing one.
            const QString keyword = list->currentIndex() >= 0
                ? (field ? QStringLiteral("Field ") : QStringLiteral("Metric ")) + list->currentText()
                : (field ? QStringLiteral("Analysis Field Selection") : QStringLiteral("Analysis Metric Selection"));
            SetHelpKeyword(static_cast<QObject*>(list), keyword);
            Help(list);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Makes the labels act as the captions of their radio buttons. The event still goes on to
        // the base class, so other handling of the click is not cut off.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == lblBacking)
                rbBacking->setChecked(true);
            else if (watched == lblLaying)
                rbLaying->setChecked(true);
        }
        break;
    case QEvent::Resize:
        if (watched == pnlChart || watched == pnlPercentile || watched == pnlSelection)
            ArrangeLabels();
        break;
    default:
        break;
    }
    return TClientScreen::eventFilter(watched, event);
}
