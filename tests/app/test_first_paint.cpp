// The main window paints before any web page exists: the web engine and the pages of the news,
// help and other browsers come after the window's first paint, and what was asked of them
// before (the session's news page, a help request) is shown once they are there. The real
// engine, loaded as the program loads it; each test case runs in a process of its own. No
// screen's chart is built before its screen shows it.
#include "app_session.h"
#include "support_wait.h"
#include "uFormTools.h"
#include "uiAnalysis.h"
#include "uiBase.h"
#include "uiCharts.h"
#include "uiEntry.h"
#include "uiMain.h"
#include "uiMember.h"
#include "uqzForm.h"
#include "uqzOLEControl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Every web view of the engine inside Window (the engine's own class, named, as the program
// does not link it).
QList<QWidget*> WebViews(QWidget* Window)
{
    QList<QWidget*> views;
    for (QWidget* w : Window->findChildren<QWidget*>())
        if (w->inherits("QWebEngineView"))
            views << w;
    return views;
}

// Notes whether Window has been painted, and whether a browser's page came before that.
class TPaintOrder : public QObject {
public:
    explicit TPaintOrder(QWidget* Window) : window_(Window) { qApp->installEventFilter(this); }
    ~TPaintOrder() override { qApp->removeEventFilter(this); }

    void Watch(TWebBrowser* Browser)
    {
        connect(Browser, &TWebBrowser::ViewCreated, this, [this] {
            ++views;
            if (!painted)
                viewBeforePaint = true;
        });
    }

    bool painted = false;
    bool viewBeforePaint = false;
    int views = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && window_ &&
            static_cast<QWidget*>(watched)->window() == window_)
            painted = true;
        return false;
    }

private:
    QPointer<QWidget> window_;
};

class FirstPaintTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        SetBrowserFactory({});
        SetWorkAreaSource([](const QWidget*) { return QRect(0, 0, 1600, 1000); });
        tools = std::make_unique<TFormTools>();
    }
    void TearDown() override
    {
        form.reset();
        tools.reset();
        SetWorkAreaSource({});
        AppSessionTest::TearDown();
    }

    std::unique_ptr<TFormTools> tools;
    std::unique_ptr<TfrmMain> form;
};

}  // namespace

TEST_F(FirstPaintTest, TheWebPagesComeAfterTheWindowPaintsAndShowWhatWasAskedBefore)
{
    if (TWebBrowser::EngineAvailable())
        GTEST_SKIP() << "the web engine was loaded by an earlier test of this process";
    form = std::make_unique<TfrmMain>();
    ASSERT_NE(form->ClientFrame, nullptr);
    TfmeEntry* entry = form->ClientFrame->EntryArea;
    auto* news = dynamic_cast<TWebBrowser*>(entry->wbNews);
    ASSERT_NE(news, nullptr);

    // The session is open and its news page asked for, but no page of the engine exists yet.
    const QUrl newsPage(QString::fromLatin1(Gateway().BaseURL() + "/news/"));
    EXPECT_EQ(news->PendingUrl(), newsPage);
    EXPECT_EQ(news->View(), nullptr);
    EXPECT_TRUE(WebViews(form.get()).isEmpty());
    EXPECT_FALSE(TWebBrowser::EngineAvailable());

    // Help is asked for before the window has painted.
    QObject control;
    SetHelpKeyword(&control, QStringLiteral("Getting Help"));
    form->ClientFrame->HelpHandler(&control, Qt::RightButton, Qt::NoModifier, 0, 0);

    TPaintOrder order(form.get());
    order.Watch(news);
    QList<QUrl> completed;
    const std::function<void(const QUrl&)> complete = news->OnDocumentComplete;
    news->OnDocumentComplete = [&completed, complete](const QUrl& url) {
        completed << url;
        complete(url);
    };
    form->show();

    ASSERT_TRUE(RunUntil([&] { return entry->NewsReady && form->ClientFrame->PageLoaded(); }, 60s));
    EXPECT_TRUE(order.painted);
    EXPECT_FALSE(order.viewBeforePaint);
    EXPECT_TRUE(TWebBrowser::EngineAvailable());
    // The news page that waited is the one shown; so is the help page.
    EXPECT_TRUE(completed.contains(newsPage));
    EXPECT_TRUE(news->PendingUrl().isEmpty());
    auto* help = dynamic_cast<TWebBrowser*>(form->ClientFrame->HelpBrowser());
    ASSERT_NE(help, nullptr);
    EXPECT_NE(help->View(), nullptr);
    EXPECT_EQ(form->ClientFrame->lblHelpTitle->text(), QStringLiteral("   Getting Help"));
    EXPECT_GE(WebViews(form.get()).size(), 2);
}

TEST_F(FirstPaintTest, TheMessageOfAFatalStopLoadsNoEngine)
{
    if (TWebBrowser::EngineAvailable())
        GTEST_SKIP() << "the web engine was loaded by an earlier test of this process";
    // A browser waits for the engine, as the news browser does when the connection fails;
    // then the only window that paints is the stop's message.
    QWidget holder;
    auto* waiting = dynamic_cast<TWebBrowser*>(CreateEmbeddedBrowser(&holder));
    ASSERT_NE(waiting, nullptr);
    Terminating = true;
    QWidget message;
    message.resize(300, 80);
    TPaintOrder order(&message);
    message.show();
    ASSERT_TRUE(RunUntil([&] { return order.painted; }));
    RunUntil([] { return false; }, 500ms);
    EXPECT_FALSE(TWebBrowser::EngineAvailable());
    EXPECT_EQ(waiting->View(), nullptr);

    // Should the run go on after all, the next paint loads it.
    ResetTerminatingForTests();
    message.update();
    ASSERT_TRUE(RunUntil([&] { return waiting->View() != nullptr; }, 60s));
    EXPECT_TRUE(TWebBrowser::EngineAvailable());
}

TEST_F(FirstPaintTest, ABrowserMadeAfterTheEngineHasItsPageAtOnce)
{
    form = std::make_unique<TfrmMain>();
    ASSERT_NE(form->ClientFrame, nullptr);
    form->show();
    ASSERT_TRUE(RunUntil([&] { return form->ClientFrame->EntryArea->NewsReady; }, 60s));
    ASSERT_TRUE(TWebBrowser::EngineAvailable());

    auto* late = dynamic_cast<TWebBrowser*>(CreateEmbeddedBrowser(form->ClientFrame->pnlBrowser));
    ASSERT_NE(late, nullptr);
    EXPECT_NE(late->View(), nullptr);
    delete late;
}

TEST_F(FirstPaintTest, TheChartsComeWithTheScreensThatShowThem)
{
    form = std::make_unique<TfrmMain>();
    ASSERT_NE(form->ClientFrame, nullptr);
    TfmeMember* member = form->ClientFrame->MemberArea;
    // Every screen is built, none of their charts.
    for (int i = 0; i < MemberScreenCount; ++i)
        EXPECT_NE(member->Screen(TMemberScreen(i)), nullptr) << i;
    EXPECT_TRUE(form->findChildren<QChartView*>().isEmpty());
    TPaintOrder order(form.get());
    form->show();
    ASSERT_TRUE(RunUntil([&] { return order.painted; }));
    EXPECT_TRUE(form->findChildren<QChartView*>().isEmpty());

    // The member logs in, and opens the Analysis screen: its two charts are there, each filling
    // its place, the pie on show.
    TfmeClientBase* client = form->ClientFrame;
    LogInOnTheEntryPanel(form.get(), client);
    ASSERT_EQ(client->GetCurrentArea(), member);
    auto* analysis = dynamic_cast<TfmeAnalysis*>(member->Screen(TMemberScreen::Analysis));
    ASSERT_NE(analysis, nullptr);
    EXPECT_TRUE(form->findChildren<QChartView*>().isEmpty());   // the Overview shows no bet yet
    member->SetScreen(analysis);   // as its menu option does
    ASSERT_EQ(member->CurrentScreen(), analysis);
    const QList<QChartView*> views = form->findChildren<QChartView*>();
    EXPECT_EQ(views.size(), 2);
    for (QChartView* view : views)
        EXPECT_TRUE(analysis->isAncestorOf(view));
    ASSERT_NE(analysis->placePercentile->View(), nullptr);
    EXPECT_EQ(static_cast<QWidget*>(analysis->chPercentile.get()), analysis->placePercentile->View());
    EXPECT_TRUE(analysis->chPercentile->isVisible());
    EXPECT_EQ(analysis->chPercentile->geometry(), analysis->placePercentile->rect());
    EXPECT_FALSE(analysis->placePercentile->rect().isEmpty());
}
