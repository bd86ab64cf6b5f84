// The client frame, the member area and the main window against the test gateway: the owner
// events the client frame dispatches, the member menu built from the server bits and its first
// screen, moving between screens through the menu, leaving the area when servers go, the result
// list under the member panel with its help pages and records edits, the status bar's fade and
// blink, the room made for the help panel, and a whole run from login to log-out with a picture
// of the main window.
#include "app_session.h"
#include "main_window.h"
#include "shared_grid.h"
#include "support_browser.h"
#include "support_pdf.h"
#include "support_picture.h"
#include "support_wait.h"

#include "uFormTools.h"
#include "uiBase.h"
#include "uiCustomer.h"
#include "uiEntry.h"
#include "uiGrid.h"
#include "uiGridHeader.h"
#include "uHTMLHint.h"
#include "uiHistory.h"
#include "uiMain.h"
#include "uiMember.h"
#include "uiMenuCaption.h"
#include "uiMenuOption.h"
#include "uMaster.h"
#include "uiFinalizedHeader.h"
#include "uiFinalizedRow.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiHistoryHeader.h"
#include "uiHistoryRow.h"
#include "uiOverview.h"
#include "uiOverviewHeader.h"
#include "uiOverviewRow.h"
#include "uiSearch.h"
#include "uiSearchHeader.h"
#include "uiSearchRow.h"
#include "uiShortlistHeader.h"
#include "uiShortlistRow.h"
#include "uiTeamRow.h"
#include "uqzColours.h"
#include "uqzGroupBar.h"
#include "uqzOLEControl.h"
#include "uqzSettings.h"
#include "uqzStateButton.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A member screen for the rows of the table that this client has no screen for yet: it only
// counts what its area does to it.
class TStubScreen : public TClientScreen {
public:
    // Takes the arguments a screen factory receives, in the same order, with the title added at
    // the end, so the factory lambda in StubMissingScreens can hand its own arguments straight on.
    TStubScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                TOwnerEvent OwnerEvent, QString title)
        : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent)), title_(std::move(title))
    {
    }
    void ShowFrame() override
    {
        ++shows;
        TClientScreen::ShowFrame();
    }
    void HideFrame() override
    {
        ++hides;
        // SkipClose has to be copied while the screen is being hidden, because the flag is false
        // again by the time a test can look.
        // LosingTheServerOfTheScreenOnShowLeavesWithoutClosingIt relies on this: it expects
        // skippedClose true and SkipClose false after the area has been left.
        skippedClose = SkipClose;
        TClientScreen::HideFrame();
    }
    // Codes are kept in order of arrival and the base version is not called, so a test can compare
    // the whole vector and notice an extra or a missing command.
    void Command(int Code) override { commands.push_back(Code); }
    void GetTitle(QString& Title) override { Title = title_; }

    int shows = 0, hides = 0;
    // Overwritten by each hide, so it describes the latest one.
    bool skippedClose = false;
    std::vector<int> commands;

private:
    QString title_;
};

// One event as it came out of the client frame. The keyword is copied at that moment, since a
// sender's keyword can be changed or emptied afterwards; the sender is a bare pointer, kept for
// comparison and not owned.
struct TEvent {
    QObject* sender;
    int code;
    QString keyword;
};

// Server bits: n is up when bit n - 2 is set.
constexpr int Primary = 0x01, Trade = 0x02, Profile = 0x04, Performance = 0x08;

// Presses and releases on the button's Face widget, not on the TStateButton around it. The point
// is in Face's own coordinates, and the events are delivered before the call returns, so tests
// check the effect on the next line.
void Click(TStateButton* b, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(b->Face(), button, {}, b->Face()->rect().center());
}

// Lists captions and options together in menu order, the entries of folded groups included. With
// the three member servers up that makes 12 texts: 3 captions and 9 options, even while
// Performance is folded.
QStringList MenuTexts(TfmeMember* area)
{
    QStringList texts;
    for (int i = 0; i < area->menuScreens->ItemCount(); ++i)
        texts << area->menuScreens->Text(i);
    return texts;
}

// Fixture for the client frame without a main window. A plain host widget stands where the form
// would be, and what the frame passes upwards is collected in events. A test sets the gateway's
// settings and the screen factories first, then calls Build, then LogIn: the member area's screens
// exist as soon as the frame is built, so a factory changed later has no effect on them.
class ShellTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        // Has to be in place before a test opens the help panel, so that the panel's browser is
        // the test's TInstantBrowser.
        SetBrowserFactory([](QWidget* parent) { return new TInstantBrowser(parent); });
        tools = std::make_unique<TFormTools>();
        // The factory table is shared by the whole process. This copy lets TearDown undo whatever
        // rows a test empties or stubs, so that the next test starts from the same table.
        saved = TfmeMember::ScreenFactories();
    }
    void TearDown() override
    {
        // Deleting the host deletes the client frame with it, as its child, while the form tools,
        // the factories and the browser factory it was built with are still in place. From here on
        // the frame pointer dangles.
        host.reset();
        TfmeMember::ScreenFactories() = saved;
        tools.reset();
        SetBrowserFactory({});
        SetWorkAreaSource({});
        AppSessionTest::TearDown();
    }

    // Every screen the client lacks, and those named, become stubs, so that every menu entry
    // opens something.
    void StubMissingScreens(std::initializer_list<TMemberScreen> forced = {})
    {
        // Emptying a row is enough to force a stub, because the loop below fills the empty rows
        // and leaves the others alone.
        for (TMemberScreen s : forced)
            TfmeMember::ScreenFactories()[size_t(s)] = nullptr;
        // Position in this list is the numeric value of TMemberScreen: 0 is Remuneration, 6 is
        // Overview, 8 is Search. A new or moved enumerator needs its title at the same place here,
        // or stubs report another screen's title.
        const char* titles[MemberScreenCount] = {"Remuneration", "Favourites", "Details", "Shortlist", "Finalized",
                                                 "Analysis",     "Overview",   "History", "Search"};
        for (int i = 0; i < MemberScreenCount; ++i) {
            auto& row = TfmeMember::ScreenFactories()[size_t(i)];
            if (row)
                continue;
            // Captured by value in the lambda, which stays in the table and runs later, during
            // Build, when this loop's variables are gone.
            const QString title = QString::fromLatin1(titles[i]);
            row = [title](QObject* o, QWidget* p, TAlign a, TZVKMaster* m, TfmeGrid* g, TOwnerEvent e) {
                return new TStubScreen(o, p, a, m, g, std::move(e), title);
            };
        }
    }

    // Makes the host and the frame inside it, with the host as both owner and parent, and waits
    // until the window is really on the screen, because the tests check isVisible and send mouse
    // clicks. A failed ASSERT in this helper, as in LogIn, returns from the helper alone and not
    // from the test that called it.
    void Build()
    {
        host = std::make_unique<QWidget>();
        host->resize(661, 580);
        frame = new TfmeClientBase(host.get(), host.get());
        // Connected before the host is shown, so events raised during showing are recorded as
        // well. Tests that count events therefore clear the list first.
        frame->OnOwnerEvent = [this](QObject* s, int c) { events.push_back({s, c, HelpKeyword(s)}); };
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    // Logs in without the login panel: the name and password go straight into the entry area's
    // request object, the request runs, and then LoggedIn is raised with the entry area as sender.
    // The request is finished when RunRequest returns, which is why Result can be read on the next
    // line. Success here means that the server accepted the member, not that the member area is on
    // show; NoServerForMembersLeavesTheAreaOnShow uses that difference.
    void LogIn(const char* name = "demo", const char* password = "demo")
    {
        TfmeEntry* entry = frame->EntryArea;
        entry->Master->MemberName = QString::fromLatin1(name);
        entry->Master->Password = QString::fromLatin1(password);
        entry->RunRequest([&] { entry->Master->Login(); });
        ASSERT_EQ(entry->Master->Result, 0);
        frame->HandleEvent(entry, TOwnerCode::LoggedIn);
    }
    TfmeMember* Member() const { return frame->MemberArea; }
    // Gives null when the screen is a real one, so a test that wants the stub's counters has to
    // name the screen in StubMissingScreens before Build.
    TStubScreen* Stub(TMemberScreen s) const { return dynamic_cast<TStubScreen*>(Member()->Screen(s)); }
    bool HasEvent(int code) const
    {
        // Looks at what has arrived since the list was last cleared, not at the latest event
        // alone.
        for (const TEvent& e : events)
            if (e.code == code)
                return true;
        return false;
    }
    QString SessionMember()
    {
        // Reads the newest session on the gateway. No session at all gives "?", while a session
        // with nobody logged in gives an empty string, so a test that expects an empty result also
        // proves that the session is still there.
        const QJsonArray sessions = Gateway().Sessions();
        return sessions.isEmpty() ? QStringLiteral("?") : sessions.last().toObject().value("member").toString();
    }

    std::unique_ptr<TFormTools> tools;
    std::array<TfmeMember::TScreenFactory, MemberScreenCount> saved;
    std::unique_ptr<QWidget> host;
    // Owned by host, and valid from Build until host is reset.
    TfmeClientBase* frame = nullptr;
    std::vector<TEvent> events;
    // Keeps the messages and quit requests, which the failed connection test counts.
    TRecordingPresenter presenter;
};

}  // namespace

// ---- the client frame's dispatch ----

TEST_F(ShellTest, TheClientFrameStartsOnTheEntryAreaAndBuildsAllThree)
{
    Build();
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
    EXPECT_TRUE(VisibleFlag(frame->EntryArea));
    EXPECT_FALSE(VisibleFlag(frame->MemberArea));
    EXPECT_FALSE(VisibleFlag(frame->CustomerArea));
    EXPECT_EQ(frame->EntryArea->parentWidget(), frame->pnlArea);
    // The Details screen exists and sits in the member area's panel before anybody has logged in:
    // screens are made together with the frame.
    EXPECT_EQ(frame->MemberArea->Screen(TMemberScreen::Details)->parentWidget(), frame->MemberArea->pnlScreen);
    // Three areas are built, yet the gateway has seen a single session start.
    EXPECT_EQ(Gateway().Sessions().size(), 1);
}

TEST_F(ShellTest, OwnerEventsReachTheirHandlers)
{
    Build();
    // A bare QObject will do as sender, since the help keyword can be attached to any object.
    QObject sender;
    SetHelpKeyword(&sender, QStringLiteral("Kept"));

    // Passed to the main form with the sender unchanged.
    for (int code : {TOwnerCode::StatusMessage, TOwnerCode::MiniMode, TOwnerCode::HideLogout, TOwnerCode::ShowLogout}) {
        SCOPED_TRACE(code);
        // Emptied for each code, so that a size of exactly 1 shows the event was passed on once
        // and not repeated.
        events.clear();
        frame->HandleEvent(&sender, code);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].sender, &sender);
        EXPECT_EQ(events[0].code, code);
        // The keyword was read while the event was being delivered, so this proves the text is
        // still on the sender when the main form gets to see it.
        EXPECT_EQ(events[0].keyword, QStringLiteral("Kept"));
        EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
    }

    // Neither passed on nor acted on.
    events.clear();
    frame->HandleEvent(&sender, TOwnerCode::RefreshFunds);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);

    // 121 goes down to the current area (the entry area arms its login).
    EXPECT_FALSE(frame->EntryArea->LoginEnabled);
    frame->HandleEvent(frame, TOwnerCode::Activated);
    EXPECT_TRUE(frame->EntryArea->LoginEnabled);

    // 124 with the entry area current: no switch, and the entry area does nothing with it.
    frame->HandleEvent(frame, TOwnerCode::NoServerLeft);
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);

    // 100 opens the help panel on the sender's keyword.
    SetHelpKeyword(&sender, QStringLiteral("Getting Help"));
    frame->HandleEvent(&sender, TOwnerCode::Help);
    EXPECT_EQ(frame->HelpKeywordAsked(), QStringLiteral("Getting Help"));
    EXPECT_TRUE(frame->HelpVisible());
    // The keyword and the visible flag are set at once, but the panel opens over time. Waiting for
    // its end, and for the browser to exist, keeps the test from tearing the frame down halfway
    // through.
    ASSERT_TRUE(RunUntil([&] { return !frame->HelpBusy() && frame->HelpBrowser(); }));
}

TEST_F(ShellTest, LoginLogOutAndEjectionSwitchAreas)
{
    Build();
    LogIn();
    EXPECT_EQ(frame->GetCurrentArea(), frame->MemberArea);
    EXPECT_TRUE(VisibleFlag(frame->MemberArea));
    EXPECT_FALSE(VisibleFlag(frame->EntryArea));
    EXPECT_TRUE(HasEvent(TOwnerCode::ShowLogout));
    EXPECT_EQ(SessionMember(), QStringLiteral("demo"));

    // 114: the entry area is shown and logs the member out.
    Gateway().Clear();
    // The gateway's request list was emptied just before, so the calls examined below belong to
    // this log-out alone.
    frame->HandleEvent(frame, TOwnerCode::Logout);
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
    EXPECT_FALSE(VisibleFlag(frame->MemberArea));
    EXPECT_TRUE(SessionMember().isEmpty());
    // The member area closed its screen and its server screen (3.1) before the log-out went out.
    const QList<QByteArray> calls = Calls(Gateway().Requests());
    ASSERT_TRUE(calls.contains("3.1")) << calls.join(' ').constData();
    // True when at least one call follows 3.1. With two calls, index 0 passes because 0 < 1, while
    // 3.1 as the last call would give 1 < 1 and fail.
    EXPECT_LT(calls.indexOf("3.1"), calls.size() - 1);

    // 125 ends the same way.
    LogIn();
    ASSERT_EQ(frame->GetCurrentArea(), frame->MemberArea);
    frame->HandleEvent(Member(), TOwnerCode::SessionEjected);
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
    EXPECT_TRUE(SessionMember().isEmpty());

    // 124 from the member area: back to the entry area, still logged in on the server.
    LogIn();
    frame->HandleEvent(Member(), TOwnerCode::NoServerLeft);
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
}

TEST_F(ShellTest, ANewMemberIsHeldOnTheDetailsScreen)
{
    Build();
    // Joined is raised directly, with no login before it, so the member area opens for somebody
    // who has no account yet.
    frame->HandleEvent(frame->EntryArea, TOwnerCode::Joined);
    ASSERT_EQ(frame->GetCurrentArea(), frame->MemberArea);
    EXPECT_TRUE(Member()->NewMember());
    EXPECT_EQ(Member()->CurrentScreen(), Member()->Screen(TMemberScreen::Details));
    // The restricted menu holds two texts, the Profile caption and the one option under it,
    // although the gateway's servers would allow 12.
    EXPECT_EQ(MenuTexts(Member()), (QStringList{"Profile", "Details"}));
    EXPECT_FALSE(VisibleFlag(Member()->pnlMetrics));
    EXPECT_FALSE(VisibleFlag(Member()->pnlCurrency));
    EXPECT_FALSE(HasEvent(TOwnerCode::ShowLogout));
    EXPECT_EQ(Member()->lblTitle->text(), QStringLiteral("Details"));

    // Account created: the whole menu, the metrics and the log-out button; a steady message.
    events.clear();
    Member()->AreaEvent(Member()->Screen(TMemberScreen::Details), TOwnerCode::AccountCreated);
    EXPECT_FALSE(Member()->NewMember());
    EXPECT_EQ(MenuTexts(Member()).size(), 12);
    EXPECT_TRUE(VisibleFlag(Member()->pnlMetrics));
    EXPECT_TRUE(HasEvent(TOwnerCode::ShowLogout));
    ASSERT_FALSE(events.empty());
    // The message has to be the last event, after ShowLogout.
    EXPECT_EQ(events.back().code, TOwnerCode::StatusMessage);
    EXPECT_EQ(events.back().keyword, QStringLiteral("Your account was created successfully."));
    // Context 0 marks a steady message; the main window's tests use -1 for one that blinks.
    EXPECT_EQ(HelpContext(Member()), 0);
}

// ---- the member menu ----

TEST_F(ShellTest, TheMenuFollowsTheServerBitsAndChoosesTheFirstScreen)
{
    // Without names, the real screens stay and just the empty rows get stubs, so the first screen
    // of each case exists whatever this client implements.
    StubMissingScreens();
    const struct {
        const char* name;
        int flags;
        QStringList menu;
        TMemberScreen first;
    } cases[] = {
        {"all",
         Primary | Trade | Profile | Performance,
         {"Profile", "Overview", "History", "Details", "Trade", "Favourites", "Search", "Shortlist", "Finalized",
          "Performance", "Analysis", "Remuneration"},
         TMemberScreen::Overview},
        {"trade and performance",
         Primary | Trade | Performance,
         {"Trade", "Favourites", "Search", "Shortlist", "Finalized", "Performance", "Analysis", "Remuneration"},
         TMemberScreen::Favourites},
        {"performance only", Primary | Performance, {"Performance", "Analysis", "Remuneration"}, TMemberScreen::Analysis},
    };
    // The flags come to 15, 11 and 9. The first screen goes by the first group present: Overview
    // with Profile up, Favourites when Profile is down and Trade is up, Analysis when Performance
    // alone is left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before Build and LogIn, so that the login's replies already carry this case's server
        // word.
        Gateway().SetSettings({{"server_flags", c.flags}});
        Build();
        LogIn();
        ASSERT_EQ(frame->GetCurrentArea(), frame->MemberArea);
        EXPECT_EQ(MenuTexts(Member()), c.menu);
        EXPECT_EQ(Member()->MenuCount(), c.menu.size());
        EXPECT_EQ(Member()->CurrentScreen(), Member()->Screen(c.first));
        EXPECT_EQ(Member()->LastServerFlags(), c.flags);
        QString title;
        if (auto* screen = qobject_cast<TZVKScreen*>(Member()->CurrentScreen()))
            screen->GetTitle(title);
        // Without this check, the comparison below would also pass if both titles were empty.
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(Member()->lblTitle->text(), title);
        // Deletes this case's frame, so the next Build starts with no menu, screen or server word
        // left over. Member() must not be used until then.
        host.reset();
    }
    // The indexes of the last case: captions and options share one numbering from 0.
    Gateway().SetSettings({{"server_flags", Primary | Performance}});
    Build();
    LogIn();
    // The caption takes 0 and its options 1 and 2. Entries that are not in the menu, captions and
    // options alike, give -1.
    EXPECT_EQ(Member()->MenuIndex(TMenuEntry::Performance), 0);
    EXPECT_EQ(Member()->MenuIndex(TMenuEntry::Analysis), 1);
    EXPECT_EQ(Member()->MenuIndex(TMenuEntry::Remuneration), 2);
    EXPECT_EQ(Member()->MenuIndex(TMenuEntry::Overview), -1);
    EXPECT_EQ(Member()->MenuIndex(TMenuEntry::Profile), -1);
}

TEST_F(ShellTest, NoServerForMembersLeavesTheAreaOnShow)
{
    Gateway().SetSettings({{"server_flags", Primary}});
    Build();
    LogIn();
    // LogIn did raise LoggedIn, yet with the Primary bit alone there is nothing to fill a menu
    // with, and the frame ends on the entry area.
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
    EXPECT_EQ(Member()->MenuCount(), 0);
    EXPECT_EQ(Member()->CurrentScreen(), nullptr);
}

TEST_F(ShellTest, AnUnchangedServerWordLeavesTheMenuAlone)
{
    Build();
    LogIn();
    // The item's frame serves as a mark of identity: the same pointer after the event means the
    // same menu item. It must not be null, since two nulls would compare equal.
    TVirtualFrame* first = Member()->menuScreens->GetItem(0).Frame;
    ASSERT_NE(first, nullptr);
    const int flags = Member()->LastServerFlags();
    Member()->AreaEvent(Member(), TOwnerCode::ServerSetChanged);
    EXPECT_EQ(Member()->LastServerFlags(), flags);
    EXPECT_EQ(Member()->menuScreens->GetItem(0).Frame, first);   // not cleared and rebuilt
}

TEST_F(ShellTest, MovingBetweenScreensThroughTheMenu)
{
    Build();
    LogIn();
    TfmeMember* area = Member();
    // The screens this client has: Details under Profile, Remuneration under Performance.
    auto option = [&](TMenuEntry e) {
        // The index is looked up at each use, because positions depend on the menu as it is now.
        // An absent entry is reported and gives null before GetItem could see -1. EXPECT is used
        // since an ASSERT cannot stand in a lambda that returns a value.
        const int index = area->MenuIndex(e);
        EXPECT_GE(index, 0);
        return index < 0 ? nullptr : dynamic_cast<TMenuOption*>(area->menuScreens->GetItem(index).Frame);
    };
    ASSERT_NE(option(TMenuEntry::Details), nullptr);
    Click(option(TMenuEntry::Details)->bnOption);
    EXPECT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::Details));
    EXPECT_EQ(area->lblTitle->text(), QStringLiteral("Details"));
    EXPECT_TRUE(area->Screen(TMemberScreen::Details)->isVisible());

    // The gateway keeps Performance folded away at first: its caption unfolds it.
    const int performance = area->MenuIndex(TMenuEntry::Performance);
    // Makes sure the group really starts folded, so that the click below is what unfolds it.
    ASSERT_TRUE(area->menuScreens->IsContracted(performance, 0));
    auto* caption = dynamic_cast<TMenuCaption*>(area->menuScreens->GetItem(performance).Frame);
    ASSERT_NE(caption, nullptr);
    QTest::mouseClick(caption->pnlCaption, Qt::LeftButton);
    ASSERT_FALSE(area->menuScreens->IsContracted(performance, 0));
    // Asked for after its group has been unfolded, so that there is an option on show to click.
    ASSERT_NE(option(TMenuEntry::Remuneration), nullptr);
    // Leaves just the calls made by the change of screen, the closing of Details and the opening
    // of Remuneration.
    Gateway().Clear();
    Click(option(TMenuEntry::Remuneration)->bnOption);
    EXPECT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::Remuneration));
    EXPECT_EQ(area->lblTitle->text(), QStringLiteral("Remuneration"));
    EXPECT_FALSE(VisibleFlag(area->Screen(TMemberScreen::Details)));
    const QList<QByteArray> calls = Calls(Gateway().Requests());
    EXPECT_TRUE(calls.contains("7.1")) << calls.join(' ').constData();    // Details closed
    EXPECT_TRUE(calls.contains("13.2")) << calls.join(' ').constData();   // Remuneration opened

    // Right clicks ask for the item's help word; the client frame opens the help panel on it.
    auto* trade = dynamic_cast<TMenuCaption*>(area->menuScreens->GetItem(area->MenuIndex(TMenuEntry::Trade)).Frame);
    ASSERT_NE(trade, nullptr);
    // Checks the keyword at once and then lets the panel finish, so the next right click does not
    // arrive while the panel is still busy with this one.
    const auto askHelp = [&](QWidget* target, QPoint at, const char* expected) {
        SCOPED_TRACE(expected);
        QTest::mouseClick(target, Qt::RightButton, {}, at);
        EXPECT_EQ(frame->HelpKeywordAsked(), QString::fromLatin1(expected));
        EXPECT_TRUE(RunUntil([&] { return !frame->HelpBusy(); }));
    };
    askHelp(trade->pnlCaption, trade->pnlCaption->rect().center(), "Trade Server");
    // The menu list carries the clicked item's word as its own help keyword, which is how one
    // sender can ask for help on many items.
    EXPECT_EQ(HelpKeyword(area->menuScreens), QStringLiteral("Trade Server"));
    TStateButton* details = option(TMenuEntry::Details)->bnOption;
    askHelp(details->Face(), details->Face()->rect().center(), "Details Screen");
    // The title and the logo give help on the current screen.
    askHelp(area->pnlTitle, QPoint(100, 5), "Remuneration Screen");
    askHelp(area->pnlIcon, QPoint(60, 60), "Remuneration Screen");
    EXPECT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::Remuneration));   // help opens no screen

    // A left click on a caption folds its group away; the state survives a log-out and login.
    QTest::mouseClick(trade->pnlCaption, Qt::LeftButton);
    EXPECT_TRUE(area->menuScreens->IsContracted(area->MenuIndex(TMenuEntry::Trade), 0));
    frame->HandleEvent(frame, TOwnerCode::Logout);
    LogIn();
    EXPECT_TRUE(area->menuScreens->IsContracted(area->MenuIndex(TMenuEntry::Trade), 0));
    // Profile was not touched and is still open, and Performance, folded at first, is still
    // unfolded: both directions of the change survive, not just the folding.
    EXPECT_FALSE(area->menuScreens->IsContracted(area->MenuIndex(TMenuEntry::Profile), 0));
    EXPECT_FALSE(area->menuScreens->IsContracted(area->MenuIndex(TMenuEntry::Performance), 0));
}

// Members log in one after the other on the same client: each finds the screens as they left
// them, never as the member before left them.
TEST_F(ShellTest, TheNextMemberStartsFromTheirOwnSettings)
{
    Build();
    const auto overview = [&] { return static_cast<TfmeOverview*>(Member()->Screen(TMemberScreen::Overview)); };
    const auto search = [&] { return static_cast<TfmeSearch*>(Member()->Screen(TMemberScreen::Search)); };
    const auto sortShown = [&] {
        return static_cast<TfmeGridHeader*>(Member()->Grid->gdMain->OuterHeader())->pnlSort->Label()->text();
    };
    const auto openSearch = [&] {
        auto* option = dynamic_cast<TMenuOption*>(
            Member()->menuScreens->GetItem(Member()->MenuIndex(TMenuEntry::Search)).Frame);
        ASSERT_NE(option, nullptr);
        Click(option->bnOption);
        ASSERT_EQ(Member()->CurrentScreen(), search());
    };
    const auto type = [](QAbstractSpinBox* edit, const char* text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    const struct TSeen {
        QString sort;
        bool logOdds;
        QString oddsHigh1;
        bool laying;
    } fresh{QStringLiteral("Played ascending"), false, QStringLiteral("50"), false},
        demos{QStringLiteral("Home descending"), true, QStringLiteral("3"), true};
    // The Overview as the member area opens it, then the Search.
    const auto expectSeen = [&](const TSeen& expected) {
        EXPECT_EQ(sortShown().toStdString(), expected.sort.toStdString());
        EXPECT_EQ(overview()->cbLogOdds->isChecked(), expected.logOdds);
        openSearch();
        EXPECT_EQ(search()->edOddsHigh1->text().toStdString(), expected.oddsHigh1.toStdString());
        EXPECT_EQ(search()->rbLaying->isChecked(), expected.laying);
    };

    LogIn();
    ASSERT_EQ(Member()->CurrentScreen(), overview());
    ASSERT_EQ(sortShown(), fresh.sort);
    auto* header = static_cast<TfmeOverviewHeader*>(Member()->Grid->gdMain->Header());
    Click(header->bnHome);
    Click(header->bnHome);
    ASSERT_EQ(sortShown(), demos.sort);
    ClickWidget(overview()->cbLogOdds);
    ASSERT_TRUE(overview()->cbLogOdds->isChecked());
    openSearch();
    type(search()->edOddsHigh1, "3");
    ClickWidget(search()->lblLaying);
    ASSERT_TRUE(search()->rbLaying->isChecked());
    frame->HandleEvent(frame, TOwnerCode::Logout);

    LogIn("alice", "wonder1");
    {
        SCOPED_TRACE("alice after demo");
        expectSeen(fresh);
    }
    frame->HandleEvent(frame, TOwnerCode::Logout);

    // demo comes back to the screens as demo left them.
    LogIn();
    SCOPED_TRACE("demo again");
    expectSeen(demos);
}

// The Print button of the list prints a job named after the program and the screen shown.
TEST_F(ShellTest, APrintedListIsNamedAfterItsScreen)
{
    Build();
    LogIn();
    TfmeMember* area = Member();
    QTemporaryDir dir;
    auto printedTitle = [&](const QString& name) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name + QStringLiteral(".pdf")));
        area->Grid->Printer = &printer;
        auto* pager = qobject_cast<TfmeGridHeader*>(area->Grid->gdMain->OuterHeader());
        EXPECT_NE(pager, nullptr);
        if (pager)
            Click(pager->bnPrint);
        area->Grid->Printer = nullptr;
        QFile pdf(printer.outputFileName());
        EXPECT_TRUE(pdf.open(QIODevice::ReadOnly)) << name.toStdString();
        return ReadPdfPage(pdf.readAll()).Title.toStdString();
    };
    ASSERT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::Overview));
    EXPECT_EQ(printedTitle(QStringLiteral("overview")), "Kestrano - Overview");
    const int history = area->MenuIndex(TMenuEntry::History);
    ASSERT_GE(history, 0);
    auto* option = dynamic_cast<TMenuOption*>(area->menuScreens->GetItem(history).Frame);
    ASSERT_NE(option, nullptr);
    Click(option->bnOption);
    ASSERT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::History));
    EXPECT_EQ(printedTitle(QStringLiteral("history")), "Kestrano - History");
}

TEST_F(ShellTest, AMenuEntryWithoutAScreenStaysListedAndOpensNothing)
{
    // Emptied before Build, so the area is built with no Search screen while the server bits still
    // put Search in the menu.
    TfmeMember::ScreenFactories()[size_t(TMemberScreen::Search)] = nullptr;
    Build();
    LogIn();
    TfmeMember* area = Member();
    ASSERT_EQ(area->Screen(TMemberScreen::Search), nullptr);
    ASSERT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::Overview));
    EXPECT_TRUE(MenuTexts(area).contains(QStringLiteral("Search")));
    auto* search = dynamic_cast<TMenuOption*>(area->menuScreens->GetItem(area->MenuIndex(TMenuEntry::Search)).Frame);
    ASSERT_NE(search, nullptr);
    // Everything the login asked is dropped, so an empty list after the click means that the click
    // itself sent nothing.
    Gateway().Clear();
    Click(search->bnOption);
    // Overview stays, shown and titled, and nothing was asked of the server.
    EXPECT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::Overview));
    EXPECT_TRUE(area->Screen(TMemberScreen::Overview)->isVisible());
    EXPECT_EQ(area->lblTitle->text(), QStringLiteral("Overview"));
    EXPECT_TRUE(Calls(Gateway().Requests()).isEmpty()) << Calls(Gateway().Requests()).join(' ').constData();
}

TEST_F(ShellTest, TheTitleButtonsCommandTheCurrentScreen)
{
    // Overview is the first screen after login. Forcing a stub there puts a recorder behind the
    // title buttons without having to open another screen.
    StubMissingScreens({TMemberScreen::Overview});
    Build();
    LogIn();
    TfmeMember* area = Member();
    TStubScreen* overview = Stub(TMemberScreen::Overview);
    ASSERT_TRUE(overview && area->CurrentScreen() == overview);
    // The buttons appear because the screen on show asks for them. The events are raised with the
    // stub as sender, as the screen itself would raise them.
    area->AreaEvent(overview, TOwnerCode::CloseShown);
    area->AreaEvent(overview, TOwnerCode::ScrollShown);
    EXPECT_TRUE(area->bnClose->isVisible());
    EXPECT_TRUE(area->bnScrollNext->isVisible());
    Click(area->bnClose);
    Click(area->bnScrollPrior);
    Click(area->bnScrollNext);
    // Comparing the whole vector checks the order and that each click sent exactly one command.
    EXPECT_EQ(overview->commands, (std::vector<int>{TCommandCode::CloseDetail, TCommandCode::ScrollBack,
                                                    TCommandCode::ScrollForward}));
    area->AreaEvent(overview, TOwnerCode::CloseHidden);
    area->AreaEvent(overview, TOwnerCode::ScrollHidden);
    EXPECT_FALSE(VisibleFlag(area->bnClose));
    EXPECT_FALSE(VisibleFlag(area->bnScrollPrior));
}

TEST_F(ShellTest, LosingTheServerOfTheScreenOnShowLeavesWithoutClosingIt)
{
    StubMissingScreens({TMemberScreen::Search});
    Build();
    LogIn();
    TfmeMember* area = Member();
    // Set directly and not through the menu, since what matters here is which screen is on show
    // when its server goes.
    area->SetScreen(area->Screen(TMemberScreen::Search));
    ASSERT_EQ(area->lblTitle->text(), QStringLiteral("Search"));
    TStubScreen* search = Stub(TMemberScreen::Search);

    // Trade goes down; the next reply (a funds refresh) brings the news.
    Gateway().SetSettings({{"server_flags", Primary | Profile | Performance}});
    // The area learns of a server's loss from the reply to some request. Changing the gateway's
    // settings alone does nothing to the client; this event makes it ask.
    area->AreaEvent(area, TOwnerCode::RefreshFunds);
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
    // The screen was hidden with the skip flag on, so it did not try to close itself on a server
    // that is gone, and the flag was put back afterwards. Left on, it would make the next ordinary
    // hide skip its close too.
    EXPECT_TRUE(search->skippedClose);
    EXPECT_FALSE(search->SkipClose);

    // The same change on Overview only drops the Trade group.
    Gateway().SetSettings({{"server_flags", Primary | Trade | Profile | Performance}});
    LogIn();
    ASSERT_EQ(area->CurrentScreen(), area->Screen(TMemberScreen::Overview));
    Gateway().SetSettings({{"server_flags", Primary | Profile | Performance}});
    area->AreaEvent(area, TOwnerCode::RefreshFunds);
    EXPECT_EQ(frame->GetCurrentArea(), frame->MemberArea);
    // Seven of the 12 entries remain: the Trade caption and its four options are gone, and the
    // area stays because Overview does not depend on Trade.
    EXPECT_EQ(MenuTexts(area), (QStringList{"Profile", "Overview", "History", "Details", "Performance", "Analysis",
                                            "Remuneration"}));

    // The Primary server going leaves whatever is shown.
    Gateway().SetSettings({{"server_flags", Profile | Performance}});
    // The word is now 0x0C. Profile is still up and Overview is still on show, so nothing but the
    // missing Primary bit can be the reason for leaving.
    area->AreaEvent(area, TOwnerCode::RefreshFunds);
    EXPECT_EQ(frame->GetCurrentArea(), frame->EntryArea);
}

TEST_F(ShellTest, FundsAndMetricsAsTheServerSendsThem)
{
    Build();
    LogIn();
    TfmeMember* area = Member();
    // A reference to the area's own request object, so the figures written here are the ones
    // Refresh will show.
    TMember& m = area->MemberRequest();
    m.Profit = 12.6;
    m.FundsThisWeek = 99.9;
    m.FundsNextWeek = -3.7;
    m.HitRate = 41.5;
    m.MeanOdds = 2.456;
    m.Margin = 3.25;
    m.Percentile = 73;
    m.ServerTime = QStringLiteral("21-12-2026 13:00");
    area->RunRequest([&] { area->Refresh(); });   // outside the keep-alive: what the request object holds
    // Profit is rounded, 12.6 to 13, while the two funds figures are cut towards zero: 99.9 gives
    // 99 and -3.7 gives -3, where rounding would give 100 and -4. Hit rate, mean odds and margin
    // keep two decimals, so 2.456 becomes 2.46.
    EXPECT_EQ(area->lblProfit->text(), QStringLiteral("Profit: 13"));
    EXPECT_EQ(area->lblThisWeek->text(), QStringLiteral("This Week: 99"));
    EXPECT_EQ(area->lblNextWeek->text(), QStringLiteral("Next Week: -3"));
    EXPECT_EQ(area->lblHitRate->text(), QStringLiteral("Hit Rate: 41.50%"));
    EXPECT_EQ(area->lblMeanOdds->text(), QStringLiteral("Mean Odds: 2.46"));
    EXPECT_EQ(area->lblMargin->text(), QStringLiteral("Margin: 3.25"));
    EXPECT_EQ(area->lblPercentile->text(), QStringLiteral("Percentile: 73"));
    EXPECT_EQ(area->lblServerTime->text(), QStringLiteral("21-12-2026 13:00"));

    // The keep-alive asks again; a failed ask keeps what is shown.
    Gateway().Next({{"result", 32}});
    // Set by hand to make Refresh ask the server. The queued result 32 answers this one ask, and
    // the second ask below gets the gateway's normal reply. The flag is taken back after each call
    // so that later requests do not count as keep-alive ones.
    area->InKeepAlive = true;
    area->RunRequest([&] { area->Refresh(); });
    area->InKeepAlive = false;
    EXPECT_EQ(m.Result, 32);
    EXPECT_EQ(area->lblProfit->text(), QStringLiteral("Profit: 13"));
    area->InKeepAlive = true;
    area->RunRequest([&] { area->Refresh(); });
    area->InKeepAlive = false;
    EXPECT_EQ(m.Result, 0);
    EXPECT_NE(area->lblProfit->text(), QStringLiteral("Profit: 13"));   // the gateway's figures
}

// ---- the main window ----

class MainFormTest : public ShellTest {
protected:
    // Stands in for Build in the tests of the window: the form makes its own client frame, so
    // host, frame and events stay unused. ClientFrame is checked first because a form whose
    // connection failed has none.
    void BuildForm()
    {
        form = std::make_unique<TfrmMain>();
        ASSERT_NE(form->ClientFrame, nullptr);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        // The form goes before the base fixture removes the tools and restores the factories its
        // client frame was built with.
        form.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<TfrmMain> form;
};

TEST_F(MainFormTest, TheFormsHintHandlerShowsTheHintsOfItsControls)
{
    BuildForm();
    ASSERT_NE(form->HintHandler, nullptr);
    QWidget* hinted = nullptr;
    for (QWidget* w : form->findChildren<QWidget*>())
        if (w->isVisible() && !w->toolTip().isEmpty()) {
            hinted = w;
            break;
        }
    ASSERT_NE(hinted, nullptr);
    // The pointer comes from elsewhere in the window: where an earlier test left it may be the
    // very place, and a move to where the pointer is already moves nothing.
    const QRect area(hinted->mapTo(form.get(), QPoint(0, 0)), hinted->size());
    QPoint away;
    for (const QPoint& p : {form->rect().topLeft(), form->rect().bottomRight(), form->rect().topRight(), form->rect().bottomLeft()})
        if (!area.contains(p)) {
            away = p;
            break;
        }
    QTest::mouseMove(form.get(), away);
    QTest::mouseMove(hinted, hinted->rect().center());
    ASSERT_TRUE(RunUntil([&] { return form->HintHandler->Showing(); }));
    EXPECT_EQ(form->HintHandler->Window()->Hint(), hinted->toolTip());
    EXPECT_EQ(form->HintHandler->HintControl(), hinted);
}

TEST_F(MainFormTest, TheDesktopNamesTheWindowAfterTheProgram)
{
    // The application's name as the program entry gives it.
    const QString savedName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(ProductName);
    BuildForm();
    // What the task bar and the window list read: the window system writes the window's title
    // followed by the application's name, or the title alone when the two are one.
    const QString title = form->windowHandle()->title();
    const QString app = QGuiApplication::applicationDisplayName();
    const QString shown = title.isEmpty() || title == app ? app : title + QString::fromUtf8(" \u2014 ") + app;
    QGuiApplication::setApplicationDisplayName(savedName);
    EXPECT_EQ(shown.toStdString(), "Kestrano");
    EXPECT_EQ(form->lblCaption->text().toStdString(), "Kestrano");
}

TEST_F(MainFormTest, AStatusMessageFadesInBlinksThreeTimesAndFadesOut)
{
    BuildForm();
    QObject sender;
    SetHelpKeyword(&sender, QStringLiteral("The server is busy."));
    // Minus one asks for a blinking message. The text travels in the sender's keyword and the
    // manner in its context.
    SetHelpContext(&sender, -1);
    form->MainFormEvent(&sender, TOwnerCode::StatusMessage);
    EXPECT_EQ(form->lblStatus->text(), QStringLiteral("The server is busy."));
    // The form takes the message off the sender: keyword and context are both reset, so the same
    // object can be used again without repeating old text.
    EXPECT_TRUE(HelpKeyword(&sender).isEmpty());
    EXPECT_EQ(HelpContext(&sender), 0);
    // The text is in place from the start, but in the colour the fade begins with. timerStatus
    // then moves it towards the text colour.
    EXPECT_EQ(form->StatusColour(), TStatusBar::FadeColour);
    EXPECT_TRUE(form->timerStatus->Enabled());

    // The blink: hidden at ticks 1, 3 and 5.
    std::vector<std::pair<int, bool>> seen;
    // The wait doubles as a sampler. On each poll during the blink it notes the tick and whether
    // the label is shown, one entry per new tick, and it ends when the hold timer starts.
    ASSERT_TRUE(RunUntil([&] {
        if (form->timerBlink->Enabled() && form->StatusKind > 0)
            if (seen.empty() || seen.back().first != form->StatusKind)
                seen.push_back({form->StatusKind, VisibleFlag(form->lblStatus)});
        return form->timerClear->Enabled();
    }));
    EXPECT_EQ(form->StatusColour(), TStatusBar::TextColour);
    // Odd ticks hide and even ticks show: tick 3 gives 3 % 2 = 1, so the label must be hidden.
    // Polling may miss a tick, which is why the check below asks for three samples and not for an
    // exact number.
    for (const auto& [tick, visible] : seen)
        EXPECT_EQ(visible, tick % 2 == 0) << tick;
    EXPECT_GE(seen.size(), 3u);
    EXPECT_TRUE(VisibleFlag(form->lblStatus));
    EXPECT_FALSE(form->timerBlink->Enabled());

    // The hold's end fades the text out.
    form->timerClear->SetEnabled(false);
    // The handler is called by hand to save waiting through the hold. The timer is switched off
    // first so that it cannot fire on its own as well.
    form->timerClear->OnTimer(form->timerClear);
    // The fade out runs on the same timer as the fade in, so its stopping marks the end.
    ASSERT_TRUE(RunUntil([&] { return !form->timerStatus->Enabled(); }));
    EXPECT_TRUE(form->lblStatus->text().isEmpty());
    EXPECT_EQ(form->StatusColour(), TStatusBar::FadeColour);
}

TEST_F(MainFormTest, ASteadyMessageHoldsAndANewOneStartsAgain)
{
    BuildForm();
    QObject sender;
    SetHelpKeyword(&sender, QStringLiteral("Saved."));
    form->MainFormEvent(&sender, TOwnerCode::StatusMessage);
    // No context was set, so it is 0 and the message goes from the fade in straight to the hold,
    // without a blink.
    ASSERT_TRUE(RunUntil([&] { return form->timerClear->Enabled(); }));
    EXPECT_FALSE(form->timerBlink->Enabled());
    EXPECT_TRUE(VisibleFlag(form->lblStatus));

    SetHelpKeyword(&sender, QStringLiteral("Second."));
    SetHelpContext(&sender, -1);
    form->MainFormEvent(&sender, TOwnerCode::StatusMessage);
    EXPECT_EQ(form->lblStatus->text(), QStringLiteral("Second."));
    // The first message's hold must be stopped. If it ran on, its end would fade out the second
    // message before that one's time.
    EXPECT_FALSE(form->timerClear->Enabled());
    EXPECT_TRUE(form->timerStatus->Enabled());
    EXPECT_EQ(form->StatusColour(), TStatusBar::FadeColour);
    // The blink can only come from the second message's context, since the first was steady.
    ASSERT_TRUE(RunUntil([&] { return form->timerBlink->Enabled(); }));
}

TEST_F(MainFormTest, TheFadeRampRunsFromTheStartColourToWhite)
{
    const THLS from = RGBToHLS(ColourToRGB(TStatusBar::FadeColour));
    int last = -1;
    // Rising positions from one end of the ramp to the other. Lightness may stay level between two
    // of them but must not fall; last starts at -1 so that the first position passes.
    for (int position : {0, 1, 3, 8, 19, 43, 96, 212, 468, 1000}) {
        const THLS hls = RGBToHLS(ColourToRGB(TfrmMain::FadeColourAt(position)));
        EXPECT_GE(hls.L, last) << position;
        last = hls.L;
    }
    const TRGB white = ColourToRGB(TfrmMain::FadeColourAt(1000));
    // Even the darkest of the three channels has to be 250 or more. The small margin leaves room
    // for rounding in the colour conversion, as does the difference of 1 allowed at the start.
    EXPECT_GE(std::min({white.R, white.G, white.B}), 250);
    EXPECT_NEAR(int(RGBToHLS(ColourToRGB(TfrmMain::FadeColourAt(0))).L), from.L, 1);
}

TEST_F(MainFormTest, TheHelpPanelGetsRoomAndTheButtonsStay)
{
    // A fixed work area makes the widths below independent of the screen the tests run on.
    // TearDown removes it.
    SetWorkAreaSource([](const QWidget*) { return QRect(0, 0, 1280, 1000); });
    BuildForm();
    form->resize(700, 634);
    const int normalMin = form->minimumWidth();
    form->MainFormEvent(form->ClientFrame, TOwnerCode::HelpOpening);
    // HelpOpening just notes the width that will be needed; HelpOpen makes it the form's minimum.
    // HelpClosing withdraws both, so the form can be made narrow again.
    EXPECT_EQ(form->PendingMinWidth, 950);
    form->MainFormEvent(form->ClientFrame, TOwnerCode::HelpOpen);
    EXPECT_EQ(form->minimumWidth(), 950);
    form->MainFormEvent(form->ClientFrame, TOwnerCode::HelpClosing);
    EXPECT_EQ(form->PendingMinWidth, 0);
    EXPECT_EQ(form->minimumWidth(), normalMin);
    form->MainFormEvent(form->ClientFrame, TOwnerCode::HelpClosed);
    EXPECT_EQ(form->bnHelp->x(), 700 - 33 - 72);

    form->resize(1100, 634);
    form->MainFormEvent(form->ClientFrame, TOwnerCode::HelpOpening);
    // The room is not a fixed amount: a form 700 wide was given 250 more, this one of 1100 gets
    // 130.
    EXPECT_EQ(form->PendingMinWidth, 1230);
    EXPECT_EQ(form->bnLogout->x(), 728);
    EXPECT_EQ(form->bnSite->x(), 805);
    EXPECT_EQ(form->bnHelp->x(), 882);
    form->resize(1230, 634);   // anchored left now: they stay
    EXPECT_EQ(form->bnHelp->x(), 882);
    form->MainFormEvent(form->ClientFrame, TOwnerCode::HelpClosed);
    // With the panel closed the buttons follow the right edge again: the form grows from 1230 to
    // 1300, so they move by the same 70.
    form->resize(1300, 634);
    EXPECT_EQ(form->bnHelp->x(), 882 + 70);
}

TEST_F(MainFormTest, HelpWebsiteAndTheColourSequence)
{
    BuildForm();
    // Help with the panel closed opens "Getting Help".
    Click(form->bnHelp);
    EXPECT_EQ(form->ClientFrame->HelpKeywordAsked(), QStringLiteral("Getting Help"));
    ASSERT_TRUE(RunUntil([&] { return !form->ClientFrame->HelpBusy(); }));
    EXPECT_TRUE(form->ClientFrame->HelpVisible());
    // The one button toggles the panel. The wait before this click matters, since the panel must
    // have finished opening before it is asked to close.
    Click(form->bnHelp);   // open: closes it
    ASSERT_TRUE(RunUntil([&] { return !form->ClientFrame->HelpBusy(); }));
    EXPECT_FALSE(form->ClientFrame->HelpVisible());

    // The web site: the mini bar, then the default browser.
    QList<QUrl> opened;
    const auto savedOpener = TfrmMain::UrlOpener;
    // UrlOpener is shared by all forms, so it is replaced for this one click and put back at once.
    // The address is collected here and no real browser starts.
    TfrmMain::UrlOpener = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    Click(form->bnSite);
    TfrmMain::UrlOpener = savedOpener;
    EXPECT_TRUE(form->MiniMode());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    form->LeaveMiniMode();

    // Ctrl+Shift and the access code: only on a developer's machine; Esc starts again.
    int dialogs = 0;
    bool developer = false;
    const auto savedTest = TfrmMain::DeveloperTest;
    const auto savedModal = TfrmMain::RunModal;
    // Captures the variable by reference, so setting developer to true below changes the answer
    // without installing the hook again. RunModal is replaced too and just counts, so no dialog
    // blocks the test.
    TfrmMain::DeveloperTest = [&] { return developer; };
    TfrmMain::RunModal = [&](QDialog*) { ++dialogs; };
    const auto type = [&](const QString& text) {
        // Qt's key codes for the letters A to Z equal their upper-case character codes, so the
        // character can be passed as the key. This goes straight to the form's handler, while the
        // last attempt below sends real key events through the window.
        for (QChar c : text)
            form->FormKeyDown(c.unicode(), Qt::ControlModifier | Qt::ShiftModifier);
    };
    type(QStringLiteral("TWEAKHUESX"));
    EXPECT_EQ(dialogs, 0);
    developer = true;
    // Clears what was typed while the developer test said no, so those letters cannot become part
    // of the next attempt.
    form->FormKeyDown(Qt::Key_Escape, Qt::NoModifier);
    type(QStringLiteral("TWEAK"));
    // Breaks the code in two. TWEAK is dropped here, so HUESX alone opens nothing.
    form->FormKeyDown(Qt::Key_Escape, Qt::NoModifier);
    type(QStringLiteral("HUESX"));
    EXPECT_EQ(dialogs, 0);
    form->FormKeyDown(Qt::Key_Escape, Qt::NoModifier);
    QTest::keyClicks(form.get(), QStringLiteral("TWEAKHUESX"), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialogs, 1);
    // A completed code empties the buffer, so the next attempt starts from nothing.
    EXPECT_TRUE(form->KeyBuffer.isEmpty());
    TfrmMain::DeveloperTest = savedTest;
    TfrmMain::RunModal = savedModal;
}

// The key events of keys other than the modifiers that reach a control past the application's
// filters, as "Ctrl+Shift+U" texts.
class TKeySpy : public QObject {
public:
    explicit TKeySpy(QObject* control) : QObject(control) { control->installEventFilter(this); }
    std::string Seen() const { return seen.join(QLatin1Char(' ')).toStdString(); }
    QStringList seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
            event->type() != QEvent::ShortcutOverride)
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Shift && ke->key() != Qt::Key_Control)
            seen << QKeySequence(ke->keyCombination()).toString();
        return false;
    }
};

// The access code typed with the focus in the Overview's Records field: the form takes every
// key of it, so that none reaches the field (on X11 the spin box empties itself on
// Ctrl+Shift+U, which the offscreen platform does not do) and the field shows what it showed,
// on a developer's machine (the dialog opens) and on any other (nothing opens).
TEST_F(MainFormTest, TheAccessCodeLeavesTheFocusedEditAsItWas)
{
    BuildForm();
    TfmeClientBase* client = form->ClientFrame;
    ASSERT_NO_FATAL_FAILURE(LogInOnTheWindow(form.get()));
    ASSERT_EQ(client->GetCurrentArea(), client->MemberArea);
    auto* overview = qobject_cast<TfmeOverview*>(client->MemberArea->Screen(TMemberScreen::Overview));
    ASSERT_NE(overview, nullptr);
    ASSERT_EQ(client->MemberArea->CurrentScreen(), overview);
    QSpinBox* records = overview->edRecords;
    form->activateWindow();
    records->setFocus();
    ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == records; }));
    records->selectAll();
    QTest::keyClicks(records, QStringLiteral("25"));
    ASSERT_EQ(records->text(), QStringLiteral("25"));

    int dialogs = 0;
    const auto savedTest = TfrmMain::DeveloperTest;
    const auto savedModal = TfrmMain::RunModal;
    TfrmMain::RunModal = [&](QDialog*) { ++dialogs; };
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "a developer's machine" : "a member's machine");
        TfrmMain::DeveloperTest = [developer] { return developer; };
        QTest::keyClick(records, Qt::Key_Escape);
        TKeySpy spy(records);
        QTest::keyClicks(records, QStringLiteral("TWEAKHUESX"), Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(dialogs, developer ? 1 : 0);
        EXPECT_EQ(spy.Seen(), "");
        EXPECT_EQ(records->text(), QStringLiteral("25"));
        EXPECT_EQ(QApplication::focusWidget(), records);
    }
    TfrmMain::DeveloperTest = savedTest;
    TfrmMain::RunModal = savedModal;
    // Keys that are no part of the code still reach the field.
    TKeySpy spy(records);
    QTest::keyClick(records, Qt::Key_Backspace);
    QTest::keyClick(records, Qt::Key_7, Qt::ControlModifier);
    EXPECT_EQ(spy.Seen(), "Backspace Backspace Backspace Ctrl+7 Ctrl+7 Ctrl+7");   // shortcut check, press, release
    EXPECT_EQ(records->text(), QStringLiteral("2"));
}

TEST_F(MainFormTest, AWholeRunFromLoginToLogOut)
{
    BuildForm();
    TfmeClientBase* client = form->ClientFrame;
    EXPECT_EQ(form->lblCaption->text(), QStringLiteral("Kestrano"));
    EXPECT_FALSE(client->HelpPath().isEmpty());
    EXPECT_FALSE(VisibleFlag(form->bnLogout));

    TfmeEntry* entry = client->EntryArea;
    ASSERT_NO_FATAL_FAILURE(LogInOnTheWindow(form.get()));

    ASSERT_EQ(client->GetCurrentArea(), client->MemberArea);
    TfmeMember* member = client->MemberArea;
    EXPECT_TRUE(member->isVisible());
    EXPECT_TRUE(form->bnLogout->isVisible());
    EXPECT_EQ(MenuTexts(member).size(), 12);
    EXPECT_TRUE(member->lblProfit->text().startsWith(QStringLiteral("Profit: ")));
    EXPECT_EQ(SessionMember(), QStringLiteral("demo"));

    // Pictures of the window after the login, on the first screen and on Details.
    QApplication::processEvents();
    const QImage overview = KeepShot(form.get(), QStringLiteral("main-member.png"));
    // The menu, the funds and the first row of the Overview list are painted.
    auto* details = dynamic_cast<TMenuOption*>(member->menuScreens->GetItem(member->MenuIndex(TMenuEntry::Details)).Frame);
    ASSERT_NE(details, nullptr);
    EXPECT_GT(InkIn(overview, PlaceIn(form.get(), details->bnOption)), 20);
    EXPECT_GT(InkIn(overview, PlaceIn(form.get(), member->lblThisWeek)), 20);
    TVirtualGrid* rows = member->Grid->gdMain;
    ASSERT_GT(rows->ItemCount(), 0);
    ASSERT_NE(rows->GetItem(rows->TopIndex()).Frame, nullptr);
    EXPECT_GT(InkIn(overview, PlaceIn(form.get(), rows->GetItem(rows->TopIndex()).Frame)), 50);
    Click(details->bnOption);
    EXPECT_EQ(member->CurrentScreen(), member->Screen(TMemberScreen::Details));
    QApplication::processEvents();
    const QImage detailsShown = KeepShot(form.get(), QStringLiteral("main-member-details.png"));
    EXPECT_GT(InkIn(detailsShown, PlaceIn(form.get(), member->Screen(TMemberScreen::Details))), 200);
    EXPECT_GT(InkIn(detailsShown, PlaceIn(form.get(), member->lblTitle)), 20);

    // A status message once it has faded in: white text on the status bar.
    QObject status;
    SetHelpKeyword(&status, QStringLiteral("Your details were updated successfully."));
    form->MainFormEvent(&status, TOwnerCode::StatusMessage);
    ASSERT_TRUE(RunUntil([&] { return form->timerClear->Enabled(); }));
    QApplication::processEvents();
    const QImage statusShown = KeepShot(form.get(), QStringLiteral("main-status.png"));
    EXPECT_GT(PixelsNear(statusShown, PlaceIn(form.get(), form->lblStatus), Qt::white, 40), 30);

    // Log out from the window's button.
    Click(form->bnLogout);
    EXPECT_EQ(client->GetCurrentArea(), client->EntryArea);
    EXPECT_TRUE(entry->isVisible());
    EXPECT_FALSE(VisibleFlag(form->bnLogout));
    EXPECT_TRUE(SessionMember().isEmpty());

    // Closing the window hides the area shown, the entry area, whose keep-alive stops; the
    // gateway hears nothing more: the member area closed at the log-out, and the entry area's
    // screen has no closing request.
    Gateway().Clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(VisibleFlag(entry));
    EXPECT_FALSE(entry->timerKeepAlive->Enabled());
    EXPECT_FALSE(VisibleFlag(member));
    EXPECT_TRUE(client->updatesEnabled());
    EXPECT_TRUE(Calls(Gateway().Requests()).isEmpty()) << Calls(Gateway().Requests()).join(' ').constData();
}

TEST_F(MainFormTest, TheFormsOwnButtonsJoinTheHoverNetAtItsCreation)
{
    BuildForm();
    // The buttons must share the net of the form tools, which the fixture creates in SetUp before
    // any form exists.
    for (TStateButton* b : {form->bnLogout, form->bnSite, form->bnHelp, form->bnMinimize, form->bnMaximize,
                            form->bnClose})
        EXPECT_EQ(b->HoverNet(), tools->HoverNet);
}

TEST_F(MainFormTest, AFailedConnectionLeavesAFormWithoutAClientFrame)
{
    // The program entry frees such a form instead of running the loop.
    Gateway().Next({{"status", 11}});
    form = std::make_unique<TfrmMain>();
    EXPECT_EQ(form->ClientFrame, nullptr);
    // The fatal stop: its one message, and the request to end the program.
    EXPECT_TRUE(Terminating.load());
    EXPECT_EQ(presenter.quits, 1);
    ASSERT_EQ(presenter.messages.size(), 1);
    EXPECT_TRUE(presenter.messages[0].contains(QStringLiteral("is no longer supported"))) << presenter.messages[0].toStdString();
    // Its own buttons do nothing without a client frame: no help panel makes room, no message
    // shows, and nothing is sent.
    Gateway().Clear();
    const QRect placed = form->geometry();
    Click(form->bnHelp);
    Click(form->bnLogout);
    QApplication::processEvents();
    EXPECT_EQ(form->geometry(), placed);
    EXPECT_TRUE(form->lblStatus->text().isEmpty());
    EXPECT_EQ(presenter.messages.size(), 1);
    EXPECT_EQ(presenter.quits, 1);
    EXPECT_TRUE(Gateway().Requests().isEmpty());
}

TEST_F(ShellTest, ACaptionFoldsOnAClickNotOnAPressDraggedOffIt)
{
    Build();
    LogIn();
    TfmeMember* area = Member();
    const int trade = area->MenuIndex(TMenuEntry::Trade);
    auto* caption = dynamic_cast<TMenuCaption*>(area->menuScreens->GetItem(trade).Frame);
    ASSERT_NE(caption, nullptr);
    // The Search option under the caption, as the menu shows it.
    const auto searchShown = [&] {
        QApplication::processEvents();
        TVirtualFrame* option = area->menuScreens->GetItem(area->MenuIndex(TMenuEntry::Search)).Frame;
        return option && option->isVisible();
    };
    ASSERT_TRUE(searchShown());
    QWidget* panel = caption->pnlCaption;
    const QPoint on = panel->rect().center();
    // Pressed, dragged off the caption and let go there: nothing folds.
    for (const QPoint off : {QPoint(on.x(), panel->height() + 30), QPoint(-5, on.y()), QPoint(on.x(), -1)}) {
        QTest::mousePress(panel, Qt::LeftButton, {}, on);
        QTest::mouseMove(panel, off);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, off);
        EXPECT_FALSE(area->menuScreens->IsContracted(trade, 0));
        EXPECT_TRUE(searchShown());
    }
    // A press alone folds nothing either; the click does, once it ends on the caption.
    QTest::mousePress(panel, Qt::LeftButton, {}, on);
    EXPECT_TRUE(searchShown());
    QTest::mouseRelease(panel, Qt::LeftButton, {}, on);
    EXPECT_TRUE(area->menuScreens->IsContracted(trade, 0));
    EXPECT_FALSE(searchShown());
    QTest::mouseClick(panel, Qt::LeftButton, {}, on);
    EXPECT_TRUE(searchShown());
}

TEST_F(ShellTest, EveryMenuOptionOpensItsScreen)
{
    Build();
    LogIn();
    TfmeMember* area = Member();
    // The gateway keeps Performance folded at first, and its two options have to be open before
    // they can be clicked.
    area->menuScreens->Expand(area->MenuIndex(TMenuEntry::Performance), 0, false);
    // Overview comes last because it is the screen on show after login; clicking it first would
    // not prove that the option opens anything.
    const std::pair<TMenuEntry, TMemberScreen> options[] = {
        {TMenuEntry::History, TMemberScreen::History},       {TMenuEntry::Details, TMemberScreen::Details},
        {TMenuEntry::Favourites, TMemberScreen::Favourites}, {TMenuEntry::Search, TMemberScreen::Search},
        {TMenuEntry::Shortlist, TMemberScreen::Shortlist},   {TMenuEntry::Finalized, TMemberScreen::Finalized},
        {TMenuEntry::Analysis, TMemberScreen::Analysis},     {TMenuEntry::Remuneration, TMemberScreen::Remuneration},
        {TMenuEntry::Overview, TMemberScreen::Overview},
    };
    for (const auto& [entry, screen] : options) {
        SCOPED_TRACE(int(screen));
        ASSERT_NE(area->Screen(screen), nullptr);
        auto* frame = dynamic_cast<TMenuOption*>(area->menuScreens->GetItem(area->MenuIndex(entry)).Frame);
        ASSERT_NE(frame, nullptr);
        Click(frame->bnOption);
        EXPECT_EQ(area->CurrentScreen(), area->Screen(screen));
        // Ties the screen's title to the menu option's caption, so a renamed screen has to be
        // renamed in both places.
        EXPECT_EQ(area->lblTitle->text(), frame->bnOption->Caption());
        int shown = 0;
        for (int i = 0; i < MemberScreenCount; ++i)
            shown += VisibleFlag(area->Screen(TMemberScreen(i))) ? 1 : 0;
        // Exactly one screen may be on: 0 would mean the new one was not shown, 2 that the former
        // one was not hidden.
        EXPECT_EQ(shown, 1);
    }
}

// ---- the screens and the grid they share, deleted in either order ----

class ScreenLifetimeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LogInDemo(master));
    }
    void TearDown() override
    {
        master.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<TZVKMaster> master;
};

// The member area deletes its screens before the grid; a screen must not rely on it.
TEST_F(ScreenLifetimeTest, EveryScreenEndsSafelyBeforeOrAfterTheSharedGrid)
{
    for (int i = 0; i < MemberScreenCount; ++i) {
        const TfmeMember::TScreenFactory& factory = TfmeMember::ScreenFactories()[size_t(i)];
        if (!factory)
            continue;
        for (const bool gridFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << "screen " << i << (gridFirst ? ", grid first" : ", screen first"));
            host = std::make_unique<QWidget>();
            host->resize(760, 640);
            const TSharedGrid shared = NewSharedGrid(host.get(), alClient);
            QPointer<TClientScreen> screen =
                factory(host.get(), host.get(), alTop, master.get(), shared.grid, [](QObject*, int) {});
            host->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
            // Shown, the screen takes the grid over.
            screen->ShowFrame();
            QCoreApplication::processEvents();
            if (gridFirst) {
                delete shared.grid;
                ASSERT_TRUE(screen);
                delete screen.data();
            } else {
                delete screen.data();
                delete shared.grid;
            }
            host.reset();
        }
    }
}

// ---- the result list as the member sees it ----

namespace {

// The part of a widget that its window shows: its rectangle in window coordinates, cut by
// every ancestor; empty when it or an ancestor is hidden.
QRect ShownRect(const QWidget* w)
{
    // Starts in the widget's own coordinates. Each step moves the rectangle into the parent's
    // coordinates and cuts it there: a row 30 high placed at y = 90 in a parent 100 high keeps 10
    // of its pixels. Siblings lying on top are not considered, which is why RowsShown checks the
    // member panel separately.
    QRect r = w->rect();
    for (const QWidget* p = w; !p->isWindow(); p = p->parentWidget()) {
        if (!p->isVisible())
            return QRect();
        r = r.translated(p->pos()) & p->parentWidget()->rect();
    }
    return r;
}

}  // namespace

class MemberAreaRowsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Build();
        LogIn();
        ASSERT_EQ(frame->GetCurrentArea(), frame->MemberArea);
        Member()->menuScreens->Expand(Member()->MenuIndex(TMenuEntry::Performance), 0, false);
        // Measured before any change of screen, as the height the panel has to keep. RowsShown
        // compares against it, so a panel that grows into the grid's room is noticed.
        designHeight = Member()->pnlMember->height();
    }

    // The member's click on a menu option.
    void Open(TMenuEntry entry)
    {
        TfmeMember* area = Member();
        auto* option = dynamic_cast<TMenuOption*>(area->menuScreens->GetItem(area->MenuIndex(entry)).Frame);
        ASSERT_NE(option, nullptr);
        Click(option->bnOption);
        // Lets the layout settle, since the next step may click a button on the screen just
        // opened.
        QApplication::processEvents();
    }

    // The rows of the result list are on the screen: the grid shows, its top row lies whole
    // inside the window and outside the member panel, and the window paints the row's text.
    ::testing::AssertionResult RowsShown(const char* where)
    {
        // Goes from the cheap causes to the costly ones and stops at the first that fails, so the
        // message names the actual reason. The early returns also protect the later steps: the top
        // row is not fetched from an empty grid, and its frame is not used when it is null.
        TfmeMember* area = Member();
        QApplication::processEvents();
        if (!area->Grid->isVisible())
            return ::testing::AssertionFailure() << where << ": the grid is hidden";
        TVirtualGrid* g = area->Grid->gdMain;
        if (g->ItemCount() == 0)
            return ::testing::AssertionFailure() << where << ": the grid holds no rows";
        TVirtualFrame* row = g->GetItem(g->TopIndex()).Frame;
        if (!row)
            return ::testing::AssertionFailure() << where << ": the top row has no frame";
        const QRect shown = ShownRect(row);
        // Any cut by an ancestor makes the shown part smaller than the row, so equal sizes mean
        // that the whole row lies inside the window.
        if (shown.size() != row->size())
            return ::testing::AssertionFailure() << where << ": the window shows " << shown.height() << " of the row's "
                                                 << row->height() << " pixels";
        if (shown.intersects(ShownRect(area->pnlMember)))
            return ::testing::AssertionFailure() << where << ": the member panel lies over the row";
        // ShownRect works in window coordinates and the host is that window, so the rectangle can
        // be grabbed from it directly. This catches a row that is placed correctly but not drawn.
        const int ink = InkIn(host->grab(shown).toImage());
        if (ink < 20)
            return ::testing::AssertionFailure() << where << ": the row is not painted (" << ink << " dark pixels)";
        if (area->pnlMember->height() != designHeight)
            return ::testing::AssertionFailure() << where << ": the member panel is " << area->pnlMember->height()
                                                 << " high, not " << designHeight;
        return ::testing::AssertionSuccess();
    }

    // Opens a screen with a list and brings up its rows as the member does.
    void OpenList(TMenuEntry entry)
    {
        Open(entry);
        // History and Search show no rows until their own button is pressed; the other lists fill
        // when their screen opens.
        if (entry == TMenuEntry::History)
            Click(static_cast<TfmeHistory*>(Member()->Screen(TMemberScreen::History))->bnShow);
        else if (entry == TMenuEntry::Search)
            Click(static_cast<TfmeSearch*>(Member()->Screen(TMemberScreen::Search))->bnSearch);
    }

    // The frame of the first item of a row type, bound while it is in view.
    template <class T>
    T* FrameOfType(int typeId)
    {
        QApplication::processEvents();
        TVirtualGrid* g = Member()->Grid->gdMain;
        for (int i = 0; i < g->ItemCount(); ++i)
            if (g->GetItem(i).TypeID == typeId)
                return qobject_cast<T*>(g->GetItem(i).Frame);
        return nullptr;
    }
    template <class T>
    T* HeaderOfList()
    {
        return qobject_cast<T*>(Member()->Grid->gdMain->Header());
    }
    // Opens a list screen as the member does: the frame of its first row of a type, and its
    // column header.
    template <class Row, class Header>
    std::pair<Row*, Header*> OpenListFrames(TMenuEntry entry, int typeId)
    {
        OpenList(entry);
        return {FrameOfType<Row>(typeId), HeaderOfList<Header>()};
    }

    int designHeight = 0;
};

// The help browser without a web engine: every page completes at once, and it keeps the
// pages it was sent to.
class TPageLogBrowser : public TInstantBrowser {
public:
    using TInstantBrowser::TInstantBrowser;
    void Navigate(const QUrl& Url) override
    {
        pages << Url;
        TInstantBrowser::Navigate(Url);
    }
    static inline QList<QUrl> pages;
};

class MemberAreaHelpTest : public MemberAreaRowsTest {
protected:
    void SetUp() override
    {
        MemberAreaRowsTest::SetUp();
        SetBrowserFactory([](QWidget* parent) { return new TPageLogBrowser(parent); });
        // Room beside the window for the help panel.
        SetWorkAreaSource([](const QWidget*) { return QRect(0, 0, 1600, 1000); });
        // As the main form does with the session's help address.
        frame->SetHelpPath(ClientSettings().GetSettings().HelpURL);
        ASSERT_FALSE(frame->HelpPath().isEmpty());
        TPageLogBrowser::pages.clear();
    }

    // The member's right click on a control, and the help page the panel then shows: the
    // page's name under the help address, "about:blank" when it shows none.
    std::string HelpPageOf(QWidget* control)
    {
        if (!control)
            return "(no control)";
        TPageLogBrowser::pages.clear();
        ClickWidget(control, Qt::RightButton);
        if (!RunUntil([&] { return !frame->HelpBusy(); }))
            return "(still loading)";
        if (TPageLogBrowser::pages.size() != 1)
            return "(" + std::to_string(TPageLogBrowser::pages.size()) + " pages)";
        const QString page = TPageLogBrowser::pages[0].toString(QUrl::FullyDecoded);
        if (!page.startsWith(frame->HelpPath()))
            return page.toStdString();
        // The panel's title names the page too.
        const QString name = page.mid(frame->HelpPath().size());
        if (frame->lblHelpTitle->text() != QStringLiteral("   ") + name.chopped(4))
            return "(titled '" + frame->lblHelpTitle->text().toStdString() + "')";
        return name.toStdString();
    }
};

TEST_F(MemberAreaHelpTest, EveryControlOfTheListShowsItsOwnHelpPage)
{
    struct TCase {
        const char* where;
        QWidget* control;
        const char* page;
    };
    const auto check = [&](std::initializer_list<TCase> cases) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(c.where);
            EXPECT_EQ(HelpPageOf(c.control), std::string(c.page) + ".htm");
        }
    };
    auto* pager = static_cast<TfmeGridHeader*>(Member()->Grid->gdMain->OuterHeader());
    auto* footer = static_cast<TfmeGridFooter*>(Member()->Grid->gdMain->Footer());

    const auto [overview, overviewHeader] =
        OpenListFrames<TfmeOverviewRow, TfmeOverviewHeader>(TMenuEntry::Overview, GridRowType::Overview);
    ASSERT_TRUE(overview && overviewHeader);
    check({{"Overview row cell", overview->pnlHome, "Overview Row Home"},
           {"Overview remove button", overview->bnRemove, "Overview Row Remove"},
           {"Overview header button", overviewHeader->bnStake, "Overview Caption Stake"},
           {"pager button", pager->bnPrint, "Grid Print"},
           {"pager line button", pager->bnLineDown, "Grid Line Down"},
           {"pager sort panel", pager->pnlSort, "Grid Sort Order"},
           {"footer", footer->pnlFooter, "Grid Footer"}});
    // A team's details under its row.
    ClickWidget(overview->imgHomeUp);
    auto* team = FrameOfType<TfmeTeamRow>(GridRowType::Overview + GridRowType::HomeTeam);
    ASSERT_NE(team, nullptr);
    check({{"team row", team->lblManager, "Team Details"}});

    const auto [history, historyHeader] =
        OpenListFrames<TfmeHistoryRow, TfmeHistoryHeader>(TMenuEntry::History, GridRowType::History);
    ASSERT_TRUE(history && historyHeader);
    check({{"History row cell", history->pnlAway, "History Row Away"},
           {"History header button", historyHeader->bnReturn, "History Caption Return"}});

    const auto [search, searchHeader] =
        OpenListFrames<TfmeSearchRow, TfmeSearchHeader>(TMenuEntry::Search, GridRowType::Search);
    ASSERT_TRUE(search && searchHeader);
    check({{"Search row cell", search->pnlEvent, "Search Row Event"},
           {"Search odds button", search->bnWin, "Search Row 1"},
           {"Search examine button", search->bnExamine, "Odds Discovery"},
           {"Search header button", searchHeader->bnDraw, "Search Caption X"}});

    const auto [shortlist, shortlistHeader] =
        OpenListFrames<TfmeShortlistRow, TfmeShortlistHeader>(TMenuEntry::Shortlist, GridRowType::Shortlist);
    ASSERT_TRUE(shortlist && shortlistHeader);
    check({{"Shortlist row cell", shortlist->pnlOdds, "Shortlist Row Odds"},
           {"Shortlist header button", shortlistHeader->bnBet, "Shortlist Caption Bet"},
           {"pager refresh button", pager->bnRefresh, "Grid Refresh"}});

    const auto [finalized, finalizedHeader] =
        OpenListFrames<TfmeFinalizedRow, TfmeFinalizedHeader>(TMenuEntry::Finalized, GridRowType::Finalized);
    ASSERT_TRUE(finalized && finalizedHeader);
    check({{"Finalized row cell", finalized->pnlStake, "Finalized Row Stake"},
           {"Finalized header button", finalizedHeader->bnClosed, "Finalized Caption Closed"},
           {"pager showing panel", pager->pnlShowing, "Grid Showing"},
           {"footer", footer->pnlFooter, "Grid Footer"}});
}

TEST_F(MemberAreaRowsTest, EveryRecordsEditSendsItsPageSizeInRange)
{
    const struct {
        const char* name;
        TMenuEntry entry;
        int screenId;
    } screens[] = {{"Overview", TMenuEntry::Overview, TOverview::ScreenID},
                   {"History", TMenuEntry::History, THistory::ScreenID},
                   {"Favourites", TMenuEntry::Favourites, TFavourites::ScreenID},
                   {"Search", TMenuEntry::Search, TSearch::ScreenID},
                   {"Shortlist", TMenuEntry::Shortlist, TShortlist::ScreenID},
                   {"Finalized", TMenuEntry::Finalized, TFinalized::ScreenID}};
    for (const auto& s : screens) {
        Open(s.entry);
        auto* edit = Member()->CurrentScreen()->findChild<QSpinBox*>(QStringLiteral("edRecords"));
        ASSERT_NE(edit, nullptr) << s.name;
        for (const TRecordsCase& c : RecordsCases) {
            SCOPED_TRACE(std::string(s.name) + ", typed " + c.typed);
            Gateway().Clear();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
            int sent = -1;
            for (const QJsonValue& v : Gateway().Control("GET", "calls").toObject().value("calls").toArray()) {
                const QJsonObject call = v.toObject();
                if (call.value("screen").toInt() != s.screenId || call.value("name").toString() != QLatin1String("GetPage"))
                    continue;
                for (const QJsonValue& p : call.value("params").toArray())
                    if (p.toArray().at(0).toString() == QLatin1String("RecordsPerPage"))
                        sent = p.toArray().at(2).toInt();
            }
            EXPECT_EQ(sent, c.sent);
            // The edit then shows what was sent.
            EXPECT_EQ(edit->text().toStdString(), std::to_string(c.sent));
        }
    }
}

TEST_F(MemberAreaRowsTest, AScreenWithoutAListLeavesTheMemberPanelAtTheTop)
{
    TfmeMember* area = Member();
    const QRect panel(0, 0, area->width(), 361);
    ASSERT_EQ(area->pnlMember->geometry(), panel) << "with the Overview list";
    for (TMenuEntry without : {TMenuEntry::Details, TMenuEntry::Analysis, TMenuEntry::Remuneration}) {
        SCOPED_TRACE(int(without));
        Open(without);
        // Only the list goes: the panel keeps its place and height, and the screen shows in it.
        EXPECT_FALSE(area->Grid->isVisible());
        EXPECT_EQ(area->pnlMember->geometry(), panel);
        EXPECT_EQ(ShownRect(area->pnlMember).height(), 361);
        EXPECT_EQ(ShownRect(area->CurrentScreen()), ShownRect(area->pnlScreen));
        EXPECT_EQ(ShownRect(area->pnlScreen).bottom(), 360);
        OpenList(TMenuEntry::Overview);
        EXPECT_TRUE(RowsShown("Overview"));
        EXPECT_EQ(area->pnlMember->geometry(), panel);
    }
}

TEST_F(MemberAreaRowsTest, RowsComeBackAfterEveryScreenWithoutAList)
{
    const TMenuEntry lists[] = {TMenuEntry::Overview, TMenuEntry::Shortlist, TMenuEntry::Finalized,
                                TMenuEntry::History, TMenuEntry::Search};
    // Screens that hide the grid, and the list screens before their first results.
    const TMenuEntry plain[] = {TMenuEntry::Details,  TMenuEntry::Analysis,   TMenuEntry::Remuneration,
                                TMenuEntry::History,  TMenuEntry::Search,     TMenuEntry::Favourites};
    // Indexed by the numeric value of TMenuEntry, so the order here must follow the enumerators.
    // The names serve the failure messages alone.
    const char* names[] = {"Analysis", "Details", "Favourites", "Finalized", "History", "Overview",
                           "Performance", "Profile", "Remuneration", "Search", "Shortlist", "Trade"};
    OpenList(TMenuEntry::Overview);
    ASSERT_TRUE(RowsShown("Overview at first"));
    // Five lists after six screens make 30 pairs in one session, so each pair also starts from
    // whatever the previous one left behind. EXPECT lets the remaining pairs run when one fails.
    for (TMenuEntry list : lists)
        for (TMenuEntry without : plain) {
            const std::string where = std::string(names[int(list)]) + " after " + names[int(without)];
            Open(without);
            OpenList(list);
            EXPECT_TRUE(RowsShown(where.c_str()));
        }
    // Logging out and in again shows the list too.
    Open(TMenuEntry::Details);
    // Logs out with Details on show, while the grid is hidden. The new login has to bring the grid
    // back by itself: Overview is its first screen, so no option is clicked before the check.
    frame->HandleEvent(frame, TOwnerCode::Logout);
    LogIn();
    EXPECT_TRUE(RowsShown("Overview after a new login"));
}
