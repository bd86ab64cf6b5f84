// The Search screen against the test gateway: the opening reply in the controls and the tree,
// the criteria and the selection as the widgets send them, validation, paging, sorting and the
// timed refresh, shortlisting, logos, saving a favourite, Odds Discovery dialogs, server codes
// and broken replies.
#include "support_clock.h"
#include "search_session.h"

#include "uiDiscovery.h"
#include "uiODDialog.h"
#include "uiSearch.h"
#include "uiSearchHeader.h"
#include "uiTeamRow.h"
#include "uiGridRules.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// The screen ID that Calls and LastCall are given, so this screen's requests are looked at apart
// from those of Discovery, which a dialog makes through the same gateway.
constexpr int Screen = TSearch::ScreenID;
// Names of the GetPage parameters in the order they travel. The list is compared whole with
// Names(call), so a parameter added, dropped or moved on the wire fails the comparison even when
// its value is right.
const QStringList kPageFields = {"Backing",  "RecordsPerPage", "OddsLow1",   "OddsLow2",  "OddsLowX",  "OddsHigh1",
                                 "OddsHigh2", "OddsHighX",     "Count",      "FirstRecord", "SortIndex", "TotalRecords",
                                 "PageAction", "StartDate",    "EndDate",    "Selection", "State"};

class SearchTest : public SearchSessionTest<TfmeSearch> {
protected:
    // Ends the visit of a test that left the screen open. Hiding sends the Close request, so it
    // has to come before the base class tears the session down.
    void TearDown() override
    {
        // A test may have hidden the screen itself, and a second HideFrame would end the same
        // visit twice. The pointer is tested first because it may be null.
        if (screen && screen->isVisible())
            screen->HideFrame();
        SearchSessionTest::TearDown();
    }
    // Finds a tree node by its caption, going down the tree in display order. The screen puts a
    // space before each caption, so "England" matches the node text " England". The first match
    // wins, and null means there is none.
    QTreeWidgetItem* Node(const QString& caption)
    {
        for (QTreeWidgetItemIterator it(screen->ctSelection); *it; ++it)
            if ((*it)->text(0) == " " + caption)
                return *it;
        return nullptr;
    }
    // Ticks a node with the Space key instead of setCheckState, so the change takes the member's
    // route, with its effect on parents and children. Space toggles: a node that is already ticked
    // would lose its tick.
    void Tick(const QString& caption)
    {
        QTreeWidgetItem* node = Node(caption);
        // A fatal failure here leaves Tick alone. The calling test goes on with nothing ticked, so
        // its later checks may fail as well.
        ASSERT_TRUE(node) << caption.toStdString();
        screen->ctSelection->setFocus();
        screen->ctSelection->setCurrentItem(node);
        QTest::keyClick(screen->ctSelection, Qt::Key_Space);
    }
    void ClickSearch() { Click(screen->bnSearch->Face()); }
    // Opens the screen, sets the page size and runs a first search, the starting point of the
    // tests that need rows. Queued events run before it returns, so the rows can be looked up as
    // frames straight after.
    void ShowAndSearch(const QString& records = "10")
    {
        screen->ShowFrame();
        Type(screen->edRecords, records);
        ClickSearch();
        QCoreApplication::processEvents();
    }
};

TEST_F(SearchTest, OpeningShowsTheStoredCriteriaTheTreeAndToday)
{
    screen->ShowFrame();
    // Opening makes one request and no search: the criteria and the tree come with the Open reply,
    // and the grid stays empty until the member searches.
    ASSERT_EQ(Calls(Screen).size(), 1u);
    EXPECT_EQ(Calls(Screen)[0].value("name").toString(), "Open");
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::GridHidden}));
    EXPECT_EQ(grid->Mode, GridMode::Search);
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);

    // The stored start date gives way to today; the rest is the server's.
    EXPECT_EQ(screen->dtStart->date(), TestDay());
    // The end date is kept from the reply, 42 days ahead, while the start date beside it is
    // replaced.
    EXPECT_EQ(screen->dtEnd->date(), TestDay(42));
    EXPECT_EQ(screen->edOddsLow1->text(), "1.01");
    EXPECT_EQ(screen->edOddsLowX->text(), "1.01");
    EXPECT_EQ(screen->edOddsHigh1->text(), "50");
    EXPECT_EQ(screen->edOddsHighX->value(), 50.0);
    EXPECT_EQ(screen->edOddsHigh2->value(), 50.0);
    EXPECT_TRUE(screen->rbBacking->isChecked());
    EXPECT_EQ(screen->edRecords->value(), 10);
    EXPECT_TRUE(screen->edFavourite->text().isEmpty());
    // A date edit may hand the focus to the line edit inside it, so either the control or a direct
    // child of it counts as focused. The pointer is tested before its parent is read.
    QWidget* focused = host->focusWidget();
    EXPECT_TRUE(focused == screen->dtStart || (focused && focused->parent() == screen->dtStart));

    // Three levels, the roots opened by one.
    QTreeWidget* tree = screen->ctSelection;
    // The counts are asserted, not merely expected, because the lines below reach into children by
    // index and would follow a null pointer in a shorter tree.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* all = tree->topLevelItem(0);
    EXPECT_EQ(all->text(0), " All competitions");
    ASSERT_EQ(all->childCount(), 2);
    EXPECT_EQ(all->child(0)->text(0), " England");
    EXPECT_EQ(all->child(0)->childCount(), 3);
    EXPECT_EQ(all->child(0)->child(2)->text(0), " League One");
    EXPECT_EQ(all->child(1)->child(0)->text(0), " Premiership");
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), " FA Cup");
    EXPECT_TRUE(all->isExpanded());
    // Countries stay closed: opening by one level shows the children of the roots and no deeper.
    EXPECT_FALSE(all->child(0)->isExpanded());
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_EQ((*it)->checkState(0), Qt::Unchecked);
}

// Each case is a whole visit, because hiding the screen is what sends the Close request. No search
// is made, so the page size has to be brought into range on the way out.
TEST_F(SearchTest, TheClosingRequestSendsRecordsPerPageInRange)
{
    for (const TRecordsCase& c : RecordsCases) {
        SCOPED_TRACE(c.typed);
        screen->ShowFrame();
        Type(screen->edRecords, QString::fromLatin1(c.typed));
        screen->HideFrame();
        EXPECT_EQ(Param(LastCall(Screen, "Close"), "RecordsPerPage").toInt(), c.sent);
    }
}

// A round trip through the gateway: the first visit changes criteria and closes, the second opens
// and must show them again. The start date is left out of the second half because opening replaces
// it with today.
TEST_F(SearchTest, TheClosingRequestStoresTheCriteriaForTheNextVisit)
{
    screen->ShowFrame();
    // Clicking the caption must set the radio button beside it, so the wider target works too.
    Click(screen->lblLaying);
    EXPECT_TRUE(screen->rbLaying->isChecked());
    Type(screen->edOddsLow2, "1.75");
    Type(screen->edRecords, "30");
    screen->dtEnd->setDate(TestDay(12));
    screen->HideFrame();
    const QJsonObject close = LastCall(Screen, "Close");
    // The stored criteria leave out Selection, so ticks in the tree are not sent on closing. The
    // paging fields are absent as well, since they belong to one search.
    EXPECT_EQ(Names(close), (QStringList{"Backing", "SortIndex", "RecordsPerPage", "OddsLow1", "OddsLow2", "OddsLowX",
                                         "OddsHigh1", "OddsHigh2", "OddsHighX", "StartDate", "EndDate"}));
    // Backing travels as a number: 1 for backing, 0 for laying.
    EXPECT_EQ(Param(close, "Backing").toInt(), 0);
    EXPECT_EQ(Param(close, "OddsLow2").toDouble(), 1.75);
    EXPECT_EQ(Param(close, "RecordsPerPage").toInt(), 30);
    EXPECT_EQ(Param(close, "EndDate").toString(), TestDayText(12));

    screen->ShowFrame();
    EXPECT_TRUE(screen->rbLaying->isChecked());
    EXPECT_EQ(screen->edOddsLow2->text(), "1.75");
    EXPECT_EQ(screen->edRecords->value(), 30);
    EXPECT_EQ(screen->dtEnd->date(), TestDay(12));
}

// Gives each odds field a different value, so two fields swapped on the way from widget to request
// would show. The same limits are then checked against the rows that come back.
TEST_F(SearchTest, SearchSendsTheCriteriaInWireOrderFromTheWidgets)
{
    screen->ShowFrame();
    Type(screen->edRecords, "25");
    Type(screen->edOddsLow1, "1.25");
    Type(screen->edOddsHigh1, "3");
    Type(screen->edOddsLowX, "2");
    Type(screen->edOddsHighX, "4.75");
    Type(screen->edOddsLow2, "1.1");
    Type(screen->edOddsHigh2, "9");
    screen->dtEnd->setDate(TestDay(10));
    Click(screen->lblLaying);
    // Ticking comes after the typing and before the clearing below, so the request recorded from
    // here on is the search alone.
    Tick("England");
    events.clear();
    Gateway().Clear();
    ClickSearch();

    const auto pages = Calls(Screen, "GetPage");
    // One click makes one request. The assertion also guards the indexing that follows.
    ASSERT_EQ(pages.size(), 1u);
    const QJsonObject call = pages[0];
    EXPECT_EQ(call.value("result").toInt(), 0);
    EXPECT_EQ(Names(call), kPageFields);
    EXPECT_EQ(Param(call, "Backing").toInt(), 0);
    EXPECT_EQ(Param(call, "RecordsPerPage").toInt(), 25);
    EXPECT_EQ(Param(call, "OddsLow1").toDouble(), 1.25);
    EXPECT_EQ(Param(call, "OddsHigh1").toDouble(), 3.0);
    EXPECT_EQ(Param(call, "OddsLowX").toDouble(), 2.0);
    EXPECT_EQ(Param(call, "OddsHighX").toDouble(), 4.75);
    EXPECT_EQ(Param(call, "OddsLow2").toDouble(), 1.1);
    EXPECT_EQ(Param(call, "OddsHigh2").toDouble(), 9.0);
    // A new search sends page action 0 and no sort, in contrast to the pager and sort clicks
    // tested further down.
    EXPECT_EQ(Param(call, "PageAction").toInt(), 0);
    EXPECT_EQ(Param(call, "SortIndex").toInt(), 0);
    EXPECT_EQ(Param(call, "StartDate").toString(), TestDayText(0));
    EXPECT_EQ(Param(call, "EndDate").toString(), TestDayText(10));
    // A ticked country ticks its leagues; the half-ticked root is not sent.
    EXPECT_EQ(Param(call, "Selection").toString(), KeysHex({"C1", "L1", "L2", "L3"}));
    EXPECT_TRUE(call.value("state_known").toBool());

    ASSERT_FALSE(events.empty());
    // The grid is announced before anything else the search reports, so the owner can make room
    // for it first.
    EXPECT_EQ(events[0].code, TOwnerCode::GridShown);
    // Only English matches of the next ten days whose laying odds lie in the ranges: fewer than
    // the page holds and than the 64 coming matches.
    const int found = CountOf(GridRowType::Search);
    // Without at least one row the loop below would pass having checked nothing.
    ASSERT_GT(found, 0);
    EXPECT_LT(found, 25);
    // The grid is shared between screens, so a search must also put its own column header in
    // place, and its own caption in the footer.
    EXPECT_TRUE(qobject_cast<TfmeSearchHeader*>(grid->gdMain->Header()));
    EXPECT_EQ(footer->Caption(), TfmeGridFooter::CaptionFor("Search"));
    // Both markers are %1, and arg replaces each of them. With 7 rows the text is "Showing 1 - 7
    // of 7", which holds because the whole result fits on one page.
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QStringLiteral("Showing 1 - %1 of %1").arg(found));
    for (int n = 0; n < found; ++n) {
        // FrameOf turns an item into its visible row and gives null for an item without a frame.
        auto* row = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, n));
        if (!row)
            continue;   // not on screen
        EXPECT_TRUE(QStringList({"Premier Division", "Championship", "League One"}).contains(row->lblEvent->text()));
        // Field 11 of a row starts with the match date as dd-MM-yyyy. The first ten characters are
        // cut out, since a date format does not accept the rest of the text.
        EXPECT_LE(QDate::fromString(RowField(IndexOf(GridRowType::Search, n), 11).left(10), "dd-MM-yyyy"),
                  TestDay(10));
        const double home = row->bnWin->Caption().toDouble(), draw = row->bnDraw->Caption().toDouble(),
                     away = row->bnLose->Caption().toDouble();
        // Each outcome is held to its own pair of limits, with both ends included: 1.25 to 3 for
        // home, 2 to 4.75 for the draw, 1.1 to 9 for away.
        EXPECT_TRUE(home >= 1.25 && home <= 3) << home;
        EXPECT_TRUE(draw >= 2 && draw <= 4.75) << draw;
        EXPECT_TRUE(away >= 1.1 && away <= 9) << away;
    }
    auto* first = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->lblHome->text().isEmpty());
    // Team details start closed.
    EXPECT_TRUE(grid->gdMain->IsContracted(IndexOf(GridRowType::Search), 1));

    // A second search does not show the grid again.
    events.clear();
    // The grid is already on screen, so the repeated search fills it without announcing it.
    ClickSearch();
    for (const TOwnerRecord& e : events)
        EXPECT_NE(e.code, TOwnerCode::GridShown);
}

// What is entered and what must come of it. Dates are offsets from the test day, so -1 is
// yesterday and 0 is today.
struct TValidationCase {
    const char* records;
    int start, end;   // days from today
    int wantRecords, wantStart, wantEnd;
};

// The same correction is reached by two routes, leaving a date edit and pressing Search, and both
// must give the same result for each case.
TEST_F(SearchTest, CriteriaAreBroughtIntoRangeBeforeASearchAndOnLeavingADate)
{
    // Records are held between 1 and 999, so 0 becomes 1 and 1500 becomes 999. A past start moves
    // to today. An end before the start is raised to it: 3 and 1 give 3 and 3. With -5 and -2 the
    // start first becomes 0, then the end follows it to 0.
    const TValidationCase cases[] = {
        {"0", 0, 5, 1, 0, 5},       {"1500", 0, 5, 999, 0, 5},  {"25", -1, 5, 25, 0, 5},
        {"10", 3, 1, 10, 3, 3},     {"10", -5, -2, 10, 0, 0},   {"999", 2, 40, 999, 2, 40},
    };
    screen->ShowFrame();
    for (const TValidationCase& c : cases) {
        SCOPED_TRACE(c.records + std::string(" ") + std::to_string(c.start) + " " + std::to_string(c.end));
        // Leaving a date edit.
        Type(screen->edRecords, c.records);
        screen->dtStart->setDate(TestDay(c.start));
        screen->dtEnd->setDate(TestDay(c.end));
        // Focus goes into the date edit and out again, as leaving it is what sets off the
        // correction. Setting the dates in code does not count as leaving.
        screen->dtStart->setFocus();
        screen->edOddsLow1->setFocus();
        EXPECT_EQ(screen->edRecords->value(), c.wantRecords);
        EXPECT_EQ(screen->dtStart->date(), TestDay(c.wantStart));
        EXPECT_EQ(screen->dtEnd->date(), TestDay(c.wantEnd));

        // A search.
        Type(screen->edRecords, c.records);
        screen->dtStart->setDate(TestDay(c.start));
        screen->dtEnd->setDate(TestDay(c.end));
        Gateway().Clear();
        ClickSearch();
        const QJsonObject call = LastCall(Screen, "GetPage");
        // The request is checked, not the widgets: correction must happen before the criteria are
        // read, or the server would get what was typed.
        EXPECT_EQ(Param(call, "RecordsPerPage").toInt(), c.wantRecords);
        EXPECT_EQ(Param(call, "StartDate").toString(), TestDayText(c.wantStart));
        EXPECT_EQ(Param(call, "EndDate").toString(), TestDayText(c.wantEnd));
        EXPECT_EQ(call.value("result").toInt(), 0);
    }
}

// Enter in a number field must start the search and leave the digits alone. The main key and the
// keypad key are different key codes, so both are pressed.
TEST_F(SearchTest, EnterInTheRecordsSearchesAndTypesNothing)
{
    screen->ShowFrame();
    Type(screen->edRecords, "12");
    Gateway().Clear();
    QTest::keyClick(screen->edRecords, Qt::Key_Return);
    EXPECT_EQ(screen->edRecords->text(), "12");
    ASSERT_EQ(Calls(Screen, "GetPage").size(), 1u);
    EXPECT_EQ(Param(Calls(Screen, "GetPage")[0], "RecordsPerPage").toInt(), 12);
    // The reply honours the page size: 12 rows.
    EXPECT_EQ(CountOf(GridRowType::Search), 12);
    // The gateway is not cleared in between, so the count of two includes the search made by
    // Return.
    QTest::keyClick(screen->edRecords, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Calls(Screen, "GetPage").size(), 2u);
}

TEST_F(SearchTest, TheSelectionTravelsAsTickedKeysInTreeOrder)
{
    screen->ShowFrame();
    struct TCase {
        std::vector<QString> ticks;
        QList<QByteArray> keys;
    };
    // Expected keys follow the order of the tree, not of the clicks. Ticking Premiership before
    // Championship still gives L2 first. C2 comes with L9 because Premiership is the only league
    // of its country, while C1 stays out with one of its three leagues ticked.
    const TCase cases[] = {
        {{}, {}},
        {{"FA Cup"}, {"CUPS", "K1"}},   // the only child ticks its parent
        {{"Premiership", "Championship"}, {"L2", "C2", "L9"}},
        {{"All competitions", "Cups"}, {"ALL", "C1", "L1", "L2", "L3", "C2", "L9", "CUPS", "K1"}},
    };
    for (const TCase& c : cases) {
        // Starts each case from a bare tree. Ticks left by the case before would otherwise be
        // toggled off by Tick or be sent along.
        for (QTreeWidgetItemIterator it(screen->ctSelection); *it; ++it)
            (*it)->setCheckState(0, Qt::Unchecked);
        for (const QString& t : c.ticks)
            Tick(t);
        Gateway().Clear();
        ClickSearch();
        // On a mismatch the packed bytes are printed beside the expected and actual hex.
        EXPECT_EQ(Param(LastCall(Screen, "GetPage"), "Selection").toString(), KeysHex(c.keys))
            << screen->PackSelection().toStdString();
    }
    // With nothing ticked: a table of no rows and one column.
    EXPECT_EQ(KeysHex({}), "500000000001000000");
}

// Each tree row is a caption, a level and a key, and the builder must cope with levels that do not
// follow on from one another.
TEST_F(SearchTest, TreeRowsAreShownAsTextAndAnOverdeepRowHangsUnderTheLast)
{
    screen->ShowFrame();
    // Deep claims level 3 straight after a root, so it hangs directly under Root. Deeper, at level
    // 2, then goes under Deep. The level "x" is no number and counts as 0, which makes Odd a
    // second root, and Child at level 1 falls under it.
    TStringMultiArray rows = {{"<b>Root</b>", "0", "R"}, {"Deep", "3", "D"}, {"Deeper", "2", "E"},
                              {"Odd", "x", "O"}, {"Child", "1", "C"}};
    // The stored reply is replaced and the tree rebuilt by hand, so no request is needed to try
    // unusual rows.
    screen->Search().SelectionTree = PackRows(rows);
    screen->BuildSelectionTree();
    QTreeWidget* tree = screen->ctSelection;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), " <b>Root</b>");
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), " Deep");
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->child(0)->text(0), " Deeper");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), " Odd");
    EXPECT_EQ(tree->topLevelItem(1)->child(0)->text(0), " Child");
    // Each node in these two branches has a single child, so ticking the lowest one ticks the
    // chain above it, and five keys are sent from two ticks.
    Tick("Deeper");
    Tick("Child");
    EXPECT_EQ(QString::fromLatin1(screen->PackSelection().toHex()), KeysHex({"R", "D", "E", "O", "C"}));

    // Rebuilding from an empty reply must remove the old nodes. An empty tree still packs into a
    // proper table with no rows.
    screen->Search().SelectionTree.clear();
    screen->BuildSelectionTree();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(QString::fromLatin1(screen->PackSelection().toHex()), KeysHex({}));
}

// One long visit, because each part builds on the one before: paging, then sorting, then a refresh
// that must find the open and selected rows again.
TEST_F(SearchTest, PagerSortAndTheTimedRefresh)
{
    ShowAndSearch("10");
    Gateway().Clear();
    Click(pager->bnNext);
    QJsonObject call = LastCall(Screen, "GetPage");
    // Next does not name the page wanted. It sends where the present page starts and how many rows
    // it has, 1 and 10, and the reply then shows rows 11 to 20.
    EXPECT_EQ(Param(call, "PageAction").toInt(), PageAction::Next);
    EXPECT_EQ(Param(call, "FirstRecord").toInt(), 1);
    EXPECT_EQ(Param(call, "Count").toInt(), 10);
    EXPECT_EQ(pager->pnlShowing->Label()->text(), "Showing 11 - 20 of 64");
    EXPECT_EQ(RowField(IndexOf(GridRowType::Search), 0), "5311");

    Click(pager->bnLast);
    // With 64 matches and 10 to a page, six full pages end at 60, so the last page holds 61 to 64.
    EXPECT_EQ(pager->pnlShowing->Label()->text(), "Showing 61 - 64 of 64");
    EXPECT_EQ(CountOf(GridRowType::Search), 4);
    // Back to the first page, so the sort and the refresh below work on a full page of ten rows.
    Click(pager->bnFirst);

    auto* header = qobject_cast<TfmeSearchHeader*>(grid->gdMain->Header());
    ASSERT_TRUE(header);
    Gateway().Clear();
    Click(header->bnHome);
    call = LastCall(Screen, "GetPage");
    EXPECT_NE(grid->SortIndex, 0);
    // The sort chosen by the header is kept on the grid, sent with the request and named in the
    // pager. The three must agree.
    EXPECT_EQ(Param(call, "SortIndex").toInt(), grid->SortIndex);
    EXPECT_FALSE(grid->SortOrderText().isEmpty());
    EXPECT_EQ(pager->pnlSort->Label()->text(), grid->SortOrderText());

    // Open the away details of the second row with both clubs' details (the first one may
    // lack some), select the row after it, scroll down a little.
    int pick = 1;
    while (RowField(IndexOf(GridRowType::Search, pick), 14).isEmpty() ||
           RowField(IndexOf(GridRowType::Search, pick), 21).isEmpty())
        ASSERT_LT(++pick, 8);
    const int second = IndexOf(GridRowType::Search, pick);
    auto* row = FrameOf<TfmeSearchRow>(second);
    ASSERT_TRUE(row);
    // The record IDs are noted, since they identify a row after the refresh has rebuilt the grid
    // and its frames.
    const QByteArray secondID = RowField(second, 0);
    Click(row->imgAwayUp);
    // Group 2 holds the away details and group 1 the home details. They open and close separately.
    ASSERT_TRUE(grid->gdMain->IsExpanded(second, 2));
    auto* third = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, pick + 1));
    ASSERT_TRUE(third);
    Click(third->lblEvent);
    const QByteArray thirdID = RowField(IndexOf(GridRowType::Search, pick + 1), 0);
    // Clicking a row stores its record ID in the screen's data, and the refresh finds the selected
    // row again from there.
    EXPECT_EQ(screen->Search().RecordID, thirdID.toInt());
    grid->gdMain->ScrollTo(1);
    // The position is read back after scrolling, so the later check compares with where the grid
    // really stood.
    const int top = grid->gdMain->TopIndex();

    // The refresh repeats the last request, whatever has been typed since.
    Type(screen->edRecords, "5");
    Gateway().Clear();
    events.clear();
    // The flag is raised around the command by hand, which makes this page load count as the timed
    // refresh. It is lowered again so the pager click further down is treated as the member's own.
    screen->InRefresh = true;
    screen->Command(TCommandCode::Refresh);
    screen->InRefresh = false;
    call = LastCall(Screen, "GetPage");
    EXPECT_EQ(Param(call, "PageAction").toInt(), PageAction::Same);
    EXPECT_EQ(Param(call, "RecordsPerPage").toInt(), 10);
    EXPECT_EQ(grid->gdMain->TopIndex(), top);
    // The index is looked up again instead of reusing the old one, because the refresh has filled
    // the grid anew.
    const int again = IndexOf(GridRowType::Search, pick);
    EXPECT_EQ(RowField(again, 0), secondID);
    EXPECT_TRUE(grid->gdMain->IsExpanded(again, 2));
    EXPECT_TRUE(grid->gdMain->IsContracted(again, 1));
    EXPECT_EQ(grid->gdMain->Selected(), IndexOf(GridRowType::Search, pick + 1));
    EXPECT_EQ(screen->Search().RecordID, thirdID.toInt());
    // The lists of open rows serve the refill and must be empty afterwards, or a later page could
    // open details nobody asked for.
    EXPECT_TRUE(screen->ExpandedAway.isEmpty());
    EXPECT_TRUE(screen->ExpandedHome.isEmpty());

    // A pager action does not keep the scroll position.
    Click(pager->bnRefresh);
    // The pager's own refresh reads the widgets again, so the 5 typed earlier now goes out.
    EXPECT_EQ(Param(LastCall(Screen, "GetPage"), "RecordsPerPage").toInt(), 5);

    // No refresh before the first search of a visit.
    screen->HideFrame();
    screen->ShowFrame();
    Gateway().Clear();
    screen->Command(TCommandCode::Refresh);
    EXPECT_TRUE(Calls(Screen, "GetPage").empty());
}

// Each odds button stands for one outcome: 1 home, 2 draw, 3 away. A click sends the record, the
// outcome and the bet side, and the look changes once the server has agreed.
TEST_F(SearchTest, OddsButtonsToggleTheShortlist)
{
    ShowAndSearch("10");
    const int index = IndexOf(GridRowType::Search, 1);
    auto* row = FrameOf<TfmeSearchRow>(index);
    ASSERT_TRUE(row);
    // The unshortlisted colour is noted before the click, so the change can be seen whatever the
    // actual colour is.
    const TColour plain = row->bnDraw->DisplayDefault().Color();
    Gateway().Clear();
    Click(row->bnDraw);
    QJsonObject call = LastCall(Screen, "ToggleShortlist");
    EXPECT_EQ(Names(call), (QStringList{"Backing", "RecordID", "Outcome"}));
    EXPECT_EQ(Param(call, "Backing").toInt(), 1);
    EXPECT_EQ(Param(call, "RecordID").toInt(), RowField(index, 0).toInt());
    EXPECT_EQ(Param(call, "Outcome").toInt(), 2);
    EXPECT_NE(row->bnDraw->DisplayDefault().Color(), plain);
    // The row's data is changed along with the button, so the mark is still there when the row is
    // drawn again from its fields.
    EXPECT_EQ(RowField(index, 9), "1");

    Click(row->bnLose);
    EXPECT_EQ(Param(LastCall(Screen, "ToggleShortlist"), "Outcome").toInt(), 3);
    Click(row->bnWin);
    EXPECT_EQ(Param(LastCall(Screen, "ToggleShortlist"), "Outcome").toInt(), 1);

    // A refusal keeps the look and tells the member the server's text.
    events.clear();
    // Queues a refusal for the next request. The draw is shortlisted by now, so the colour that
    // must survive is the shortlisted one.
    Gateway().Next({{"result", 43}});
    const TColour before = row->bnDraw->DisplayDefault().Color();
    Click(row->bnDraw);
    EXPECT_EQ(row->bnDraw->DisplayDefault().Color(), before);
    EXPECT_EQ(LastMessage(), "That record is no longer available.");
    // Context -1 marks the message as an error. A successful save, tested below, reports 0.
    EXPECT_EQ(events.back().context, -1);
}

// Opening a club's details fetches its logos once and keeps them in the lookup cache of the
// master. Later openings are served from there, until the entry is removed.
TEST_F(SearchTest, TeamLogosAreFetchedOncePerClub)
{
    ShowAndSearch("10");
    const int index = IndexOf(GridRowType::Search, 0);
    auto* row = FrameOf<TfmeSearchRow>(index);
    ASSERT_TRUE(row);
    Gateway().Clear();
    Click(row->imgHomeUp);
    QCoreApplication::processEvents();
    const auto logos = Calls(Screen, "GetTeamLogos");
    ASSERT_EQ(logos.size(), 1u);
    // Field 14 holds the home club's ID, the same number the request and both cache names use.
    const int club = RowField(index, 14).toInt();
    EXPECT_EQ(Param(logos[0], "LogoTeamID").toInt(), club);
    QByteArray picture;
    QString colour;
    // One reply fills two entries, named Team and Sponsor followed by the club's ID. Club 12 would
    // be kept under Team12 and Sponsor12.
    master->FindLookup("Team" + QByteArray::number(club), picture, colour);
    EXPECT_NE(picture, TMasterProxy::NotCached);
    master->FindLookup("Sponsor" + QByteArray::number(club), picture, colour);
    EXPECT_NE(picture, TMasterProxy::NotCached);
    auto* team = FrameOf<TfmeTeamRow>(IndexOf(GridRowType::Search + GridRowType::HomeTeam, 0));
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamID, QString::number(club));

    // Closing and opening again asks the cache only.
    Click(row->imgHomeDown);
    Click(row->imgHomeUp);
    QCoreApplication::processEvents();
    // The gateway has not been cleared, so a count of one means the second opening asked for
    // nothing.
    EXPECT_EQ(Calls(Screen, "GetTeamLogos").size(), 1u);
    const QImage opened = Screenshot(host.get(), "search_team");
    EXPECT_GT(InkIn(opened, PlaceIn(host.get(), team->lblFounded)), 10);   // the club's details are painted

    // A refused fetch leaves the club uncached, to be asked for again.
    Click(row->imgHomeDown);
    master->RemoveLookup("Team" + QByteArray::number(club));
    events.clear();
    Gateway().Clear();
    Gateway().Next({{"result", 43}});
    Click(row->imgHomeUp);
    QCoreApplication::processEvents();
    // (Each binding of the sub-row asks while the club is uncached.)
    ASSERT_FALSE(Calls(Screen, "GetTeamLogos").empty());
    EXPECT_EQ(Param(Calls(Screen, "GetTeamLogos")[0], "LogoTeamID").toInt(), club);
    // The message is looked for among all events and not just the last, because several requests
    // may be made and only the first is refused.
    bool told = false;
    for (const TOwnerRecord& e : events)
        told |= e.code == TOwnerCode::StatusMessage && e.keyword == "That record is no longer available.";
    EXPECT_TRUE(told);
}

// Saving sends the criteria fields of the Close request, followed by the name and the selection.
// It neither searches nor leaves the name in the edit.
TEST_F(SearchTest, SavingASearchSendsItsCriteriaAndName)
{
    screen->ShowFrame();
    Tick("Scotland");
    Type(screen->edOddsHighX, "6.5");
    // A name is data, whatever it looks like.
    const QString name = QStringLiteral("<b>Mine</b>'; DROP TABLE x; --");
    Type(screen->edFavourite, name);
    Gateway().Clear();
    events.clear();
    // Enter in the name field must save. The absence of a GetPage call is checked at the end of
    // this part, since Enter in the records field does search.
    QTest::keyClick(screen->edFavourite, Qt::Key_Return);
    const auto saves = Calls(Screen, "SaveAsFavourite");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(Names(saves[0]), (QStringList{"Backing", "SortIndex", "RecordsPerPage", "OddsLow1", "OddsLow2",
                                            "OddsLowX", "OddsHigh1", "OddsHigh2", "OddsHighX", "StartDate", "EndDate",
                                            "FavouriteName", "Selection"}));
    EXPECT_EQ(Param(saves[0], "FavouriteName").toString(), name);
    EXPECT_EQ(Param(saves[0], "OddsHighX").toDouble(), 6.5);
    EXPECT_EQ(Param(saves[0], "StartDate").toString(), TestDayText(0));
    // Ticking Scotland ticks its single league, so both keys are sent.
    EXPECT_EQ(Param(saves[0], "Selection").toString(), KeysHex({"C2", "L9"}));
    // The name is cleared after the save succeeds, so a second Enter cannot store the same search
    // again.
    EXPECT_TRUE(screen->edFavourite->text().isEmpty());
    EXPECT_EQ(LastMessage(), "Your new search has been saved.");
    EXPECT_EQ(events.back().context, 0);
    EXPECT_TRUE(Calls(Screen, "GetPage").empty());

    // An empty name saves nothing; the Save button does what Enter does.
    Gateway().Clear();
    Click(screen->bnSave->Face());
    EXPECT_TRUE(Calls(Screen, "SaveAsFavourite").empty());
    Type(screen->edFavourite, "Second");
    Click(screen->bnSave->Face());
    ASSERT_EQ(Calls(Screen, "SaveAsFavourite").size(), 1u);
    EXPECT_EQ(Param(Calls(Screen, "SaveAsFavourite")[0], "FavouriteName").toString(), "Second");

    // The server's refusal keeps the name.
    Gateway().Next({{"result", 43}});
    Type(screen->edFavourite, "Third");
    Click(screen->bnSave->Face());
    // After a refusal the name stays in the edit, so the member can try again without typing it
    // anew.
    EXPECT_EQ(screen->edFavourite->text(), "Third");
    EXPECT_EQ(LastMessage(), "That record is no longer available.");
}

// Each Examine click opens one more dialog, placed a step further along, and screen->Dialog
// follows the newest. A double click on a row reuses that newest dialog instead of opening
// another.
TEST_F(SearchTest, ExamineOpensCascadingDialogsAndADoubleClickRepointsTheLast)
{
    ShowAndSearch("10");
    auto* first = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, 0));
    auto* second = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, 1));
    ASSERT_TRUE(first && second);
    Gateway().Clear();
    Click(first->bnExamine);
    ASSERT_TRUE(screen->Dialog);
    // A guarded pointer, because closing a dialog may delete it while the test still holds on to
    // it.
    QPointer<TODDialog> d1 = screen->Dialog.data();
    EXPECT_EQ(d1->lblTeams->text(), first->lblHome->text() + " vs " + first->lblAway->text());
    // Club names come from the server, so the caption must show them as plain text and not read
    // them as markup.
    EXPECT_EQ(d1->lblTeams->textFormat(), Qt::PlainText);
    EXPECT_EQ(d1->pos(), QPoint(0, 0));
    EXPECT_EQ(d1->DiscoveryScreen->RecordID, RowField(IndexOf(GridRowType::Search, 0), 0).toInt());
    // The default search is for backing bets and this row has home odds, so the chart opens on the
    // home backing market.
    EXPECT_EQ(d1->DiscoveryScreen->Market, DiscoveryMarket::Back1);
    EXPECT_EQ(d1->DiscoveryScreen->RecordKind, DiscoveryRecordKind::Search);
    EXPECT_FALSE(Calls(TDiscovery::ScreenID).empty());
    EXPECT_TRUE(d1->isVisible());
    const QImage dialog = Screenshot(d1, "search_discovery_dialog");
    EXPECT_GT(InkIn(dialog, PlaceIn(d1, d1->DiscoveryScreen)), 200);   // its chart and lists are painted

    Click(second->bnExamine);
    QPointer<TODDialog> d2 = screen->Dialog.data();
    ASSERT_NE(d1, d2);
    // One step of the cascade is 9 to the right and 26 down.
    EXPECT_EQ(d2->pos(), QPoint(9, 26));

    // A double click re-points the newest dialog in place.
    // (The first press and release of a double click select the row.)
    Click(first->lblEvent);
    QTest::mouseDClick(first->lblEvent, Qt::LeftButton, {}, first->lblEvent->rect().center());
    QCoreApplication::processEvents();
    // Same dialog, same place, other record: the double click changed what is shown and opened
    // nothing.
    EXPECT_EQ(screen->Dialog, d2);
    EXPECT_EQ(d2->DiscoveryScreen->RecordID, RowField(IndexOf(GridRowType::Search, 0), 0).toInt());
    EXPECT_EQ(d2->pos(), QPoint(9, 26));

    // Closing an older dialog keeps the newest followed; closing that one forgets it.
    d1->close();
    EXPECT_EQ(screen->Dialog, d2);
    d2->close();
    EXPECT_FALSE(screen->Dialog);
    const QImage results = Screenshot(host.get(), "search_results");
    EXPECT_GT(InkIn(results, PlaceIn(host.get(), first->lblHome)), 20);   // the rows are painted

    // Six places, then the first again.
    for (int i = 0; i < 4; ++i)
        Click(first->bnExamine);
    EXPECT_EQ(screen->Dialog->pos(), QPoint(45, 130));
    Click(first->bnExamine);
    EXPECT_EQ(screen->Dialog->pos(), QPoint(0, 0));

    // Laying rows open the laying markets.
    screen->Search().Backing = 0;
    EXPECT_EQ(screen->MarketOfRow(first), DiscoveryMarket::Lay1);
}

// A dialog whose first request is refused must leave nothing behind: no followed pointer, no child
// of the screen and no used place in the cascade.
TEST_F(SearchTest, ADialogWhoseChartCannotOpenIsFreed)
{
    ShowAndSearch("10");
    auto* first = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, 0));
    ASSERT_TRUE(first);
    Gateway().Next({{"result", 43}});
    // Counted before the click and compared afterwards, so the test holds whatever dialogs the
    // screen owns to begin with.
    const int before = int(screen->findChildren<TODDialog*>().size());
    Click(first->bnExamine);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->Dialog);
    EXPECT_EQ(int(screen->findChildren<TODDialog*>().size()), before);
    // Had the place been kept, the next dialog would open at 9, 26 instead of the corner.
    EXPECT_EQ(screen->CascadeLeft, 0);
    // The next one opens where the failed one would have.
    Click(first->bnExamine);
    ASSERT_TRUE(screen->Dialog);
    EXPECT_EQ(screen->Dialog->pos(), QPoint(0, 0));
}

// The field drops what does not fit, character by character, and keeps the rest.
TEST_F(SearchTest, OddsEditsTakeDecimalsUpToAThousand)
{
    screen->ShowFrame();
    struct TCase {
        const char* typed;
        const char* shown;
        double value;
    };
    // In 1001 the last digit would pass the limit of 1000, so 100 remains. The third decimal of
    // 3.456 is dropped, letters vanish from a1b.2 to leave 1.2, and -4 loses its sign.
    const TCase cases[] = {{"2.5", "2.5", 2.5}, {"1000", "1000", 1000}, {"1001", "100", 100},
                           {"3.456", "3.45", 3.45}, {"a1b.2", "1.2", 1.2}, {"-4", "4", 4}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(screen->edOddsLow1, QString::fromLatin1(c.typed));
        // Moves the focus away, so the text is checked as it stands once the member has left the
        // field.
        screen->edOddsHigh1->setFocus();
        EXPECT_EQ(screen->edOddsLow1->text(), c.shown);
        EXPECT_DOUBLE_EQ(screen->edOddsLow1->value(), c.value);
    }
}

// A right click reports one Help event with the keyword for that control and triggers nothing
// else.
TEST_F(SearchTest, RightClicksAskForHelpOnTheControl)
{
    screen->ShowFrame();
    // The clicked widget and the reported sender are separate fields because they can differ: a
    // button is clicked on its face and the tree on its viewport, yet the event names the button
    // or the tree.
    struct TCase {
        QWidget* control;
        QString keyword;
        QObject* sender;
    };
    const TCase cases[] = {
        {screen->bnSearch->Face(), "Search Button", screen->bnSearch},
        {screen->bnSave->Face(), "Save Search", screen->bnSave},
        {screen->edFavourite, "Search Name", screen->edFavourite},
        {screen->lblRecords, "Records Field", screen->lblRecords},
        {screen->lblBacking, "Bet Type Filter", screen->lblBacking},
        {screen->edOddsHigh2, "Odds Filters", screen->edOddsHigh2},
        {screen->lblFilters, "Filters Panel", screen->lblFilters},
        {screen->ctSelection->viewport(), "Selection Tree", screen->ctSelection},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.keyword.toStdString());
        events.clear();
        Click(c.control, Qt::RightButton);
        // Exactly one event: a click that also travelled up to a parent would ask for help twice.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, TOwnerCode::Help);
        EXPECT_EQ(events[0].sender, c.sender);
        EXPECT_EQ(events[0].keyword, c.keyword);
    }
    // The date edit's inner line edit speaks for the date edit.
    events.clear();
    Click(screen->dtStart, Qt::RightButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, screen->dtStart);
    EXPECT_EQ(events[0].keyword, "Date From Filter");
    // The search button was among the controls clicked, and the right button must not have set off
    // a search.
    EXPECT_TRUE(Calls(Screen, "GetPage").empty());
}

// Whatever goes wrong with a request, the rows already shown stay and the member is told in the
// status bar.
TEST_F(SearchTest, ServerCodesGoToTheStatusBarAndTheGridKeepsItsRows)
{
    ShowAndSearch("10");
    ASSERT_EQ(CountOf(GridRowType::Search), 10);
    // The pager's text is noted because it must keep describing the page still on screen, not the
    // one that failed to come.
    const QString showing = pager->pnlShowing->Label()->text();

    events.clear();
    Gateway().Next({{"result", 41}});
    Click(pager->bnNext);
    EXPECT_EQ(LastMessage(), "The page could not be found.");
    EXPECT_EQ(CountOf(GridRowType::Search), 10);
    EXPECT_EQ(pager->pnlShowing->Label()->text(), showing);

    // A reply cut short is the client's own failure.
    events.clear();
    // The reply arrives but cannot be read in full, so the result is the client's local failure
    // code and not one from the server.
    Gateway().Next({{"cut", 6}});
    ClickSearch();
    EXPECT_EQ(screen->Search().Result, TProxyResult::LocalFailure);
    ASSERT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(CountOf(GridRowType::Search), 10);

    // A page of no rows.
    events.clear();
    Type(screen->edOddsHigh1, "0");
    Type(screen->edOddsLow1, "0");
    // The empty page is set up directly in the screen's data, and UpdatePager is called by hand.
    // The text comes from the count, with no request made.
    screen->Search().Grid.clear();
    screen->Search().Count = 0;
    screen->UpdatePager();
    EXPECT_EQ(pager->pnlShowing->Label()->text(), "No records");
}

// The table has to be unpacked before the grid is cleared. If the order were turned round, a page
// that fails to unpack would leave the member with an empty grid.
TEST_F(SearchTest, AMalformedPageLeavesTheGridAsItWas)
{
    ShowAndSearch("10");
    ASSERT_EQ(CountOf(GridRowType::Search), 10);
    TSearch& s = screen->Search();
    // Five rows of two columns declared over the bytes of one cell, cut short.
    static const char cut[] = "P\x05\x00\x00\x00\x02\x00\x00\x00\x03\x00\x00\x00" "ab";
    // The length is given because the bytes contain zeros, at which a plain string would end. The
    // subtraction drops the terminator. The literal above is in two pieces so that "ab" is not
    // read as more digits of the last hex escape.
    s.Grid = QByteArray(cut, sizeof cut - 1);
    s.Count = 5;
    EXPECT_THROW(screen->FillGrid(), Exception);
    EXPECT_EQ(CountOf(GridRowType::Search), 10);
    s.Grid = QByteArray("not a table");
    EXPECT_THROW(screen->FillGrid(), Exception);
    EXPECT_EQ(CountOf(GridRowType::Search), 10);

    // More rows claimed than the page holds: only those it holds.
    TStringMultiArray rows = {{"7001", "Sun", "Cup", "A", "B", "1.5", "", "", "0", "0", "0"},
                              {"x", "Mon", "Cup", "C", "D", "", "3.1", "", "0", "0", "0"}};
    s.Grid = PackRows(rows);
    s.Count = 9;
    // The stored record ID matches the first row, which must therefore be selected after filling.
    s.RecordID = 7001;
    screen->FillGrid();
    EXPECT_EQ(CountOf(GridRowType::Search), 2);
    EXPECT_EQ(CountOf(GridRowType::Search + GridRowType::HomeTeam), 0);
    EXPECT_EQ(grid->gdMain->Selected(), 0);
    // An ID that cannot be read becomes -1, which matches no record.
    EXPECT_EQ(screen->RecordIDOfItem(grid->gdMain->GetItem(1)), -1);
    // Odds only for X: the draw market.
    auto* second = FrameOf<TfmeSearchRow>(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(screen->MarketOfRow(second), DiscoveryMarket::BackX);
}

TEST_F(SearchTest, Screenshot)
{
    ShowAndSearch("10");
    // The ticks are set after the search, so the picture shows both results and a marked tree.
    // They are not part of that search.
    Tick("England");
    const QImage picture = Screenshot(host.get(), "search_screen");
    // The first result's teams and odds, and the selection tree.
    auto* row = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, 0));
    ASSERT_NE(row, nullptr);
    // The ink limits are low on purpose: they show that something was painted in each place,
    // without tying the test to a font.
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), row->lblHome)), 20);
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), row->bnWin)), 10);
    EXPECT_GT(InkIn(picture, PlaceIn(host.get(), screen->ctSelection)), 50);
}

}  // namespace
