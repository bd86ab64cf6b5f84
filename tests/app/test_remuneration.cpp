// The Remuneration screen against the test gateway, its browser replaced by a recording fake:
// the prizes page from the server's reply, the owner events around it, scrolling by command
// and wheel, help on a right click and a page that fails to load.
#include "app_session.h"

#include "uiRemuneration.h"
#include "uqzOLEControl.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the web view: it notes addresses and scroll steps and loads nothing, so a failed
// page has to be reported by calling OnNavigateError by hand.
class TFakeBrowser : public TEmbeddedWB {
public:
    explicit TFakeBrowser(QWidget* parent) : TEmbeddedWB(parent) {}
    void Navigate(const QUrl& Url) override { pages << Url; }
    void ScrollBy(int Delta) override
    {
        scrolls << Delta;
        // The position stops at the top, but the step is still recorded: -14 at position 0 leaves
        // scrollTop at 0 and adds -14 to scrolls.
        scrollTop = qMax(0, scrollTop + Delta);
    }
    // Answers before it returns, with the widget's height and a fixed 1000.
    void QueryScroll(std::function<void(int, int)> Answer) override { Answer(height(), 1000); }
    void ActivateDocument() override {}

    QList<QUrl> pages;
    QList<int> scrolls;
    int scrollTop = 0;
};

// One owner event, copied as it arrives, because the request object changes afterwards.
struct TEvent {
    QObject* sender;
    int code;
    QString keyword;
    QString prizesURL;   // what the request object held when the event came
};

// Hosts the screen in a bare widget, without the main window. The screen talks to the gateway
// through the logged-in master, to its owner through the callback that fills events, and to the
// fake browser.
class RemunerationTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        // Must be installed before the screen is built, since that is when the browser is asked
        // for; the pointer is kept for the tests.
        SetBrowserFactory([this](QWidget* parent) -> TEmbeddedWB* { return browser = new TFakeBrowser(parent); });
        // A fatal failure inside LogInDemo would leave only that function; the wrapper stops the
        // set-up too.
        ASSERT_NO_FATAL_FAILURE(LogInDemo(master));

        host = std::make_unique<QWidget>();
        host->resize(392, 339);
        screen = new TfmeRemuneration(host.get(), host.get(), alClient, master.get(), nullptr,
                                      [this](QObject* sender, int code) {
                                          // Left out of the record, since the tests compare the
                                          // list of codes exactly.
                                          if (code == TOwnerCode::ServerSetChanged)
                                              return;
                                          events.push_back({sender, code, HelpKeyword(sender),
                                                            screen->Remuneration().PrizesURL});
                                      });
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        ASSERT_NE(browser, nullptr);
    }
    void TearDown() override
    {
        // Deleting the host takes its child widgets along, while the master handed to the screen
        // still exists.
        host.reset();
        master.reset();
        // The factory captures this fixture, so it must not outlive it.
        SetBrowserFactory(nullptr);
        AppSessionTest::TearDown();
    }

    QList<int> Codes() const
    {
        QList<int> codes;
        for (const TEvent& e : events)
            codes << e.code;
        return codes;
    }
    QJsonObject LastCall()
    {
        const QJsonArray calls = Gateway().Control("GET", "calls").toObject().value("calls").toArray();
        // With no calls recorded the result is an empty object, so a comparison on it fails
        // instead of reading past the end.
        return calls.isEmpty() ? QJsonObject() : calls.last().toObject();
    }
    void Wheel(int delta)
    {
        const QPoint at(browser->width() / 2, browser->height() / 2);
        // The movement is given as a vertical angle only, with no pixel distance.
        QWheelEvent wheel(at, browser->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(browser, &wheel);
    }

    TRecordingPresenter presenter;
    std::unique_ptr<TZVKMaster> master;
    std::unique_ptr<QWidget> host;
    // Not owned here: screen and browser go with the host and must not be used after its reset.
    TfmeRemuneration* screen = nullptr;
    TFakeBrowser* browser = nullptr;
    std::vector<TEvent> events;
};

TEST_F(RemunerationTest, ShowLoadsThePrizesPageAndHideCloses)
{
    QString title;
    screen->GetTitle(title);
    EXPECT_EQ(title, "Remuneration");
    EXPECT_EQ(HelpKeyword(screen->wbPrizes), "Remuneration News");

    screen->ShowFrame();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(LastCall().value("screen").toInt(), 13);
    EXPECT_EQ(LastCall().value("name").toString(), "Open");
    EXPECT_EQ(Codes(), (QList<int>{TOwnerCode::ScrollShown, TOwnerCode::CloseHidden, TOwnerCode::GridHidden}));
    for (const TEvent& e : events)
        EXPECT_EQ(e.sender, screen);
    EXPECT_EQ(browser->pages, QList<QUrl>{QUrl(QString::fromLatin1(Gateway().BaseURL() + "/news/prizes.htm"))});
    // One pixel less than the host's height of 339.
    EXPECT_EQ(screen->wbPrizes->geometry(), QRect(0, 0, 392, 338));

    // The timed refresh leaves the page alone.
    screen->Command(TCommandCode::Refresh);
    EXPECT_EQ(browser->pages.size(), 1);
    EXPECT_TRUE(browser->scrolls.isEmpty());

    events.clear();
    screen->HideFrame();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(LastCall().value("name").toString(), "Close");
    // Fatal on a mismatch, because the next line reads the first event.
    ASSERT_EQ(Codes(), QList<int>{TOwnerCode::ScrollHidden});
    EXPECT_TRUE(events[0].prizesURL.isEmpty());   // the closing request ran first

    // Each showing asks again and loads the page anew.
    screen->ShowFrame();
    // One page from each showing; hiding added none.
    EXPECT_EQ(browser->pages.size(), 2);
}

// The screen's opening method never aborts the showing: a refused opening leaves no address,
// and the browser shows a blank page rather than anything stale.
TEST_F(RemunerationTest, RefusedOpenShowsABlankPage)
{
    // A normal showing first, so there is an earlier address that the refused opening could
    // wrongly reuse.
    screen->ShowFrame();
    screen->HideFrame();
    events.clear();
    Gateway().Next({{"result", 40}});
    screen->ShowFrame();
    EXPECT_EQ(screen->Remuneration().Result, 40);
    EXPECT_EQ(Codes(), (QList<int>{TOwnerCode::ScrollShown, TOwnerCode::CloseHidden, TOwnerCode::GridHidden}));
    EXPECT_EQ(browser->pages.last(), QUrl("about:blank"));
}

TEST_F(RemunerationTest, ScrollButtonsAndWheel)
{
    screen->ShowFrame();
    for (int i = 0; i < 3; ++i)
        screen->Command(TCommandCode::ScrollForward);
    // Three steps of 14 make 42, and one step back leaves 28.
    EXPECT_EQ(browser->scrollTop, 42);
    screen->Command(TCommandCode::ScrollBack);
    EXPECT_EQ(browser->scrollTop, 28);

    browser->scrolls.clear();
    Wheel(120);    // away from the member: up
    Wheel(-120);   // towards: down
    Wheel(-240);
    // The direction counts, not the distance: -240 scrolls by the same 14 as -120.
    EXPECT_EQ(browser->scrolls, (QList<int>{-14, 14, 14}));

    // Other codes do nothing.
    browser->scrolls.clear();
    for (int code : {TCommandCode::CloseDetail, TCommandCode::Refresh, 0})
        screen->Command(code);
    EXPECT_TRUE(browser->scrolls.isEmpty());
}

TEST_F(RemunerationTest, ContextMenuAsksForHelpAndAFailedPageIsBlanked)
{
    screen->ShowFrame();
    events.clear();
    // Calling an empty std::function throws, so the screen must have set the handler before the
    // test plays the browser's part.
    ASSERT_TRUE(bool(browser->OnContextMenu));
    browser->OnContextMenu();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, screen->wbPrizes);
    EXPECT_EQ(events[0].code, TOwnerCode::Help);
    EXPECT_EQ(events[0].keyword, "Remuneration News");

    ASSERT_TRUE(bool(browser->OnNavigateError));
    // Reports the prizes page itself as failed; the blank page must then be the last address
    // requested.
    browser->OnNavigateError(browser->pages.last());
    EXPECT_EQ(browser->pages.last(), QUrl("about:blank"));
}

// Web addresses and about:blank pass. A relative name such as prizes.htm has no scheme and is
// refused, as is an empty address.
TEST(RemunerationPages, OnlyWebPagesAreShown)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1/news/prizes.htm", true}, {"https://kestrano.example/prizes", true},
        {"about:blank", true},                       {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},              {"", false},
        {"prizes.htm", false},
    };
    for (auto [url, ok] : cases)
        EXPECT_EQ(TfmeRemuneration::IsPageUrl(QUrl(QString::fromLatin1(url))), ok) << url;
}

}  // namespace
