// The client frame and its sliding help panel, with a fake browser in place of QtWebEngine.
#include "support_client.h"
#include "support_wait.h"
#include "uqzArea.h"
#include "uqzBase.h"
#include "uqzForm.h"
#include "uqzGlobals.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"
#include "uqzStateButton.h"
#include "uqzTimer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A work area that does not start at the screen's origin.
const QRect TestWorkArea(100, 50, 1280, 1000);
// The slash at the end matters, because the tests form the expected addresses by appending the
// page name directly.
const QString HelpBase = QStringLiteral("http://help.example.com/help/");

// Answers every navigation on the next turn of the event loop, as a real browser would.
class TFakeBrowser : public TEmbeddedWB {
public:
    // How a page other than about:blank is answered: Complete calls OnDocumentComplete, Fail calls
    // OnNavigateError, and Stall calls neither, which leaves the client waiting. The blank page
    // ignores the mode and follows blankFails.
    enum TMode { Complete, Fail, Stall };
    // Static, because the client creates the browser itself through the factory, so a test has to
    // choose the behaviour before an instance exists. The settings outlive a test, so SetUp puts
    // them back.
    static inline TMode mode = Complete;
    static inline bool blankFails = false;
    static inline int clientHeight = 300, scrollHeight = 300;
    // The addresses asked for, in order. They are entered before the permission check, so a
    // refused one is listed too.
    static inline std::vector<QUrl> navigations;
    // A QPointer, so it turns null when the client destroys the browser as the panel closes.
    static inline QPointer<TFakeBrowser> last;

    explicit TFakeBrowser(QWidget* parent) : TEmbeddedWB(parent) { last = this; }

    void Navigate(const QUrl& url) override
    {
        navigations.push_back(url);
        // A refused page returns without calling a handler, so it neither completes nor fails.
        // Addresses of the about scheme skip the check.
        if (url.scheme() != QLatin1String("about") && !AllowNavigation(url))
            return;
        const bool blank = url == QUrl(QStringLiteral("about:blank"));
        // Settled at the time of the call: changing the mode later does not alter an answer
        // already on its way.
        const bool fails = blank ? blankFails : mode == Fail;
        if (!blank && mode == Stall)
            return;
        // With the browser as context object, Qt drops the pending answer if the browser is
        // destroyed first. The handlers are looked up when the timer fires, so ones assigned after
        // Navigate still count.
        QTimer::singleShot(0, this, [this, url, fails] {
            const auto handler = fails ? OnNavigateError : OnDocumentComplete;
            if (handler)
                handler(url);
        });
    }
    // Adds up without limits, so scrollTop is the plain sum of the steps asked for.
    void ScrollBy(int delta) override { scrollTop += delta; }
    void QueryScroll(std::function<void(int, int)> answer) override
    {
        // The heights are read when the timer fires, not when the question is asked, so a test can
        // still change them in between.
        QTimer::singleShot(0, this, [answer] { answer(clientHeight, scrollHeight); });
    }
    void ActivateDocument() override { activated = true; }

    int scrollTop = 0;
    bool activated = false;
};

// A content area that logs its show and hide calls under its name; areas sharing one log reveal
// the order of calls between them.
class TTestArea : public TBaseArea {
public:
    TTestArea(QWidget* parent, std::vector<std::string>& log, std::string name)
        : TBaseArea(parent, parent, alClient), log_(log), name_(std::move(name))
    {
    }
    void Command(int) override {}
    void HideFrame() override { log_.push_back(name_ + ".Hide"); }
    void ShowFrame() override
    {
        // Logged before the failure check, so a show that raises leaves its entry as well.
        log_.push_back(name_ + ".Show");
        if (failShow)
            throw EAbort();
    }
    bool failShow = false;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// Records the main window's widths as they change.
class TWidthLog : public QObject {
public:
    // Watches the window from outside. Qt removes the filter when this object is destroyed, so it
    // can live on a test's stack while the window lives on.
    explicit TWidthLog(QWidget* w) { w->installEventFilter(this); }
    std::vector<int> widths;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            widths.push_back(static_cast<QResizeEvent*>(e)->size().width());
        // False passes the event on, so the window still handles its own resize.
        return false;
    }
};

// Puts a client inside a plain top-level window, the host, whose geometry the help panel changes.
// The fixed work area and the fake browser make widths and page answers predictable.
class HelpPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TFakeBrowser::mode = TFakeBrowser::Complete;
        TFakeBrowser::blankFails = false;
        TFakeBrowser::clientHeight = TFakeBrowser::scrollHeight = 300;
        TFakeBrowser::navigations.clear();
        SetWorkAreaSource([](const QWidget*) { return TestWorkArea; });
        SetBrowserFactory([](QWidget* parent) { return new TFakeBrowser(parent); });
        // Without a frame, geometry() covers the entire window, so the tests can compare whole
        // rectangles exactly.
        host = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
        client = new TTestClient(host);
        client->SetHelpPath(HelpBase);
        client->OnOwnerEvent = [this](QObject* sender, int code) {
            EXPECT_EQ(sender, client);
            events.push_back(code);
        };
        // 50 pixels inside the work area's left edge at 100, which leaves room to widen to 1000
        // without a move.
        Place(150, 700);
        host->show();
    }
    void TearDown() override
    {
        // Takes the client with it as its child. The factory and the work area are withdrawn only
        // afterwards, so the client does not outlive them.
        delete host;
        SetBrowserFactory({});
        SetWorkAreaSource({});
    }

    // Places the main window at Left (global) with Width, 600 high.
    void Place(int left, int width) { host->setGeometry(left, 200, width, 600); }

    // Acts as a right click on a control that carries the keyword. If a control is passed, its own
    // keyword counts and the first argument is unused.
    void AskHelp(const QString& keyword, QObject* control = nullptr)
    {
        // Gone when this method returns, while opening and loading go on afterwards, so
        // HelpHandler has to take the keyword during the call.
        QObject own;
        if (!control) {
            control = &own;
            SetHelpKeyword(control, keyword);
        }
        client->HelpHandler(control, Qt::RightButton, Qt::NoModifier, 0, 0);
    }
    // HelpBusy stays true through both the sliding and the page load, so this waits for both.
    // False means the wait gave up.
    bool Settled() { return RunUntil([&] { return !client->HelpBusy(); }); }

    QWidget* host = nullptr;
    TTestClient* client = nullptr;
    std::vector<int> events;
};

TEST_F(HelpPanelTest, OpeningEasesTheWindowWiderTickByTick)
{
    // In place before the request, so that the width of the first tick is caught.
    TWidthLog log(host);
    AskHelp(QStringLiteral("Getting Help"));
    // The event loop has not run since the request, so this state is reached inside the call
    // itself.
    EXPECT_TRUE(client->HelpBusy());
    EXPECT_TRUE(client->HelpVisible());
    EXPECT_EQ(events, (std::vector<int>{heOpening}));
    // Waits for heOpen and not for Settled, so the geometry is checked once the sliding ends,
    // whether or not the page has loaded.
    ASSERT_TRUE(RunUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<int>{heOpening, heOpen}));

    // 700 wide in a 1280 work area: 880 at the first tick, then 904, 923, 938, ..., the ramp
    // stops at 998 and its end sets exactly 1000.
    ASSERT_GE(log.widths.size(), 6u);
    EXPECT_EQ(std::vector<int>(log.widths.begin(), log.widths.begin() + 4), (std::vector<int>{880, 904, 923, 938}));
    EXPECT_EQ(log.widths[log.widths.size() - 2], 998);
    EXPECT_EQ(log.widths.back(), 1000);
    for (size_t i = 1; i < log.widths.size(); ++i)
        EXPECT_GT(log.widths[i], log.widths[i - 1]);
    // Left 150 plus 1000 ends at 1150, short of the work area's end at 1380.
    EXPECT_EQ(host->geometry(), QRect(150, 200, 1000, 600)) << "well inside the work area: no move";
    EXPECT_EQ(client->pnlArea->width(), 700);
    EXPECT_EQ(client->pnlHelp->width(), 300);
    EXPECT_TRUE(client->bnCloseHelp->isVisibleTo(client));

    ASSERT_TRUE(Settled());
    ASSERT_EQ(TFakeBrowser::navigations.size(), 1u);
    EXPECT_EQ(TFakeBrowser::navigations[0], QUrl(HelpBase + QStringLiteral("Getting%20Help.htm")));
    EXPECT_EQ(client->lblHelpTitle->text(), QStringLiteral("   Getting Help"));
    EXPECT_TRUE(client->PageLoaded());
    EXPECT_TRUE(TFakeBrowser::last->activated);
    // The browser carries a keyword of its own, which its context menu asks help on.
    EXPECT_EQ(HelpKeyword(client->HelpBrowser()), QStringLiteral("Help"));
}

TEST_F(HelpPanelTest, ClosingNarrowsInAcceleratingStepsToExactlyTheOldWidth)
{
    AskHelp(QStringLiteral("Getting Help"));
    // Requests are dropped while the panel is busy, so the opening has to finish before the close
    // is asked for.
    ASSERT_TRUE(Settled());
    QPointer<TEmbeddedWB> browser = client->HelpBrowser();
    events.clear();
    TWidthLog log(host);

    client->bnCloseHelpMouseUp(client->bnCloseHelp, Qt::LeftButton, Qt::NoModifier, 0, 0);
    EXPECT_EQ(events, (std::vector<int>{heClosing}));
    EXPECT_TRUE(browser.isNull()) << "the browser goes as the panel starts to close";
    EXPECT_FALSE(client->PageLoaded());
    EXPECT_FALSE(client->HelpVisible());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(events, (std::vector<int>{heClosing, heClosed}));
    EXPECT_EQ(host->width(), 700);
    EXPECT_EQ(client->pnlHelp->width(), 0);
    EXPECT_EQ(client->pnlArea->width(), 700);
    // From 1000: steps of 1, 2, 4, 8, ... pixels; the end sets exactly 700.
    ASSERT_GE(log.widths.size(), 5u);
    EXPECT_EQ(std::vector<int>(log.widths.begin(), log.widths.begin() + 4), (std::vector<int>{999, 997, 993, 984}));
    // Compares each step with the one before: at i = 2, 997 to 993 is 4, against 2 from 999 to
    // 997. The last width is left out because the final jump to exactly 700 may be shorter than
    // the step before it.
    for (size_t i = 2; i + 1 < log.widths.size(); ++i)
        EXPECT_GE(log.widths[i - 1] - log.widths[i], log.widths[i - 2] - log.widths[i - 1]) << "steps grow";
    EXPECT_EQ(log.widths.back(), 700);

    // Asking to close a closed panel reports nothing.
    client->ToggleHelp(false);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FALSE(client->HelpBusy());
}

TEST_F(HelpPanelTest, WindowMovesLeftToKeepTheWidenedWindowInsideTheWorkArea)
{
    struct TCase {
        const char* name;
        int left, width;              // left relative to the work area's origin
        int openLeft, openWidth;      // relative, once open
        int areaWidth;                // the content area, once open
    };
    // The window keeps its place if the extra 300 pixels fit, else it moves left, and only when
    // the work area is too narrow does the content shrink. At the right edge 500 + 1000 is 220 too
    // many, so Left becomes 280; from 1100 the window gets 1280 and the content 1280 - 300 = 980.
    const TCase cases[] = {
        {"inside", 50, 700, 50, 1000, 700},
        // 500 + 1000 passes 1280: ends flush with the right edge.
        {"right edge", 500, 700, 280, 1000, 700},
        // wider than 1280 - 300: Left 0, the work area's width, the content area gives way.
        {"too wide", 300, 1100, 0, 1280, 980},
        {"wider than the work area", 10, 1400, 0, 1280, 980},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Each case sets the place anew, since closing is only checked to restore the width, not
        // the position.
        Place(TestWorkArea.left() + c.left, c.width);
        AskHelp(QStringLiteral("Getting Help"));
        ASSERT_TRUE(Settled());
        EXPECT_EQ(host->geometry(), QRect(TestWorkArea.left() + c.openLeft, 200, c.openWidth, 600));
        EXPECT_EQ(client->pnlArea->width(), c.areaWidth);
        EXPECT_EQ(client->pnlHelp->width(), TfmeBase::HelpWidth);
        client->ToggleHelp(false);
        ASSERT_TRUE(Settled());
        // The old width has to be remembered: from 1100 the window opened to 1280, and taking off
        // 300 would give 980.
        EXPECT_EQ(host->width(), c.width) << "back to exactly the old width";
        EXPECT_EQ(client->pnlArea->width(), c.width);
        EXPECT_EQ(events, (std::vector<int>{heOpening, heOpen, heClosing, heClosed}));
    }
}

TEST_F(HelpPanelTest, RequestsWhileBusyAreDroppedAndANewPageDoesNotMoveTheWindow)
{
    AskHelp(QStringLiteral("Getting Help"));
    AskHelp(QStringLiteral("Other"));   // while opening
    ASSERT_TRUE(Settled());
    EXPECT_EQ(client->HelpKeywordAsked(), QStringLiteral("Getting Help"));
    ASSERT_EQ(TFakeBrowser::navigations.size(), 1u);

    const QRect open = host->geometry();
    QPointer<TEmbeddedWB> browser = client->HelpBrowser();
    AskHelp(QStringLiteral("Odds & Stakes"));
    // The fake answers on a later turn of the event loop, so the next request is sure to arrive
    // during the load.
    EXPECT_TRUE(client->HelpBusy());
    AskHelp(QStringLiteral("Dropped"));   // while loading
    ASSERT_TRUE(Settled());
    EXPECT_EQ(host->geometry(), open);
    EXPECT_EQ(client->HelpBrowser(), browser.data()) << "the same browser shows the new page";
    ASSERT_EQ(TFakeBrowser::navigations.size(), 2u);
    // The fully encoded form keeps the escapes visible: the space must be %20 and the ampersand
    // %26.
    EXPECT_EQ(TFakeBrowser::navigations[1].toString(QUrl::FullyEncoded),
              HelpBase + QStringLiteral("Odds%20%26%20Stakes.htm"));
    EXPECT_EQ(client->lblHelpTitle->text(), QStringLiteral("   Odds & Stakes"));
    // Still the two codes of the first opening: a change of page reports nothing to the owner.
    EXPECT_EQ(events, (std::vector<int>{heOpening, heOpen}));

    // Only the right button asks for help; a left click on the title changes nothing.
    client->HelpHandler(client->pnlHelpTitle, Qt::LeftButton, Qt::NoModifier, 0, 0);
    EXPECT_FALSE(client->HelpBusy());
}

TEST_F(HelpPanelTest, HelpUrlsStayInTheHelpOriginWithTheKeywordEncoded)
{
    EXPECT_EQ(client->HelpPageUrl(QStringLiteral("Getting Help")).toString(QUrl::FullyEncoded),
              HelpBase + QStringLiteral("Getting%20Help.htm"));
    EXPECT_EQ(client->HelpPageUrl(QString()), QUrl(QStringLiteral("about:blank")));
    // A keyword cannot leave the help folder or add a query.
    const QUrl odd = client->HelpPageUrl(QStringLiteral("../../x?y=1#z"));
    EXPECT_EQ(odd.host(), QStringLiteral("help.example.com"));
    EXPECT_TRUE(odd.query().isEmpty());
    EXPECT_TRUE(odd.fragment().isEmpty());
    EXPECT_TRUE(odd.path().startsWith(QStringLiteral("/help/")));
    // The title gives back the whole keyword, so its slashes, question mark and hash were escaped
    // into a single file name and not read as parts of the address.
    EXPECT_EQ(HelpPageTitle(odd), QStringLiteral("   ../../x?y=1#z"));

    struct TCase {
        const char* url;
        bool allowed;
    };
    // For http the scheme, host and port must match, not the folder: /other/ is allowed, and port
    // 80 equals no port. The last address is relative, so it has no origin to match.
    const TCase cases[] = {
        {"http://help.example.com/help/Getting%20Help.htm", true},
        {"http://HELP.example.com:80/other/page.htm", true},   // same origin
        {"about:blank", true},
        {"https://help.example.com/help/a.htm", false},
        {"http://help.example.com:8080/help/a.htm", false},
        {"http://evil.example.com/help/a.htm", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"Getting%20Help.htm", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(client->IsHelpUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;

    client->SetHelpPath(QStringLiteral("file:///opt/kestrano/help/"));
    EXPECT_TRUE(client->IsHelpUrl(QUrl(QStringLiteral("file:///opt/kestrano/help/a.htm"))));
    // A file address has no host to compare, so the folder is the limit. The two dots lead to
    // /opt/kestrano/secret.htm, outside it, although the text begins with the help path.
    EXPECT_FALSE(client->IsHelpUrl(QUrl(QStringLiteral("file:///opt/kestrano/help/../secret.htm"))));
    EXPECT_FALSE(client->IsHelpUrl(QUrl(QStringLiteral("file:///etc/passwd"))));

    // Without a help path only the blank page is shown.
    client->SetHelpPath(QString());
    EXPECT_FALSE(client->IsHelpUrl(QUrl(QStringLiteral("Getting%20Help.htm"))));
    EXPECT_TRUE(client->IsHelpUrl(QUrl(QStringLiteral("about:blank"))));
}

TEST_F(HelpPanelTest, PageTitlesFollowTheUrl)
{
    struct TCase {
        const char* url;
        const char* title;
    };
    // The title is the decoded file name without .htm, after three spaces. The client's help path
    // plays no part, so the host h will do.
    const TCase cases[] = {
        {"http://h/help/Getting%20Help.htm", "   Getting Help"},
        {"http://h/help/Search%20Screen%20Tips.htm", "   Search Screen Tips"},
        {"http://h/Plain.htm", "   Plain"},
        {"about:blank", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HelpPageTitle(QUrl(QString::fromLatin1(c.url))), QString::fromLatin1(c.title)) << c.url;
}

TEST_F(HelpPanelTest, HelpNeverLocksUp)
{
    struct TCase {
        const char* name;
        // Runs after SetUp, so that its changes are not reset. The lambdas that capture this read
        // client when called, and so reach the client of their own case, not the one present when
        // the table was built.
        std::function<void()> arrange;
        QString lastUrl;   // where the browser ends; empty: no browser
        QString title;
    };
    const QString blank = QStringLiteral("about:blank");
    // A failed page falls back to the blank page and clears the title; if that fails too, nothing
    // more is tried. A stalled page is given up after the timeout but keeps its address and title,
    // and without a browser the title still names the page.
    const TCase cases[] = {
        {"page fails", [] { TFakeBrowser::mode = TFakeBrowser::Fail; }, blank, QString()},
        {"page and blank page fail",
         [] {
             TFakeBrowser::mode = TFakeBrowser::Fail;
             TFakeBrowser::blankFails = true;
         },
         blank, QString()},
        {"page stalls", [this] { TFakeBrowser::mode = TFakeBrowser::Stall; client->SetHelpTimeout(200); },
         HelpBase + QStringLiteral("Getting%20Help.htm"), QStringLiteral("   Getting Help")},
        {"no browser", [] { SetBrowserFactory([](QWidget*) { return nullptr; }); }, QString(),
         QStringLiteral("   Getting Help")},
        {"browser raises",
         [] { SetBrowserFactory([](QWidget*) -> TEmbeddedWB* { throw std::runtime_error("no GPU"); }); }, QString(),
         QStringLiteral("   Getting Help")},
        {"no help path", [this] { client->SetHelpPath(QString()); }, blank, QString()},
        {"no keyword", [] {}, blank, QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a fresh client and undoes the settings of the one before. The
        // framework's own SetUp and TearDown pair up with the first and last of these calls.
        TearDown();
        SetUp();
        c.arrange();
        // This case is recognised by its name, so renaming its row in the table would change what
        // is asked.
        AskHelp(std::string(c.name) == "no keyword" ? QString() : QStringLiteral("Getting Help"));
        ASSERT_TRUE(Settled());
        EXPECT_EQ(client->lblHelpTitle->text(), c.title);
        if (c.lastUrl.isEmpty()) {
            EXPECT_EQ(client->HelpBrowser(), nullptr);
        } else {
            // Calling back() on an empty vector is undefined, so the test must stop here if
            // nothing was navigated.
            ASSERT_FALSE(TFakeBrowser::navigations.empty());
            EXPECT_EQ(TFakeBrowser::navigations.back().toString(QUrl::FullyEncoded), c.lastUrl);
        }
        // The panel takes requests again: it closes.
        client->ToggleHelp(false);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(host->width(), 700);
        EXPECT_FALSE(client->HelpVisible());
    }
}

TEST_F(HelpPanelTest, ScrollButtonsWheelAndContextMenu)
{
    // Set before the request, because SetUp makes both heights 300, a page that fits and needs no
    // buttons.
    TFakeBrowser::scrollHeight = 900;   // taller than the view
    AskHelp(QStringLiteral("Getting Help"));
    ASSERT_TRUE(Settled());
    // Settled is not enough here: the browser answers the height question on a later turn of the
    // event loop.
    EXPECT_TRUE(RunUntil([&] { return client->bnBrowserNext->isVisibleTo(client); }));
    EXPECT_TRUE(client->bnBrowserPrior->isVisibleTo(client));
    EXPECT_EQ(client->bnBrowserPrior->x() + 19 + 1, client->bnBrowserNext->x());

    // The panel stays open to the end of this test and keeps its browser, so the plain pointer
    // remains valid.
    TFakeBrowser* browser = TFakeBrowser::last;
    ASSERT_NE(browser, nullptr);
    client->bnBrowserNextClick();
    client->bnBrowserNextClick();
    client->bnBrowserPriorClick();
    // Two steps down and one up leave a single step of 14.
    EXPECT_EQ(browser->scrollTop, 14);
    // 120 is one notch of a usual wheel, and negative turns scroll down. Two notches down and one
    // up add one more step of 14 to the 14 from the buttons, hence 28.
    for (int delta : {-120, -120, 120}) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(browser->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(browser, &wheel);
    }
    EXPECT_EQ(browser->scrollTop, 28);

    // A resize of the browser's panel checks again: the page now fits.
    TFakeBrowser::scrollHeight = 100;
    host->resize(host->width(), 700);
    EXPECT_TRUE(RunUntil([&] { return !client->bnBrowserNext->isVisibleTo(client); }));
    EXPECT_FALSE(client->bnBrowserPrior->isVisibleTo(client));

    // The page's context menu asks for help on "Help".
    Fire(browser->OnContextMenu);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(TFakeBrowser::navigations.back(), QUrl(HelpBase + QStringLiteral("Help.htm")));
    EXPECT_EQ(client->lblHelpTitle->text(), QStringLiteral("   Help"));

    // Help on the close button itself, by its right button.
    client->bnCloseHelpMouseUp(client->bnCloseHelp, Qt::RightButton, Qt::NoModifier, 0, 0);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(TFakeBrowser::navigations.back(), QUrl(HelpBase + QStringLiteral("Close%20Help.htm")));
    EXPECT_TRUE(client->HelpVisible());

    // A foreign page is refused and leaves the title alone.
    EXPECT_FALSE(browser->OnBeforeNavigate(QUrl(QStringLiteral("http://evil.example.com/x.htm"))));
    EXPECT_EQ(client->lblHelpTitle->text(), QStringLiteral("   Close Help"));
}

TEST_F(HelpPanelTest, AreaSwitchHidesTheOldShowsTheNewAndRecolours)
{
    std::vector<std::string> log;
    auto* a = new TTestArea(client->pnlArea, log, "a");
    auto* b = new TTestArea(client->pnlArea, log, "b");
    client->SetArea(a);
    client->SetArea(a);   // already current
    client->SetArea(nullptr);
    client->SetArea(b);
    // Setting the current area again and setting none leave no entry, and the old area is hidden
    // before the new one is shown.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Show", "a.Hide", "b.Show"}));
    EXPECT_EQ(client->CurrentArea(), b);
    // Qt keeps sibling widgets in stacking order, so the last child is the one drawn on top.
    EXPECT_EQ(client->pnlArea->children().last(), b) << "the new area is in front";
    EXPECT_EQ(ControlColour(client->pnlArea), TColour(0xC1A283));
    EXPECT_EQ(ControlColour(client->pnlTitle), TColour(0xF1FCFE));
    EXPECT_EQ(client->bnCloseHelp->DisplayHover().Color(), TColour(0xE7E7E7));
    EXPECT_EQ(client->UpdateCount(), 0);

    a->failShow = true;
    EXPECT_THROW(client->SetArea(a), EAbort);
    EXPECT_EQ(client->UpdateCount(), 0) << "the redraw lock is released when the area raises";

    log.clear();
    client->HideFrame();
    // The area whose show raised is nevertheless the current one, so the client's HideFrame
    // reaches it.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Hide"}));
}

}
