// The Favourites screen against the test gateway: the list and the stored criteria of the
// opening reply, choosing, updating and deleting favourites from their rows, a search saved on
// the Search screen coming back here, the scroll buttons, paging, server codes and a broken list.
#include "support_clock.h"
#include "search_session.h"

#include "uiFavouriteRow.h"
#include "uiFavourites.h"
#include "uiSearch.h"
#include "uqzControl.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// Passed to Calls and LastCall, so that a check looks at the requests of the Favourites screen and
// not at those a Search screen made in the same session.
constexpr int Screen = TFavourites::ScreenID;

// Adds what the list needs to the session fixture: rows are reached by item index through the
// list's frames, names are read from the items themselves, and favourites can be saved beforehand
// through a real Search screen.
class FavouritesTest : public SearchSessionTest<TfmeFavourites> {
protected:
    // A test may end with the screen still open. Hiding it sends its Close request and clears its
    // list, so that comes before the base class takes the session down.
    void TearDown() override
    {
        if (screen && screen->isVisible())
            screen->HideFrame();
        SearchSessionTest::TearDown();
    }
    // Finds the frame that stands for an item at this moment. The result is null when no frame in
    // use shows that item, so callers assert it first. Fetch the row again after the list has
    // changed rather than keeping the pointer, since indexes shift after a deletion.
    TfmeFavouriteRow* Row(int index)
    {
        TfmeFavouriteRow* found = nullptr;
        screen->vcFavourites->IterateFrames(
            [&](TVirtualFrame* f, void*, bool& stop) {
                // The iteration can hand over frames that are not in use, so InUse is tested
                // before the index is asked for.
                if (f->InUse && screen->vcFavourites->IndexOfFrame(f) == index) {
                    found = static_cast<TfmeFavouriteRow*>(f);
                    stop = true;
                }
            },
            nullptr);
        return found;
    }
    // Reads the items, not the frames, so names scrolled out of sight count too.
    QStringList ListNames() const
    {
        QStringList names;
        for (int i = 0; i < screen->vcFavourites->ItemCount(); ++i)
            names << TfmeFavourites::DataOf(screen->vcFavourites->GetItem(i))->Name;
        return names;
    }
    // Clicks the name label, which is what loads and runs a favourite. The assertion inside
    // returns from this helper only: the calling test goes on after the failure.
    void Choose(int index)
    {
        TfmeFavouriteRow* row = Row(index);
        ASSERT_TRUE(row) << index;
        Click(row->lblFavourite);
    }
    // Saves searches on a Search screen of the same session, then leaves it.
    void SaveSearches(const QStringList& names, bool laying = false, const char* highX = nullptr)
    {
        // Built on the same host, data module and grid as the screen under test, so what it saves
        // belongs to the same session. The empty callback keeps its notifications out of the
        // recorded events.
        auto* search = new TfmeSearch(host.get(), host.get(), alNone, master.get(), grid, [](QObject*, int) {});
        search->ShowFrame();
        // The criteria are set before the first name is entered, so every name in the list is
        // saved with the same ones.
        if (laying)
            Click(search->lblLaying);
        if (highX)
            Type(search->edOddsHighX, QString::fromLatin1(highX));
        for (const QString& n : names) {
            Type(search->edFavourite, n);
            // Return in the name field is what saves the search under that name.
            QTest::keyClick(search->edFavourite, Qt::Key_Return);
        }
        // Hidden before it is deleted, so this screen is closed by the time the test opens
        // Favourites.
        search->HideFrame();
        delete search;
    }
};

TEST_F(FavouritesTest, OpeningListsTheFavouritesWithTheStoredCriteria)
{
    screen->ShowFrame();
    // Opening makes a single request: list and criteria both arrive in its reply, and no page is
    // fetched until a favourite is chosen. The assertion also guards the index below.
    ASSERT_EQ(Calls(Screen).size(), 1u);
    EXPECT_EQ(Calls(Screen)[0].value("name").toString(), "Open");
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::GridHidden}));
    EXPECT_EQ(grid->Mode, GridMode::Favourites);
    EXPECT_EQ(screen->vcFavourites->parent(), screen->pnlSelection);
    EXPECT_TRUE(screen->vcFavourites->isVisible());
    EXPECT_EQ(ListNames(), (QStringList{"Home favourites", "Long shots", "Draw hunters"}));
    ASSERT_TRUE(Row(1));
    EXPECT_EQ(Row(1)->lblFavourite->text(), "Long shots");
    EXPECT_EQ(Row(1)->NameColourShown(), TfmeFavouriteRow::NameColour);
    // Three names fit without scrolling, so neither button shows.
    EXPECT_FALSE(screen->bnSelectionNext->isVisible());
    EXPECT_FALSE(screen->bnSelectionPrior->isVisible());
    // The first favourite's criteria; unlike the Search screen, the stored start date (a month
    // ago) shows as it is.
    EXPECT_EQ(screen->dtStart->date(), TestDay(-30));
    EXPECT_EQ(screen->dtEnd->date(), TestDay(30));
    EXPECT_EQ(screen->edOddsHigh1->text(), "2.5");
    EXPECT_EQ(screen->edOddsHighX->text(), "50");
    EXPECT_EQ(screen->edRecords->value(), 10);
    EXPECT_TRUE(screen->rbBacking->isChecked());
    QWidget* focused = host->focusWidget();
    // A date edit may hand the focus to its inner line edit, so the field or a child of it is
    // accepted.
    EXPECT_TRUE(focused == screen->dtStart || (focused && focused->parent() == screen->dtStart));
    EXPECT_EQ(grid->gdMain->ItemCount(), 0);
}

TEST_F(FavouritesTest, ChoosingAFavouriteLoadsItsCriteriaAndRunsItFromToday)
{
    screen->ShowFrame();
    // Drops the events of opening, so that events[0] below is the first one caused by the choice.
    events.clear();
    Choose(0);
    const auto loads = Calls(Screen, "LoadFavourite");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(Param(loads[0], "FavouriteID").toInt(), 401);
    const auto pages = Calls(Screen, "GetPage");
    ASSERT_EQ(pages.size(), 1u);
    // The lists are compared in order, so moving a parameter in the request fails this check as
    // well as adding or dropping one.
    EXPECT_EQ(Names(pages[0]), (QStringList{"Backing", "FavouriteID", "RecordsPerPage", "OddsLow1", "OddsLow2",
                                            "OddsLowX", "OddsHigh1", "OddsHigh2", "OddsHighX", "Count", "FirstRecord",
                                            "SortIndex", "TotalRecords", "PageAction", "StartDate", "EndDate",
                                            "State"}));
    EXPECT_EQ(Param(pages[0], "FavouriteID").toInt(), 401);
    EXPECT_EQ(Param(pages[0], "PageAction").toInt(), 0);
    // The stored start date is in the past: the search runs, and shows, from today.
    EXPECT_EQ(Param(pages[0], "StartDate").toString(), TestDayText(0));
    EXPECT_EQ(Param(pages[0], "EndDate").toString(), TestDayText(30));
    EXPECT_EQ(screen->dtStart->date(), TestDay());
    EXPECT_TRUE(pages[0].value("state_known").toBool());
    EXPECT_EQ(pages[0].value("result").toInt(), 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].code, TOwnerCode::GridShown);
    // Home wins at 2.5 or less, the shortest odds first (the favourite's sort index 9,
    // "1 ascending").
    EXPECT_EQ(CountOf(GridRowType::Search), 10);
    // Taken from the reply instead of being written here. It has to exceed 10 for the first page
    // to be full and for a next page to exist.
    const int total = screen->Favourites().TotalRecords;
    EXPECT_GT(total, 10);
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QStringLiteral("Showing 1 - 10 of %1").arg(total));
    EXPECT_EQ(pager->pnlSort->Label()->text(), "1 ascending");
    // Starting from 0 lets the first row pass; after that each row's odds must be at least those
    // of the row before, with equal odds allowed.
    double previous = 0;
    for (int n = 0; n < 10; ++n) {
        const double odds = RowField(IndexOf(GridRowType::Search, n), 5).toDouble();
        EXPECT_LE(odds, 2.5);
        EXPECT_GE(odds, previous);
        previous = odds;
    }
    EXPECT_EQ(Row(0)->NameColourShown(), TfmeFavouriteRow::SelectedNameColour);

    // Another choice: the first name goes back to its colour.
    Choose(2);
    EXPECT_EQ(Row(0)->NameColourShown(), TfmeFavouriteRow::NameColour);
    EXPECT_EQ(Row(2)->NameColourShown(), TfmeFavouriteRow::SelectedNameColour);
    // The ids run with the rows: index 0 is 401, index 1 is 402 and index 2 is 403.
    EXPECT_EQ(Param(LastCall(Screen, "GetPage"), "FavouriteID").toInt(), 403);
    EXPECT_EQ(screen->FavouriteID, 403);

    // The pager and the refresh tick carry the current favourite.
    Click(pager->bnNext);
    QJsonObject page = LastCall(Screen, "GetPage");
    EXPECT_EQ(Param(page, "PageAction").toInt(), PageAction::Next);
    EXPECT_EQ(Param(page, "FavouriteID").toInt(), 403);
    const int drawMatches = screen->Favourites().TotalRecords;
    ASSERT_GT(drawMatches, 10);
    // The second page may be short: with 14 matches the text ends "11 - 14 of 14", with 35 it is
    // "11 - 20 of 35".
    EXPECT_EQ(pager->pnlShowing->Label()->text(),
              QStringLiteral("Showing 11 - %1 of %2").arg(std::min(20, drawMatches)).arg(drawMatches));
    // Typed but not confirmed with Return, so 3 is still pending when the refresh comes. The
    // refresh must ask for the same page with the 10 records in force and leave the typed text
    // alone; Return then puts 3 into effect.
    Type(screen->edRecords, "3");
    // The flag is set by hand around the command to stand for a refresh tick, and cleared again so
    // that the Return below counts as the user's own action.
    screen->InRefresh = true;
    screen->Command(TCommandCode::Refresh);
    screen->InRefresh = false;
    page = LastCall(Screen, "GetPage");
    EXPECT_EQ(Param(page, "PageAction").toInt(), PageAction::Same);
    EXPECT_EQ(Param(page, "RecordsPerPage").toInt(), 10);
    QTest::keyClick(screen->edRecords, Qt::Key_Return);
    EXPECT_EQ(Param(LastCall(Screen, "GetPage"), "RecordsPerPage").toInt(), 3);
    EXPECT_EQ(screen->edRecords->text(), "3");
}

TEST_F(FavouritesTest, UpdateStoresTheCriteriaShownIntoTheClickedFavourite)
{
    screen->ShowFrame();
    Choose(0);
    Type(screen->edOddsHighX, "7.25");
    Click(screen->lblLaying);
    Gateway().Clear();
    events.clear();
    // The favourite loaded is the first, the button clicked belongs to the third: the criteria
    // come from the fields on screen, the target from the row.
    Click(Row(2)->bnUpdate);
    const auto updates = Calls(Screen, "UpdateFavourite");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(Names(updates[0]), (QStringList{"Backing", "TargetFavouriteID", "SortIndex", "RecordsPerPage",
                                              "OddsLow1", "OddsLow2", "OddsLowX", "OddsHigh1", "OddsHigh2",
                                              "OddsHighX", "StartDate", "EndDate"}));
    EXPECT_EQ(Param(updates[0], "TargetFavouriteID").toInt(), 403);
    EXPECT_EQ(Param(updates[0], "Backing").toInt(), 0);
    EXPECT_EQ(Param(updates[0], "OddsHighX").toDouble(), 7.25);
    // Choosing the first favourite had already moved its past start date to today, and the date
    // shown is the one stored.
    EXPECT_EQ(Param(updates[0], "StartDate").toString(), TestDayText(0));
    EXPECT_EQ(updates[0].value("result").toInt(), 0);
    EXPECT_EQ(LastMessage(), "The search has been updated.");
    // Updating only stores: it runs no search.
    EXPECT_TRUE(Calls(Screen, "GetPage").empty());

    Choose(2);
    EXPECT_EQ(screen->edOddsHighX->text(), "7.25");
    EXPECT_TRUE(screen->rbLaying->isChecked());
    // Loading the first favourite again brings back 50 and backing, which shows that the edits
    // went to the target alone.
    Choose(0);
    EXPECT_EQ(screen->edOddsHighX->text(), "50");
    EXPECT_TRUE(screen->rbBacking->isChecked());
}

TEST_F(FavouritesTest, DeletingReloadsTheCurrentFavouriteUntilNoneIsLeft)
{
    screen->ShowFrame();
    Choose(0);
    Gateway().Clear();
    events.clear();
    // Not the loaded one: the loaded one is chosen and run again.
    Click(Row(1)->bnDelete);
    QJsonObject del = LastCall(Screen, "DeleteFavourite");
    // The request carries two ids: the row to delete and the favourite now loaded.
    EXPECT_EQ(Param(del, "TargetFavouriteID").toInt(), 402);
    EXPECT_EQ(Param(del, "FavouriteID").toInt(), 401);
    EXPECT_EQ(ListNames(), (QStringList{"Home favourites", "Draw hunters"}));
    EXPECT_EQ(Param(LastCall(Screen, "LoadFavourite"), "FavouriteID").toInt(), 401);
    EXPECT_EQ(Param(LastCall(Screen, "GetPage"), "FavouriteID").toInt(), 401);
    EXPECT_EQ(screen->vcFavourites->Selected(), 0);
    EXPECT_TRUE(screen->GridShown);
    // The reload must not hide the grid on the way, even for a moment.
    for (const TOwnerRecord& e : events)
        EXPECT_NE(e.code, TOwnerCode::GridHidden);

    // The loaded one: the server names the next current favourite.
    Gateway().Clear();
    // Row 0 is still 401, the loaded favourite. Once it is gone, 403 moves up to index 0, which
    // the next deletion relies on.
    Click(Row(0)->bnDelete);
    EXPECT_EQ(ListNames(), (QStringList{"Draw hunters"}));
    EXPECT_EQ(Param(LastCall(Screen, "GetPage"), "FavouriteID").toInt(), 403);

    // The last one: no current favourite, the grid goes and the list is detached.
    events.clear();
    Click(Row(0)->bnDelete);
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::GridHidden}));
    EXPECT_FALSE(screen->GridShown);
    EXPECT_EQ(screen->vcFavourites->parent(), nullptr);
    EXPECT_FALSE(screen->vcFavourites->isVisible());
    EXPECT_TRUE(screen->lblNoFavourites->isVisible());
    EXPECT_EQ(screen->lblNoFavourites->text(), TfmeFavourites::NoFavouritesText());
    EXPECT_TRUE(screen->lblNoFavourites->text().startsWith("You have no Favourites. \n\nPlease save your favourite"));
    const QImage none = Screenshot(host.get(), "favourites_none");
    EXPECT_GT(InkIn(none, PlaceIn(host.get(), screen->lblNoFavourites)), 100);   // the note is painted

    // Showing the screen again finds none.
    screen->HideFrame();
    // The empty list now comes from a new opening reply, not from what the screen remembered.
    screen->ShowFrame();
    EXPECT_EQ(screen->vcFavourites->parent(), nullptr);
    EXPECT_TRUE(screen->lblNoFavourites->isVisible());
    EXPECT_FALSE(screen->bnSelectionNext->isVisible());
}

TEST_F(FavouritesTest, RightClicksOnARowAskForHelpAndDeleteNothing)
{
    screen->ShowFrame();
    struct TCase {
        // A function and not a pointer, because the row is looked up anew on each turn of the
        // loop.
        std::function<QWidget*(TfmeFavouriteRow*)> control;
        const char* keyword;
    };
    const TCase cases[] = {
        {[](TfmeFavouriteRow* r) { return r->bnDelete; }, "Delete Favourite"},
        {[](TfmeFavouriteRow* r) { return r->bnUpdate; }, "Update Favourite"},
        {[](TfmeFavouriteRow* r) { return r->lblFavourite; }, "Favourite"},
        {[](TfmeFavouriteRow* r) { return r->lblDots; }, "Favourite"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.keyword);
        TfmeFavouriteRow* row = Row(1);
        ASSERT_TRUE(row);
        events.clear();
        Click(c.control(row), Qt::RightButton);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, TOwnerCode::Help);
        // The sender is the row as a whole, whichever of its controls was clicked.
        EXPECT_EQ(events[0].sender, row);
        EXPECT_EQ(events[0].keyword, c.keyword);
    }
    // The gateway's record is not cleared in the loop, so these checks cover all four clicks.
    EXPECT_TRUE(Calls(Screen, "DeleteFavourite").empty());
    EXPECT_TRUE(Calls(Screen, "UpdateFavourite").empty());
    EXPECT_TRUE(Calls(Screen, "LoadFavourite").empty());
    EXPECT_EQ(ListNames().size(), 3);

    events.clear();
    Click(screen->lblSelection, Qt::RightButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyword, "Selection List");
}

TEST_F(FavouritesTest, ASearchSavedOnTheSearchScreenIsListedAndRuns)
{
    // Markup, an ampersand and quotes: the name must survive saving and listing unchanged, and the
    // label must show it as plain text instead of rendering the tags.
    const QString name = QStringLiteral("<i>Mine</i> & \"yours\"");
    // Saved before the screen opens, because the list is filled from the opening reply.
    SaveSearches({name}, true, "6");
    screen->ShowFrame();
    ASSERT_EQ(ListNames().size(), 4);
    EXPECT_EQ(ListNames()[3], name);
    ASSERT_TRUE(Row(3));
    EXPECT_EQ(Row(3)->lblFavourite->text(), name);
    EXPECT_EQ(Row(3)->lblFavourite->textFormat(), Qt::PlainText);
    Choose(3);
    EXPECT_EQ(Param(LastCall(Screen, "LoadFavourite"), "FavouriteID").toInt(), 404);
    EXPECT_TRUE(screen->rbLaying->isChecked());
    EXPECT_EQ(screen->edOddsHighX->text(), "6");
    EXPECT_EQ(Param(LastCall(Screen, "GetPage"), "Backing").toInt(), 0);
    const QImage shown = Screenshot(host.get(), "favourites_screen");
    // The loaded favourite's rows are painted.
    auto* row = FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search, 0));
    ASSERT_TRUE(row);
    EXPECT_GT(InkIn(shown, PlaceIn(host.get(), row->lblHome)), 20);
}

TEST_F(FavouritesTest, ScrollButtonsShowOnlyWhileTheListNeedsThem)
{
    QStringList names;
    // Twelve saved names and the three already stored make the 15 expected below.
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("Saved %1").arg(i);
    SaveSearches(names);
    screen->ShowFrame();
    // Lets pending events run before the scroll state is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(ListNames().size(), 15);
    EXPECT_TRUE(screen->vcFavourites->ScrollNeeded());
    EXPECT_TRUE(screen->bnSelectionNext->isVisible());
    EXPECT_TRUE(screen->bnSelectionPrior->isVisible());
    events.clear();
    Click(screen->bnSelectionNext, Qt::RightButton);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, TOwnerCode::Help);
    EXPECT_EQ(events[0].keyword, "Favourites Scroll Buttons");
    // The right click asked for help and must not have scrolled.
    EXPECT_EQ(screen->vcFavourites->TopIndex(), 0);
    // The buttons move the list by one row.
    EXPECT_EQ(screen->vcFavourites->TopIndex(), 0);
    Click(screen->bnSelectionNext);
    EXPECT_EQ(screen->vcFavourites->TopIndex(), 1);
    Click(screen->bnSelectionNext);
    Click(screen->bnSelectionPrior);
    // Down twice and up once: 0, 1, 2, then back to 1.
    EXPECT_EQ(screen->vcFavourites->TopIndex(), 1);

    // Hiding clears the list; the closing request carries nothing.
    Gateway().Clear();
    screen->HideFrame();
    EXPECT_EQ(screen->vcFavourites->ItemCount(), 0);
    const auto closes = Calls(Screen, "Close");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_TRUE(Names(closes[0]).isEmpty());
}

TEST_F(FavouritesTest, ServerCodesLeaveTheScreenAsItWas)
{
    screen->ShowFrame();
    Choose(0);
    // The state to compare with after each refused request.
    const QString start = screen->dtStart->text();
    const QString showing = pager->pnlShowing->Label()->text();
    ASSERT_EQ(CountOf(GridRowType::Search), 10);

    struct TCase {
        const char* method;
        std::function<void()> act;
    };
    // Each refused request must leave things as they were, so every case starts from the same
    // screen with the first favourite loaded.
    const TCase cases[] = {
        {"LoadFavourite", [&] { Choose(1); }},
        {"UpdateFavourite", [&] { Click(Row(1)->bnUpdate); }},
        {"DeleteFavourite", [&] { Click(Row(1)->bnDelete); }},
        {"GetPage", [&] { Click(pager->bnNext); }},
        {"ToggleShortlist", [&] { Click(FrameOf<TfmeSearchRow>(IndexOf(GridRowType::Search))->bnWin); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.method);
        events.clear();
        Gateway().Clear();
        // Makes the gateway answer the next request with this result code, so it is set just
        // before the action.
        Gateway().Next({{"result", 43}});
        c.act();
        // Shows that the request was really sent, so the message below is the answer to it.
        EXPECT_EQ(LastCall(Screen, c.method).value("name").toString(), c.method);
        EXPECT_EQ(LastMessage(), "That record is no longer available.");
        EXPECT_EQ(ListNames().size(), 3);
        EXPECT_EQ(CountOf(GridRowType::Search), 10);
        EXPECT_EQ(pager->pnlShowing->Label()->text(), showing);
        EXPECT_EQ(screen->dtStart->text(), start);
    }

    // A list row whose id is not a number fails the filling.
    screen->Favourites().Favourites = PackRows({{"401", "Fine"}, {"x1", "Broken"}});
    screen->Favourites().FavouriteCount = 2;
    screen->vcFavourites->Clear();
    // Called directly, so that the exception arrives here and does not have to pass through Qt's
    // event handling.
    EXPECT_THROW(screen->ShowFavouritesList(), EConvertError);
}

}  // namespace
