// The browser on the real web engine, offscreen, with pages from a local server: its page comes
// after its window's first paint and loads what was asked before; a new window is never opened,
// and goes to its address in the browser only when the member's click asked for it.
#include "support_pages.h"
#include "support_picture.h"
#include "support_wait.h"
#include "support_web.h"
#include "uqzOLEControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(500, 300);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        browser = new TWebBrowser(&window);
        layout->addWidget(browser);
        // The browser may show the local server's pages and nothing else.
        browser->OnBeforeNavigate = [this](const QUrl& url) {
            asked << url;
            return url.scheme() == QLatin1String("about") || url.toString().startsWith(QString::fromLatin1(pages.Base()));
        };
        browser->OnClickCancelled = [this](const QUrl& url) { cancelledClicks << url; };
        browser->OnDocumentComplete = [this](const QUrl& url) { completed << url; };
        browser->OnNewWindow = [this] { ++newWindows; };
    }

    QUrl Page(const QByteArray& path) const { return QUrl(QString::fromLatin1(pages.Base() + path)); }
    // Shows the window and loads the page at path.
    void Load(const QByteArray& path)
    {
        window.show();
        browser->Navigate(Page(path));
        ASSERT_TRUE(RunUntil([&] { return completed.contains(Page(path)); }, 30s));
    }
    // The member clicks at the page's top-left corner, once the page is drawn there: before
    // its first frame the engine drops the input.
    void Click()
    {
        QWidget* surface = browser->View() ? browser->View()->focusProxy() : nullptr;
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(RunUntil([&] { return InkIn(browser->View()->grab().toImage(), QRect(0, 0, 200, 60)) > 0; }, 30s))
            << "the page was never drawn";
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, 10));
    }

    TPageServer pages;
    QWidget window;
    TWebBrowser* browser = nullptr;
    QList<QUrl> asked, cancelledClicks, completed;
    int newWindows = 0;
};

}  // namespace

TEST_F(WebPageTest, ThePageComesAfterTheFirstPaintWithTheLastNavigationAsked)
{
    if (TWebBrowser::EngineAvailable())
        GTEST_SKIP() << "the web engine was loaded by an earlier test of this process";
    pages.Page("/first.htm", "<p>first</p>");
    pages.Page("/second.htm", "<p>second</p>");
    bool painted = false, viewBeforePaint = false;
    QObject::connect(browser, &TWebBrowser::ViewCreated, browser, [&] { viewBeforePaint = !painted; });

    browser->Navigate(Page("/first.htm"));
    browser->Navigate(Page("/second.htm"));
    EXPECT_EQ(browser->View(), nullptr);
    EXPECT_EQ(browser->PendingUrl(), Page("/second.htm"));
    int scrollAnswers = 0;
    browser->QueryScroll([&](int client, int scroll) {
        ++scrollAnswers;
        EXPECT_EQ(client, scroll);   // nothing scrolls before there is a page
    });
    EXPECT_EQ(scrollAnswers, 1);
    RunFor(100ms);   // an event loop without a painted window loads nothing
    EXPECT_EQ(browser->View(), nullptr);

    struct TPaintSeen : QObject {
        bool* painted;
        QWidget* window;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == window)
                *painted = true;
            return false;
        }
    } seen;
    seen.painted = &painted;
    seen.window = &window;
    qApp->installEventFilter(&seen);
    window.show();
    ASSERT_TRUE(RunUntil([&] { return completed.contains(Page("/second.htm")); }, 30s));
    qApp->removeEventFilter(&seen);
    EXPECT_TRUE(painted);
    EXPECT_FALSE(viewBeforePaint);
    EXPECT_NE(browser->View(), nullptr);
    EXPECT_TRUE(browser->PendingUrl().isEmpty());
    EXPECT_FALSE(pages.Asked.contains("/first.htm"));   // replaced before it was ever loaded
}

TEST_F(WebPageTest, ANewWindowFromTheMembersClickLoadsHereAndOneFromAScriptNowhere)
{
    pages.Page("/more.htm", "<p id=\"more\">more</p>");
    pages.Page("/popup.htm",
               "<a href=\"/more.htm\" target=\"_blank\" style=\"display:block;width:200px;height:60px\">more</a>");
    Load("/popup.htm");

    // A script's own window, without a click: refused before any window is asked for.
    EXPECT_TRUE(Evaluate(browser, QStringLiteral("window.open('/more.htm') === null")).toBool());
    RunFor(200ms);
    EXPECT_EQ(newWindows, 0);
    EXPECT_FALSE(pages.Asked.contains("/more.htm"));

    // The member's click on a link with a target: the page goes to it here.
    Click();
    ASSERT_TRUE(RunUntil([&] { return completed.contains(Page("/more.htm")); }, 30s));
    EXPECT_EQ(newWindows, 1);
    EXPECT_TRUE(cancelledClicks.isEmpty());
    EXPECT_EQ(ViewOf(browser)->url(), Page("/more.htm"));
    EXPECT_EQ(QApplication::topLevelWidgets().count(&window), 1);
}

TEST_F(WebPageTest, AClickTakesOneNavigationOnly)
{
    // A click on a link that leaves, then the page's own second try on the same click.
    pages.Page("/leave.htm",
               "<a href=\"http://outside.example/one\" onclick=\"setTimeout(function () { location.href = "
               "'http://outside.example/two'; }, 50)\" style=\"display:block;width:200px;height:60px\">leave</a>");
    Load("/leave.htm");
    Click();
    ASSERT_TRUE(RunUntil([&] { return asked.contains(QUrl(QStringLiteral("http://outside.example/two"))); }, 30s));
    EXPECT_EQ(cancelledClicks, QList<QUrl>{QUrl(QStringLiteral("http://outside.example/one"))});
    EXPECT_EQ(ViewOf(browser)->url(), Page("/leave.htm"));
}
