// The help panel on the real QtWebEngine, offscreen, with pages from a local folder.
#include "support_client.h"
#include "support_wait.h"
#include "support_web.h"
#include "uqzBase.h"
#include "uqzForm.h"
#include "uqzOLEControl.h"
#include "uqzStateButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Drives the help panel through a test client: small HTML pages are written to a temporary folder,
// a help request is sent as a right click, and the event loop runs until the client is no longer
// busy. Page state is then read back by scripts in the page and compared with the client's own
// buttons and title. Loading and scrolling finish later than the calls that start them, so the
// checks poll for results. The last test needs no page and checks a plain function against a
// table.
void WritePage(const QString& path, const QByteArray& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">" + body +
            "</body></html>");
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // At 3000 pixels the page is far taller than the 500-pixel host, so it has to scroll; its
        // link points outside the temporary folder.
        WritePage(dir.filePath(QStringLiteral("Getting Help.htm")),
                  "<div style=\"height:3000px\">Getting help</div>"
                  "<a id=\"out\" href=\"file:///etc/hostname\">out</a>");
        WritePage(dir.filePath(QStringLiteral("Short.htm")), "<p>Short</p>");
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        // A fixed work area keeps the layout independent of the machine's screen. The source is
        // set outside the fixture, so TearDown replaces it with an empty one for later tests.
        SetWorkAreaSource([](const QWidget*) { return QRect(0, 0, 1600, 1000); });
        host.setGeometry(100, 100, 700, 500);
        client = new TTestClient(&host);
        client->SetHelpPath(QUrl::fromLocalFile(dir.path()).toString() + QStringLiteral("/"));
        host.show();
    }
    void TearDown() override { SetWorkAreaSource({}); }

    // The control carrying the keyword lives just for this call, while loading goes on afterwards;
    // wait on Settled() before looking at the result.
    void AskHelp(const QString& keyword)
    {
        QObject control;
        SetHelpKeyword(&control, keyword);
        client->HelpHandler(&control, Qt::RightButton, Qt::NoModifier, 0, 0);
    }
    bool Settled() { return RunUntil([&] { return !client->HelpBusy(); }, 30s); }

    // Declared before host, so it is destroyed after it and the folder outlasts the widgets.
    QTemporaryDir dir;
    QWidget host;
    TTestClient* client = nullptr;
};

TEST_F(BrowserTest, ShowsTheHelpPageScrollsItAndKeepsToTheHelpFolder)
{
    AskHelp(QStringLiteral("Getting Help"));
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(client->PageLoaded());
    TEmbeddedWB* browser = client->HelpBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(client->lblHelpTitle->text(), QStringLiteral("   Getting Help"));
    EXPECT_EQ(Evaluate(browser, QStringLiteral("document.body.textContent.trim().startsWith('Getting help')")).toBool(), true);

    // A tall page shows the scroll buttons; each step scrolls the page by 14 pixels.
    EXPECT_TRUE(RunUntil([&] { return client->bnBrowserNext->isVisibleTo(client); }, 20s));
    EXPECT_TRUE(client->bnBrowserPrior->isVisibleTo(client));
    client->bnBrowserNextClick();
    client->bnBrowserNextClick();
    // Two steps down from the top give 2 * 14 = 28. Evaluate runs the event loop itself, inside
    // the outer wait.
    EXPECT_TRUE(RunUntil([&] {
        return Evaluate(browser, QStringLiteral("(document.scrollingElement || document.body).scrollTop")).toInt() == 28;
    }, 20s));
    client->bnBrowserPriorClick();
    EXPECT_TRUE(RunUntil([&] {
        return Evaluate(browser, QStringLiteral("(document.scrollingElement || document.body).scrollTop")).toInt() == 14;
    }, 20s));

    // The wheel over the page scrolls it by the same steps, not by the page's own.
    QWidget* surface = ViewOf(browser)->focusProxy();
    // The view's focus proxy is the widget that receives input, so the wheel events go there and
    // not to the view.
    ASSERT_NE(surface, nullptr);
    // Three notches down of 120 units each, from 14: 14 + 3 * 14 = 56.
    for (int delta : {-120, -120, -120}) {
        QWheelEvent wheel(QPointF(20, 20), QPointF(surface->mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &wheel);
    }
    EXPECT_TRUE(RunUntil([&] {
        return Evaluate(browser, QStringLiteral("(document.scrollingElement || document.body).scrollTop")).toInt() == 56;
    }, 20s));

    // Links out of the help folder and new windows are refused.
    const int windows = QApplication::topLevelWidgets().size();
    // The script's value is that of its last expression, the window.open test; the link's refusal
    // shows in the unchanged address below.
    EXPECT_TRUE(Evaluate(browser, QStringLiteral("document.getElementById('out').click(); window.open('Short.htm') === null")).toBool());
    // A navigation that must not happen cannot be polled for, so it is given time to start.
    RunFor(300ms);
    EXPECT_TRUE(ViewOf(browser)->url().path().endsWith(QStringLiteral("Getting Help.htm")))
        << ViewOf(browser)->url().toString().toStdString();
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);

    // A short page hides them again.
    AskHelp(QStringLiteral("Short"));
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(RunUntil([&] { return !client->bnBrowserNext->isVisibleTo(client); }, 20s));
    EXPECT_EQ(client->lblHelpTitle->text(), QStringLiteral("   Short"));
}

TEST_F(BrowserTest, MissingPageEndsOnABlankPageAndFreesThePanel)
{
    AskHelp(QStringLiteral("No Such Page"));
    ASSERT_TRUE(Settled());
    ASSERT_NE(client->HelpBrowser(), nullptr);
    // The blank page may arrive after the client has stopped being busy, hence the poll.
    EXPECT_TRUE(RunUntil([&] {
        return ViewOf(client->HelpBrowser())->url() == QUrl(QStringLiteral("about:blank"));
    }, 20s));
    EXPECT_EQ(client->lblHelpTitle->text(), QString());

    client->ToggleHelp(false);
    EXPECT_EQ(client->HelpBrowser(), nullptr);
    ASSERT_TRUE(Settled());
    // Closing the panel leaves the host at the width SetUp gave it.
    EXPECT_EQ(host.width(), 700);
}

}

// As root with its sandbox on, the engine would end the whole program: such a run is told why
// and goes on without its pages.
TEST(WebEngineStart, RootWithTheSandboxOnIsRefusedWithItsReason)
{
    // Being root is refused unless the sandbox is off by the setting, the flags or the arguments.
    // "--no-sandboxing" must not count as "--no-sandbox", so a flag has to match as a whole word.
    const struct {
        bool root;
        bool sandboxOff;
        const char* flags;
        QStringList arguments;
        bool refused;
    } cases[] = {
        {false, false, "", {}, false},
        {true, false, "", {QStringLiteral("kestrano")}, true},
        {true, true, "", {}, false},
        {true, false, "--disable-gpu --no-sandbox", {}, false},
        {true, false, "--no-sandboxing", {}, true},
        {true, false, "", {QStringLiteral("kestrano"), QStringLiteral("--no-sandbox")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.root << c.sandboxOff << " '" << c.flags << "' "
                                          << c.arguments.join(' ').toStdString());
        // The user and settings are passed in, so the root cases run under any account; an empty
        // answer means the engine may start.
        const QString refusal =
            TWebBrowser::EngineRefusal(c.root, c.sandboxOff, QString::fromLatin1(c.flags), c.arguments);
        EXPECT_EQ(!refusal.isEmpty(), c.refused);
        if (c.refused) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("root"))) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QStringLiteral("normal user"))) << refusal.toStdString();
        }
    }
}
