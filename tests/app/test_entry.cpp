// The entry area against the test gateway: the session opened by building it, the server
// icons, the login panel's decision and slide, login, join with the terms, log-out, the news
// page (through a browser of the test's own) and the upgrade bar.
#include "app_session.h"
#include "support_picture.h"
#include "support_wait.h"
#include "uiEntry.h"
#include "uiTerms.h"
#include "uqzOLEControl.h"
#include "support_client.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

// The news browser as the area sees it: what it was told to do, and the answers it gives.
class TFakeBrowser : public TEmbeddedWB {
public:
    using TEmbeddedWB::TEmbeddedWB;
    // Calls are only recorded, in order, and nothing is loaded. A test therefore reports the
    // outcome of a load itself, through handlers such as OnDocumentComplete or OnNavigateError.
    QList<QUrl> navigations;
    QList<int> scrolls;
    // By default the page is three times as tall as its window, so it needs scrolling; a test sets
    // scrollHeight below clientHeight for a page that fits.
    int clientHeight = 200, scrollHeight = 600;
    void Navigate(const QUrl& Url) override { navigations << Url; }
    void ScrollBy(int Delta) override { scrolls << Delta; }
    // The answer is given inside the call, so a test can check the scroll buttons right after the
    // step that made the area ask.
    void QueryScroll(std::function<void(int, int)> Answer) override { Answer(clientHeight, scrollHeight); }
    void ActivateDocument() override {}
};

// One notification from the area to its owner. The sender matters as much as the code, since help
// keywords and status texts are read from it.
struct TEvent {
    QObject* sender;
    int code;
};

void LeftClick(TStateButton* b, Qt::MouseButton button = Qt::LeftButton)
{
    // The mouse events go to the button's Face(), not to the TStateButton around it.
    QTest::mouseClick(b->Face(), button, {}, b->Face()->rect().center());
}

// Holds one entry area without an owner, and logs what it tells that owner in events. A test
// prepares the gateway, calls Build or BuildForLogin, then reads events, presenter and the
// gateway's request list.
class EntryTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        // The area makes its browser while it is being constructed, so the factory has to be in
        // place before Build. The pointer kept here is the latest browser made.
        SetBrowserFactory([this](QWidget* parent) {
            browser = new TFakeBrowser(parent);
            return browser;
        });
    }
    void TearDown() override
    {
        // The area goes first, while the session under it still stands, because its destructor
        // sends a closing request. The factory captures this fixture and a tick source may capture
        // a test's local, so both are reset before the next test.
        delete area;
        SetBrowserFactory({});
        SetTickSource({});
        AppSessionTest::TearDown();
    }

    void Build()
    {
        // Without a parent the area belongs to the fixture. If the constructor throws, the
        // assignment never happens and area keeps its old value, which is why a test that deletes
        // the area also sets it to nullptr.
        area = new TfmeEntry(nullptr, nullptr, alClient, [this](QObject* s, int c) { events.push_back({s, c}); });
        area->resize(661, 477);
    }
    // Built, shown and activated, with the login panel in place.
    void BuildForLogin()
    {
        // The panel slides in on timers, so its arrival is awaited; the name field becomes visible
        // only at the end of the slide. Events and requests are cleared last, so that a test
        // counts just what it causes itself.
        Build();
        area->ShowFrame();
        area->Command(TCommandCode::Activated);
        ASSERT_TRUE(RunUntil([&] { return area->pnlMemberLogin->y() == 0 && area->edMemberName->isVisible(); }));
        events.clear();
        Gateway().Clear();
    }
    std::vector<int> Codes() const
    {
        // Gives the codes in order of arrival. Comparing with a one-element list thus also proves
        // that nothing else was sent.
        std::vector<int> codes;
        for (const TEvent& e : events)
            codes.push_back(e.code);
        return codes;
    }
    bool Sent(int code) const
    {
        // Looks for the code anywhere in the log, for tests where other events may come before or
        // after it.
        for (const TEvent& e : events)
            if (e.code == code)
                return true;
        return false;
    }
    // Runs f when the terms dialog has come up.
    void WhenTermsShown(std::function<void(TfrmTerms*)> f)
    {
        // The click that opens the terms returns only when the dialog has closed, so the test
        // cannot act on it afterwards. This must be called before that click; the timer then fires
        // inside the dialog's own event loop.
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, f] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* terms = qobject_cast<TfrmTerms*>(w); terms && terms->isVisible()) {
                    // Stopped before f runs, since f may process events and a second timeout would
                    // call it again. The timer is inside its own signal here, so it is deleted
                    // later, not at once.
                    poll->stop();
                    poll->deleteLater();
                    f(terms);
                    return;
                }
        });
        poll->start(10);
    }

    // Records messages and quits, so that a test can go on after them and count them.
    TRecordingPresenter presenter;
    TFakeBrowser* browser = nullptr;
    // Deleted by TearDown; null is fine there, a pointer already deleted is not.
    TfmeEntry* area = nullptr;
    std::vector<TEvent> events;
};

}  // namespace

TEST_F(EntryTest, BuildingTheAreaOpensTheSession)
{
    // Set before Build, because the saved name is read during construction. The blanks and the tab
    // around it must be gone in the field: "  alice \t" becomes "alice".
    Gateway().SetSettings({{"saved_member_name", "  alice \t"}});
    Build();
    const QJsonArray sessions = Gateway().Sessions();
    ASSERT_EQ(sessions.size(), 1);
    // 119 sent the news browser to the session's page.
    ASSERT_EQ(browser->navigations.size(), 1);
    EXPECT_EQ(browser->navigations[0].toString(), QString::fromLatin1(Gateway().BaseURL() + "/news/"));
    EXPECT_EQ(area->edMemberName->text(), QStringLiteral("alice"));
    EXPECT_FALSE(VisibleFlag(area));
    EXPECT_FALSE(area->LoginPanelShown());
    // At -144 the panel lies above the top edge of the area, which is its hidden place; 0 is its
    // place when shown.
    EXPECT_EQ(area->pnlMemberLogin->y(), -144);
    EXPECT_EQ(area->pnlUpgrade->height(), 0);
    EXPECT_EQ(HelpKeyword(area->imgZVK), ProductName);
    EXPECT_TRUE(events.empty());

    // Destroying it closes the session on the server.
    Gateway().Clear();
    delete area;
    area = nullptr;
    // Calls writes a request as screen.method, so this is method 2 of screen 1, and the only
    // request the destructor makes.
    EXPECT_EQ(Calls(Gateway().Requests()), QList<QByteArray>{"1.2"});
}

TEST_F(EntryTest, AFailedConnectAbortsTheConstruction)
{
    // Next sets the answer to the coming request, here the one that opens the session. The
    // exception leaves the constructor, so area is never assigned and TearDown has nothing to
    // delete.
    Gateway().Next({{"status", 11}});
    EXPECT_THROW(Build(), EAbort);
    EXPECT_EQ(area, nullptr);
}

TEST_F(EntryTest, AFatalStopSendsNoClosingRequest)
{
    Build();
    Gateway().Clear();
    // Once the program is ending, the same delete that sends 1.2 in the first test must send
    // nothing.
    TerminateWithMessage(QString());
    delete area;
    area = nullptr;
    EXPECT_TRUE(Calls(Gateway().Requests()).isEmpty());
}

TEST_F(EntryTest, ServerIconsFollowTheFlags)
{
    Build();
    area->ShowFrame();
    // The flags are bits: 0x01 Primary, 0x02 Trade, 0x08 Performance, 0x40 Research. So 0x0B is 1
    // + 2 + 8, and lights those three. Primary governs the rest: 0x7E has every other bit of 0x7F
    // set, yet all five icons show off.
    const struct {
        const char* name;
        int flags;
        bool connxn, trade, profile, performance, research;
    } cases[] = {
        {"all up", 0x7F, true, true, true, true, true},
        {"primary down", 0x7E, false, false, false, false, false},
        {"primary and research", 0x41, true, false, false, false, true},
        {"primary, trade and performance", 0x0B, true, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Gateway().SetSettings({{"server_flags", c.flags}});
        area->Command(TCommandCode::Activated);   // the ping brings the flags
        // Both icons of a pair are checked below, so a server showing both or neither fails as
        // well.
        const std::pair<TImage*, TImage*> icons[] = {
            {area->imgConnxnOn, area->imgConnxnOff},         {area->imgTradeOn, area->imgTradeOff},
            {area->imgProfileOn, area->imgProfileOff},       {area->imgPerformanceOn, area->imgPerformanceOff},
            {area->imgResearchOn, area->imgResearchOff},
        };
        const bool expected[] = {c.connxn, c.trade, c.profile, c.performance, c.research};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(VisibleFlag(icons[i].first), expected[i]) << i;
            EXPECT_EQ(VisibleFlag(icons[i].second), !expected[i]) << i;
        }
    }
}

TEST_F(EntryTest, LoginPanelWaitsForTheActivationAndAServerForMembers)
{
    // The area reads its time from this variable, so the test moves the clock by assigning to it.
    // The timers themselves still run on real time.
    quint32 now = 1000;
    SetTickSource([&] { return now; });
    Build();
    area->ShowFrame();

    // Before any activation a 120 keeps the panel hidden.
    area->AreaEvent(area, TOwnerCode::ServerSetChanged);
    EXPECT_FALSE(area->LoginPanelShown());
    EXPECT_FALSE(area->rampLogin->Enabled());

    // The activation's own ping comes too early: the decision waits the rest of 250 ms.
    area->Command(TCommandCode::Activated);
    // The stamp is the tick of the activation, 1000. The ping answers at that same tick, so the
    // full 250 ms are still to wait.
    EXPECT_TRUE(area->LoginEnabled);
    EXPECT_EQ(area->ActivatedStamp, 1000u);
    EXPECT_TRUE(area->timerStartup->Enabled());
    EXPECT_EQ(area->timerStartup->Interval(), 250);
    // 100 of the 250 ms have passed since the stamp, so the timer is set again with the remaining
    // 150.
    now = 1100;
    area->AreaEvent(area, TOwnerCode::ServerSetChanged);
    EXPECT_EQ(area->timerStartup->Interval(), 150);
    EXPECT_FALSE(area->rampLogin->Enabled());

    // With only Research beside the Primary server, no login.
    area->timerStartup->SetEnabled(false);
    // The timer is switched off so that it cannot decide by itself in the middle of the test. At
    // 1300 the stamp is 300 ms old, past the 250, so from here each ping leads to a decision at
    // once.
    now = 1300;
    Gateway().SetSettings({{"server_flags", 0x41}});
    area->RunRequest([&] { area->EntryRequest().Ping(); });
    EXPECT_FALSE(area->LoginPanelShown());
    EXPECT_FALSE(area->rampLogin->Enabled());

    // Trade up: the panel slides in from above, its controls shown at the end.
    Gateway().SetSettings({{"server_flags", 0x03}});
    // 0x03 is Primary and Trade. Research did not count as a server for members, Trade does, so
    // the slide starts.
    area->RunRequest([&] { area->EntryRequest().Ping(); });
    EXPECT_TRUE(area->rampLogin->Enabled());
    EXPECT_FALSE(area->edMemberName->isVisibleTo(area));
    // The wait doubles as a sampler: each poll notes the panel's top. A sorted list shows that it
    // only moved down on its way from -144 to 0, without jumping back.
    std::vector<int> tops;
    ASSERT_TRUE(RunUntil([&] {
        tops.push_back(area->pnlMemberLogin->y());
        return !area->rampLogin->Enabled();
    }));
    EXPECT_EQ(area->pnlMemberLogin->y(), 0);
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end()));
    for (QWidget* w : {static_cast<QWidget*>(area->lblMemberLogin), static_cast<QWidget*>(area->edMemberName),
                       static_cast<QWidget*>(area->edMemberPassword), static_cast<QWidget*>(area->bnMemberLogin)})
        EXPECT_TRUE(VisibleFlag(w));
    EXPECT_TRUE(VisibleFlag(area->bnMemberJoin));   // the gateway knows no member here (" ")

    // Primary down: it hides at once.
    Gateway().SetSettings({{"server_flags", 0x02}});
    // Trade alone, without Primary, allows no login. Hiding takes no slide, so the position is
    // checked right after the ping.
    area->RunRequest([&] { area->EntryRequest().Ping(); });
    EXPECT_EQ(area->pnlMemberLogin->y(), -144);
    EXPECT_FALSE(VisibleFlag(area->edMemberName));
    EXPECT_FALSE(VisibleFlag(area->bnMemberJoin));

    // A slide that has only just started stops when login is no longer allowed.
    Gateway().SetSettings({{"server_flags", 0x03}});
    area->RunRequest([&] { area->EntryRequest().Ping(); });
    ASSERT_TRUE(area->rampLogin->Enabled());
    Gateway().SetSettings({{"server_flags", 0x01}});
    // Primary is up but no server for members is, so the ramp must be stopped, not left to finish.
    area->RunRequest([&] { area->EntryRequest().Ping(); });
    EXPECT_FALSE(area->rampLogin->Enabled());
    // Gives a leftover ramp step time to show itself; the panel must still be at its hidden place
    // afterwards.
    RunFor(std::chrono::milliseconds(50));
    EXPECT_EQ(area->pnlMemberLogin->y(), -144);
}

TEST_F(EntryTest, ASavedMemberHidesJoinAndThePasswordTakesTheFocus)
{
    Gateway().SetSettings({{"saved_member_name", "bruno"}});
    Build();
    area->show();
    // A field takes the keyboard focus only in an active window, so the area is shown as a window
    // of its own and made active before the panel comes.
    QApplication::setActiveWindow(area);
    area->ShowFrame();
    area->Command(TCommandCode::Activated);
    ASSERT_TRUE(RunUntil([&] { return area->pnlMemberLogin->y() == 0 && area->edMemberName->isVisible(); }));
    EXPECT_FALSE(VisibleFlag(area->bnMemberJoin));
    EXPECT_EQ(area->edMemberName->text(), QStringLiteral("bruno"));
    EXPECT_TRUE(RunUntil([&] { return area->edMemberPassword->hasFocus(); }));
}

TEST_F(EntryTest, LoginWithNameAndPassword)
{
    BuildForLogin();
    QTest::keyClicks(area->edMemberName, QStringLiteral("alice"));
    // Return in the name field must not log in with the password still empty; neither an event nor
    // a login at the gateway may result.
    QTest::keyClick(area->edMemberName, Qt::Key_Return);   // only moves on
    EXPECT_FALSE(Sent(TOwnerCode::LoggedIn));
    EXPECT_TRUE(Gateway().MemberLogins().isEmpty());
    QTest::keyClicks(area->edMemberPassword, QStringLiteral("wonder1"));
    QTest::keyClick(area->edMemberPassword, Qt::Key_Return);

    EXPECT_EQ(Codes(), std::vector<int>{TOwnerCode::LoggedIn});
    EXPECT_EQ(events[0].sender, area);
    const QJsonArray logins = Gateway().MemberLogins();
    ASSERT_EQ(logins.size(), 1);
    const QJsonObject login = logins[0].toObject();
    EXPECT_EQ(login.value("member").toString(), QStringLiteral("alice"));
    EXPECT_TRUE(login.value("accepted").toBool());
    EXPECT_EQ(login.value("public_ip").toString(), ClientSettings().GetSettings().PublicIP);
    // Without this check the comparison above would also pass with both addresses empty.
    EXPECT_FALSE(login.value("public_ip").toString().isEmpty());
    EXPECT_TRUE(presenter.messages.isEmpty());
    EXPECT_TRUE(area->Master->Password.isEmpty());   // not kept after it travelled

    // The Login button does the same.
    events.clear();
    // Nothing is typed again: the click works with the fields as the first login left them.
    LeftClick(area->bnMemberLogin);
    EXPECT_EQ(Codes(), std::vector<int>{TOwnerCode::LoggedIn});
}

TEST_F(EntryTest, AWrongPasswordShowsTheServersTextInAModalBox)
{
    BuildForLogin();
    area->edMemberName->setText(QStringLiteral("alice"));
    area->edMemberPassword->setText(QStringLiteral("guess"));
    LeftClick(area->bnMemberLogin);
    EXPECT_FALSE(Sent(TOwnerCode::LoggedIn));
    EXPECT_FALSE(Sent(TOwnerCode::StatusMessage));   // not the status bar
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("The member name or password is not correct.")});
    // 1.4 is the login; the single request after it, 1.1, comes before the box with the server's
    // text.
    EXPECT_EQ(Calls(Gateway().Requests()), (QList<QByteArray>{"1.4", "1.1"}));
    // Only codes 108 and 109 empty the fields.
    EXPECT_EQ(area->edMemberName->text(), QStringLiteral("alice"));
    // The failed login must not leave the request timing armed.
    EXPECT_FALSE(Timings().RequestArmed());
}

TEST_F(EntryTest, UnknownMemberAndWrongPasswordEmptyBothFields)
{
    BuildForLogin();
    // The login refused in the test above keeps the fields, so these two codes are handed straight
    // to ShowLoginError. For code 108 the box reads "Server message 108."
    for (qint32 code : {TResultCode::UnknownMember, TResultCode::WrongPassword}) {
        SCOPED_TRACE(code);
        presenter.messages.clear();
        area->edMemberName->setText(QStringLiteral("alice"));
        area->edMemberPassword->setText(QStringLiteral("guess"));
        area->ShowLoginError(code);
        EXPECT_TRUE(area->edMemberName->text().isEmpty());
        EXPECT_TRUE(area->edMemberPassword->text().isEmpty());
        EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("Server message %1.").arg(code)});
    }
}

TEST_F(EntryTest, JoinAcceptsTheTermsOnlyWhenTicked)
{
    BuildForLogin();
    // The unticked round runs first. Both rounds close the dialog with the same button, so the
    // tick alone decides whether Joined is sent.
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        events.clear();
        QString shownText;
        QSize shownSize;
        // Capturing the locals by reference is sound, as the click on Join below does not return
        // before the dialog is closed.
        WhenTermsShown([&, tick](TfrmTerms* terms) {
            shownText = terms->memTerms->toPlainText();
            shownSize = terms->size();
            if (tick) {
                QTest::mouseClick(terms->cbTerms, Qt::LeftButton);
                const QString folder = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
                QDir().mkpath(folder);
                terms->grab().save(folder + QStringLiteral("/terms-dialog.png"));
            }
            LeftClick(terms->bnShow);
        });
        LeftClick(area->bnMemberJoin);
        EXPECT_TRUE(shownText.startsWith(QStringLiteral("Kestrano terms of membership")));
        EXPECT_EQ(shownSize, QSize(520, 400));
        EXPECT_EQ(Sent(TOwnerCode::Joined), tick);
        EXPECT_TRUE(presenter.messages.isEmpty());
    }
    // One request for each opening of the dialog: the terms are fetched again the second time, and
    // accepting them sends nothing more.
    EXPECT_EQ(Calls(Gateway().Requests()), (QList<QByteArray>{"1.7", "1.7"}));
}

TEST_F(EntryTest, AFailedTermsRequestGoesToTheStatusBar)
{
    BuildForLogin();
    // The session is dropped on the next request, which is the one the Join button makes.
    Gateway().Next({{"eject", true}});
    LeftClick(area->bnMemberJoin);
    EXPECT_FALSE(Sent(TOwnerCode::Joined));
    // The status bar, blinking, with no text: the ejected session gets none, and nothing more
    // is sent on it to ask.
    ASSERT_TRUE(Sent(TOwnerCode::StatusMessage));
    // The message travels on the area itself, the sender of the event: HelpContext tells the
    // status bar to blink with -1, and HelpKeyword holds the text.
    EXPECT_EQ(HelpContext(area), -1);
    EXPECT_EQ(HelpKeyword(area), QString());
    EXPECT_EQ(Calls(Gateway().Requests()), QList<QByteArray>{"1.7"});
}

TEST_F(EntryTest, LogOutAndShowingAgain)
{
    BuildForLogin();
    area->edMemberName->setText(QStringLiteral("demo"));
    area->edMemberPassword->setText(QStringLiteral("demo"));
    LeftClick(area->bnMemberLogin);
    ASSERT_TRUE(Sent(TOwnerCode::LoggedIn));
    // Hiding stops the keep-alive, so a hidden entry area does not ping beside the member area.
    area->HideFrame();   // the member area takes over
    EXPECT_FALSE(VisibleFlag(area->bnMemberJoin));
    EXPECT_FALSE(area->timerKeepAlive->Enabled());

    Gateway().Clear();
    events.clear();
    area->ShowFrame();
    area->Command(TCommandCode::Logout);
    // Guards front() below, which is undefined on an empty vector. Only the first event is fixed:
    // the log-out button has to go before anything else is reported.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, TOwnerCode::HideLogout);
    EXPECT_TRUE(area->edMemberPassword->text().isEmpty());
    EXPECT_EQ(Calls(Gateway().Requests()), QList<QByteArray>{"1.5"});
    // Logging out ends the membership, not the session: the same single session remains, with no
    // member on it.
    const QJsonArray sessions = Gateway().Sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(sessions[0].toObject().value("member").isNull());

    // 124 does nothing here.
    Gateway().Clear();
    area->Command(TCommandCode::NoServerLeft);
    EXPECT_TRUE(Calls(Gateway().Requests()).isEmpty());
}

TEST_F(EntryTest, ActivationPingsTheGateway)
{
    Build();
    Gateway().Clear();
    area->Command(TCommandCode::Activated);
    EXPECT_EQ(Calls(Gateway().Requests()), QList<QByteArray>{"2.3"});
    EXPECT_TRUE(area->LoginEnabled);
    // The keep-alive pings too.
    area->KeepAliveTimer();
    EXPECT_EQ(Calls(Gateway().Requests()), (QList<QByteArray>{"2.3", "2.3"}));
}

TEST_F(EntryTest, NewsScrollsByTheAreasOwnButtonsAndTheWheel)
{
    Build();
    area->ShowFrame();
    EXPECT_FALSE(VisibleFlag(area->bnBrowserNext));
    // The fake loads nothing, so the test reports the page as complete. NewsReady follows only
    // later, through the event loop. value(0) gives an empty URL, not a crash, if there was no
    // navigation.
    browser->OnDocumentComplete(browser->navigations.value(0));
    ASSERT_TRUE(RunUntil([&] { return area->NewsReady; }));
    EXPECT_TRUE(VisibleFlag(area->bnBrowserPrior));
    EXPECT_TRUE(VisibleFlag(area->bnBrowserNext));

    // A page that fits: the buttons go at the next resize.
    browser->scrollHeight = 100;
    area->pnlBrowser->resize(area->pnlBrowser->width() - 10, area->pnlBrowser->height());
    EXPECT_FALSE(VisibleFlag(area->bnBrowserNext));

    browser->scrolls.clear();
    // A short press gives exactly one step: 14 pixels down for Next, 14 up for Prior.
    QTest::mousePress(area->bnBrowserNext->Face(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area->bnBrowserNext->Face(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(area->bnBrowserPrior->Face(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(area->bnBrowserPrior->Face(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(browser->scrolls, (QList<int>{14, -14}));

    // Wheel turns of any size, over the page or anywhere on the area: 14 pixels each.
    browser->scrolls.clear();
    // Only the sign of the turn counts: -360 scrolls 14 down, 1 scrolls 14 up, and 0 counts as
    // down. The event sent to the area itself, with -120, gives the last 14.
    browser->OnWheel(-360);
    browser->OnWheel(1);
    browser->OnWheel(0);
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &wheel);
    EXPECT_EQ(browser->scrolls, (QList<int>{14, -14, 14, 14}));

    // A failed page gives a blank one; the context menu asks for help on the news.
    browser->OnNavigateError(browser->navigations.value(0));
    EXPECT_EQ(browser->navigations.last(), QUrl(QStringLiteral("about:blank")));
    events.clear();
    browser->OnContextMenu();
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    // The sender is the browser, not the area, so the owner can tell which control help is wanted
    // for.
    EXPECT_EQ(events[0].sender, browser);
}

TEST_F(EntryTest, TheNewsPageIsAWebPageOrNone)
{
    // Only absolute http and https addresses load. The relative "news/" has no scheme and gives
    // the blank page like the refused ones.
    const struct {
        const char* url;
        bool loads;
    } cases[] = {
        {"https://news.kestrano.example/today", true},
        {"http://127.0.0.1:9/news/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(document.cookie)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"ftp://news.kestrano.example/", false},
        {"news/", false},
    };
    for (const auto& c : cases) {
        // The address is read during construction, so each case needs a new area. It brings a new
        // browser with it, hence exactly one navigation each time.
        delete area;
        area = nullptr;
        Gateway().SetSettings({{"news_url", c.url}});
        Build();
        ASSERT_EQ(browser->navigations.size(), 1) << c.url;
        EXPECT_EQ(browser->navigations[0].toString().toStdString(), c.loads ? c.url : "about:blank") << c.url;
    }

    // Where the news page itself goes is held to the same rule.
    ASSERT_TRUE(bool(browser->OnBeforeNavigate));
    // The blank page has to be allowed here, as the area itself sends the browser there when an
    // address is refused or a page fails.
    for (const char* url : {"https://news.kestrano.example/more", "http://127.0.0.1:9/x", "about:blank"})
        EXPECT_TRUE(browser->OnBeforeNavigate(QUrl(QString::fromLatin1(url)))) << url;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "kestrano:upgrade"})
        EXPECT_FALSE(browser->OnBeforeNavigate(QUrl(QString::fromLatin1(url)))) << url;
}

TEST_F(EntryTest, RightClickAsksForHelpOnTheControl)
{
    BuildForLogin();
    const std::pair<QWidget*, const char*> controls[] = {
        {area->imgConnxnOn, "Online Primary Server"},
        {area->edMemberPassword, "Password Field"},
        {area->imgZVK, "Kestrano"},
        {area->bnMemberLogin->Face(), "Member Login Button"},
    };
    // The keyword is read from the sender of the event, not from the widget clicked. For the login
    // button the click lands on its face, and the button's keyword must still arrive.
    for (const auto& [control, keyword] : controls) {
        SCOPED_TRACE(keyword);
        events.clear();
        QTest::mouseClick(control, Qt::RightButton, {}, QPoint(3, 3));
        ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
        EXPECT_EQ(HelpKeyword(events[0].sender), QString::fromLatin1(keyword));
    }
}

// ---- the upgrade ----

TEST_F(EntryTest, TheUpgradeBarShowsOnlyWhenAnUpgradeIsOffered)
{
    // The offer has to be known before the area is built; without one the bar keeps a height of 0,
    // as the first test checks.
    Gateway().SetSettings({{"upgrade_offered", 1}});
    Build();
    EXPECT_EQ(area->pnlUpgrade->height(), 29);
    EXPECT_EQ(TfmeEntry::UpgradeBaseURL(), Gateway().BaseURL() + "/gate/");
}

TEST_F(EntryTest, UpgradeDownloadsVerifiesAndHandsOver)
{
    // Only a build newer than the running one is taken.
    QFile newer(QStringLiteral(KESTRANO_NEWER_BUILD));
    ASSERT_TRUE(newer.open(QIODevice::ReadOnly));
    const QByteArray next = newer.readAll();
    const QJsonObject update = Gateway().SetUpdate(
        {{"key_hex", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"},
         {"file_hex", QString::fromLatin1(next.toHex())}});
    // The gateway returns the public key that belongs to the key it was given. The client takes it
    // from the environment, so it has to be set before the upgrade starts.
    qputenv("KESTRANO_UPDATEPUBLICKEY", update.value("public_key_hex").toString().toLatin1());
    Gateway().SetSettings({{"upgrade_offered", 1}});
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("kestrano"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho old\n");
    }
    QProcess running;   // stands for the program being replaced
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());

    Build();
    area->ShowFrame();
    // Set after Build and before the click, these aim the upgrade at the script in the temporary
    // folder and at the sleep process.
    area->UpgradeProgramPath = program;
    area->UpgradeProcessID = running.processId();
    LeftClick(area->bnUpgrade);

    // The quit is only recorded, so the test can follow the handover to its end.
    EXPECT_EQ(presenter.quitStatuses, QList<int>{0});
    EXPECT_TRUE(presenter.messages.isEmpty());
    EXPECT_EQ(area->pbUpgrade->value(), 100);
    EXPECT_EQ(area->pbUpgrade->LitSegments(), 40);
    EXPECT_FALSE(VisibleFlag(area->pnlBrowser));   // the progress bar in its place
    running.kill();
    // A killed child keeps its process ID until its parent has waited for it, so without this line
    // the process would still seem to be there.
    running.waitForFinished();
    // The replacement happens outside this process, by a script beside the program. The script's
    // disappearance marks the end, so the file is read only after that.
    EXPECT_TRUE(RunUntil([&] { return !QFile::exists(program + QStringLiteral(".sh")); }, std::chrono::seconds(30)));
    QFile replaced(program);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_EQ(replaced.readAll(), next);
    qunsetenv("KESTRANO_UPDATEPUBLICKEY");
}

TEST_F(EntryTest, AFailedUpgradeBringsTheNewsBackAndSaysWhy)
{
    qputenv("KESTRANO_UPDATEPUBLICKEY", QByteArray(64, 'a'));
    QTemporaryDir dir;
    Build();
    area->ShowFrame();
    area->UpgradeProgramPath = dir.filePath(QStringLiteral("kestrano"));
    LeftClick(area->bnUpgrade);   // nothing is offered: 404
    EXPECT_EQ(presenter.quits, 0);
    // One message and no quit: the failure is told once and the program runs on. The bar returns
    // to 0 and gives its place back to the news.
    ASSERT_EQ(presenter.messages.size(), 1);
    EXPECT_TRUE(VisibleFlag(area->pnlBrowser));
    EXPECT_EQ(area->pbUpgrade->value(), 0);
    qunsetenv("KESTRANO_UPDATEPUBLICKEY");
}

TEST(UpgradeBar, SegmentsFollowTheDownload)
{
    TUpgradeBar bar;
    bar.SetTotalParts(5000000000LL);   // larger than an int
    EXPECT_EQ(bar.LitSegments(), 0);
    // Half of the total is 50 percent, and half of the 40 segments is 20. Both amounts lie above
    // 2147483647, so a 32-bit count would overflow.
    bar.SetPartsComplete(2500000000LL);
    EXPECT_EQ(bar.value(), 50);
    EXPECT_EQ(bar.LitSegments(), 20);
    bar.SetPercent(100);
    EXPECT_EQ(bar.LitSegments(), 40);
    bar.SetTotalParts(0);   // unknown size
    // With a total of 0 there is nothing to divide by, so the bar stays at 0 however much has
    // arrived.
    bar.SetPartsComplete(10);
    EXPECT_EQ(bar.value(), 0);
}

// ---- how it looks ----

TEST_F(EntryTest, ScreenshotAfterConnecting)
{
    // Takes back the factory from SetUp before the area is made, so the fixture's browser stays
    // null in this test.
    SetBrowserFactory({});   // the real browser shows the gateway's news page
    Gateway().SetSettings({{"upgrade_offered", 1}, {"server_flags", 0x3B}});   // Profile down
    TTestClient client(nullptr);
    client.resize(661, 520);
    // This area belongs to the client window and goes with it at the end of the test. The
    // fixture's area stays null, so TearDown does not delete it a second time.
    auto* entry = new TfmeEntry(&client, client.pnlArea, alClient, [](QObject*, int) {});
    client.SetArea(entry);
    client.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&client));
    entry->Command(TCommandCode::Activated);
    // A real page is loaded here, so the wait covers both the slide and the news, with a longer
    // limit than elsewhere.
    ASSERT_TRUE(RunUntil([&] { return entry->pnlMemberLogin->y() == 0 && entry->NewsReady; },
                         std::chrono::seconds(20)));
    RunFor(std::chrono::milliseconds(300));
    const QString folder = QStringLiteral(KESTRANO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QImage picture = client.grab().toImage();
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/entry-area.png")));
    // The login panel is painted with its captions.
    EXPECT_GT(InkIn(picture, PlaceIn(&client, entry->lblMemberLogin)), 20);
    EXPECT_GT(InkIn(picture, PlaceIn(&client, entry->lblMemberName)), 20);
}
