// The History screen against the test gateway: the opening reply in the widgets, the filter
// sent from them in the server's order, paging and sorting through the grid, a bet's chart and
// its help, the closing request's settings, server codes and malformed replies.
#include "support_clock.h"
#include "app_session.h"
#include "shared_grid.h"
#include "drawn_chart.h"
#include "support_picture.h"
#include "support_wait.h"

#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiHistory.h"
#include "uiHistoryHeader.h"
#include "uiHistoryRow.h"
#include "uiTeamRow.h"
#include "uqzPanel.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <memory>
#include <vector>

namespace {

using TEvent = TOwnerRecord;

QString Hex(const TStringMultiArray& rows)
{
    return QString::fromLatin1(PackedTable(rows).toHex());
}

// A day counted from the test moment's, as the selection keys carry it.
QString DayKeys(int offset)
{
    return TestDay(offset).toString(QStringLiteral("ddMMyyyy"));
}

TEST(HistoryPoints, ATextThatIsNoNumberFailsTheWholeList)
{
    const std::vector<TChartPoint> points = ReadStrictPoints(PackedTable({{"46235.5", "2.10"}, {"46236.25", "3"}}));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], (TChartPoint{46236.25, 3.0}));
    EXPECT_TRUE(ReadStrictPoints(QByteArray()).empty());
    for (const TStringMultiArray& bad : {TStringMultiArray{{"46235.5", "2.10"}, {"abc", "2.20"}},
                                         TStringMultiArray{{"46235.5", "2,5"}}, TStringMultiArray{{"46235.5", ""}},
                                         TStringMultiArray{{"46235.5"}}})
        EXPECT_THROW(ReadStrictPoints(PackedTable(bad)), EConvertError) << bad.front().join(';').toStdString();
}

class HistoryTest : public AppSessionTest, protected TOwnerRecorder {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        Ignored = {TOwnerCode::ServerSetChanged};
        ASSERT_NO_FATAL_FAILURE(LogInDemo(master));
        Gateway().Clear();

        // The member area's layout: the screen above the shared grid with its pager and footer.
        host = std::make_unique<QWidget>();
        host->resize(640, 760);
        const TSharedGrid shared = NewSharedGrid(host.get(), alClient);
        grid = shared.grid;
        pager = shared.pager;
        footer = shared.footer;
        screen = new TfmeHistory(host.get(), host.get(), alTop, master.get(), grid, Recorder());
        screen->resize(640, 330);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            QTest::mouseRelease(host.get(), Qt::LeftButton, {}, QPoint(1, 1));
        CloseAsTheMemberArea(host);
        master.reset();
        AppSessionTest::TearDown();
    }

    void Show()
    {
        screen->ShowFrame();
        QCoreApplication::processEvents();
    }

    std::vector<QJsonObject> Calls(const QString& name = QString())
    {
        return Gateway().Calls(THistory::ScreenID, name);
    }
    static QJsonValue Param(const QJsonObject& call, const QString& name) { return TestGateway::CallParam(call, name); }
    static QStringList ParamNames(const QJsonObject& call)
    {
        QStringList out;
        for (const QJsonValue& p : call.value("params").toArray())
            out << p.toArray().at(0).toString();
        return out;
    }
    static TStringMultiArray Keys(const QJsonObject& call)
    {
        TStringMultiArray rows;
        TSplice::Unpack(QByteArray::fromHex(Param(call, "Selection").toString().toLatin1()), rows);
        return rows;
    }

    QPoint At(QWidget* w) const { return w->mapTo(host.get(), w->rect().center()); }
    void Click(QWidget* w, Qt::MouseButton b = Qt::LeftButton)
    {
        ClickWidget(w, b);
        QCoreApplication::processEvents();
    }
    // A text typed over what an edit holds.
    static void Type(QAbstractSpinBox* edit, const QString& text)
    {
        edit->setFocus();
        QLineEdit* line = edit->findChild<QLineEdit*>();
        line->selectAll();
        QTest::keyClicks(line, text);
        edit->interpretText();
    }
    static void TypeDate(QDateEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(edit, text);
    }
    QTreeWidgetItem* Node(const QString& caption) const
    {
        const auto found = screen->ctSelection->findItems(QStringLiteral(" ") + caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void Tick(const QString& caption)
    {
        QTreeWidgetItem* node = Node(caption);
        ASSERT_NE(node, nullptr) << caption.toStdString();
        screen->ctSelection->setFocus();
        screen->ctSelection->setCurrentItem(node);
        QTest::keyClick(screen->ctSelection, Qt::Key_Space);
    }
    int IndexOf(int type, int n = 0)
    {
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i)
            if (grid->gdMain->GetItem(i).TypeID == type && n-- == 0)
                return i;
        return -1;
    }
    template <class T>
    T* FrameOf(int index)
    {
        return qobject_cast<T*>(grid->gdMain->GetItem(index).Frame);
    }
    int RowID(int n)
    {
        const auto* row = static_cast<const TStringArray*>(grid->gdMain->GetItem(IndexOf(GridRowType::History, n)).Data);
        return row->at(0).toInt();
    }
    // Selects the n-th bet of the page as the member does.
    void SelectBet(int n)
    {
        auto* frame = FrameOf<TfmeHistoryRow>(IndexOf(GridRowType::History, n));
        ASSERT_NE(frame, nullptr);
        Click(frame->lblAway);
    }
    // Where a series passes at a given value (view coordinates).
    QPoint ChartPoint(QAbstractSeries* series, QPointF value) const
    {
        const QPointF scene = screen->chOdds->chart()->mapToScene(screen->chOdds->chart()->mapToPosition(value, series));
        return screen->chOdds->mapFromScene(scene);
    }
    void RightClickChart(QPoint at)
    {
        QTest::mousePress(screen->chOdds->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(screen->chOdds->viewport(), Qt::RightButton, {}, at);
    }
    // Keeps the picture of the window as an artefact, and gives it for the checks of what it shows.
    QImage Screenshot(const char* name)
    {
        QCoreApplication::processEvents();
        return KeepShot(host.get(), QString::fromLatin1(name) + QStringLiteral(".png"));
    }

    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    TfmeGrid* grid = nullptr;
    TfmeGridHeader* pager = nullptr;
    TfmeGridFooter* footer = nullptr;
    TfmeHistory* screen = nullptr;
};

TEST_F(HistoryTest, TheOpeningReplyFillsTheFiltersAndTheTree)
{
    Show();
    ASSERT_EQ(Calls(QStringLiteral("Open")).size(), 1u);
    QString title;
    screen->GetTitle(title);
    EXPECT_EQ(title, QLatin1String("History"));

    // The grid is the screen's, and hidden until a page comes; the filters show.
    EXPECT_EQ(grid->Mode, GridMode::History);
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::GridHidden, TOwnerCode::CloseHidden}));
    EXPECT_TRUE(screen->pnlSearch->isVisible());
    EXPECT_FALSE(screen->pnlHistory->isVisible());
    EXPECT_FALSE(screen->GridShown);

    // The gateway's defaults; a stake low of 0 is below the edit's minimum.
    EXPECT_EQ(screen->edRecords->value(), 10);
    EXPECT_FALSE(screen->cbLogOdds->isChecked());
    // The last three months, up to today.
    EXPECT_EQ(screen->dtStart->date(), TestDay(-90));
    EXPECT_EQ(screen->dtEnd->date(), TestDay(0));
    EXPECT_EQ(screen->edStakeLow->value(), 1.0);
    EXPECT_EQ(screen->edStakeHigh->text(), QLatin1String("500"));
    EXPECT_EQ(screen->edReturnLow->value(), 0.0);
    EXPECT_EQ(screen->edReturnHigh->value(), 1000.0);
    EXPECT_TRUE(screen->rbBacking->isChecked());
    EXPECT_TRUE(screen->dtStart->hasFocus());

    // One root, expanded, with the three leagues under it; nothing ticked.
    QTreeWidget* tree = screen->ctSelection;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QLatin1String(" All leagues"));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(1)->text(0), QLatin1String(" Championship"));
    EXPECT_EQ(root->child(1)->data(0, Qt::UserRole).toByteArray(), QByteArray("L2"));
    EXPECT_EQ(screen->SelectedKeys(), QByteArray::fromHex("500000000001000000"));
}

TEST(HistoryTree, RowsHangUnderTheLastNodeOneLevelUp)
{
    // No gateway: the tree is built from the reply field alone.
    auto master = std::make_unique<TZVKMaster>([](TProxy*, int) {});
    QWidget host;
    TfmeGrid grid(&host, &host);
    TfmeHistory screen(&host, &host, alClient, master.get(), &grid, nullptr);
    screen.History().SelectionTree = PackedTable({{"A", "0", "a"},
                                                  {"A1", "1", "a1"},
                                                  {"A1x", "2", "a1x"},
                                                  {"A2", "1", "a2"},
                                                  {"B", "0", "b"},
                                                  {"Deep", "5", "deep"},   // skips levels: under the deepest
                                                  {"C", "x", "c"}});       // not a number: a root
    screen.BuildSelectionTree();
    QTreeWidget* tree = screen.ctSelection;
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    QTreeWidgetItem* a = tree->topLevelItem(0);
    ASSERT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(0)->child(0)->text(0), QLatin1String(" A1x"));
    EXPECT_EQ(a->child(1)->text(0), QLatin1String(" A2"));
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), QLatin1String(" Deep"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QLatin1String(" C"));

    // Ticking a parent ticks its children; only fully ticked nodes are sent, in tree order.
    a->setCheckState(0, Qt::Checked);
    a->child(0)->child(0)->setCheckState(0, Qt::Unchecked);
    TStringMultiArray keys;
    TSplice::Unpack(screen.SelectedKeys(), keys);
    EXPECT_EQ(keys, (TStringMultiArray{{"a2"}}));
    EXPECT_EQ(a->checkState(0), Qt::PartiallyChecked);
}

TEST_F(HistoryTest, TheFilterGoesInTheServersOrderFromTheWidgets)
{
    Show();
    Gateway().Clear();
    TypeDate(screen->dtStart, DayKeys(-100));
    TypeDate(screen->dtEnd, DayKeys(-10));
    Type(screen->edStakeLow, QStringLiteral("2.5"));
    Type(screen->edStakeHigh, QStringLiteral("250"));
    Type(screen->edReturnLow, QStringLiteral("-50.25"));
    Type(screen->edReturnHigh, QStringLiteral("900"));
    Click(screen->lblLaying);
    EXPECT_TRUE(screen->rbLaying->isChecked());
    Tick(QStringLiteral("Championship"));
    Tick(QStringLiteral("League One"));
    Click(screen->bnShow);

    std::vector<QJsonObject> pages = Calls(QStringLiteral("GetPage"));
    ASSERT_EQ(pages.size(), 1u);
    const QJsonObject& p = pages[0];
    EXPECT_EQ(ParamNames(p), (QStringList{"Backing", "RecordsPerPage", "ReturnHigh", "ReturnLow", "StakeHigh", "StakeLow",
                                          "StartDate", "EndDate", "Selection", "Count", "FirstRecord", "SortIndex",
                                          "TotalRecords", "PageAction", "State"}));
    EXPECT_EQ(Param(p, "Backing").toInt(), 0);
    EXPECT_EQ(Param(p, "RecordsPerPage").toInt(), 10);
    EXPECT_EQ(Param(p, "ReturnHigh").toDouble(), 900.0);
    EXPECT_EQ(Param(p, "ReturnLow").toDouble(), -50.25);
    EXPECT_EQ(Param(p, "StakeHigh").toDouble(), 250.0);
    EXPECT_EQ(Param(p, "StakeLow").toDouble(), 2.5);
    EXPECT_EQ(Param(p, "StartDate").toString(), TestDayText(-100));
    EXPECT_EQ(Param(p, "EndDate").toString(), TestDayText(-10));
    EXPECT_EQ(Keys(p), (TStringMultiArray{{"L2"}, {"L3"}}));
    EXPECT_EQ(Param(p, "PageAction").toInt(), PageAction::First);
    EXPECT_EQ(Param(p, "SortIndex").toInt(), SortIndex::None);
    // The laying bets of the two leagues within the dates, stakes and returns only.
    EXPECT_EQ(screen->History().TotalRecords, 10);
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::GridHidden, TOwnerCode::CloseHidden, TOwnerCode::GridShown}));

    // The root ticks every league under it; a partly ticked root is not sent.
    Gateway().Clear();
    Tick(QStringLiteral("All leagues"));
    Click(screen->bnShow);
    EXPECT_EQ(Keys(Calls(QStringLiteral("GetPage")).at(0)), (TStringMultiArray{{"ALL"}, {"L1"}, {"L2"}, {"L3"}}));
    Gateway().Clear();
    Tick(QStringLiteral("Premier Division"));
    Click(screen->bnShow);
    EXPECT_EQ(Keys(Calls(QStringLiteral("GetPage")).at(0)), (TStringMultiArray{{"L2"}, {"L3"}}));

    // Nothing ticked: 0 rows of 1 column. Records 0 go as 1; Enter in the edit runs the filter.
    Tick(QStringLiteral("All leagues"));
    Tick(QStringLiteral("All leagues"));
    ASSERT_EQ(Node(QStringLiteral("All leagues"))->checkState(0), Qt::Unchecked);
    Gateway().Clear();
    Type(screen->edRecords, QStringLiteral("0"));
    QTest::keyClick(screen->edRecords, Qt::Key_Return);
    pages = Calls(QStringLiteral("GetPage"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Param(pages[0], "Selection").toString(), QLatin1String("500000000001000000"));
    EXPECT_EQ(Param(pages[0], "RecordsPerPage").toInt(), 1);
    EXPECT_EQ(screen->edRecords->value(), 1);
    EXPECT_EQ(screen->History().TotalRecords, 11);   // every league's
}

TEST_F(HistoryTest, PagesAndSortThroughTheGrid)
{
    Show();
    Click(screen->bnShow);
    EXPECT_TRUE(qobject_cast<TfmeHistoryHeader*>(grid->gdMain->Header()));
    EXPECT_EQ(footer->Caption(), TfmeGridFooter::CaptionFor(QStringLiteral("History")));
    // The backing bets of the last three months, the most recent first.
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("Showing 1 - 10 of 26"));
    EXPECT_EQ(IndexOf(GridRowType::History, 9) >= 0, true);
    EXPECT_EQ(IndexOf(GridRowType::History + GridRowType::HomeTeam, 8) >= 0, true);
    EXPECT_EQ(RowID(0), 5508);

    Gateway().Clear();
    Click(pager->bnNext);
    std::vector<QJsonObject> pages = Calls(QStringLiteral("GetPage"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Param(pages[0], "PageAction").toInt(), PageAction::Next);
    EXPECT_EQ(Param(pages[0], "FirstRecord").toInt(), 1);
    EXPECT_EQ(Param(pages[0], "Count").toInt(), 10);
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("Showing 11 - 20 of 26"));
    EXPECT_EQ(RowID(0), 5144);

    Gateway().Clear();
    Click(pager->bnLast);
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("Showing 21 - 26 of 26"));
    EXPECT_GE(IndexOf(GridRowType::History, 5), 0);
    EXPECT_EQ(IndexOf(GridRowType::History, 6), -1);

    // A sort button: the sort index goes with the request and the pager names the order.
    auto* header = qobject_cast<TfmeHistoryHeader*>(grid->gdMain->Header());
    Gateway().Clear();
    Click(header->bnStake);
    pages = Calls(QStringLiteral("GetPage"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(Param(pages[0], "SortIndex").toInt(), SortIndex::None);
    EXPECT_EQ(Param(pages[0], "SortIndex").toInt(), grid->SortIndex);
    EXPECT_EQ(pager->pnlSort->Label()->text(), grid->SortOrderText());
    EXPECT_FALSE(grid->SortOrderText().isEmpty());

    // An expanded team row stays expanded when its bet comes back; its logos come once.
    const int row = IndexOf(GridRowType::History, 0);
    auto* frame = FrameOf<TfmeHistoryRow>(row);
    ASSERT_NE(frame, nullptr);
    Gateway().Clear();
    Click(frame->imgHomeUp);
    ASSERT_TRUE(grid->gdMain->IsExpanded(row, 1));
    std::vector<QJsonObject> logos = Calls(QStringLiteral("GetTeamLogos"));
    ASSERT_EQ(logos.size(), 1u);
    auto* team = FrameOf<TfmeTeamRow>(IndexOf(GridRowType::History + GridRowType::HomeTeam));
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(Param(logos[0], "LogoTeamID").toInt(), team->TeamID.toInt());
    QByteArray cached;
    QString colour;
    master->FindLookup("Sponsor" + team->TeamID.toUtf8(), cached, colour);
    EXPECT_NE(cached, TMasterProxy::NotCached);
    Gateway().Clear();
    Click(pager->bnRefresh);
    EXPECT_TRUE(grid->gdMain->IsExpanded(IndexOf(GridRowType::History, 0), 1));
    EXPECT_TRUE(Calls(QStringLiteral("GetTeamLogos")).empty());
}

TEST_F(HistoryTest, BothValueAxesAreLabelledInTheOddsFormat)
{
    Show();
    Click(screen->bnShow);
    SelectBet(2);
    THistoryChart* ch = screen->chOdds;
    // The odds axis in nine ticks as drawn.
    ExpectOddsAxesDrawn(screen->cbLogOdds, ch, ch->axisLeft, [](QJsonObject fields) {
        fields.insert("HighestStake", 1.25);
        Gateway().Next({{"fields", fields}});
    });
    // The hidden stake axis from 0 on round ticks in the same format, drawing nothing: its
    // ticks of 0.002 read as such in "0.###", and in "0.##" only where they round apart.
    const struct {
        bool logOdds;
        QStringList stakes;
    } cases[] = {{false, {"0", "0.01"}}, {true, {"0", "0.002", "0.004", "0.006", "0.008", "0.01", "0.012"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logOdds ? "log odds" : "odds");
        if (screen->cbLogOdds->isChecked() == c.logOdds)
            Click(screen->cbLogOdds);
        Gateway().Next({{"fields", QJsonObject{{"HighestStake", 0.0125}}}});
        Click(screen->cbLogOdds);
        ASSERT_EQ(screen->cbLogOdds->isChecked(), c.logOdds);
        EXPECT_EQ(DrawnTexts(HeldTicks(ch->axisRight)), c.stakes);
        EXPECT_DOUBLE_EQ(ch->axisRight->min(), 0);
        EXPECT_DOUBLE_EQ(ch->axisRight->max(), 0.0125);
        EXPECT_TRUE(DrawnLabels(ch, ch->axisRight).isEmpty());
    }
}

TEST_F(HistoryTest, ABetShowsInTheChartAndTheCloseButtonReturns)
{
    Show();
    Click(screen->bnShow);
    Gateway().Clear();
    events.clear();
    SelectBet(2);
    const int bet = RowID(2);
    std::vector<QJsonObject> charts = Calls(QStringLiteral("GetBetChart"));
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(Param(charts[0], "ChartBetID").toInt(), bet);
    EXPECT_EQ(Param(charts[0], "LogOdds").toInt(), 0);
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::CloseShown}));
    EXPECT_TRUE(screen->pnlHistory->isVisible());
    EXPECT_FALSE(screen->pnlSearch->isVisible());

    const THistory& h = screen->History();
    THistoryChart* ch = screen->chOdds;
    EXPECT_EQ(screen->lblTeams->text(), h.TeamsCaption);
    // The league and the kick-off the gateway sent, which lies before now.
    const QString caption = TestGateway::CallReply(charts[0], QStringLiteral("EventCaption")).toString();
    EXPECT_EQ(screen->lblEvent->text(), caption);
    const QDateTime kickOff =
        QDateTime::fromString(caption.section(QStringLiteral(", "), -1), QStringLiteral("dd-MM-yyyy hh:mm"));
    ASSERT_TRUE(kickOff.isValid()) << caption.toStdString();
    EXPECT_LT(kickOff, TestMoment());
    EXPECT_EQ(ch->seBest->count(), 23);   // twelve points as stairs
    EXPECT_EQ(ch->seWorst->count(), 23);
    EXPECT_EQ(ch->seAverage->count(), 23);
    EXPECT_EQ(ch->Stakes.size(), 12u);
    EXPECT_EQ(ch->seStakesTop->count(), 48);
    // The odds taken across the whole time span; the finalized-at line past both ends.
    ASSERT_EQ(ch->seOddsTaken->count(), 2);
    EXPECT_EQ(ch->seOddsTaken->at(0).y(), h.OddsTaken);
    EXPECT_EQ(ch->seOddsTaken->at(0).x(), qreal(DateTimeOf(h.LastTime).toMSecsSinceEpoch()));
    ASSERT_EQ(ch->seFinalizedAt->count(), 4);
    EXPECT_EQ(ch->seFinalizedAt->at(0).y(), -1000);
    EXPECT_EQ(ch->seFinalizedAt->at(1).y(), h.LowestOdds);
    EXPECT_EQ(ch->seFinalizedAt->at(2).y(), h.HighestOdds);
    EXPECT_EQ(ch->seFinalizedAt->at(3).y(), 1000);
    EXPECT_DOUBLE_EQ(ch->axisLeft->min(), h.LowestOdds);
    EXPECT_DOUBLE_EQ(ch->axisLeft->max(), h.HighestOdds);
    EXPECT_EQ(DrawnLabels(ch, ch->axisLeft).size(), 9);
    EXPECT_DOUBLE_EQ(ch->axisRight->max(), h.HighestStake);
    // The time axis from the first time to the last, and beyond them only by the half of a
    // stake bar that stands past each (the twelve points are evenly spaced).
    const qint64 first = DateTimeOf(h.FirstTime).toMSecsSinceEpoch(), last = DateTimeOf(h.LastTime).toMSecsSinceEpoch();
    const qint64 spacing = (last - first) / 11;
    EXPECT_LE(ch->axisBottom->min().toMSecsSinceEpoch(), first);
    EXPECT_GT(ch->axisBottom->min().toMSecsSinceEpoch(), first - spacing / 2);
    EXPECT_GE(ch->axisBottom->max().toMSecsSinceEpoch(), last);
    EXPECT_LT(ch->axisBottom->max().toMSecsSinceEpoch(), last + spacing / 2);
    EXPECT_FALSE(ch->axisBottom->isVisible());
    EXPECT_FALSE(ch->axisRight->isVisible());

    // The statistics: first column as text, the popularity with "%".
    TStringMultiArray stats;
    TSplice::Unpack(h.Statistics, stats);
    EXPECT_EQ(screen->lblOddsTaken->text(), QString::fromUtf8(stats[0][0]));
    EXPECT_EQ(screen->lblOddsLowest->text(), QString::fromUtf8(stats[1][0]));
    EXPECT_EQ(screen->lblOddsClosing->text(), QString::fromUtf8(stats[4][0]));
    EXPECT_EQ(screen->lblMatchPopularity->text(), QString::fromUtf8(stats[7][0]) + "%");
    EXPECT_EQ(screen->lblOddsPopularity->text(), QString::fromUtf8(stats[8][0]) + "%");
    Screenshot("history-bet");

    // Log odds with a bet shown: the chart again with the flag, three decimals.
    Gateway().Clear();
    Click(screen->cbLogOdds);
    charts = Calls(QStringLiteral("GetBetChart"));
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(Param(charts[0], "LogOdds").toInt(), 1);
    EXPECT_EQ(Param(charts[0], "ChartBetID").toInt(), bet);

    // A timed refresh: the chart, then the same page; the bet's row is selected again without
    // another chart.
    Gateway().Clear();
    screen->InRefresh = true;
    screen->Command(TCommandCode::Refresh);
    screen->InRefresh = false;
    std::vector<QJsonObject> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].value("name").toString(), QLatin1String("GetBetChart"));
    EXPECT_EQ(calls[1].value("name").toString(), QLatin1String("GetPage"));
    EXPECT_EQ(Param(calls[1], "PageAction").toInt(), PageAction::Same);
    EXPECT_EQ(grid->gdMain->Selected(), IndexOf(GridRowType::History, 2));

    // A page that still holds the bet selects it again, and that reloads its chart.
    Gateway().Clear();
    Click(pager->bnRefresh);
    calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].value("name").toString(), QLatin1String("GetBetChart"));

    // The area's Close button: the filters again, no row, no bet; the Close button hidden.
    events.clear();
    screen->Command(TCommandCode::CloseDetail);
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::CloseHidden}));
    EXPECT_TRUE(screen->pnlSearch->isVisible());
    EXPECT_EQ(grid->gdMain->Selected(), -1);
    EXPECT_EQ(grid->RecordID, -1);
    EXPECT_EQ(h.ChartBetID, 0);
    Gateway().Clear();
    Click(screen->cbLogOdds);
    EXPECT_TRUE(Calls().empty());
    // Without a bet a refresh reloads only the page.
    screen->Command(TCommandCode::Refresh);
    calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value("name").toString(), QLatin1String("GetPage"));
}

TEST_F(HistoryTest, HelpOnTheChartItsSeriesAndTheControls)
{
    Show();
    Click(screen->bnShow);
    SelectBet(0);
    ASSERT_TRUE(screen->pnlHistory->isVisible());
    const THistory& h = screen->History();
    events.clear();

    // On a series: its help alone.
    const qreal finalized = qreal(DateTimeOf(h.FinalizedAt).toMSecsSinceEpoch());
    RightClickChart(ChartPoint(screen->chOdds->seFinalizedAt, {finalized, (h.LowestOdds + h.HighestOdds) / 2}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, screen->chOdds->seFinalizedAt);
    EXPECT_EQ(events[0].keyword, QLatin1String("Finalized At Series"));
    EXPECT_FALSE(screen->chOdds->ChartHelpArmed);

    // Elsewhere on the chart: the chart's help.
    events.clear();
    RightClickChart(QPoint(3, 3));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, screen->chOdds);
    EXPECT_EQ(events[0].keyword, QLatin1String("History Chart"));

    // Controls: right mouse-up gives their keyword.
    struct {
        QWidget* control;
        const char* keyword;
    } cases[] = {{screen->lblOddsTaken, "Odds Taken"}, {screen->lblMatchPopularity, "Match Popularity"},
                 {screen->lblTeams, "Chart Team Names"}, {screen->cbLogOdds, "Log Odds"},
                 {screen->bnShow, "Show Button"}, {screen->pnlControl, "Control Bar"}};
    for (const auto& c : cases) {
        events.clear();
        QWidget* w = c.control;
        if (w == screen->pnlControl)
            QTest::mouseClick(w, Qt::RightButton, {}, QPoint(w->width() / 2, 2));
        else
            Click(w, Qt::RightButton);
        ASSERT_EQ(events.size(), 1u) << c.keyword;
        EXPECT_EQ(events[0].code, TOwnerCode::Help);
        EXPECT_EQ(events[0].keyword, QLatin1String(c.keyword));
    }
    screen->Command(TCommandCode::CloseDetail);
    for (const auto& c : {std::pair<QWidget*, const char*>{screen->edStakeHigh, "Stake Filter"},
                          {screen->ctSelection->viewport(), "Selection Tree"},
                          {screen->dtEnd, "Date To Filter"},
                          {screen->lblBacking, "Bet Type Filter"}}) {
        events.clear();
        Click(c.first, Qt::RightButton);
        ASSERT_EQ(events.size(), 1u) << c.second;
        EXPECT_EQ(events[0].keyword, QLatin1String(c.second));
    }
    // Help on a grid row reaches the owner with the frame as sender.
    events.clear();
    auto* frame = FrameOf<TfmeHistoryRow>(IndexOf(GridRowType::History, 1));
    Click(frame->lblHome, Qt::RightButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, TOwnerCode::Help);
    EXPECT_EQ(events[0].sender, frame);
    EXPECT_EQ(events[0].keyword, QLatin1String("History Row Home"));
}

TEST_F(HistoryTest, TheClosingRequestSavesTheSettingsForTheNextOpening)
{
    Show();
    TypeDate(screen->dtStart, DayKeys(-40));
    TypeDate(screen->dtEnd, DayKeys(-20));
    Type(screen->edStakeLow, QStringLiteral("3"));
    Type(screen->edStakeHigh, QStringLiteral("300"));
    Type(screen->edReturnLow, QStringLiteral("-30"));
    Type(screen->edReturnHigh, QStringLiteral("3000"));
    Type(screen->edRecords, QStringLiteral("25"));
    Click(screen->cbLogOdds);
    Click(screen->rbLaying);
    Click(screen->bnShow);
    auto* header = qobject_cast<TfmeHistoryHeader*>(grid->gdMain->Header());
    Click(header->bnReturn);
    const int sort = grid->SortIndex;
    Gateway().Clear();
    screen->HideFrame();

    std::vector<QJsonObject> closes = Calls(QStringLiteral("Close"));
    ASSERT_EQ(closes.size(), 1u);
    const QJsonObject& c = closes[0];
    EXPECT_EQ(ParamNames(c), (QStringList{"Backing", "LogOdds", "SortIndex", "RecordsPerPage", "StakeLow", "StakeHigh",
                                          "ReturnLow", "ReturnHigh", "StartDate", "EndDate"}));
    EXPECT_EQ(Param(c, "Backing").toInt(), 0);
    EXPECT_EQ(Param(c, "LogOdds").toInt(), 1);
    EXPECT_EQ(Param(c, "SortIndex").toInt(), sort);
    EXPECT_EQ(Param(c, "RecordsPerPage").toInt(), 25);
    EXPECT_EQ(Param(c, "StakeLow").toDouble(), 3.0);
    EXPECT_EQ(Param(c, "StakeHigh").toDouble(), 300.0);
    EXPECT_EQ(Param(c, "ReturnLow").toDouble(), -30.0);
    EXPECT_EQ(Param(c, "ReturnHigh").toDouble(), 3000.0);
    EXPECT_EQ(Param(c, "StartDate").toString(), TestDayText(-40));
    EXPECT_EQ(Param(c, "EndDate").toString(), TestDayText(-20));
    EXPECT_EQ(screen->ctSelection->topLevelItemCount(), 0);
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);

    // They come back with the next opening.
    Type(screen->edStakeHigh, QStringLiteral("999"));
    screen->cbLogOdds->setChecked(false);
    Show();
    EXPECT_EQ(screen->edStakeHigh->value(), 300.0);
    EXPECT_EQ(screen->edReturnLow->value(), -30.0);
    EXPECT_EQ(screen->edRecords->value(), 25);
    EXPECT_TRUE(screen->cbLogOdds->isChecked());
    EXPECT_TRUE(screen->rbLaying->isChecked());
    EXPECT_EQ(screen->dtEnd->date(), TestDay(-20));
    EXPECT_EQ(grid->SortIndex, sort);

    // Records 0 in the edit close as 1, as the page request sends them.
    screen->ShowFrame();
    Type(screen->edRecords, QStringLiteral("0"));
    Gateway().Clear();
    screen->HideFrame();
    closes = Calls(QStringLiteral("Close"));
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(Param(closes[0], "RecordsPerPage").toInt(), 1);
    screen->ShowFrame();

    // Leaving while the server is gone sends nothing.
    Gateway().Clear();
    screen->SkipClose = true;
    screen->HideFrame();
    EXPECT_TRUE(Calls(QStringLiteral("Close")).empty());
}

TEST_F(HistoryTest, ServerCodesGoToTheStatusBar)
{
    // A refused opening: the message, a silent abort, the screen hidden.
    Gateway().Next({{"result", 40}});
    EXPECT_THROW(screen->ShowFrame(), EAbort);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_FALSE(screen->isVisible());

    Show();
    Click(screen->bnShow);
    ASSERT_EQ(RowID(0), 5508);
    Click(pager->bnNext);
    ASSERT_EQ(RowID(0), 5144);

    // A refused page keeps the rows shown.
    events.clear();
    Gateway().Next({{"result", 40}});
    Click(pager->bnNext);
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::StatusMessage}));
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(RowID(0), 5144);
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("Showing 11 - 20 of 26"));

    // A refused chart: the bet is forgotten, the message shown and the page reloaded.
    Gateway().Clear();
    events.clear();
    Gateway().Next({{"result", 40}});
    SelectBet(1);
    EXPECT_EQ(screen->History().ChartBetID, 0);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_FALSE(screen->pnlHistory->isVisible());
    std::vector<QJsonObject> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].value("name").toString(), QLatin1String("GetPage"));
    EXPECT_EQ(Param(calls[1], "PageAction").toInt(), PageAction::Same);
    EXPECT_EQ(RowID(0), 5144);

    // Refused logo requests: the message, and the logos stay empty (each load of the row asks
    // again until the club's logos are cached).
    events.clear();
    const QJsonObject refusedLogos{{"result", 43}, {"on", QJsonObject{{"screen", 6}, {"method", 5}}}};
    Gateway().Control("POST", "next", QJsonArray{refusedLogos, refusedLogos});
    Click(FrameOf<TfmeHistoryRow>(IndexOf(GridRowType::History, 0))->imgHomeUp);
    EXPECT_EQ(LastMessage(), QStringLiteral("That record is no longer available."));
    auto* team = FrameOf<TfmeTeamRow>(IndexOf(GridRowType::History + GridRowType::HomeTeam));
    ASSERT_NE(team, nullptr);
    QByteArray cached;
    QString colour;
    master->FindLookup("Team" + team->TeamID.toUtf8(), cached, colour);
    EXPECT_EQ(cached, TMasterProxy::NotCached);
    EXPECT_TRUE(team->imgTeamLogo->Picture().isNull());
    EXPECT_TRUE(team->imgSponsorLogo->Picture().isNull());
    Gateway().Clear();
}

TEST_F(HistoryTest, MalformedRepliesLeaveTheScreenUsable)
{
    // Dates that are no dates leave the edits as they were; the rest is taken.
    screen->dtStart->setDate(TestDay(-80));
    screen->dtEnd->setDate(TestDay(-2));
    Gateway().Next({{"fields", QJsonObject{{"StartDate", "31-02-2026"}, {"EndDate", "soon"}, {"RecordsPerPage", 20}}}});
    Show();
    EXPECT_EQ(screen->dtStart->date(), TestDay(-80));
    EXPECT_EQ(screen->dtEnd->date(), TestDay(-2));
    EXPECT_EQ(screen->edRecords->value(), 20);

    // Rows short of their fields, and a count beyond the rows there are: the rows there are,
    // no team rows.
    Gateway().Next({{"fields", QJsonObject{{"Count", 5}, {"Grid", Hex({{"7001", "01-08-2026", "Rovers"},
                                                                       {"7002", "02-08-2026", "City"}})}}}});
    Click(screen->bnShow);
    ASSERT_EQ(grid->gdMain->ItemCount(), 2);
    EXPECT_EQ(RowID(1), 7002);
    EXPECT_EQ(FrameOf<TfmeHistoryRow>(1)->lblHome->text(), QLatin1String("City"));

    // An empty page: "No records", the filters, no bet.
    Gateway().Next({{"fields", QJsonObject{{"Count", 0}, {"Grid", ""}}}});
    Click(screen->bnShow);
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("No records"));
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);
    EXPECT_TRUE(screen->pnlSearch->isVisible());

    // A chart whose points are no numbers fails before the view changes.
    Click(screen->bnShow);
    Gateway().Next({{"fields", QJsonObject{{"BestPoints", Hex({{"46235.5", "2.1"}, {"46236.5", "two"}})}}}});
    SelectBet(0);
    EXPECT_FALSE(screen->pnlHistory->isVisible());
    EXPECT_EQ(screen->chOdds->seBest->count(), 0);

    // Statistics short of rows and cells: what there is, the rest empty.
    Gateway().Next({{"fields", QJsonObject{{"Statistics", Hex({{"2.50"}, {"1.90"}})}}}});
    SelectBet(1);
    ASSERT_TRUE(screen->pnlHistory->isVisible());
    EXPECT_EQ(screen->lblOddsTaken->text(), QLatin1String("2.50"));
    EXPECT_EQ(screen->lblOddsLowest->text(), QLatin1String("1.90"));
    EXPECT_EQ(screen->lblOddsHighest->text(), QString());
    EXPECT_EQ(screen->lblOddsPopularity->text(), QString());
}

TEST_F(HistoryTest, Screenshot)
{
    Show();
    Tick(QStringLiteral("Championship"));
    Click(screen->bnShow);
    auto* frame = FrameOf<TfmeHistoryRow>(IndexOf(GridRowType::History, 0));
    ASSERT_NE(frame, nullptr);
    Click(frame->imgHomeUp);
    const QImage picture = Screenshot("history");
    // The row, its open arrow and the club's details under it are painted.
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), frame->lblHome)), 20);
    EXPECT_TRUE(frame->imgHomeDown->isVisible());
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), frame->imgHomeDown)), 5);
    auto* team = FrameOf<TfmeTeamRow>(IndexOf(GridRowType::History + GridRowType::HomeTeam));
    ASSERT_NE(team, nullptr);
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), team->lblFounded)), 10);
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), team->capManager)), 10);
}

TEST_F(HistoryTest, EveryStakeBarIsDrawnWholeInsideThePlot)
{
    Show();
    Click(screen->bnShow);
    SelectBet(1);
    THistoryChart* ch = screen->chOdds;
    ASSERT_TRUE(RunUntil([&] { return ch->chart()->plotArea().width() > 100; }));
    const QList<TPaintedBar> bars = PaintedBars(ch, ToQColor(0xFAE9DA));
    // Twelve points, twelve bars, the first and the last as wide as those between.
    ASSERT_EQ(bars.size(), 12);
    const int width = bars[5].Width();
    EXPECT_GT(width, 4);
    EXPECT_NEAR(bars.first().Width(), width, 2);
    EXPECT_NEAR(bars.last().Width(), width, 2);
}

}  // namespace
