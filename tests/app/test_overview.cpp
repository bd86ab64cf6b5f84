// The Overview screen against the test gateway: the opening requests and what the screen
// shows of them, a selected bet's chart, refresh, removal, the inbox, server codes and
// replies that do not read.
#include "support_clock.h"
#include "drawn_chart.h"
#include "member_session.h"
#include "support_picture.h"
#include "uiCharts.h"
#include "uiInboxRow.h"
#include "uiOverview.h"
#include "uiOverviewHeader.h"
#include "uiOverviewRow.h"
#include "uiTeamRow.h"
#include "uqzControl.h"
#include "uqzStateButton.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QImage>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

// Every test passes this number to Calls() and CallNames(), so that only the requests of this
// screen are counted and compared.
constexpr int OverviewScreen = 5;

// A packed table for the gateway's fields directive.
QJsonArray Rows(std::initializer_list<std::initializer_list<const char*>> rows)
{
    // Each cell stays a string, numbers included, so a test can send text that does not parse,
    // such as "1,5" or an empty cell. Rows may differ in length: {{"46230.5"}} gives one row of
    // one cell.
    QJsonArray out;
    for (const auto& r : rows) {
        QJsonArray row;
        for (const char* c : r)
            row.append(QString::fromUtf8(c));
        // The row goes in as one nested element, so the result is an array of arrays even for a
        // single row.
        out.append(row);
    }
    return out;
}

// Fixture that puts the screen on the host window and the grid set up by MemberScreenTest. SetUp()
// only builds the screen; a test then calls Open(), or queues a special reply first and calls
// ShowFrame() itself. The helpers find rows by item index in the grid or the inbox.
class OverviewTest : public MemberScreenTest {
protected:
    void SetUp() override
    {
        MemberScreenTest::SetUp();
        // A fatal assertion in the base SetUp() returns from that function only, so without this
        // check the screen would be built on a host that may not be ready.
        if (HasFatalFailure())
            return;
        screen = new TfmeOverview(host.get(), screenPanel, alClient, master.get(), grid, Recorder());
        // The host must be on show, since Qt's isVisible() is true for a child only when its
        // ancestors are visible too, and many tests ask it.
        host->show();
    }
    // Shows the screen and then forgets the events and requests of the opening, so a test counts
    // only what it causes itself. It returns void because gtest's ASSERT macros need that.
    void Open()
    {
        screen->ShowFrame();
        // The items can be there before their frames are, so this waits for the first row's frame,
        // which the tests go on to click.
        ASSERT_TRUE(RunUntil([&] { return Row(0) != nullptr; }));
        events.clear();
        Gateway().Clear();
    }
    // Gives null for an index past the end, for an item that has no frame at the moment, and for a
    // club's detail row, whose frame is of another class. The index counts detail rows as well as
    // bets.
    TfmeOverviewRow* Row(int index)
    {
        if (index >= grid->gdMain->ItemCount())
            return nullptr;
        return qobject_cast<TfmeOverviewRow*>(grid->gdMain->GetItem(index).Frame);
    }
    // The inbox counterpart of Row(): null past the end or while the message has no frame.
    TfmeInboxRow* InboxRow(int index)
    {
        if (index >= screen->vcInbox->ItemCount())
            return nullptr;
        return qobject_cast<TfmeInboxRow*>(screen->vcInbox->GetItem(index).Frame);
    }
    // Selects a bet by a click on its row (an item index; RecordID finds a bet's).
    void OpenBet(int index)
    {
        TfmeOverviewRow* row = Row(index);
        ASSERT_NE(row, nullptr);
        Click(row->pnlPlayed);
        // The mode is checked straight after the click, without waiting, so the chart must have
        // been requested and shown by the time Click() returns.
        ASSERT_EQ(screen->PanelMode(), OverviewPanel::Bet);
    }
    QString Showing() { return Pager()->pnlShowing->Label()->text(); }
    // The level-0 rows of the grid.
    int BetRows()
    {
        // Each comparison adds 1 or 0. On the first page nine bets bring two detail rows each, so
        // of 28 items 18 are details and 10 are counted.
        int n = 0;
        for (int i = 0; i < grid->gdMain->ItemCount(); ++i)
            n += grid->gdMain->GetItem(i).Level == 0;
        return n;
    }

    TfmeOverview* screen = nullptr;
};

}  // namespace

TEST_F(OverviewTest, OpeningShowsTheFirstPageTheInboxAndTheFirstMessage)
{
    screen->ShowFrame();
    // The whole list is compared, so a separate GetMessage for the first message would fail here.
    EXPECT_EQ(CallNames(OverviewScreen), (QStringList{"Open", "GetPage"}));   // the first message came with Open
    const auto calls = Calls(OverviewScreen);
    EXPECT_EQ(calls[1].params.value("RecordsPerPage").toInt(), 10);
    EXPECT_EQ(calls[1].params.value("SortIndex").toInt(), 1);
    // PageAction 0 goes with the first page, and again when Enter is pressed in the records field.
    // The tests of refresh, removal and a failed chart expect 4, which loads the page on show
    // again.
    EXPECT_EQ(calls[1].params.value("PageAction").toInt(), 0);

    EXPECT_EQ(grid->Mode, GridMode::Overview);
    EXPECT_TRUE(Sent(TOwnerCode::GridShown));
    // CloseHidden has to be the last event: no bet is open yet, so there is nothing for a Close
    // button to close.
    EXPECT_EQ(events.back().code, TOwnerCode::CloseHidden);
    EXPECT_FALSE(Sent(TOwnerCode::CloseShown));
    EXPECT_EQ(BetRows(), 10);
    EXPECT_EQ(grid->gdMain->ItemCount(), 28);   // nine bets with both clubs' details, one with neither
    EXPECT_TRUE(grid->gdMain->IsContracted(0, 1));
    EXPECT_NE(qobject_cast<TfmeOverviewHeader*>(grid->gdMain->Header()), nullptr);
    EXPECT_EQ(Showing(), QStringLiteral("Showing 1 - 10 of 18"));
    EXPECT_EQ(Pager()->pnlSort->Label()->text(), QStringLiteral("Played ascending"));
    EXPECT_TRUE(static_cast<TfmeGridFooter*>(grid->gdMain->Footer())->Caption().endsWith(QStringLiteral("Overview")));

    EXPECT_EQ(screen->PanelMode(), OverviewPanel::Notifications);
    EXPECT_TRUE(screen->pnlNotifications->isVisible());
    EXPECT_FALSE(screen->pnlOverview->isVisible());
    EXPECT_EQ(screen->vcInbox->ItemCount(), 4);
    EXPECT_EQ(screen->vcInbox->Selected(), 0);
    // The messages came ten, seven, three days and a day ago.
    const QString sent = TestDay(-10).toString(QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(screen->memMessage->toPlainText(), QStringLiteral("Welcome to Kestrano\n\nSent on %1.").arg(sent));
    ASSERT_NE(InboxRow(1), nullptr);
    EXPECT_EQ(InboxRow(1)->lblMessageDate->text(), TestDay(-7).toString(QStringLiteral("dd-MM-yyyy")));
    EXPECT_EQ(InboxRow(1)->lblMessageTitle->text(), QStringLiteral("Your weekly report"));
    EXPECT_FALSE(screen->InboxLoading);
    EXPECT_EQ(screen->edRecords->value(), 10);
    EXPECT_FALSE(screen->cbLogOdds->isChecked());

    // Hiding sends the member's settings back.
    Gateway().Clear();
    // The new value is set without asking for a page, so the 15 can reach the server only through
    // the Close request.
    screen->edRecords->setValue(15);
    screen->HideFrame();
    const auto closing = Calls(OverviewScreen);
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0].name, QStringLiteral("Close"));
    EXPECT_EQ(closing[0].params.value("RecordsPerPage").toInt(), 15);
    EXPECT_EQ(closing[0].params.value("LogOdds").toInt(), 0);
    // Hiding empties both lists, so the next ShowFrame() fills them from new replies.
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);
    EXPECT_EQ(screen->vcInbox->ItemCount(), 0);
}

TEST_F(OverviewTest, TheRecordsFieldIsClampedWhenEnterAsksForThePage)
{
    Open();
    // The two limits and a value between them: 0 is raised to 1, 5000 is lowered to 999, and 5
    // goes through unchanged.
    const struct {
        const char* typed;
        int sent;
        const char* shown;
    } cases[] = {{"0", 1, "1"}, {"5000", 999, "999"}, {"5", 5, "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Gateway().Clear();
        // The keys go to the line edit inside the spin box, as a user's would. Selecting
        // everything first makes them replace the old number; otherwise "5" typed after "999"
        // would join it.
        QLineEdit* edit = screen->edRecords->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        const auto calls = Calls(OverviewScreen);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].name, QStringLiteral("GetPage"));
        EXPECT_EQ(calls[0].params.value("RecordsPerPage").toInt(), c.sent);
        EXPECT_EQ(calls[0].params.value("PageAction").toInt(), 0);
        // The clamped value has to show in the field as well, so that the user sees the number
        // that was sent.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
    }
    // The last case asked for 5 records, and the grid now holds that many bets.
    EXPECT_EQ(BetRows(), 5);
}

TEST_F(OverviewTest, SelectingABetChartsItAndTheLogOddsBoxReloadsIt)
{
    Open();
    OpenBet(screen->FindRecord(5502));
    const auto calls = Calls(OverviewScreen);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, QStringLiteral("GetBetChart"));
    // The bet is known to the server by its record number, not by its place in the grid.
    EXPECT_EQ(calls[0].params.value("ChartBetID").toInt(), 5502);
    EXPECT_EQ(calls[0].params.value("LogOdds").toInt(), 0);
    EXPECT_EQ(events.back().code, TOwnerCode::CloseShown);
    EXPECT_TRUE(screen->pnlOverview->isVisible());
    EXPECT_FALSE(screen->pnlNotifications->isVisible());

    // Bet 5502 of the sample: odds taken 3.92, the market between 3.21 and 4.24 over the three
    // weeks up to the kick-off, the odds axis from 3.13 to 4.32.
    const TOverview& r = screen->OverviewRequest();
    EXPECT_EQ(screen->lblOddsTaken->text(), QStringLiteral("3.92"));
    EXPECT_EQ(screen->lblOddsLowest->text(), QStringLiteral("3.21"));
    EXPECT_EQ(screen->lblOddsHighest->text(), QStringLiteral("4.24"));
    EXPECT_EQ(screen->lblAverageMatchStake->text(), QStringLiteral("55.79"));
    EXPECT_EQ(screen->lblMatchPopularity->text(), QStringLiteral("12%"));
    EXPECT_EQ(screen->lblOddsPopularity->text(), QStringLiteral("24%"));
    EXPECT_EQ(screen->lblEvent->text(), r.EventCaption);
    // The chart is the row's: its clubs, and its date of play.
    TfmeOverviewRow* row = Row(screen->FindRecord(5502));
    ASSERT_NE(row, nullptr);
    // The panel's text is compared with the row's own labels, so a chart that belonged to another
    // bet would be noticed.
    EXPECT_EQ(screen->lblTeams->text(), row->lblHome->text() + QStringLiteral(" v ") + row->lblAway->text());
    EXPECT_TRUE(screen->lblEvent->text().contains(row->lblPlayed->text()));
    EXPECT_DOUBLE_EQ(r.LowestOdds, 3.13);
    EXPECT_DOUBLE_EQ(r.HighestOdds, 4.32);

    // Twelve points make stairs of twenty-three; the taken odds run from the first time to the
    // last; the finalizing time stands as a vertical line of four points across the whole plot.
    EXPECT_EQ(screen->seBest->count(), 23);
    // The first point gives one corner and each later one adds two: 1 + 2 * 11 = 23.
    EXPECT_EQ(screen->seAverage->count(), 23);
    // Four points of the upper edge for each stake bar: 12 * 4 = 48.
    EXPECT_EQ(screen->seStakes->upperSeries()->count(), 48);
    const QList<QPointF> taken = screen->seOddsTaken->points();
    ASSERT_EQ(taken.size(), 2);
    EXPECT_DOUBLE_EQ(taken[0].x(), ChartTime(r.FirstTime));
    EXPECT_DOUBLE_EQ(taken[1].x(), ChartTime(r.LastTime));
    EXPECT_DOUBLE_EQ(taken[0].y(), 3.92);
    const QList<QPointF> finalized = screen->seFinalizedAt->points();
    ASSERT_EQ(finalized.size(), 4);
    // The line runs far beyond the odds axis at both ends, so it crosses the full height of the
    // plot whatever range of odds is shown.
    EXPECT_DOUBLE_EQ(finalized[0].y(), -1000);
    EXPECT_DOUBLE_EQ(finalized[3].y(), 1000);
    EXPECT_DOUBLE_EQ(finalized[2].x(), ChartTime(r.FinalizedAt));
    EXPECT_DOUBLE_EQ(screen->axisLeft->min(), r.LowestOdds);
    EXPECT_DOUBLE_EQ(screen->axisLeft->max(), r.HighestOdds);
    EXPECT_DOUBLE_EQ(screen->axisRight->max(), r.HighestStake);
    // The time axis from the first time to the last, and beyond them only by the half of a
    // stake bar that stands past each (the twelve points are evenly spaced).
    const qint64 first = qRound64(ChartTime(r.FirstTime)), last = qRound64(ChartTime(r.LastTime));
    // Twelve points leave eleven gaps. The limits below let the axis start up to half a gap before
    // the first point and end up to half a gap after the last, but never cut either point off.
    const qint64 spacing = (last - first) / 11;
    EXPECT_LE(screen->axisBottom->min().toMSecsSinceEpoch(), first);
    EXPECT_GT(screen->axisBottom->min().toMSecsSinceEpoch(), first - spacing / 2);
    EXPECT_GE(screen->axisBottom->max().toMSecsSinceEpoch(), last);
    EXPECT_LT(screen->axisBottom->max().toMSecsSinceEpoch(), last + spacing / 2);
    // (4.32 - 3.13) / 8 = 0.14875: two decimals at most.
    EXPECT_EQ(AxisLabels(screen->axisLeft).first(), QStringLiteral("3.13"));
    // The second tick lies at 3.13 + 0.14875 = 3.27875, which reads 3.28 with two decimals.
    EXPECT_EQ(AxisLabels(screen->axisLeft).at(1), QStringLiteral("3.28"));
    EXPECT_EQ(AxisLabels(screen->axisLeft).last(), QStringLiteral("4.32"));

    Gateway().Clear();
    Click(screen->cbLogOdds);
    const auto again = Calls(OverviewScreen);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].params.value("LogOdds").toInt(), 1);
    EXPECT_EQ(again[0].params.value("ChartBetID").toInt(), 5502);
    // The same tick, 3.27875, now carries a third decimal and reads 3.279.
    EXPECT_EQ(AxisLabels(screen->axisLeft).at(1), QStringLiteral("3.279"));

    // The area's Close button closes the bet; the box then sends nothing.
    screen->Command(TCommandCode::CloseDetail);
    EXPECT_EQ(screen->PanelMode(), OverviewPanel::Notifications);
    EXPECT_EQ(events.back().code, TOwnerCode::CloseHidden);
    EXPECT_EQ(grid->gdMain->Selected(), -1);
    EXPECT_EQ(grid->RecordID, -1);
    // r refers to the screen's own request object and is not a copy, so it shows the bet number
    // being reset by the close.
    EXPECT_EQ(r.ChartBetID, 0);
    Gateway().Clear();
    // The box still toggles, but with no bet open there is no chart to reload and no request may
    // go out.
    Click(screen->cbLogOdds);
    EXPECT_TRUE(Calls(OverviewScreen).empty());
}

TEST_F(OverviewTest, TheOddsAxisIsDrawnInNineTicksFromTheLowestToTheHighestOdds)
{
    Open();
    OpenBet(screen->FindRecord(5502));
    // The shared check is given the box, the chart view and the axis, and a function through which
    // it can set fields of the gateway's next reply to try other odds.
    ExpectOddsAxesDrawn(screen->cbLogOdds, screen->chOdds, screen->axisLeft,
                        [](const QJsonObject& fields) { Gateway().Next({{"fields", fields}}); });
}

TEST_F(OverviewTest, RefreshReloadsTheChartThenTheSamePageAndKeepsOpenTeams)
{
    Open();
    // Open the home details of the first bet: its sub-row asks for the club's logos once.
    Click(Row(0)->imgHomeUp);
    EXPECT_TRUE(grid->gdMain->IsExpanded(0, 1));
    // The logos are fetched after the click has returned, so the request has to be waited for.
    // Comparing the full list of names then shows that one request brings both pictures.
    ASSERT_TRUE(RunUntil([&] { return !Calls(OverviewScreen).empty(); }));
    EXPECT_EQ(CallNames(OverviewScreen), QStringList{"GetTeamLogos"});
    const int club = Calls(OverviewScreen)[0].params.value("LogoTeamID").toInt();
    EXPECT_EQ(club, 11);   // Ashford Rovers, at home in the first bet
    QByteArray picture;
    QString colour;
    // The fetched pictures end up in the master's lookup under a prefix and the club's number. The
    // sizes below tell the club's crest from the sponsor's badge, so swapped pictures would fail.
    master->FindLookup("Team11", picture, colour);
    QImage crest;
    EXPECT_TRUE(crest.loadFromData(picture, "JPEG"));
    EXPECT_EQ(crest.size(), QSize(96, 104));
    master->FindLookup("Sponsor11", picture, colour);
    QImage badge;
    EXPECT_TRUE(badge.loadFromData(picture, "JPEG"));
    EXPECT_EQ(badge.size(), QSize(168, 64));
    OpenBet(screen->FindRecord(5504));
    Gateway().Clear();

    // The flag is raised by hand around the command, because the command is called directly here.
    // It must be down again afterwards, so that later page loads do not count as a refresh.
    screen->InRefresh = true;
    screen->Command(TCommandCode::Refresh);
    screen->InRefresh = false;
    const auto calls = Calls(OverviewScreen);
    ASSERT_EQ(calls.size(), 2u);   // the chart is not loaded a second time by the reselection
    EXPECT_EQ(calls[0].name, QStringLiteral("GetBetChart"));
    EXPECT_EQ(calls[1].name, QStringLiteral("GetPage"));
    EXPECT_EQ(calls[1].params.value("PageAction").toInt(), 4);
    EXPECT_TRUE(grid->gdMain->IsExpanded(0, 1));
    // Only the details that were open are opened again; those of bet 5502 were closed and stay
    // closed.
    EXPECT_TRUE(grid->gdMain->IsContracted(screen->FindRecord(5502), 1));
    // The refresh has reloaded the list, so the place of the bet is looked up again by its number.
    EXPECT_EQ(grid->gdMain->Selected(), screen->FindRecord(5504));
    EXPECT_EQ(screen->PanelMode(), OverviewPanel::Bet);
}

namespace {
// A JPEG of one colour, as hex for the gateway's fields directive.
QString JpegHex(const QColor& colour)
{
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage writes through the buffer into bytes, so the buffer is open for writing before save()
    // is called.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return QString::fromLatin1(bytes.toHex());
}

// The colour the window paints at a point of a widget.
QColor PaintedAt(QWidget* window, QWidget* w, QPoint at)
{
    // The whole window is painted, not just the widget, so the result includes whatever background
    // shows through from the parents. JPEG is lossy, so callers compare the colour with Near()
    // rather than exactly.
    return ColourAt(window->grab().toImage(), window, w, at);
}
}  // namespace

TEST_F(OverviewTest, ARecycledTeamRowShowsOnlyItsOwnClubsLogos)
{
    Open();
    // Two bets of different home clubs.
    const int first = 0;
    int second = -1;
    const auto homeKey = [&](int index) { return static_cast<TStringArray*>(grid->gdMain->GetItem(index).Data)->at(11); };
    // Stops at the first bet whose home club is known and differs from the first bet's. Level is
    // tested before the key is read, because the key comes from casting the item's Data, which is
    // done here for bet rows only.
    for (int i = 1; i < grid->gdMain->ItemCount() && second < 0; ++i)
        if (grid->gdMain->GetItem(i).Level == 0 && !homeKey(i).isEmpty() && homeKey(i) != homeKey(first))
            second = i;
    ASSERT_GE(second, 0);

    // The first club's logos arrive: green on red, and blue on the white of an empty colour.
    Gateway().Next({{"fields", QJsonObject{{"TeamPicture", JpegHex(Qt::green)}, {"TeamColour", "clRed"},
                                           {"SponsorPicture", JpegHex(Qt::blue)}, {"SponsorColour", ""}}}});
    Click(Row(first)->imgHomeUp);
    QCoreApplication::processEvents();
    // A bet's home details are the item directly below it.
    auto* team = qobject_cast<TfmeTeamRow*>(grid->gdMain->GetItem(first + 1).Frame);
    ASSERT_NE(team, nullptr);
    ASSERT_EQ(team->TeamID, QString::fromUtf8(homeKey(first)));
    // A point near the edge shows the background colour, while the centre shows the picture.
    // Checking both tells a missing picture from a wrong background.
    const QPoint corner(2, 2);
    EXPECT_TRUE(Near(PaintedAt(host.get(), team->imgTeamLogo, team->imgTeamLogo->rect().center()), Qt::green));
    EXPECT_TRUE(Near(PaintedAt(host.get(), team->imgTeamLogo, corner), Qt::red));
    EXPECT_TRUE(Near(PaintedAt(host.get(), team->imgSponsorLogo, team->imgSponsorLogo->rect().center()), Qt::blue));
    EXPECT_TRUE(Near(PaintedAt(host.get(), team->imgSponsorLogo, corner), Qt::white));
    SaveScreenshot(host.get(), QStringLiteral("overview-team-logos.png"));

    // Closed, the sub-row's frame goes back to the pool; the second club's refused fetch gets
    // that same frame, which must show no logo of the first club.
    Click(Row(first)->imgHomeDown);
    // Four refusals are queued, so that up to four requests in a row are turned down, not just the
    // first.
    Gateway().Control("POST", "next", QJsonArray{QJsonObject{{"result", 43}}, QJsonObject{{"result", 43}},
                                                 QJsonObject{{"result", 43}}, QJsonObject{{"result", 43}}});
    Click(Row(second)->imgHomeUp);
    QCoreApplication::processEvents();
    Gateway().Clear();
    // Closed details keep their place among the items, so the index found before the clicks still
    // fits.
    auto* again = qobject_cast<TfmeTeamRow*>(grid->gdMain->GetItem(second + 1).Frame);
    // This has to be the very same frame. With a fresh one the checks below would pass without
    // showing that the old logos are cleared.
    ASSERT_EQ(again, team) << "the frame was not recycled";
    ASSERT_EQ(again->TeamID, QString::fromUtf8(homeKey(second)));
    EXPECT_TRUE(again->imgTeamLogo->Picture().isNull());
    EXPECT_TRUE(again->imgSponsorLogo->Picture().isNull());
    for (QWidget* logo : {static_cast<QWidget*>(again->imgTeamLogo), static_cast<QWidget*>(again->imgSponsorLogo)}) {
        EXPECT_TRUE(Near(PaintedAt(host.get(), logo, logo->rect().center()), Qt::white));
        EXPECT_TRUE(Near(PaintedAt(host.get(), logo, corner), Qt::white));
    }
    ASSERT_NE(Last(TOwnerCode::StatusMessage), nullptr);   // the refusal was told
    SaveScreenshot(host.get(), QStringLiteral("overview-team-logos-refused.png"));
}

TEST_F(OverviewTest, ARefreshKeepsTheScrollPositionOtherPagesStartAtTheTop)
{
    Open();
    // Twenty is more than the 18 bets there are, so one page holds them all and is long enough to
    // scroll.
    screen->edRecords->setValue(20);
    Click(screen->bnShow);
    ASSERT_EQ(BetRows(), 18);   // all of them
    grid->gdMain->Navigate(VirtualNavigate::Down);
    grid->gdMain->Navigate(VirtualNavigate::Down);
    const int top = grid->gdMain->TopIndex();
    // The list must really have moved, or the comparison after the refresh would hold for a grid
    // that simply returns to the top.
    ASSERT_GT(top, 0);
    screen->InRefresh = true;
    screen->Command(TCommandCode::Refresh);
    screen->InRefresh = false;
    EXPECT_EQ(grid->gdMain->TopIndex(), top);
    Click(screen->bnShow);   // the first page again
    EXPECT_EQ(grid->gdMain->TopIndex(), 0);
}

TEST_F(OverviewTest, RemovingAnotherBetKeepsTheChartRemovingAllClosesIt)
{
    Open();
    OpenBet(0);   // bet 5501
    Gateway().Clear();
    // The row is found by the bet's number; detail rows between the bets make its index differ
    // from its place in the list.
    Click(Row(screen->FindRecord(5503))->bnRemove);
    auto calls = Calls(OverviewScreen);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, QStringLiteral("RemoveBet"));
    EXPECT_EQ(calls[0].params.value("RemoveBetID").toInt(), 5503);
    EXPECT_EQ(calls[1].name, QStringLiteral("GetPage"));
    EXPECT_EQ(calls[1].params.value("PageAction").toInt(), 4);
    // The order is the reverse of a refresh: the page is loaded first, and selecting the shown bet
    // in it then asks for its chart.
    EXPECT_EQ(calls[2].name, QStringLiteral("GetBetChart"));   // the shown bet reselected
    EXPECT_EQ(screen->PanelMode(), OverviewPanel::Bet);
    // One bet fewer in the total, 18 - 1 = 17, while the page is filled up to ten again.
    EXPECT_EQ(Showing(), QStringLiteral("Showing 1 - 10 of 17"));
    EXPECT_EQ(screen->FindRecord(5503), -1);

    // Removing the shown bet closes it.
    Gateway().Clear();
    Click(Row(0)->bnRemove);
    // No GetBetChart follows this time, since the bet that was on show is gone and nothing is
    // selected again.
    EXPECT_EQ(CallNames(OverviewScreen), (QStringList{"RemoveBet", "GetPage"}));
    EXPECT_EQ(screen->PanelMode(), OverviewPanel::Notifications);

    OpenBet(0);
    Gateway().Clear();
    auto* header = static_cast<TfmeOverviewHeader*>(grid->gdMain->Header());
    Click(header->bnRemoveAll);
    calls = Calls(OverviewScreen);
    ASSERT_EQ(calls.size(), 2u);
    // A bet number of -1 asks the server to remove all bets.
    EXPECT_EQ(calls[0].params.value("RemoveBetID").toInt(), -1);
    EXPECT_EQ(screen->PanelMode(), OverviewPanel::Notifications);
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);
    EXPECT_EQ(Showing(), QStringLiteral("No records"));
}

TEST_F(OverviewTest, TheInboxReadsAndDeletesMessages)
{
    Open();
    ASSERT_NE(InboxRow(2), nullptr);
    Click(InboxRow(2)->lblMessageTitle);
    auto calls = Calls(OverviewScreen);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, QStringLiteral("GetMessage"));
    EXPECT_EQ(calls[0].params.value("MessageID").toInt(), 303);
    EXPECT_EQ(screen->vcInbox->Selected(), 2);
    EXPECT_TRUE(screen->memMessage->toPlainText().startsWith(QStringLiteral("New research tools")));

    // Deleting the third message: the inbox comes back and the one now in its place is read.
    Gateway().Clear();
    Click(InboxRow(2)->bnDelete);
    calls = Calls(OverviewScreen);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, QStringLiteral("DeleteMessage"));
    EXPECT_EQ(calls[0].params.value("DeleteMessageID").toInt(), 303);
    EXPECT_EQ(calls.back().name, QStringLiteral("GetMessage"));
    EXPECT_EQ(calls.back().params.value("MessageID").toInt(), 304);
    EXPECT_EQ(screen->vcInbox->ItemCount(), 3);
    // Message 304 has moved up from index 3 to index 2, so the selected index stays the same while
    // the message changes.
    EXPECT_EQ(screen->vcInbox->Selected(), 2);
    EXPECT_TRUE(screen->memMessage->toPlainText().startsWith(QStringLiteral("Prize draw results")));

    // Deleting the rest empties the inbox.
    for (int left = 3; left > 0; --left) {
        // The rows are renewed after a deletion, so each round waits until the first message has a
        // frame to click.
        ASSERT_TRUE(RunUntil([&] { return InboxRow(0) != nullptr; }));
        Click(InboxRow(0)->bnDelete);
        EXPECT_EQ(screen->vcInbox->ItemCount(), left - 1);
    }
    EXPECT_EQ(screen->memMessage->toPlainText(), QStringLiteral("You have no messages."));
}

TEST_F(OverviewTest, ServerCodesGoToTheStatusBar)
{
    Open();
    // A page that fails keeps the rows on show.
    Gateway().Next({{"result", 42}});
    Click(screen->bnShow);
    const TOwnerRecord* status = Last(TOwnerCode::StatusMessage);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->sender, screen);
    EXPECT_EQ(status->context, -1);
    EXPECT_EQ(status->keyword, QStringLiteral("Records per page must be from 1 to 999."));
    // Ten bets are still there: the refused page did not clear the grid.
    EXPECT_EQ(BetRows(), 10);

    // A chart that fails forgets the bet and refreshes the list.
    events.clear();
    Gateway().Clear();
    Gateway().Next({{"result", 43}});
    // The row is clicked directly and not through OpenBet(), which asserts that the bet panel
    // opens; here it must not.
    Click(Row(screen->FindRecord(5502))->pnlPlayed);
    ASSERT_NE(Last(TOwnerCode::StatusMessage), nullptr);
    EXPECT_EQ(Last(TOwnerCode::StatusMessage)->keyword, QStringLiteral("That record is no longer available."));
    EXPECT_EQ(screen->OverviewRequest().ChartBetID, 0);
    EXPECT_EQ(screen->PanelMode(), OverviewPanel::Notifications);
    const auto calls = Calls(OverviewScreen);
    // The first call is the refused chart and the second the reload of the page, which brings the
    // list up to date when a bet is no longer there.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, QStringLiteral("GetPage"));
    EXPECT_EQ(calls[1].params.value("PageAction").toInt(), 4);

    // A message that fails leaves the memo as it was; so does a failed deletion with the inbox.
    const QString shown = screen->memMessage->toPlainText();
    events.clear();
    Gateway().Next({{"result", 43}});
    Click(InboxRow(3)->lblMessageTitle);
    EXPECT_NE(Last(TOwnerCode::StatusMessage), nullptr);
    EXPECT_EQ(screen->memMessage->toPlainText(), shown);
    events.clear();
    Gateway().Next({{"result", 43}});
    Click(InboxRow(0)->bnDelete);
    EXPECT_NE(Last(TOwnerCode::StatusMessage), nullptr);
    EXPECT_EQ(screen->vcInbox->ItemCount(), 4);
    EXPECT_EQ(MessageTextRequests(), 3);
}

TEST_F(OverviewTest, RepliesThatDoNotReadEndTheEventAndLeaveTheScreenAsItWas)
{
    Open();
    OpenBet(0);
    // Kept for comparison: after each reply that cannot be read the series must still hold exactly
    // these points.
    const QList<QPointF> before = screen->seBest->points();
    const struct {
        const char* name;
        QJsonObject fields;
    } cases[] = {
        {"a point that is no number", {{"BestPoints", Rows({{"46230.5", "1.5"}, {"46231.5", "1,5"}})}}},
        {"a point of one cell", {{"WorstPoints", Rows({{"46230.5"}})}}},
        {"a stake that is empty", {{"StakePoints", Rows({{"", "3"}})}}},
        {"a number with a thousands separator", {{"AveragePoints", Rows({{"46,230.5", "1.5"}})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gateway().Next({{"fields", c.fields}});
        // LoadBetChart() is called without a click on a row, so the bet it is to load is set in
        // the grid by hand.
        grid->RecordID = 5501;
        EXPECT_THROW(RunRequest([&] { screen->LoadBetChart(); }), EConvertError);
        // In the first case a good point comes before the bad one, so this also shows that a table
        // is not applied in part.
        EXPECT_EQ(screen->seBest->points(), before);
        EXPECT_EQ(screen->PanelMode(), OverviewPanel::Bet);
    }

    // A short statistics table leaves the figures it lacks empty; markup in a caption is text.
    Gateway().Next({{"fields", QJsonObject{{"Statistics", Rows({{"1.91"}, {"1.70"}})},
                                           {"EventCaption", QStringLiteral("<b>Cup</b> final")}}}});
    RunRequest([&] { screen->LoadBetChart(); });
    EXPECT_EQ(screen->lblOddsTaken->text(), QStringLiteral("1.91"));
    EXPECT_EQ(screen->lblOddsLowest->text(), QStringLiteral("1.70"));
    // Only two figures were sent. The labels of the others must be emptied, not left with the
    // figures of the bet shown before.
    EXPECT_EQ(screen->lblOddsClosing->text(), QString());
    EXPECT_EQ(screen->lblOddsPopularity->text(), QString());
    EXPECT_EQ(screen->lblEvent->text(), QStringLiteral("<b>Cup</b> final"));
    EXPECT_EQ(screen->lblEvent->textFormat(), Qt::PlainText);

    // An inbox id that is no number fails the opening after the grid is filled.
    screen->HideFrame();
    Gateway().Next({{"fields", QJsonObject{{"Inbox", Rows({{"x1", "01-08-2026", "Hello"}})}}}});
    EXPECT_THROW(screen->ShowFrame(), EConvertError);
    // The flag must be down even when an exception ends the loading of the inbox, or the screen
    // would go on as if still loading.
    EXPECT_FALSE(screen->InboxLoading);
}

TEST_F(OverviewTest, MessageScrollButtonsShowForMoreThanTenLines)
{
    // Both sides of the limit: ten lines need no buttons, eleven do.
    for (int lines : {10, 11}) {
        SCOPED_TRACE(lines);
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("Line %1").arg(i);
        // Queued before ShowFrame(), because the first message's text comes with the reply to the
        // opening.
        Gateway().Next({{"fields", QJsonObject{{"MessageText", text.join(QStringLiteral("\r\n"))}}}});
        screen->ShowFrame();
        EXPECT_EQ(screen->bnMessageNext->isVisible(), lines > 10);
        EXPECT_EQ(screen->bnMessagePrior->isVisible(), lines > 10);
        if (lines > 10) {
            QScrollBar* bar = screen->memMessage->verticalScrollBar();
            EXPECT_EQ(bar->value(), 0);
            Click(screen->bnMessageNext);
            EXPECT_GT(bar->value(), 0);
            Click(screen->bnMessagePrior);
            EXPECT_EQ(bar->value(), 0);
        }
        // Hiding ends the round, so that the next one opens the screen anew with its own text.
        screen->HideFrame();
    }
}

TEST_F(OverviewTest, InboxScrollButtonsShowWhenTheInboxNeedsScrolling)
{
    Open();
    EXPECT_FALSE(screen->bnInboxNext->isVisible());   // four messages fit
    // Hiding sends a Close request, so it comes before the reply is queued; that reply is meant
    // for the opening that follows.
    screen->HideFrame();
    QJsonArray inbox;
    // Makes messages 301 to 308, dated from the 1st to the 8th. The zero written before the day
    // suits numbers up to 9 only.
    for (int i = 1; i <= 8; ++i)
        inbox.append(QJsonArray{QString::number(300 + i), QStringLiteral("0%1-08-2026").arg(i), QStringLiteral("Note %1").arg(i)});
    Gateway().Next({{"fields", QJsonObject{{"Inbox", inbox}, {"MessageCount", 8}}}});
    screen->ShowFrame();
    ASSERT_EQ(screen->vcInbox->ItemCount(), 8);
    EXPECT_TRUE(screen->bnInboxNext->isVisible());
    EXPECT_TRUE(screen->bnInboxPrior->isVisible());
    Gateway().Clear();
    // The buttons scroll the list a line; the selection and the message stay.
    Click(screen->bnInboxNext);
    EXPECT_EQ(screen->vcInbox->TopIndex(), 1);
    Click(screen->bnInboxPrior);
    EXPECT_EQ(screen->vcInbox->TopIndex(), 0);
    EXPECT_EQ(screen->vcInbox->Selected(), 0);
    // Scrolling is done on the list alone and must not make the screen read a message.
    EXPECT_TRUE(Calls(OverviewScreen).empty());
}

TEST_F(OverviewTest, RightClicksAskForHelpOnTheControlOrTheSeries)
{
    Open();
    Click(screen->bnShow, Qt::RightButton);
    // The list of codes is compared as a whole, so the right click must ask for help and do
    // nothing else, such as loading a page.
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].sender, screen->bnShow);
    EXPECT_EQ(events[0].keyword, QStringLiteral("Show Button"));
    events.clear();
    Click(screen->edRecords->findChild<QLineEdit*>(), Qt::RightButton);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    // The click lands on the inner line edit, but help is asked for the spin box that owns it.
    EXPECT_EQ(events[0].sender, screen->edRecords);
    EXPECT_EQ(events[0].keyword, QStringLiteral("Records Field"));
    events.clear();
    Click(InboxRow(1)->lblMessageDate, Qt::RightButton);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    // For a part of a row the sender is the row, and the keyword tells which of its labels was
    // clicked.
    EXPECT_EQ(events[0].sender, InboxRow(1));
    EXPECT_EQ(events[0].keyword, QStringLiteral("Message Date"));

    OpenBet(0);
    events.clear();
    QChart* chart = screen->chart;
    // Positions can be mapped only once the chart has been laid out, so this waits for a plot of
    // real width.
    ASSERT_TRUE(RunUntil([&] { return chart->plotArea().width() > 100; }));
    // On the line of the taken odds (it runs across the whole plot), then on an empty corner.
    const QPointF onLine = chart->mapToPosition(
        QPointF((screen->seOddsTaken->at(0).x() + screen->seOddsTaken->at(1).x()) / 2, screen->seOddsTaken->at(0).y()),
        screen->seOddsTaken);
    // The point goes from chart to scene and from there to the view, whose coordinates the click
    // and SeriesAt() use.
    const QPoint linePoint = screen->chOdds->mapFromScene(chart->mapToScene(onLine));
    // Makes sure that the point really hits the line before the click, so a failure below concerns
    // the help event and not the aim.
    ASSERT_EQ(screen->chOdds->SeriesAt(linePoint), screen->seOddsTaken);
    Click(screen->chOdds->viewport(), Qt::RightButton, linePoint);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].sender, screen->seOddsTaken);
    EXPECT_EQ(events[0].keyword, QStringLiteral("Odds Taken Series"));
    EXPECT_FALSE(screen->ChartHelpArmed);
    events.clear();
    // Three units in from the top left corner is still inside the plot but away from the lines, so
    // the help falls to the chart view itself.
    const QPoint corner = screen->chOdds->mapFromScene(chart->mapToScene(chart->plotArea().topLeft() + QPointF(3, 3)));
    ASSERT_EQ(screen->chOdds->SeriesAt(corner), nullptr);
    Click(screen->chOdds->viewport(), Qt::RightButton, corner);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].sender, screen->chOdds);
}

TEST_F(OverviewTest, EveryStakeBarIsDrawnWholeInsideThePlot)
{
    Open();
    OpenBet(screen->FindRecord(5502));
    ASSERT_TRUE(RunUntil([&] { return screen->chart->plotArea().width() > 100; }));
    const QList<TPaintedBar> bars = PaintedBars(screen->chOdds, ToQColor(0xFAE9DA));
    // Twelve points, twelve bars, the first and the last as wide as those between.
    ASSERT_EQ(bars.size(), 12);
    // A bar from the middle serves as the measure, as no edge of the plot can cut it.
    const int width = bars[5].Width();
    EXPECT_GT(width, 4);
    // Two pixels are allowed for rounding. A bar cut in half by the edge of the plot would miss by
    // more, unless the bars were only about four pixels wide, which the check above rules out.
    EXPECT_NEAR(bars.first().Width(), width, 2);
    EXPECT_NEAR(bars.last().Width(), width, 2);
}

TEST_F(OverviewTest, Screenshots)
{
    Open();
    // Gives the window time to finish painting before the picture is taken.
    RunFor(std::chrono::milliseconds(100));
    const QImage inbox = SaveScreenshot(host.get(), QStringLiteral("overview-inbox.png"));
    // The first message's title in the inbox, its text above, and the first bet's row.
    ASSERT_NE(InboxRow(0), nullptr);
    EXPECT_GT(InkIn(inbox, PlaceIn(host.get(), InboxRow(0)->lblMessageTitle)), 20);
    EXPECT_GT(InkIn(inbox, PlaceIn(host.get(), screen->memMessage)), 50);
    EXPECT_GT(InkIn(inbox, PlaceIn(host.get(), Row(0)->lblHome)), 20);

    Click(Row(0)->imgHomeUp);
    // Looked up after the first bet's details are opened, and used again below to find the row
    // that should be highlighted.
    const int bet = screen->FindRecord(5503);
    OpenBet(bet);
    RunFor(std::chrono::milliseconds(100));
    const QImage chart = SaveScreenshot(host.get(), QStringLiteral("overview-bet.png"));
    // The chart draws its lines; the chosen row is painted in the selection colour.
    EXPECT_GT(InkIn(chart, PlaceIn(host.get(), screen->chOdds)), 100);
    EXPECT_TRUE(Near(ColourAt(chart, host.get(), Row(bet)->pnlAway, QPoint(2, 2)), ToQColor(GridColours::Selected), 6));
    // The first bet has its details open but is not selected, so its row must stay white.
    EXPECT_TRUE(Near(ColourAt(chart, host.get(), Row(0)->pnlAway, QPoint(2, 2)), Qt::white, 6));
}

