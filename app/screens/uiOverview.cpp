/*
 * Runs a screen over a shared result grid, with the member's inbox or the chart and figures of one
 * selected bet filling the area beside it. User actions set fields such as Grid->PageAction or
 * SelectedMessageID and then hand a step to RunRequest; the step copies its inputs into the
 * TOverview request, makes the call, checks Result and passes the reply to the controls.
 * ChartBetID ties the views together: above zero it names the charted bet, which a grid reload
 * selects again, and zero means no bet is charted. The grid outlives a visit to the screen, so
 * ShowFrame claims its mode and callback and HideFrame resets it.
 */
#include "uiOverview.h"

#include "uiCharts.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiGridRules.h"
#include "uiInboxRow.h"
#include "uiOverviewHeader.h"
#include "uiScreenParts.h"
#include "uiTeamRow.h"
#include "uqzControl.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzStrings.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QCoreApplication>
#include <QChart>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QValueAxis>

#include <memory>

namespace {
// Colours of the screen, $BBGGRR.
constexpr TColour White = 0xFFFFFF;
constexpr TColour InboxGround = 0xE8E8E8;
constexpr TColour GridLine = 0xDDDDDD;
constexpr TColour StakeFill = 0xFAE9DA;
constexpr TColour StakeOutline = 0xF2CFB0;
// With blue in the high byte, 0x00D7FE reads as blue 00, green D7 and red FE, a golden yellow.
// Read as RRGGBB it would come out blue.
constexpr TColour BestWorst = 0x00D7FE;
constexpr TColour Silver = 0xC0C0C0;
constexpr TColour Black = 0x000000;

// The chart reply's statistics table, by row.
namespace Statistic {
// These numbers are row positions in the unpacked reply, so they must follow the reply's order and
// not the screen's. The table has Lowest before Highest, while the panel lists Highest first.
constexpr int OddsTaken = 0, Lowest = 1, Highest = 2, Average = 3, Closing = 4, AverageMatchStake = 5,
              AverageOddsStake = 6, MatchPopularity = 7, OddsPopularity = 8;
}

// The vertical line of the finalizing time reaches far beyond any odds.
constexpr double FinalizedLineReach = 1000;

TStateButton* Button(QWidget* parent, const QString& caption, int width, int height)
{
    auto* b = new TStateButton(parent);
    b->SetCaption(caption);
    b->resize(width, height);
    b->DisplayDefault().SetBorderStyle(fsFlat);
    return b;
}

// The title does double duty: BuildChart later uses each series' name as its help keyword, so
// rewording a title also changes which help is asked for.
QLineSeries* Line(QChart* chart, const QString& title, TColour colour, int width)
{
    auto* s = new QLineSeries(chart);
    s->setName(title);
    s->setPen(ScreenPen(colour, width));
    s->setPointsVisible(false);
    return s;
}

// The pointer stays owned by the inbox item. It is valid until the control releases the item
// through OnReleaseData, so callers copy what they need from it.
TInboxData* InboxDataOf(const TVirtualItem& Item)
{
    return static_cast<TInboxData*>(Item.Data);
}

// Gives the first cell of a row, or an empty string when the table is too short or the row has no
// cells. With a table of five rows, row 4 is read and row 5 comes back empty.
QString CellText(const TStringMultiArray& table, int row)
{
    return row < table.size() && !table[row].isEmpty() ? QString::fromUtf8(table[row][0]) : QString();
}
}  // namespace

TfmeOverview::TfmeOverview(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                           TOwnerEvent OwnerEvent)
    : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    // The request and the help watch come before BuildControls, which registers its controls with
    // help_ and whose handlers work on the request.
    Request = std::make_unique<TOverview>(ProxyNotify());
    help_ = new THelpWatch(this, [this](QObject* control) { Help(control); });
    BuildControls();
    // Only the recipe is handed over here. The chart and its series are made when chartBuilder
    // calls for them, so opening the screen on the inbox need not pay for them.
    chartBuilder.SetBuild([this] { BuildChart(); });
    ShowPanelMode(OverviewPanel::None);
    ThemeControls();
}

TfmeOverview::~TfmeOverview()
{
    // The inbox's items own their data; empty it while this screen's handlers still stand.
    vcInbox->Clear();
}

// ---- building ----

void TfmeOverview::BuildControls()
{
    resize(760, 330);

    pnlControl = ScreenPanel(this, alBottom, 760, 36, White);
    help_->Watch(pnlControl, QStringLiteral("Control Bar"));
    cbLogOdds = new QCheckBox(pnlControl);
    cbLogOdds->move(12, 10);
    cbLogOdds->adjustSize();
    help_->Watch(cbLogOdds, QStringLiteral("Log Odds"), {}, true);
    lblLogOdds = ScreenLabel(pnlControl, QStringLiteral("Log Odds"), 12 + cbLogOdds->width() + 2, 10);
    help_->Watch(lblLogOdds, QStringLiteral("Log Odds"));
    lblRecords = ScreenLabel(pnlControl, QStringLiteral("Records"), 110, 10);
    help_->Watch(lblRecords, QStringLiteral("Records Field"));
    edRecords = new QSpinBox(pnlControl);
    edRecords->setObjectName(QStringLiteral("edRecords"));
    // The field takes any count; the page request clamps it.
    edRecords->setRange(0, 99999);
    edRecords->setValue(10);
    edRecords->setGroupSeparatorShown(true);
    edRecords->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edRecords->setAlignment(Qt::AlignRight);
    edRecords->setGeometry(110 + lblRecords->width() + 6, 7, 50, 22);
    SetColourRole(edRecords, crField);
    help_->Watch(edRecords, QStringLiteral("Records Field"), {}, true);
    // A key press can arrive at the spin box or at the line edit inside it, so both are filtered
    // for Enter.
    edRecords->installEventFilter(this);
    edRecords->findChild<QLineEdit*>()->installEventFilter(this);
    bnShow = Button(pnlControl, QStringLiteral("Show"), 60, 22);
    bnShow->move(edRecords->geometry().right() + 10, 7);
    SetHelpKeyword(static_cast<QObject*>(bnShow), QStringLiteral("Show Button"));
    bnShow->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton) {
            // Set before the request runs, because LoadGridPage copies the action from the grid.
            // Show starts again at the first page, since a changed record count moves the page
            // boundaries.
            Grid->PageAction = PageAction::First;
            RunRequest([this] { LoadGridPage(); });
        } else if (b == Qt::RightButton) {
            Help(s);
        }
    };
    // The clicked signal comes from the user's action only; setChecked in LoadCriteria does not
    // raise it, so restoring the stored choice sends no request. With no bet charted there is
    // nothing to fetch again.
    connect(cbLogOdds, &QCheckBox::clicked, this, [this] {
        if (OverviewRequest().ChartBetID > 0)
            RunRequest([this] { LoadBetChart(); });
    });

    // The inbox view.
    pnlNotifications = ScreenPanel(this, alNone, 760, 294, White);
    pnlNotification = ScreenPanel(pnlNotifications, alTop, 760, 176, White);
    help_->Watch(pnlNotification, QStringLiteral("Overview Message"));
    lblMessage = ScreenLabel(pnlNotification, QStringLiteral("Message"), 12, 6, true);
    memMessage = new QTextEdit(pnlNotification);
    memMessage->setReadOnly(true);
    memMessage->setFrameShape(QFrame::NoFrame);
    memMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMessage->setAcceptRichText(false);
    help_->Watch(memMessage, QStringLiteral("Overview Message"), {}, true);
    // New text can wrap to a different number of lines, so the scroll buttons are judged again
    // after each change. They replace the scroll bars, which are switched off above.
    connect(memMessage, &QTextEdit::textChanged, this, [this] { UpdateMessageButtons(); });
    bnMessagePrior = Button(pnlNotification, QStringLiteral("<"), 19, 17);
    bnMessageNext = Button(pnlNotification, QStringLiteral(" >"), 19, 17);
    pnlInbox = ScreenPanel(pnlNotifications, alClient, 760, 118, InboxGround, crSecondary);
    help_->Watch(pnlInbox, QStringLiteral("Overview Inbox"));
    lblInbox = ScreenLabel(pnlInbox, QStringLiteral("Inbox"), 12, 2, true);
    bnInboxPrior = Button(pnlInbox, QStringLiteral("<"), 19, 17);
    bnInboxNext = Button(pnlInbox, QStringLiteral(" >"), 19, 17);
    for (TStateButton* b : {bnMessagePrior, bnMessageNext, bnInboxPrior, bnInboxNext}) {
        const bool message = b == bnMessagePrior || b == bnMessageNext;
        SetHelpKeyword(static_cast<QObject*>(b),
                       message ? QStringLiteral("Message Scroll Buttons") : QStringLiteral("Inbox Scroll Buttons"));
        // The buttons start hidden. UpdateMessageButtons shows the message pair and
        // OnShowScrollbar the inbox pair once there is something to scroll.
        b->hide();
        b->OnMouseUp = [this, b](QObject* s, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::RightButton) {
                Help(s);
                return;
            }
            if (button != Qt::LeftButton)
                return;
            // The message pair scrolls the text, while the inbox pair moves through the list with
            // Navigate.
            if (b == bnMessagePrior)
                ScrollMessage(-1);
            else if (b == bnMessageNext)
                ScrollMessage(1);
            else
                vcInbox->Navigate(b == bnInboxPrior ? VirtualNavigate::Up : VirtualNavigate::Down);
        };
    }
    vcInbox = new TVirtualControl(pnlInbox);
    vcInbox->resize(760, 97);
    SetAlign(vcInbox, alBottom);
    SetColourRole(vcInbox, crSecondary);
    vcInbox->SetColor(ToQColor(InboxGround));
    vcInbox->SetBorderInner(TFrameStyleEx::fsNone);
    vcInbox->SetBorderOuter(TFrameStyleEx::fsNone);
    vcInbox->SetScrollbar(sbNone);
    vcInbox->OnCreateFrame = [this](TCustomVirtualControl*, TVirtualFrame*& Frame) { Frame = new TfmeInboxRow(vcInbox); };
    vcInbox->OnLoadFrame = [](TCustomVirtualControl*, TVirtualItem Item) {
        auto* row = static_cast<TfmeInboxRow*>(Item.Frame);
        const TInboxData* data = InboxDataOf(Item);
        row->lblMessageDate->setText(data->Date);
        row->lblMessageTitle->setText(data->Title);
        row->resize(row->size());   // the leader follows the title's width
        // Resizing a widget to the size it already has sends no resize event, so one is sent by
        // hand to make the row lay itself out for the new title. sendEvent returns after the event
        // is handled, which lets the event live on the stack.
        QResizeEvent relayout(row->size(), row->size());
        QCoreApplication::sendEvent(row, &relayout);
    };
    vcInbox->OnLoadSelected = [](TCustomVirtualControl*, TVirtualItem Item) {
        static_cast<TfmeInboxRow*>(Item.Frame)->SetTitleColour(TfmeInboxRow::TitleSelected);
    };
    vcInbox->OnResetFrame = [](TCustomVirtualControl*, TVirtualItem Item) {
        static_cast<TfmeInboxRow*>(Item.Frame)->SetTitleColour(TfmeInboxRow::TitlePlain);
    };
    // Counterpart of the new in FillInbox: each item carries its own heap copy of the message, and
    // this is where it is freed.
    vcInbox->OnReleaseData = [](TCustomVirtualControl*, TVirtualItem Item) { delete InboxDataOf(Item); };
    vcInbox->OnShowScrollbar = [this](TCustomVirtualControl*) {
        const bool needed = vcInbox->ScrollNeeded();
        bnInboxPrior->setVisible(needed);
        bnInboxNext->setVisible(needed);
    };
    // Selecting a row fetches its text. While InboxLoading is set the selection comes from
    // ShowFrame filling the list, and the text is taken from the request instead. A negative index
    // means nothing is selected and there is no item to read.
    vcInbox->OnAfterSelected = [this](TCustomVirtualControl*) {
        if (InboxLoading || vcInbox->Selected() < 0)
            return;
        SelectedMessageID = InboxDataOf(vcInbox->GetItem(vcInbox->Selected()))->ID;
        RunRequest([this] { LoadMessage(); });
    };
    vcInbox->OnFrameEvent = [this](TCustomVirtualControl*, TVirtualItem Item, int, int EventID) {
        if (EventID == InboxEvent::Delete) {
            // The id comes from the row whose mark was clicked, which need not be the selected
            // row. It is noted before the request because DeleteMessage reads it from
            // SelectedMessageID.
            SelectedMessageID = InboxDataOf(Item)->ID;
            RunRequest([this] { DeleteMessage(); });
        } else if (EventID == InboxEvent::Help) {
            Help(Item.Frame);
        }
    };

    // The bet view.
    pnlOverview = ScreenPanel(this, alNone, 760, 294, White);
    pnlChart = ScreenPanel(pnlOverview, alTop, 760, 176, White);
    help_->Watch(pnlChart, QStringLiteral("Overview Chart"));
    lblEvent = ScreenLabel(pnlChart, QString(), 12, 4, true);
    help_->Watch(lblEvent, QStringLiteral("Chart Event Name"));
    lblTeams = ScreenLabel(pnlChart, QString(), 12, 19, true);
    help_->Watch(lblTeams, QStringLiteral("Chart Team Names"));
    chartPlace = new TChartPlace(pnlChart, chartBuilder);
    chartPlace->resize(760, 140);
    SetAlign(chartPlace, alBottom);

    pnlOdds = ScreenPanel(pnlOverview, alLeft, 380, 118, White);
    help_->Watch(pnlOdds, QStringLiteral("Odds Statistics"));
    lblOdds = ScreenLabel(pnlOdds, QStringLiteral("Odds"), 12, 4, true);
    pnlPopularity = ScreenPanel(pnlOverview, alClient, 380, 118, InboxGround, crSecondary);
    help_->Watch(pnlPopularity, QStringLiteral("Popularity Statistics"));
    lblPopularity = ScreenLabel(pnlPopularity, QStringLiteral("Popularity"), 12, 4, true);

    // Builds one line of figures as caption, dotted leader and value. All three share a help
    // keyword, so a right click gives the same help wherever on the line it lands. Positions are
    // left to ArrangeStatistics.
    const auto makeRow = [this](TStatisticRow& row, QWidget* panel, const QString& caption, const QString& keyword) {
        row.Caption = new TLabel(caption, panel);
        row.Leader = new TDotLeader(panel);
        row.Value = new TLabel(panel);
        row.Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QWidget* w : {static_cast<QWidget*>(row.Caption), static_cast<QWidget*>(row.Leader),
                           static_cast<QWidget*>(row.Value)})
            help_->Watch(w, keyword);
    };
    makeRow(OddsTaken, pnlOdds, QStringLiteral("Taken "), QStringLiteral("Odds Taken"));
    makeRow(OddsHighest, pnlOdds, QStringLiteral("Highest "), QStringLiteral("Highest Odds"));
    makeRow(OddsLowest, pnlOdds, QStringLiteral("Lowest "), QStringLiteral("Lowest Odds"));
    makeRow(OddsAverage, pnlOdds, QStringLiteral("Average "), QStringLiteral("Average Odds"));
    makeRow(OddsClosing, pnlOdds, QStringLiteral("Closing"), QStringLiteral("Closing Odds"));
    makeRow(AverageMatchStake, pnlPopularity, QStringLiteral("Average Match Stake "), QStringLiteral("Average Match Stake"));
    makeRow(AverageOddsStake, pnlPopularity, QStringLiteral("Average Odds Stake "), QStringLiteral("Average Odds Stake"));
    makeRow(MatchPopularity, pnlPopularity, QStringLiteral("Match Popularity "), QStringLiteral("Match Popularity"));
    makeRow(OddsPopularity, pnlPopularity, QStringLiteral("Odds Popularity "), QStringLiteral("Odds Popularity"));
    // These lists fix the order from top to bottom in which ArrangeStatistics stacks the rows.
    // They hold addresses of the screen's own members, so the rows must stay where they are.
    oddsRows_ = {&OddsTaken, &OddsHighest, &OddsLowest, &OddsAverage, &OddsClosing};
    popularityRows_ = {&AverageMatchStake, &AverageOddsStake, &MatchPopularity, &OddsPopularity};
    // The panels are filtered last, when the controls that eventFilter places on their resize
    // exist.
    pnlOdds->installEventFilter(this);
    pnlPopularity->installEventFilter(this);
    pnlNotification->installEventFilter(this);
    pnlInbox->installEventFilter(this);
}

// Builds the chart with two vertical scales over one time axis: odds on the visible left axis and
// stake volume on the hidden right one. Without the second scale large stakes would flatten the
// odds lines. The series stay empty until FillChart.
void TfmeOverview::BuildChart()
{
    chart = new QChart();
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 4, 4, 0));
    chart->setAnimationOptions(QChart::NoAnimation);

    axisBottom = new QDateTimeAxis(chart);
    axisBottom->setVisible(false);
    axisLeft = new QCategoryAxis(chart);
    axisLeft->setGridLinePen(ScreenPen(GridLine, 1, Qt::DotLine));
    StyleValueAxis(axisLeft);
    axisRight = new QValueAxis(chart);
    axisRight->setVisible(false);
    chart->addAxis(axisBottom, Qt::AlignBottom);
    chart->addAxis(axisLeft, Qt::AlignLeft);
    chart->addAxis(axisRight, Qt::AlignRight);

    // Bars drawn as one area on the time axis, so that each stands at its own time.
    seStakes = new QAreaSeries(chart);
    // The area is given its own line series as upper edge, parented to it so that both go
    // together. SetBars and HoldBars in FillChart work on this outline.
    seStakes->setUpperSeries(new QLineSeries(seStakes));
    seStakes->setName(QStringLiteral("Stake Volume Series"));
    seStakes->setBrush(ToQColor(StakeFill));
    seStakes->setPen(ScreenPen(StakeOutline, 1));
    seBest = Line(chart, QStringLiteral("Best Odds Series"), BestWorst, 2);
    seWorst = Line(chart, QStringLiteral("Worst Odds Series"), BestWorst, 2);
    seAverage = Line(chart, QStringLiteral("Average Odds Series"), Silver, 1);
    seOddsTaken = Line(chart, QStringLiteral("Odds Taken Series"), Black, 1);
    seFinalizedAt = Line(chart, QStringLiteral("Finalized At Series"), Silver, 1);
    chart->addSeries(seStakes);
    seStakes->attachAxis(axisBottom);
    seStakes->attachAxis(axisRight);
    for (QLineSeries* s : {seBest, seWorst, seAverage, seOddsTaken, seFinalizedAt}) {
        // The series must belong to the chart before it can be attached to the chart's axes, so
        // this order matters. The axes were added further up for the same reason.
        chart->addSeries(s);
        s->attachAxis(axisBottom);
        s->attachAxis(axisLeft);
    }

    chOdds = new TChartView(chart, chartPlace);
    chartPlace->Hold(chOdds);
    SetHelpKeyword(static_cast<QObject*>(chOdds), QStringLiteral("Overview Chart"));
    // A series' name becomes its help keyword, so Help can pass the series itself as the sender
    // and the owner can tell which one was meant.
    for (QAbstractSeries* s : chart->series())
        SetHelpKeyword(static_cast<QObject*>(s), s->name());
    // A right press arms the chart's help and the chart's answer is given only while it is armed.
    // Help on a series disarms it, so one click on a line does not go on to bring up the chart's
    // help as well.
    chOdds->OnRightDown = [this] { ChartHelpArmed = true; };
    chOdds->OnChartHelp = [this] {
        if (!ChartHelpArmed)
            return;
        ChartHelpArmed = false;
        Help(chOdds);
    };
    chOdds->OnSeriesHelp = [this](QAbstractSeries* series) {
        ChartHelpArmed = false;
        Help(series);
    };
}

// Help requests of the screen end up here, from buttons, grid, inbox rows and chart alike. The
// control travels as the sender, which lets the owner pick the topic.
void TfmeOverview::Help(QObject* Control)
{
    Fire(OwnerEvent, Control, TOwnerCode::Help);
}

// ---- life ----

void TfmeOverview::ShowFrame()
{
    TClientScreen::ShowFrame();
    // Filling the inbox selects its first row, and this flag keeps that selection from requesting
    // a text that the request already holds. The guard below clears it on the way out even if
    // LoadInbox throws on a malformed row; left set, it would stop later clicks from loading
    // messages.
    InboxLoading = true;
    const auto loaded = qScopeGuard([this] { InboxLoading = false; });
    Grid->Mode = GridMode::Overview;
    // The grid is shared between screens, so its events are pointed at this one each time it is
    // shown.
    Grid->OnCallback = [this](QObject* s, int c) { GridEvent(s, c); };
    Fire(OwnerEvent, this, TOwnerCode::GridShown);
    // The stored criteria must be in the controls before the page is loaded, because
    // PrepareOverview reads the record count and sort order back from the field and the grid.
    LoadCriteria();
    RunRequest([this] { LoadGridPage(); });
    ShowPanelMode(OverviewPanel::Notifications);
    LoadInbox();
    // Shows the text belonging to the row LoadInbox has just selected. With no messages LoadInbox
    // has already put its notice in the field, and this must not overwrite it.
    if (OverviewRequest().MessageCount > 0)
        ShowMessageText(OverviewRequest().MessageText);
    edRecords->setFocus();
    // Clears any selection left by focusing the field and puts the caret after the last digit, so
    // that typing adds to the number instead of replacing it.
    edRecords->findChild<QLineEdit*>()->deselect();
    edRecords->findChild<QLineEdit*>()->end(false);
}

void TfmeOverview::HideFrame()
{
    // Keeps the user's settings in the request for the next ShowFrame, unless SkipClose asks for
    // them to be left alone.
    if (!SkipClose)
        ReadCriteria();
    ShowPanelMode(OverviewPanel::None);
    // FillInbox only adds rows, so the list has to be emptied here or the next ShowFrame would
    // show the messages twice.
    vcInbox->Clear();
    Grid->Reset();
    TClientScreen::HideFrame();
}

void TfmeOverview::Command(int Code)
{
    switch (Code) {
    case TCommandCode::Refresh:
        RefreshOverview();
        break;
    case TCommandCode::CloseDetail:
        ClearBetSelection();
        break;
    default:
        break;
    }
}

void TfmeOverview::LoadCriteria()
{
    TOverview& r = OverviewRequest();
    edRecords->setValue(r.RecordsPerPage);
    cbLogOdds->setChecked(r.LogOdds != 0);
    Grid->SortIndex = r.SortIndex;
}

// Stores the count as it stands in the field, without limits; PrepareOverview clamps it when a
// page is next requested. The sort order is not read here because PrepareOverview takes it from
// the grid.
void TfmeOverview::ReadCriteria()
{
    TOverview& r = OverviewRequest();
    r.RecordsPerPage = edRecords->value();
    r.LogOdds = cbLogOdds->isChecked() ? 1 : 0;
}

// Shows one view and takes the other out of the layout by setting its alignment to alNone; None
// hides both. The owner is told whether its close control applies, which is so only for a bet,
// where CloseDetail leads back to the inbox.
void TfmeOverview::ShowPanelMode(int Mode)
{
    panelMode_ = Mode;
    const bool notifications = Mode == OverviewPanel::Notifications;
    const bool bet = Mode == OverviewPanel::Bet;
    SetAlign(pnlNotifications, notifications ? alClient : alNone);
    SetAlign(pnlOverview, bet ? alClient : alNone);
    pnlNotifications->setVisible(notifications);
    pnlOverview->setVisible(bet);
    Realign(this);
    Fire(OwnerEvent, this, bet ? TOwnerCode::CloseShown : TOwnerCode::CloseHidden);
}

// ---- the grid ----

void TfmeOverview::GridEvent(QObject* Sender, int Code)
{
    switch (Code) {
    case GridCallback::Page:
        RunRequest([this] { LoadGridPage(); });
        break;
    case GridCallback::Selected:
        // A selection made during a refresh does not come from the user, so it starts no chart
        // request of its own.
        if (!InRefresh)
            RunRequest([this] { LoadBetChart(); });
        break;
    // Both commands share one path. What is removed depends on the id in Grid->RecordID, which
    // RemoveOverviewBet passes on.
    case GridCallback::Remove:
    case GridCallback::RemoveAll:
        RunRequest([this] { RemoveOverviewBet(); });
        break;
    case GridCallback::Help:
        Help(Sender);
        break;
    case GridCallback::TeamLogos:
        if (auto* row = qobject_cast<TfmeTeamRow*>(Sender))
            LoadTeamLogos(row);
        break;
    default:
        break;
    }
}

void TfmeOverview::LoadGridPage()
{
    TFrameUpdate lock(Grid);
    EnsureOverviewHeader();
    PrepareOverview();
    TOverview& r = OverviewRequest();
    r.PageAction = Grid->PageAction;
    r.GetPage();
    // On failure the rows on show stay as they were, since the grid is cleared only in FillGrid.
    if (r.Result != TProxyResult::OK) {
        ShowMessageForCode(r.Result);
        return;
    }
    FillGrid();
}

void TfmeOverview::EnsureOverviewHeader()
{
    TVirtualGrid* grid = Grid->gdMain;
    // The header's type tells whether the grid is already set up for this screen, so paging
    // through results does not build a new header each time.
    if (qobject_cast<TfmeOverviewHeader*>(grid->Header()))
        return;
    auto* header = new TfmeOverviewHeader(this);
    header->hide();
    grid->SetHeader(header);
    if (auto* footer = qobject_cast<TfmeGridFooter*>(grid->Footer()))
        footer->SetCaption(TfmeGridFooter::CaptionFor(QStringLiteral("Overview")));
    Grid->ApplyButtonColours();
}

void TfmeOverview::PrepareOverview()
{
    // A refresh repeats the last request as it was, so a count typed but not yet submitted is left
    // out of it.
    if (InRefresh)
        return;
    TOverview& r = OverviewRequest();
    r.SortIndex = Grid->SortIndex;
    // The clamped number is written back to the field, so the user sees the count really
    // requested. A value under RecordsLow becomes RecordsLow and one over RecordsHigh becomes
    // RecordsHigh.
    edRecords->setValue(std::clamp(edRecords->value(), RecordsLow, RecordsHigh));
    r.RecordsPerPage = edRecords->value();
}

int TfmeOverview::RecordIDOfItem(int Index)
{
    const TVirtualItem& item = Grid->gdMain->GetItem(Index);
    return GridRules::RecordIDOf(static_cast<const TStringArray*>(item.Data));
}

bool TfmeOverview::GroupOpen(int Index, quint16 Group)
{
    // A row without a sub-row of the group reports it open too: look for the sub-row itself.
    TVirtualGrid* grid = Grid->gdMain;
    // A main row has at most two sub-rows, directly below it. For Index 4 items 5 and 6 are
    // examined, and the search stops early at a level 0 item, which is the next bet.
    for (int i = Index + 1; i < grid->ItemCount() && i <= Index + 2; ++i) {
        const TVirtualItem& item = grid->GetItem(i);
        if (item.Level == 0)
            break;
        if (item.Group == Group)
            return grid->IsExpanded(Index, Group);
    }
    return false;
}

// Notes open rows by bet id, because positions change when the page is filled again. One group is
// kept per row, and home (group 1) wins if both are open.
void TfmeOverview::RememberExpandedRows()
{
    TVirtualGrid* grid = Grid->gdMain;
    for (int i = 0; i < grid->ItemCount(); ++i) {
        if (grid->GetItem(i).Level != 0)
            continue;
        if (GroupOpen(i, 1))
            ExpandedHome << QString::number(RecordIDOfItem(i));
        else if (GroupOpen(i, 2))
            ExpandedAway << QString::number(RecordIDOfItem(i));
    }
}

// Reopens the remembered rows that are on the new page and then forgets the ids. Bets that have
// left the page drop out, so the lists do not grow from one load to the next.
void TfmeOverview::RestoreExpandedRows()
{
    TVirtualGrid* grid = Grid->gdMain;
    for (int i = 0; i < grid->ItemCount(); ++i) {
        if (grid->GetItem(i).Level != 0)
            continue;
        const QString id = QString::number(RecordIDOfItem(i));
        if (ExpandedHome.contains(id))
            grid->Expand(i, 1, false);
        else if (ExpandedAway.contains(id))
            grid->Expand(i, 2, false);
    }
    ExpandedHome.clear();
    ExpandedAway.clear();
}

void TfmeOverview::FillGrid()
{
    TOverview& r = OverviewRequest();
    TStringMultiArray rows;
    TSplice::Unpack(r.Grid, rows);
    TVirtualGrid* grid = Grid->gdMain;
    // The scroll position and the open rows have to be read before Clear, which removes the items
    // they are taken from.
    const int top = grid->TopIndex();
    RememberExpandedRows();
    grid->BeginUpdate();
    {
        const auto unlock = qScopeGuard([grid] { grid->EndUpdate(); });
        grid->Clear();
        // Takes the smaller of the announced count and the rows received, and treats a negative
        // count as zero. A count of 10 with 7 rows adds 7, so rows is not read past its end.
        const int count = std::min<qsizetype>(std::max(0, r.Count), rows.size());
        for (int i = 0; i < count; ++i)
            Grid->AddRow(GridRowType::Overview, rows[i]);
        // The rows are closed first, so that only those RestoreExpandedRows remembers are open
        // afterwards.
        grid->ContractLevel(0, 0, true);
        UpdatePager();
    }
    RestoreExpandedRows();
    // The old scroll position means something only when the same page is loaded again. After
    // paging or a new search the rows are different ones.
    if (Grid->PageAction == PageAction::Same)
        grid->ScrollTo(top);
    // Marks the charted bet again if it is on this page; otherwise its chart stays up without a
    // marked row. An empty page has already set ChartBetID to zero through UpdatePager, so nothing
    // is looked up.
    if (r.ChartBetID >= 1) {
        const int index = FindRecord(r.ChartBetID);
        if (index >= 0)
            grid->SetSelected(index);
    }
}

// Gives the item index of a bet's main row, or -1 when the bet is not on the page. Sub-rows are
// passed over, as only level 0 items stand for bets here.
int TfmeOverview::FindRecord(int RecordID)
{
    TVirtualGrid* grid = Grid->gdMain;
    for (int i = 0; i < grid->ItemCount(); ++i)
        if (grid->GetItem(i).Level == 0 && RecordIDOfItem(i) == RecordID)
            return i;
    return -1;
}

void TfmeOverview::UpdatePager()
{
    TOverview& r = OverviewRequest();
    if (auto* pager = qobject_cast<TfmeGridHeader*>(Grid->gdMain->OuterHeader())) {
        pager->SetShowing(TfmeGridHeader::ShowingText(r.FirstRecord, r.Count, r.TotalRecords));
        pager->SetSort(Grid->SortOrderText());
    }
    // With no rows left there is no bet to keep on show, so the screen goes back to the inbox.
    if (r.Count <= 0)
        ClearBetSelection();
}

// ---- the bet ----

void TfmeOverview::LoadBetChart()
{
    TOverview& r = OverviewRequest();
    r.ChartBetID = Grid->RecordID;
    // The choice is sent with the request because the reply's odds depend on it; FillChart then
    // picks the label format from the same check box.
    r.LogOdds = cbLogOdds->isChecked() ? 1 : 0;
    r.GetBetChart();
    if (r.Result != TProxyResult::OK)
        BetChartFailed();
    else
        ShowBetChart();
}

void TfmeOverview::BetChartFailed()
{
    TOverview& r = OverviewRequest();
    // Cleared before the page is loaded again, since FillGrid would otherwise select the bet that
    // has just failed.
    r.ChartBetID = 0;
    ShowMessageForCode(r.Result);
    Grid->PageAction = PageAction::Same;
    RunRequest([this] { LoadGridPage(); });
}

void TfmeOverview::ShowBetChart()
{
    ShowBetStatistics();
    FillChart();
    ShowPanelMode(OverviewPanel::Bet);
}

void TfmeOverview::ShowBetStatistics()
{
    TStringMultiArray table;
    TSplice::Unpack(OverviewRequest().Statistics, table);
    // A short table leaves the figures it lacks empty.
    lblOddsTaken->setText(CellText(table, Statistic::OddsTaken));
    lblOddsLowest->setText(CellText(table, Statistic::Lowest));
    lblOddsHighest->setText(CellText(table, Statistic::Highest));
    lblOddsAverage->setText(CellText(table, Statistic::Average));
    lblOddsClosing->setText(CellText(table, Statistic::Closing));
    lblAverageMatchStake->setText(CellText(table, Statistic::AverageMatchStake));
    lblAverageOddsStake->setText(CellText(table, Statistic::AverageOddsStake));
    // Adds the percent sign only when the table has the row. With seven rows, row 7 is missing and
    // the label stays blank instead of showing a bare sign.
    const auto percent = [&](int row) {
        const QString text = CellText(table, row);
        return text.isEmpty() && row >= table.size() ? QString() : text + QStringLiteral("%");
    };
    lblMatchPopularity->setText(percent(Statistic::MatchPopularity));
    lblOddsPopularity->setText(percent(Statistic::OddsPopularity));
    // The values have new widths, so the leaders must be fitted again.
    ArrangeStatistics(pnlOdds, oddsRows_);
    ArrangeStatistics(pnlPopularity, popularityRows_);
}

void TfmeOverview::FillChart()
{
    TOverview& r = OverviewRequest();
    // Every point first, so that a malformed one leaves the chart on show as it was.
    const QList<QPointF> average = UnpackPoints(r.AveragePoints);
    const QList<QPointF> stakes = UnpackPoints(r.StakePoints);
    const QList<QPointF> worst = UnpackPoints(r.WorstPoints);
    const QList<QPointF> best = UnpackPoints(r.BestPoints);
    // Takes the list by value, so the conversion to the time axis's units works on a copy and the
    // unpacked points keep their times.
    const auto onTime = [](QList<QPointF> points) {
        for (QPointF& p : points)
            p.setX(ChartTime(p.x()));
        return points;
    };

    for (QLineSeries* s : {seBest, seWorst, seAverage, seOddsTaken, seFinalizedAt})
        s->clear();
    seStakes->upperSeries()->clear();

    SetValueAxis(axisLeft, r.LowestOdds, r.HighestOdds,
                 cbLogOdds->isChecked() ? QStringLiteral("0.###") : QStringLiteral("0.##"));
    // The stake axis starts at zero, so the heights of the bars can be compared with each other.
    axisRight->setRange(0, r.HighestStake);
    SetTimeRange(axisBottom, r.FirstTime, r.LastTime);

    seAverage->replace(StairPoints(onTime(average)));
    SetBars(seStakes, onTime(stakes));
    // Must follow SetBars, because it works from the outline points that call has just produced,
    // and SetTimeRange, whose range it adjusts.
    HoldBars(axisBottom, seStakes->upperSeries()->points());
    seWorst->replace(StairPoints(onTime(worst)));
    seBest->replace(StairPoints(onTime(best)));
    // Two points at the same height draw the level line: with odds of 2.5 it runs from (FirstTime,
    // 2.5) to (LastTime, 2.5).
    seOddsTaken->replace({QPointF(ChartTime(r.FirstTime), r.OddsTaken), QPointF(ChartTime(r.LastTime), r.OddsTaken)});
    const qreal at = ChartTime(r.FinalizedAt);
    // The four points share one time, which makes the line upright. Running from -1000 to 1000, it
    // crosses the whole odds axis whatever its range.
    seFinalizedAt->replace({QPointF(at, -FinalizedLineReach), QPointF(at, r.LowestOdds), QPointF(at, r.HighestOdds),
                            QPointF(at, FinalizedLineReach)});

    lblEvent->setText(r.EventCaption);
    lblEvent->adjustSize();
    lblTeams->setText(r.TeamsCaption);
    lblTeams->adjustSize();
}

// Drops the bet in all three places that remember it: the grid's record id, its marked row and
// ChartBetID. If ChartBetID were left, the next FillGrid would select the bet again.
void TfmeOverview::ClearBetSelection()
{
    Grid->RecordID = -1;
    Grid->gdMain->SetSelected(-1);
    OverviewRequest().ChartBetID = 0;
    ShowPanelMode(OverviewPanel::Notifications);
}

void TfmeOverview::RefreshOverview()
{
    if (OverviewRequest().ChartBetID > 0)
        RunRequest([this] { LoadBetChart(); });
    // Same keeps the user on the current page, and FillGrid then also restores the scroll
    // position.
    Grid->PageAction = PageAction::Same;
    RunRequest([this] { LoadGridPage(); });
}

void TfmeOverview::RemoveOverviewBet()
{
    TOverview& r = OverviewRequest();
    r.RemoveBetID = Grid->RecordID;
    r.RemoveBet();
    if (r.Result != TProxyResult::OK) {
        ShowMessageForCode(r.Result);
        return;
    }
    // An id below 1 names no single bet, so the chart is closed whatever it shows. Otherwise it
    // closes only if the removed bet is the one charted; removing bet 12 leaves the chart of bet
    // 15 open.
    if (r.RemoveBetID < 1 || r.RemoveBetID == r.ChartBetID)
        ClearBetSelection();
    Grid->PageAction = PageAction::Same;
    RunRequest([this] { LoadGridPage(); });
}

// ---- team logos ----

void TfmeOverview::LoadTeamLogos(TfmeTeamRow* Row)
{
    ShowTeamLogosOf(Row, OverviewRequest());
}

// ---- the inbox ----

void TfmeOverview::LoadInbox()
{
    TOverview& r = OverviewRequest();
    TStringMultiArray table;
    TSplice::Unpack(r.Inbox, table);
    if (r.MessageCount <= 0) {
        ShowNoMessages();
        return;
    }
    // The whole table is converted before the list is touched, so a malformed row throws without
    // leaving the inbox half filled.
    QList<TInboxData> messages;
    for (const TStringArray& row : table) {
        // Cells 0 to 2 are read below, so a row of two cells is refused, while further cells are
        // ignored.
        if (row.size() < 3)
            throw EConvertError(QStringLiteral("An inbox row needs three cells"));
        messages.append({DecimalInteger(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])});
    }
    FillInbox(messages);
}

void TfmeOverview::FillInbox(const QList<TInboxData>& Messages)
{
    vcInbox->BeginUpdate();
    {
        const auto unlock = qScopeGuard([this] { vcInbox->EndUpdate(); });
        // Each row gets its own copy, which the item owns from here on and OnReleaseData deletes.
        // Existing rows are kept, so callers must start from an empty list.
        for (const TInboxData& m : Messages)
            vcInbox->Add(new TInboxData(m));
    }
    // Selecting the first row runs OnAfterSelected, which requests its text unless InboxLoading is
    // set.
    if (vcInbox->ItemCount() > 0)
        vcInbox->SetSelected(0);
}

void TfmeOverview::ShowNoMessages()
{
    memMessage->clear();
    memMessage->setPlainText(QStringLiteral("You have no messages."));
}

void TfmeOverview::ShowMessageText(const QString& Text)
{
    TFrameUpdate lock(this);
    memMessage->clear();
    memMessage->setPlainText(Text);
    // A new message starts at its first line, wherever the previous one had been scrolled to.
    memMessage->verticalScrollBar()->setValue(0);
}

void TfmeOverview::LoadMessage()
{
    TOverview& r = OverviewRequest();
    r.MessageID = SelectedMessageID;
    r.GetMessage();
    // After a failure the previous text stays in the field and only the message for the code is
    // shown.
    if (r.Result != TProxyResult::OK) {
        ShowMessageForCode(r.Result);
        return;
    }
    ShowMessageText(r.MessageText);
}

void TfmeOverview::DeleteMessage()
{
    TOverview& r = OverviewRequest();
    r.DeleteMessageID = SelectedMessageID;
    r.DeleteMessage();
    if (r.Result != TProxyResult::OK) {
        ShowMessageForCode(r.Result);
        return;
    }
    ReloadInbox();
}

void TfmeOverview::ReloadInbox()
{
    TFrameUpdate lock(this);
    TOverview& r = OverviewRequest();
    // Read before the list is refilled, because selecting the first row there can run LoadMessage,
    // which writes its own id into MessageID.
    const qint32 next = r.MessageID;
    vcInbox->Clear();
    LoadInbox();
    if (r.MessageCount < 1)
        ShowNoMessages();
    if (next > 0)
        SelectMessage(next);
}

// Selects the row of a message, scrolling it into view first if needed. An id that is not in the
// list leaves the selection as it is.
void TfmeOverview::SelectMessage(qint32 ID)
{
    for (int i = 0; i < vcInbox->ItemCount(); ++i) {
        if (InboxDataOf(vcInbox->GetItem(i))->ID != ID)
            continue;
        if (!vcInbox->IsItemOnScreen(i))
            vcInbox->ScrollTo(i);
        vcInbox->SetSelected(i);   // fetches its text
        return;
    }
}

void TfmeOverview::UpdateMessageButtons()
{
    QTextDocument* doc = memMessage->document();
    // The document is laid out at the visible width first, as the line counts below depend on
    // where the text wraps.
    doc->setTextWidth(memMessage->viewport()->width());
    int lines = 0;
    // Counts lines as wrapped, not paragraphs: three paragraphs wrapping to 2, 1 and 4 lines give
    // 7. An empty paragraph, or one not yet laid out, still counts as one.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
    const bool scroll = lines > MemoLines;
    bnMessagePrior->setVisible(scroll);
    bnMessageNext->setVisible(scroll);
}

// Only the sign of Lines matters: each call moves the text by one single step. The scroll bar is
// hidden by policy but still does the scrolling.
void TfmeOverview::ScrollMessage(int Lines)
{
    QScrollBar* bar = memMessage->verticalScrollBar();
    bar->triggerAction(Lines < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

// ---- layout ----

void TfmeOverview::ArrangeStatistics(QWidget* Panel, const QList<TStatisticRow*>& Rows)
{
    // In a panel 380 wide the rows run from 12 to 368. A caption 60 wide and a value 40 wide put
    // the value at 328 and the dots from 72 to 326. With captions 15 high the rows start at 24, 41
    // and 58.
    const int left = 12, right = Panel->width() - 12;
    int y = 24;
    for (TStatisticRow* row : Rows) {
        row->Caption->adjustSize();
        const int h = row->Caption->height();
        row->Caption->move(left, y);
        // Short or empty values still take 40 pixels, so the leaders of most rows end at the same
        // place.
        const int valueWidth = std::max(row->Value->sizeHint().width(), 40);
        row->Value->setGeometry(right - valueWidth, y, valueWidth, h);
        const int dotsLeft = left + row->Caption->width();
        // When caption and value meet in a narrow panel the leader shrinks to nothing instead of
        // getting a negative width.
        row->Leader->setGeometry(dotsLeft, y, std::max(0, row->Value->x() - dotsLeft - 2), h);
        y += h + 2;
    }
}

void TfmeOverview::resizeEvent(QResizeEvent* event)
{
    TClientScreen::resizeEvent(event);
    // Odds take the left half, and the popularity panel, aligned to the client area, gets the rest
    // when pnlOverview is realigned.
    pnlOdds->resize(width() / 2, pnlOdds->height());
    // Both views are sized to the area above the control bar, the hidden one too, so it already
    // fits when ShowPanelMode brings it up. At a height of 330 with the bar at 36 that is 294.
    pnlNotifications->resize(width(), std::max(0, height() - pnlControl->height()));
    pnlOverview->resize(pnlNotifications->size());
    Realign(pnlOverview);
    UpdateMessageButtons();
}

bool TfmeOverview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edRecords || watched == edRecords->findChild<QLineEdit*>())) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Turns the typed text into the spin box's value first; otherwise PrepareOverview
            // could read the number from before the edit.
            edRecords->interpretText();
            Grid->PageAction = PageAction::First;
            RunRequest([this] { LoadGridPage(); });
            return true;   // the Enter goes no further
        }
    }
    if (event->type() == QEvent::Resize) {
        if (watched == pnlOdds)
            ArrangeStatistics(pnlOdds, oddsRows_);
        else if (watched == pnlPopularity)
            ArrangeStatistics(pnlPopularity, popularityRows_);
        else if (watched == pnlNotification) {
            const int w = pnlNotification->width();
            // Places the pair from the right edge inwards. In a panel 760 wide with buttons 19
            // wide, next stands at 729 and prior at 708, and the text below gets a width of 736.
            bnMessageNext->move(w - 12 - bnMessageNext->width(), 4);
            bnMessagePrior->move(bnMessageNext->x() - 2 - bnMessagePrior->width(), 4);
            memMessage->setGeometry(12, 24, std::max(0, w - 24), std::max(0, pnlNotification->height() - 28));
            UpdateMessageButtons();
        } else if (watched == pnlInbox) {
            const int w = pnlInbox->width();
            bnInboxNext->move(w - 12 - bnInboxNext->width(), 2);
            bnInboxPrior->move(bnInboxNext->x() - 2 - bnInboxPrior->width(), 2);
        }
    }
    // Resize events are passed on after the placing, so the panels and the base class still handle
    // them.
    return TClientScreen::eventFilter(watched, event);
}
