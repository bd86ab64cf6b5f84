// The Shortlist against the test gateway: the opening and page requests, a bet's detail with
// its chart and bookmaker lines, finalizing with fair odds and a stake, removing bets, the
// timed refresh, Odds Discovery dialogs, server result codes and malformed replies.
#include "bet_screens.h"
#include "uiDiscovery.h"
#include "uiODDialog.h"
#include "uiShortlist.h"
#include "uiShortlistHeader.h"
#include "uiShortlistRow.h"
#include "uqzPanel.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

#include <algorithm>
#include <QtCharts/QLineSeries>
#include <QtCharts/QCategoryAxis>

namespace {

// Gateway().Clear() empties the record that Calls and CallNames read. Both filter by this ID, so
// requests from an Odds Discovery dialog, which are looked up under TDiscovery::ScreenID, do not
// disturb the exact lists compared below.
constexpr int Screen = TShortlist::ScreenID;

// Puts a real TfmeShortlist on the shared host. The tests drive it with clicks and keys, then
// compare three things: the requests the gateway recorded, the owner events in events, and what
// the widgets show.
class ShortlistTest : public BetScreenTest {
protected:
    void SetUp() override
    {
        // The base runs first because the constructor below is handed host, top, master and grid,
        // none of which this class creates.
        BetScreenTest::SetUp();
        screen = new TfmeShortlist(host.get(), top, alNone, master.get(), grid, Recorder());
        Place(screen);
    }

    void Show()
    {
        // Also used to reopen the same screen object after HideFrame. The events are processed so
        // that queued layout and focus work is done before a test looks at the widgets.
        screen->ShowFrame();
        QCoreApplication::processEvents();
    }
    // Shows the screen and the detail of the first row.
    void ShowFirstBet()
    {
        // May be called again within a test, when the screen is already up. Both logs are emptied
        // at the end, so a test that follows sees its own requests and events and not those of the
        // opening. A failed assertion here leaves this helper, not the calling test.
        Show();
        ClickRow(0);
        ASSERT_TRUE(screen->pnlBet->isVisible());
        Gateway().Clear();
        events.clear();
    }
    // The frame must be a shortlist row, as the result of the cast is used at once.
    QWidget* CellOf(TVirtualFrame* frame) override { return qobject_cast<TfmeShortlistRow*>(frame)->lblAway; }
    // Takes a position in the grid, not a record ID; go through IndexOfRecord when the bet
    // matters. The result is null when the item's frame is of another type.
    TfmeShortlistRow* RowFrame(int index) { return qobject_cast<TfmeShortlistRow*>(grid->gdMain->GetItem(index).Frame); }

    // Set in SetUp for each test, since the framework makes a new fixture object every time.
    TfmeShortlist* screen = nullptr;
};

TEST_F(ShortlistTest, OpeningLoadsTheFirstPageAndShowsTheHint)
{
    Show();
    // The whole list is compared, so an extra request or a page asked for before the opening fails
    // as well.
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"Open", "GetPage"}));
    const QJsonObject page = Calls(Screen, "GetPage").at(0);
    EXPECT_EQ(Param(page, "RecordsPerPage").toInt(), 10);
    // PageAction 0 goes with loading the first page; the reloads in place further down send 4.
    EXPECT_EQ(Param(page, "PageAction").toInt(), 0);
    EXPECT_TRUE(page.value("state_known").toBool());

    EXPECT_EQ(grid->Mode, GridMode::Shortlist);
    EXPECT_TRUE(Sent(TOwnerCode::GridShown));
    // The gateway holds 12 bets, so a page of 10 is full and the pager counts the two that are
    // left over.
    EXPECT_EQ(RecordIDs(), (std::vector<int>{5401, 5402, 5403, 5404, 5405, 5406, 5407, 5408, 5409, 5410}));
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("Showing 1 - 10 of 12"));
    EXPECT_NE(qobject_cast<TfmeShortlistHeader*>(grid->gdMain->Header()), nullptr);
    EXPECT_TRUE(static_cast<TfmeGridFooter*>(grid->gdMain->Footer())->Caption().contains(QLatin1String("Shortlist")));
    EXPECT_TRUE(screen->lblHint->isVisible());
    EXPECT_EQ(screen->lblHint->text(), TfmeShortlist::SelectHintText());
    EXPECT_FALSE(screen->pnlBet->isVisible());
    EXPECT_EQ(screen->edRecords->value(), 10);
    EXPECT_TRUE(screen->edRecords->hasFocus());

    // Hiding sends the criteria back with the close.
    screen->cbLogOdds->setChecked(true);
    screen->edRecords->setValue(7);
    // Emptied after the criteria are changed, so that what is read next comes from the hiding
    // alone.
    Gateway().Clear();
    screen->HideFrame();
    const std::vector<QJsonObject> closes = Calls(Screen, "Close");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(Param(closes[0], "LogOdds").toInt(), 1);
    EXPECT_EQ(Param(closes[0], "RecordsPerPage").toInt(), 7);
    EXPECT_FALSE(screen->lblHint->isVisible());
    // The grid is handed to the screen from outside, so hiding has to take its rows out of it.
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);

    // The next opening takes them from the server.
    Show();
    EXPECT_TRUE(screen->cbLogOdds->isChecked());
    EXPECT_EQ(screen->edRecords->value(), 7);
    // 7 records per page out of 12 give 7 rows, which shows that the restored value was used for
    // the page request and not just put in the field.
    EXPECT_EQ(RecordIDs().size(), 7u);
}

TEST_F(ShortlistTest, SelectingARowShowsItsChartAndBookmakers)
{
    Show();
    Gateway().Clear();
    ClickRow(IndexOfRecord(5403));
    TfmeShortlistRow* row = RowFrame(IndexOfRecord(5403));
    ASSERT_NE(row, nullptr);

    const std::vector<QJsonObject> details = Calls(Screen, "GetBetDetail");
    ASSERT_EQ(details.size(), 1u);
    // Signature covers the names, the type letters and the order of the parameters, so swapping
    // two of them fails even when the values are right.
    EXPECT_EQ(Signature(details[0]),
              (std::vector<std::pair<QString, QString>>{{"LogOdds", "b"}, {"DetailBetID", "i"}}));
    EXPECT_EQ(Param(details[0], "DetailBetID").toInt(), 5403);
    EXPECT_EQ(Param(details[0], "LogOdds").toInt(), 0);
    EXPECT_TRUE(screen->pnlBet->isVisible());
    EXPECT_FALSE(screen->lblHint->isVisible());

    const TShortlist& s = screen->Shortlist();
    TBetDetailHead* head = screen->Head;
    EXPECT_EQ(head->lblEvent->text(), s.EventCaption);
    // The captions are those of the row clicked: its league, its clubs and its bet.
    EXPECT_TRUE(head->lblEvent->text().startsWith(row->lblEvent->text() + QStringLiteral(", ")));
    // The marker is put together from the row's two bet panels. The heading is then home, " v ",
    // away and this marker, and TeamsWithoutMarker must give exactly the part before it.
    const QString marker = QStringLiteral(" - (") + row->pnlBet1->Label()->text() + row->pnlBet2->Label()->text() + ")";
    EXPECT_EQ(head->lblTeams->text(), row->lblHome->text() + QStringLiteral(" v ") + row->lblAway->text() + marker);
    EXPECT_EQ(head->TeamsWithoutMarker() + marker, head->lblTeams->text());

    // Four bookmakers, best first; line 5 stays empty.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(head->lblBookmaker[size_t(i)]->text().isEmpty()) << i;
        EXPECT_TRUE(head->lblRank[size_t(i)]->isVisible()) << i;
        EXPECT_TRUE(head->lblDots[size_t(i)]->isVisible()) << i;
        EXPECT_GE(head->BookmakerIDs[size_t(i)], 201);
        EXPECT_TRUE(head->BookmakerURLs[size_t(i)].startsWith(QLatin1String("http://")));
    }
    // Compares the first line with the fourth; the order of the two between them is not checked
    // here.
    EXPECT_GE(head->lblOdds[0]->text().toDouble(), head->lblOdds[3]->text().toDouble());
    EXPECT_EQ(head->lblOdds[0]->text(), row->pnlOdds->Label()->text());   // the row's odds are the best
    EXPECT_TRUE(head->lblBookmaker[4]->text().isEmpty());
    EXPECT_FALSE(head->lblRank[4]->isVisible());
    // An unused line has the ID 0 as well as an empty name, so no ID is left on it from an earlier
    // bet.
    EXPECT_EQ(head->BookmakerIDs[4], 0);

    // The chart: three stairs lines, the odds line across and the time line past both ends.
    TBetChart* ch = head->chOdds;
    EXPECT_EQ(ch->seBest->count(), 23);
    EXPECT_EQ(ch->seWorst->count(), 23);
    EXPECT_EQ(ch->seAverage->count(), 23);
    // Stops the test on a wrong count, because at(0) and at(1) below need both points to exist.
    ASSERT_EQ(ch->seOddsTaken->count(), 2);
    EXPECT_DOUBLE_EQ(ch->seOddsTaken->at(0).y(), s.OddsShortlisted);
    EXPECT_DOUBLE_EQ(ch->seOddsTaken->at(1).y(), s.OddsShortlisted);
    ASSERT_EQ(ch->seMarkedAt->count(), 4);
    // The ends at -1000 and 1000 lie far outside any odds shown here, so the line crosses the full
    // height of the plot whatever the range of the odds axis.
    EXPECT_EQ(ch->seMarkedAt->at(0).y(), -1000);
    EXPECT_EQ(ch->seMarkedAt->at(3).y(), 1000);
    // The time axis counts in milliseconds since the epoch, so the moment of shortlisting is
    // converted before it is compared.
    EXPECT_EQ(ch->seMarkedAt->at(0).x(), qreal(DateTimeOf(s.ShortlistedAt).toMSecsSinceEpoch()));
    EXPECT_DOUBLE_EQ(ch->axisLeft->min(), s.LowestOdds);
    EXPECT_DOUBLE_EQ(ch->axisLeft->max(), s.HighestOdds);
    EXPECT_EQ(DrawnLabels(ch, ch->axisLeft).size(), 9);

    // Log odds reload the bet with the box set and put fair odds and stake back to 0.
    screen->edFairOdds->setValue(3.5);
    screen->edStake->setValue(20);
    Gateway().Clear();
    // A real click is used because setChecked emits toggled but not clicked. The two values set
    // above must be nonzero, or the reset to 0 could not be seen.
    QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
    const std::vector<QJsonObject> again = Calls(Screen, "GetBetDetail");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(Param(again[0], "LogOdds").toInt(), 1);
    EXPECT_EQ(Param(again[0], "DetailBetID").toInt(), 5403);
    EXPECT_EQ(screen->edFairOdds->value(), 0);
    EXPECT_EQ(screen->edStake->value(), 0);
}

TEST_F(ShortlistTest, TheOddsAxisIsDrawnInNineTicksFromTheLowestToTheHighestOdds)
{
    ShowFirstBet();
    ExpectOddsAxesDrawn(screen);
}

TEST_F(ShortlistTest, LogOddsWithoutAShownBetAsksNothing)
{
    Show();
    Gateway().Clear();
    QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
    // Without a request name, Calls returns everything this screen sent. With no bet shown there
    // is no detail to load again, and the page must not be reloaded either.
    EXPECT_TRUE(Calls(Screen).empty());
}

TEST_F(ShortlistTest, TheFairOddsShowWithoutTrailingZeros)
{
    ShowFirstBet();
    // The text is read from the line edit inside the spin box, since value() gives a number and
    // cannot tell "2.5" from "2.50".
    QLineEdit* shown = screen->edFairOdds->findChild<QLineEdit*>();
    ASSERT_NE(shown, nullptr);
    // A bet just shown: nothing typed yet.
    EXPECT_EQ(shown->text().toStdString(), "0");
    // "0.##": at most two decimals, none that are zero.
    const struct {
        const char* typed;
        // A third decimal is dropped and not rounded up, so 12.345 shows 12.34. Zeros are trimmed
        // only at the end of the decimals: 1.05 and 1000 keep theirs.
        const char* shown;
    } cases[] = {{"2.50", "2.5"}, {"2.5", "2.5"}, {"3", "3"}, {"3.00", "3"}, {"1.05", "1.05"},
                 {"12.345", "12.34"}, {"1000", "1000"}, {"0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        screen->edFairOdds->setFocus();
        // Without this the keys would be added to the text left by the case before instead of
        // replacing it.
        screen->edFairOdds->selectAll();
        QTest::keyClicks(screen->edFairOdds, QString::fromLatin1(c.typed));
        // Enter moves on to the stake, and the fair odds show as they will be sent.
        QTest::keyClick(screen->edFairOdds, Qt::Key_Return);
        EXPECT_TRUE(screen->edStake->hasFocus());
        EXPECT_EQ(shown->text().toStdString(), c.shown);
    }
}

TEST_F(ShortlistTest, FinalizingSendsTheBetStakeAndFairOddsInOrder)
{
    ShowFirstBet();
    // Only numbers go in: letters and signs are refused as typed.
    screen->edFairOdds->selectAll();
    // With x and ; refused, the keys that remain are 2 . 7 5, which make the 2.75 expected in the
    // request.
    QTest::keyClicks(screen->edFairOdds, QStringLiteral("2x.7;5"));
    QTest::keyClick(screen->edFairOdds, Qt::Key_Return);
    EXPECT_TRUE(screen->edStake->hasFocus());
    screen->edStake->selectAll();
    QTest::keyClicks(screen->edStake, QStringLiteral("2'5"));
    // Enter in the stake field finalizes by itself; the button is not clicked in this test. The
    // quote typed above is refused, which leaves 25.
    QTest::keyClick(screen->edStake, Qt::Key_Return);

    const std::vector<QJsonObject> finals = Calls(Screen, "FinalizeBet");
    ASSERT_EQ(finals.size(), 1u);
    // The order is the bet, the stake, then the fair odds, although the fair odds are typed first.
    // The stake goes as an integer and the fair odds as a double.
    EXPECT_EQ(Signature(finals[0]),
              (std::vector<std::pair<QString, QString>>{{"DetailBetID", "i"}, {"Stake", "i"}, {"FairOdds", "d"}}));
    EXPECT_EQ(Param(finals[0], "DetailBetID").toInt(), 5401);
    EXPECT_EQ(Param(finals[0], "Stake").toInt(), 25);
    EXPECT_DOUBLE_EQ(Param(finals[0], "FairOdds").toDouble(), 2.75);

    // Funds first, the list reloaded in place, then the note that does not blink.
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"FinalizeBet", "GetPage"}));
    EXPECT_EQ(Param(Calls(Screen, "GetPage").at(0), "PageAction").toInt(), 4);
    // Exactly these two events in this order: a second message, or a message ahead of the funds,
    // fails.
    ASSERT_EQ(Codes(), (std::vector<int>{TOwnerCode::RefreshFunds, TOwnerCode::StatusMessage}));
    EXPECT_EQ(events.back().keyword, QLatin1String("The bet has been finalized."));
    EXPECT_EQ(events.back().context, 0);
    EXPECT_FALSE(screen->pnlBet->isVisible());
    // DetailBetID 0 means that no bet is shown. It must be cleared along with hiding the panel,
    // because later requests take the bet from it.
    EXPECT_EQ(screen->Shortlist().DetailBetID, 0);
}

TEST_F(ShortlistTest, ARefusedFinalizeKeepsTheBetAndTheTypedValues)
{
    ShowFirstBet();
    screen->edFairOdds->setValue(4.2);   // stake 0: the gateway refuses it
    ClickWidget(screen->bnFinalize);
    EXPECT_EQ(CallNames(Screen).at(0), QLatin1String("FinalizeBet"));
    EXPECT_EQ(LastMessage(), QLatin1String("The stake must be from 1 to 1000."));
    // A refusal carries the context -1, whereas the note after a successful finalize carries 0.
    EXPECT_EQ(events.back().context, -1);
    EXPECT_FALSE(Sent(TOwnerCode::RefreshFunds));
    EXPECT_TRUE(screen->pnlBet->isVisible());
    EXPECT_DOUBLE_EQ(screen->edFairOdds->value(), 4.2);
    // The bet stays current with its values, so the user can correct the stake and finalize again
    // without typing the odds a second time.
    EXPECT_EQ(screen->Shortlist().DetailBetID, 5401);
}

TEST_F(ShortlistTest, RemovingABetAndRemovingAll)
{
    ShowFirstBet();
    // Another bet removed: the shown bet stays. (A row's own button selects its row first.)
    grid->RecordID = 5404;
    // The callback is called directly because a click on that row's button would first make 5404
    // the shown bet, and the test needs 5401 to stay shown.
    grid->OnCallback(grid, GridCallback::Remove);
    const std::vector<QJsonObject> removes = Calls(Screen, "RemoveBet");
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(Param(removes[0], "RemoveBetID").toInt(), 5404);
    EXPECT_EQ(Param(Calls(Screen, "GetPage").at(0), "PageAction").toInt(), 4);
    // IndexOfRecord gives -1 for a record that is not in the grid.
    EXPECT_EQ(IndexOfRecord(5404), -1);
    // 12 bets less one leave 11. The page is still full because the next bet moves up into the
    // gap.
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("Showing 1 - 10 of 11"));
    EXPECT_TRUE(screen->pnlBet->isVisible());
    EXPECT_EQ(screen->Shortlist().DetailBetID, 5401);

    // The header's remove-all: -1, the shown bet forgotten, the empty shortlist.
    Gateway().Clear();
    events.clear();
    auto* header = qobject_cast<TfmeShortlistHeader*>(grid->gdMain->Header());
    ASSERT_NE(header, nullptr);
    ClickWidget(header->bnRemoveAll);
    // Remove-all uses the same request as a single removal, with -1 in place of a bet ID.
    EXPECT_EQ(Param(Calls(Screen, "RemoveBet").at(0), "RemoveBetID").toInt(), -1);
    EXPECT_EQ(screen->Shortlist().DetailBetID, 0);
    EXPECT_FALSE(screen->pnlBet->isVisible());
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("No records"));
    EXPECT_TRUE(Sent(TOwnerCode::GridHidden));
    EXPECT_TRUE(screen->lblHint->isVisible());
    // An empty shortlist has its own hint, since there is no row left that could be selected.
    EXPECT_EQ(screen->lblHint->text(), TfmeShortlist::EmptyShortlistText());
    SaveShot(QStringLiteral("shortlist-empty"));
}

TEST_F(ShortlistTest, WhenNoBetIsShownTheHintIs)
{
    const QString hint = TfmeShortlist::SelectHintText();
    Show();
    EXPECT_TRUE(HintShown(screen, hint)) << "at first";

    // The shown bet finalized.
    ShowFirstBet();
    screen->edFairOdds->setValue(2.5);
    screen->edStake->setValue(20);
    ClickWidget(screen->bnFinalize);
    // ShowFirstBet emptied the events, so the funds event can only come from this finalize. Were
    // it refused, the bet would stay shown and the hint check would say nothing about finalizing.
    ASSERT_TRUE(Sent(TOwnerCode::RefreshFunds));
    EXPECT_TRUE(HintShown(screen, hint)) << "after finalizing";

    // The shown bet removed by its own row's button.
    ShowFirstBet();
    // This click selects the row and then removes it, so the bet is asked for and forgotten in one
    // go. One RemoveBet must come of it.
    ClickWidget(RowFrame(0)->bnRemove);
    ASSERT_EQ(Calls(Screen, "RemoveBet").size(), 1u);
    EXPECT_TRUE(HintShown(screen, hint)) << "after removing";

    // A detail the server refuses.
    ShowFirstBet();
    // Next sets the reply for the next request alone; the page reload that follows a refused
    // detail is answered normally.
    Gateway().Next({{"result", 43}});
    QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
    ASSERT_EQ(CallNames(Screen).at(0), QLatin1String("GetBetDetail"));
    EXPECT_TRUE(HintShown(screen, hint)) << "after a refused detail";
    SaveShot(QStringLiteral("shortlist-hint-after-refusal"));
}

TEST_F(ShortlistTest, ARefusedRemovalChangesNothing)
{
    ShowFirstBet();
    Gateway().Next({{"result", 43}});
    grid->RecordID = 5402;
    grid->OnCallback(grid, GridCallback::Remove);
    // No GetPage follows: a refused removal leaves the list as it is, unlike a refused detail,
    // which reloads it.
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"RemoveBet"}));
    EXPECT_EQ(LastMessage(), QLatin1String("That record is no longer available."));
    EXPECT_NE(IndexOfRecord(5402), -1);
    EXPECT_TRUE(screen->pnlBet->isVisible());
}

TEST_F(ShortlistTest, ATimedRefreshKeepsTheTypedValuesAndReselectsTheBet)
{
    ShowFirstBet();
    grid->gdMain->ScrollTo(1);
    ClickRow(IndexOfRecord(5402));
    screen->edFairOdds->setValue(3.25);
    screen->edStake->setValue(40);
    Gateway().Clear();

    // InRefresh is what sets the timed refresh apart from a user's action. Both ask for the detail
    // again, but a click on log odds puts the fair odds and stake back to 0, while this must keep
    // 3.25 and 40.
    screen->InRefresh = true;
    screen->Command(TCommandCode::Refresh);
    screen->InRefresh = false;
    QCoreApplication::processEvents();

    // The detail is asked for before the page. The reload replaces the rows, so the selection has
    // to be found again by record ID afterwards.
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"GetBetDetail", "GetPage"}));
    EXPECT_EQ(Param(Calls(Screen, "GetBetDetail").at(0), "DetailBetID").toInt(), 5402);
    EXPECT_EQ(Param(Calls(Screen, "GetPage").at(0), "PageAction").toInt(), 4);
    EXPECT_DOUBLE_EQ(screen->edFairOdds->value(), 3.25);
    EXPECT_EQ(screen->edStake->value(), 40);
    EXPECT_EQ(grid->gdMain->Selected(), IndexOfRecord(5402));
    EXPECT_TRUE(screen->pnlBet->isVisible());

    // Other commands do nothing.
    Gateway().Clear();
    // The bet is still shown here, so the silence comes from the command and not from having
    // nothing to act on.
    screen->Command(TCommandCode::CloseDetail);
    EXPECT_TRUE(Calls(Screen).empty());
}

TEST_F(ShortlistTest, RecordsPerPageAreBroughtIntoRange)
{
    Show();
    const struct {
        int typed;
        // The range is 1 to 999: 0 is raised to 1, 1500 is lowered to 999, and 5 goes through
        // unchanged.
        int sent;
    } cases[] = {{0, 1}, {1500, 999}, {5, 5}};
    for (const auto& c : cases) {
        Gateway().Clear();
        screen->edRecords->setValue(c.typed);
        QTest::keyClick(screen->edRecords, Qt::Key_Return);
        const std::vector<QJsonObject> pages = Calls(Screen, "GetPage");
        // One request for each Enter: bringing the value into range must not set off a second
        // load.
        ASSERT_EQ(pages.size(), 1u) << c.typed;
        EXPECT_EQ(Param(pages[0], "RecordsPerPage").toInt(), c.sent) << c.typed;
        EXPECT_EQ(Param(pages[0], "PageAction").toInt(), 0);
        // The field takes the corrected number too, so it agrees with the page on view.
        EXPECT_EQ(screen->edRecords->value(), c.sent);
    }
    // The Show button loads the first page too.
    Gateway().Clear();
    ClickWidget(screen->bnShow);
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"GetPage"}));
}

TEST_F(ShortlistTest, ServerCodesGoToTheStatusBar)
{
    Show();
    // A refused page keeps the rows.
    Gateway().Next({{"result", 43}});
    ClickWidget(screen->bnShow);
    EXPECT_EQ(LastMessage(), QLatin1String("That record is no longer available."));
    EXPECT_EQ(RecordIDs().size(), 10u);

    // A refused detail forgets the bet and reloads the list.
    ClickRow(0);
    ASSERT_TRUE(screen->pnlBet->isVisible());
    Gateway().Clear();
    events.clear();
    Gateway().Next({{"result", 43}});
    QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
    // The reload succeeds, yet the message checked next is still that of the refusal, so a good
    // page must not overwrite it.
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"GetBetDetail", "GetPage"}));
    EXPECT_EQ(LastMessage(), QLatin1String("That record is no longer available."));
    EXPECT_FALSE(screen->pnlBet->isVisible());
    EXPECT_EQ(screen->Shortlist().DetailBetID, 0);
}

TEST_F(ShortlistTest, MalformedRepliesAreReportedAndShowNothing)
{
    Show();
    // A page reply cut before its result: the request object reports its own failure.
    Gateway().Next({{"cut", 100000}});
    ClickWidget(screen->bnShow);
    // The opening has already sent events, so the last one is examined and not the full list.
    EXPECT_EQ(events.back().code, TOwnerCode::StatusMessage);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(RecordIDs().size(), 10u);

    // A detail whose bookmaker table is cut short shows nothing and forgets the bet.
    events.clear();
    // This cut falls inside the reply's bookmaker table, so the failure comes up while the detail
    // is being read. Unlike the page above, it sends nothing to the status bar.
    Gateway().Next({{"cut", 6}});
    ClickRow(0);
    EXPECT_EQ(CallNames(Screen).back(), QLatin1String("GetBetDetail"));
    EXPECT_FALSE(screen->pnlBet->isVisible());
    EXPECT_EQ(screen->Shortlist().DetailBetID, 0);
    EXPECT_FALSE(Sent(TOwnerCode::StatusMessage));

    // Point texts that are no numbers fail the chart before it changes.
    EXPECT_THROW(ReadStrictPoints(PackedTable({{"46235.5", "2.1"}, {"46236,5", "2.2"}})), EConvertError);
    EXPECT_THROW(ReadStrictPoints(PackedTable({{"46235.5"}})), EConvertError);
    EXPECT_THROW(ReadStrictPoints(QByteArrayLiteral("not a table")), Exception);
    // No bytes at all count as a table without points, not as an error.
    EXPECT_TRUE(ReadStrictPoints(QByteArray()).empty());
    // Exponents are accepted: "1e1" is read as 10.
    const std::vector<TChartPoint> points = ReadStrictPoints(PackedTable({{"46235.5", "2.10"}, {"46236.25", "1e1"}}));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1], (TChartPoint{46236.25, 10}));
}

TEST_F(ShortlistTest, BookmakerLinksAreReportedAndOnlyWebAddressesOpen)
{
    ShowFirstBet();
    TBetDetailHead* head = screen->Head;
    // The ID and address are copied before the click, so the check does not depend on what the
    // click does to the heading.
    const int id = head->BookmakerIDs[1];
    const QString url = head->BookmakerURLs[1];
    QTest::mouseClick(head->lblBookmaker[1], Qt::LeftButton);
    const std::vector<QJsonObject> reports = Calls(Screen, "ReportBookmakerClick");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Param(reports[0], "BookmakerID").toInt(), id);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(url));
    // Opening a page also asks the owner for mini mode, and nothing else is sent.
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::MiniMode}));

    // A table of two rows fills two lines; what is not a web address is reported, never opened.
    head->ShowBookmakers(PackedTable({{"7", "Local", "file:///etc/passwd", "2.00"},
                                      {"x8", "Script", "javascript:alert(1)", "1.90"}}));
    // "x8" is not a number, so its ID becomes 0 while the line itself is still filled.
    EXPECT_EQ(head->BookmakerIDs, (std::array<qint32, 5>{7, 0, 0, 0, 0}));
    // The bet shown before had four bookmakers, so its third and fourth lines must be blanked here
    // and not left standing under the new two.
    for (int i = 2; i < 5; ++i) {
        EXPECT_TRUE(head->lblBookmaker[size_t(i)]->text().isEmpty());
        EXPECT_TRUE(head->lblOdds[size_t(i)]->text().isEmpty());
        EXPECT_FALSE(head->lblRank[size_t(i)]->isVisible());
        EXPECT_FALSE(head->lblDots[size_t(i)]->isVisible());
    }
    opened.clear();
    events.clear();
    Gateway().Clear();
    QTest::mouseClick(head->lblBookmaker[0], Qt::LeftButton);
    QTest::mouseClick(head->lblBookmaker[1], Qt::LeftButton);
    // Both clicks are reported, the one with ID 0 included. Mini mode goes with a page that really
    // opens, so it must not be sent for these.
    EXPECT_EQ(Calls(Screen, "ReportBookmakerClick").size(), 2u);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(Sent(TOwnerCode::MiniMode));
}

TEST_F(ShortlistTest, RightClicksGiveHelpForTheControl)
{
    ShowFirstBet();
    QTest::mouseClick(screen->lblStake, Qt::RightButton);
    ClickWidget(screen->bnFinalize, Qt::RightButton);
    ClickWidget(screen->bnShow, Qt::RightButton);
    QTest::mouseClick(screen->Head->lblOdds[0], Qt::RightButton);
    // The chart away from its lines, then on the time line below the odds lines.
    TBetChart* ch = screen->Head->chOdds;
    QTest::mouseClick(ch->viewport(), Qt::RightButton, {}, QPoint(3, 3));
    // The point is taken a fiftieth of the axis range above the bottom: on an axis from 2.00 to
    // 3.00 that would be 2.02. A fixed pixel would miss the line as soon as the layout or the data
    // changed.
    const QPointF onLine = ch->chart()->mapToPosition(
        QPointF(ch->seMarkedAt->at(1).x(), ch->axisLeft->min() + (ch->axisLeft->max() - ch->axisLeft->min()) / 50),
        ch->seMarkedAt);
    // The position goes from the chart item to the scene and then to the viewport, which is where
    // the mouse event has to be given.
    QTest::mouseClick(ch->viewport(), Qt::RightButton, {}, ch->mapFromScene(ch->chart()->mapToScene(onLine)));
    // Six clicks must give six help events and nothing else; the keywords are then compared in the
    // order of the clicks.
    ASSERT_EQ(Codes(), std::vector<int>(6, TOwnerCode::Help));
    std::vector<QString> keywords;
    for (const TOwnerRecord& e : events)
        keywords.push_back(e.keyword);
    EXPECT_EQ(keywords, (std::vector<QString>{"Stake Field", "Finalize Button", "Show Button", "Bookmaker Odds",
                                              "Shortlist Chart", "Shortlisted At Series"}));
}

TEST_F(ShortlistTest, RightClicksInsideTheNumberFieldsGiveTheirHelp)
{
    ShowFirstBet();
    RightClickInside(screen->edRecords);
    RightClickInside(screen->edFairOdds);
    RightClickInside(screen->edStake);
    ASSERT_EQ(Codes(), std::vector<int>(3, TOwnerCode::Help));
    // The click lands inside the spin box, but the event must name the field itself as its sender.
    EXPECT_EQ(events[0].sender, screen->edRecords);
    std::vector<QString> keywords;
    for (const TOwnerRecord& e : events)
        keywords.push_back(e.keyword);
    EXPECT_EQ(keywords, (std::vector<QString>{"Records Field", "Fair Odds Field", "Stake Field"}));
}

TEST_F(ShortlistTest, TheClosingRequestSendsRecordsPerPageInRange)
{
    ClosingSendsRecordsInRange(screen, Screen);
}

TEST_F(ShortlistTest, OddsDiscoveryDialogsCascadeAndTheLastIsRepointed)
{
    Show();
    std::vector<QPoint> places;
    for (int k = 0; k < 7; ++k) {
        ClickWidget(RowFrame(IndexOfRecord(5401 + k))->bnExamine);
        ASSERT_TRUE(screen->Dialog) << k;
        places.push_back(screen->Dialog->pos());
    }
    // Each dialog opens 9 right and 26 down from the one before, so the sixth is at 5 * 9 = 45 and
    // 5 * 26 = 130. The seventh starts again at 0, 0.
    EXPECT_EQ(places, (std::vector<QPoint>{{0, 0}, {9, 26}, {18, 52}, {27, 78}, {36, 104}, {45, 130}, {0, 0}}));
    TODDialog* last = screen->Dialog;
    EXPECT_EQ(last->DiscoveryScreen->RecordKind, DiscoveryRecordKind::Shortlist);
    EXPECT_EQ(last->DiscoveryScreen->RecordID, 5407);
    EXPECT_EQ(last->lblTeams->text(), TfmeBetScreen::RowCaption(RowFrame(IndexOfRecord(5407))));
    // Row captions join the clubs with " vs ", while the heading of the detail uses " v ".
    EXPECT_TRUE(last->lblTeams->text().contains(QLatin1String(" vs ")));
    // The earlier dialogs stay open as children of the screen; Dialog follows the last one.
    EXPECT_EQ(screen->findChildren<TODDialog*>().size(), 7);

    // The chart's double click re-points the last dialog with the teams less the marker.
    ClickRow(IndexOfRecord(5402));
    Gateway().Clear();
    QTest::mouseDClick(screen->Head->chOdds->viewport(), Qt::LeftButton);
    // The same object is kept and given another bet. The count of seven and the single Open below
    // show that it was loaded again without a new dialog being made.
    EXPECT_EQ(screen->Dialog, last);
    EXPECT_EQ(last->lblTeams->text(), screen->Head->TeamsWithoutMarker());
    EXPECT_EQ(last->DiscoveryScreen->RecordID, 5402);
    EXPECT_EQ(screen->findChildren<TODDialog*>().size(), 7);
    EXPECT_EQ(Calls(TDiscovery::ScreenID, "Open").size(), 1u);

    // Closed, it is no longer followed: the next double click opens a new one.
    last->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->Dialog);
    QTest::mouseDClick(screen->Head->chOdds->viewport(), Qt::LeftButton);
    ASSERT_TRUE(screen->Dialog);
    // After the close, last serves only as an address to compare and is not dereferenced.
    EXPECT_NE(screen->Dialog.data(), last);
}

TEST_F(ShortlistTest, TeamRowsStayOpenOverAReloadAndTheirLogosAreFetchedOnce)
{
    Show();
    TVirtualGrid* g = grid->gdMain;
    const int first = IndexOfRecord(5401);
    const int fourth = IndexOfRecord(5404);
    ASSERT_TRUE(g->HasChildren(first));
    g->Expand(first, 1, false);
    // One row is opened at 1 and another at 2, so mixing up the two, or the rows, shows in the
    // checks after the reload.
    g->Expand(fourth, 2, false);
    QCoreApplication::processEvents();

    ClickWidget(screen->bnShow);
    QCoreApplication::processEvents();
    EXPECT_TRUE(g->IsExpanded(IndexOfRecord(5401), 1));
    EXPECT_FALSE(g->IsExpanded(IndexOfRecord(5401), 2));
    EXPECT_TRUE(g->IsExpanded(IndexOfRecord(5404), 2));
    // These must be empty once the rows are open again, or rows closed later could be reopened by
    // the next reload.
    EXPECT_TRUE(screen->ExpandedHome.isEmpty());
    EXPECT_TRUE(screen->ExpandedAway.isEmpty());

    // Each club's logos come once; after that the image cache answers.
    std::vector<int> teams;
    // The record is not cleared in this test, so this covers the first expansion and the reopening
    // after the reload.
    for (const QJsonObject& c : Calls(Screen, "GetTeamLogos"))
        teams.push_back(Param(c, "LogoTeamID").toInt());
    std::vector<int> unique = teams;
    // std::unique drops only neighbouring duplicates, hence the sort. IDs 7, 9, 7 would become 7,
    // 9, and 3 against 2 would reveal the second fetch.
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(teams.size(), unique.size());
    QByteArray picture;
    QString colour;
    // Without any request the comparison above would pass as 0 equals 0, and teams[0] below would
    // not exist.
    ASSERT_FALSE(teams.empty());
    // The cache keys are a word followed by the team's ID, for example Team7 and Sponsor7; one
    // logo request must fill both.
    master->FindLookup(QByteArrayLiteral("Team") + QByteArray::number(teams[0]), picture, colour);
    EXPECT_NE(picture, TMasterProxy::NotCached);
    master->FindLookup(QByteArrayLiteral("Sponsor") + QByteArray::number(teams[0]), picture, colour);
    EXPECT_NE(picture, TMasterProxy::NotCached);
}

TEST_F(ShortlistTest, Screenshot)
{
    ShowFirstBet();
    screen->edFairOdds->setValue(2.6);
    screen->edStake->setValue(15);
    const QImage picture = SaveShot(QStringLiteral("shortlist"));
    // The best and worst odds lines in their colour, the first bookmaker, the typed values, and
    // the shown bet's row in the selection colour.
    EXPECT_GT(PixelsNear(picture, PlaceIn(host.get(), screen->Head->chOdds), ToQColor(0x00D7FE)), 30);
    // The counts are low minimums, not exact figures, because text and smoothed lines differ in
    // pixels between fonts and platforms.
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), screen->Head->lblBookmaker[0])), 20);
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), screen->edFairOdds)), 10);
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), screen->edStake)), 10);
    // A point near the corner keeps clear of the panel's text, and the tolerance of 6 allows for
    // small differences in colour.
    EXPECT_TRUE(Near(ColourAt(picture, host.get(), RowFrame(0)->pnlAway, QPoint(2, 2)), ToQColor(GridColours::Selected), 6));
}

}   // namespace
