// The Finalized list against the test gateway: the opening and page requests, a bet's detail
// with its chart, bookmakers and advert (HTML creative, picture or none), the advert's link
// rules in the browser, the timed refresh and the log-odds box, and the server result codes.
#include "bet_screens.h"
#include "support_pages.h"
#include "uiFinalized.h"
#include "uiFinalizedHeader.h"
#include "uiFinalizedRow.h"
#include "uqzConfig.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QtCharts/QLineSeries>

namespace {

constexpr int Screen = TFinalized::ScreenID;
// The gateway's bets by id mod 3: HTML, picture, none; the three last to be played, which
// the first page, latest first, shows.
constexpr int HtmlBet = 5517;
constexpr int PictureBet = 5518;
constexpr int PlainBet = 5516;

// The browser without a web engine: it keeps what it was asked and the clicks it was given.
class TFakeBrowser : public TEmbeddedWB {
public:
    explicit TFakeBrowser(QWidget* parent) : TEmbeddedWB(parent) {}
    void Navigate(const QUrl& Url) override { pages << Url; }
    void ScrollBy(int) override {}
    void QueryScroll(std::function<void(int, int)> Answer) override { Answer(height(), height()); }
    void ActivateDocument() override {}

    // The page asks to go to Url, on the member's click or not; true when the browser would go.
    bool Follow(const QUrl& Url, bool ByClick) { return AllowNavigation(Url, ByClick); }
    // The page asks for a new window at Url.
    void Popup(const QUrl& Url, bool ByClick) { NewWindow(Url, ByClick); }

    QList<QUrl> pages;
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override { presses << event->position().toPoint(); }
};

class FinalizedTest : public BetScreenTest {
protected:
    void SetUp() override
    {
        SetBrowserFactory([this](QWidget* parent) -> TEmbeddedWB* { return browser = new TFakeBrowser(parent); });
        BetScreenTest::SetUp();
        screen = new TfmeFinalized(host.get(), top, alNone, master.get(), grid, Recorder());
        Place(screen);
        ASSERT_NE(browser, nullptr);
    }
    void TearDown() override
    {
        BetScreenTest::TearDown();
        SetBrowserFactory(nullptr);
    }
    QWidget* CellOf(TVirtualFrame* frame) override { return qobject_cast<TfmeFinalizedRow*>(frame)->lblAway; }

    void Show()
    {
        screen->ShowFrame();
        QCoreApplication::processEvents();
    }
    void ShowBet(int id)
    {
        ClickRow(IndexOfRecord(id));
        ASSERT_TRUE(screen->pnlBet->isVisible()) << id;
    }
    // The browser has loaded what it was last asked for.
    void Complete()
    {
        ASSERT_FALSE(browser->pages.isEmpty());
        Fire(browser->OnDocumentComplete, browser->pages.last());
        QCoreApplication::processEvents();
    }

    TfmeFinalized* screen = nullptr;
    TFakeBrowser* browser = nullptr;
};

TEST_F(FinalizedTest, OpeningLoadsThePageWithTheSavedCriteria)
{
    Show();
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"Open", "GetPage"}));
    const QJsonObject page = Calls(Screen, "GetPage").at(0);
    EXPECT_EQ(Param(page, "RecordsPerPage").toInt(), 15);
    EXPECT_EQ(Param(page, "SortIndex").toInt(), 2);
    EXPECT_EQ(grid->Mode, GridMode::Finalized);
    EXPECT_TRUE(Sent(TOwnerCode::GridShown));
    EXPECT_TRUE(screen->cbLogOdds->isChecked());
    EXPECT_EQ(RecordIDs().size(), 15u);
    // Latest first: the sort index 2 is "Plays descending".
    EXPECT_EQ(RecordIDs().front(), 5518);
    EXPECT_EQ(pager->pnlSort->Label()->text(), QLatin1String("Plays descending"));
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("Showing 1 - 15 of 18"));
    EXPECT_NE(qobject_cast<TfmeFinalizedHeader*>(grid->gdMain->Header()), nullptr);
    EXPECT_EQ(screen->lblHint->text(), TfmeFinalized::SelectHintText());
    EXPECT_TRUE(screen->lblHint->isVisible());
    // The advert browser starts blank.
    EXPECT_EQ(browser->pages, QList<QUrl>{QUrl(QStringLiteral("about:blank"))});

    Gateway().Clear();
    screen->HideFrame();
    const std::vector<QJsonObject> closes = Calls(Screen, "Close");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(Param(closes[0], "LogOdds").toInt(), 1);
    EXPECT_EQ(Param(closes[0], "RecordsPerPage").toInt(), 15);
    EXPECT_EQ(Param(closes[0], "SortIndex").toInt(), 2);
}

TEST_F(FinalizedTest, ABetShowsItsChartBookmakersAndHtmlAdvert)
{
    Show();
    Gateway().Clear();
    ShowBet(HtmlBet);
    const std::vector<QJsonObject> details = Calls(Screen, "GetBetDetail");
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(Signature(details[0]), (std::vector<std::pair<QString, QString>>{
                                         {"UserRequest", "b"}, {"LogOdds", "b"}, {"DetailBetID", "i"}}));
    EXPECT_EQ(Param(details[0], "UserRequest").toInt(), 1);
    EXPECT_EQ(Param(details[0], "LogOdds").toInt(), 1);
    EXPECT_EQ(Param(details[0], "DetailBetID").toInt(), HtmlBet);

    const TFinalized& f = screen->Finalized();
    TBetChart* ch = screen->Head->chOdds;
    EXPECT_EQ(DrawnLabels(ch, ch->axisLeft).size(), 9);
    ASSERT_EQ(ch->seOddsTaken->count(), 2);
    EXPECT_DOUBLE_EQ(ch->seOddsTaken->at(0).y(), f.OddsTaken);
    ASSERT_EQ(ch->seMarkedAt->count(), 4);
    EXPECT_EQ(ch->seMarkedAt->at(1).x(), qreal(DateTimeOf(f.FinalizedAt).toMSecsSinceEpoch()));
    EXPECT_EQ(ch->seMarkedAt->at(1).y(), f.LowestOdds);
    EXPECT_EQ(ch->seMarkedAt->at(2).y(), f.HighestOdds);
    EXPECT_EQ(screen->Head->lblTeams->text(), f.TeamsCaption);
    EXPECT_FALSE(screen->Head->lblBookmaker[0]->text().isEmpty());
    EXPECT_EQ(screen->Head->pnlChart->objectName(), QLatin1String("pnlOdds"));

    // The creative goes in as the browser's document, at nothing until it has loaded.
    ASSERT_FALSE(browser->pages.isEmpty());
    const QUrl document = browser->pages.last();
    EXPECT_EQ(document.scheme(), QLatin1String("data"));
    EXPECT_TRUE(QByteArray::fromBase64(document.path().section(QLatin1Char(','), 1).toLatin1())
                    .contains(QByteArrayLiteral("<a href=")));
    EXPECT_EQ(screen->pnlCreative->size(), QSize(0, 0));
    EXPECT_EQ(screen->pnlAdvert->Color(), ColourFromText(f.AdvertColour));
    EXPECT_TRUE(browser->Follow(document, false));
    Complete();
    EXPECT_EQ(screen->pnlCreative->size(), QSize(468, 90));
    const QRect advert = screen->pnlAdvert->rect();
    EXPECT_EQ(screen->pnlCreative->pos(), QPoint(advert.width() / 2 - 234, advert.height() / 2 - 45));
    EXPECT_EQ(browser->size(), advert.size());
    SaveShot(QStringLiteral("finalized-html"));

    // A click beside the creative clicks it at its corner.
    browser->presses.clear();
    QTest::mouseClick(screen->imgAdvert, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(browser->presses, QList<QPoint>{QPoint(10, 10)});
    EXPECT_TRUE(Calls(Screen, "ReportAdvertClick").empty());
}

TEST_F(FinalizedTest, TheOddsAxisIsDrawnInNineTicksFromTheLowestToTheHighestOdds)
{
    Show();
    ShowBet(PlainBet);
    ExpectOddsAxesDrawn(screen);
}

TEST_F(FinalizedTest, PictureAndNoAdvert)
{
    Show();
    ShowBet(PictureBet);
    const TFinalized& f = screen->Finalized();
    EXPECT_EQ(browser->pages.last(), QUrl(QStringLiteral("about:blank")));
    EXPECT_FALSE(screen->imgAdvert->pixmap().isNull());
    EXPECT_EQ(screen->imgAdvert->pixmap().size(), QSize(160, 48));
    EXPECT_EQ(screen->pnlAdvert->Color(), ColourFromText(f.AdvertColour));
    // The blank page behind a picture takes no room.
    Complete();
    EXPECT_EQ(screen->pnlCreative->size(), QSize(0, 0));
    SaveShot(QStringLiteral("finalized-picture"));

    // A click on the picture reports bookmaker line 1 and opens its site.
    Gateway().Clear();
    events.clear();
    QTest::mouseClick(screen->imgAdvert, Qt::LeftButton);
    const std::vector<QJsonObject> reports = Calls(Screen, "ReportAdvertClick");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Param(reports[0], "AdvertID").toInt(), screen->Head->BookmakerIDs[0]);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(screen->Head->BookmakerURLs[0])});
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::MiniMode}));

    // Neither: the panel's own grey and no picture.
    ShowBet(PlainBet);
    EXPECT_TRUE(screen->imgAdvert->pixmap().isNull());
    EXPECT_EQ(screen->pnlAdvert->Color(), TfmeFinalized::NoAdvertColour);
}

TEST_F(FinalizedTest, AdvertLinksLeavingTheAdvertServersOpenOutside)
{
    Show();
    ShowBet(HtmlBet);
    Complete();
    const QString server1 = QString::fromUtf8(Config::AdvertServer1());
    const QString server2 = QString::fromUtf8(Config::AdvertServer2());
    ASSERT_FALSE(server1.isEmpty());
    ASSERT_FALSE(server2.isEmpty());
    ASSERT_TRUE(server2.contains(QLatin1Char('/')));
    const QString host2 = server2.section(QLatin1Char('/'), 0, 0);
    const struct {
        QString url;
        bool stays;
        bool opens;   // on the member's click; without one nothing ever opens
    } cases[] = {
        {QStringLiteral("about:blank"), true, false},
        {QStringLiteral("http://") + server1 + QStringLiteral("/click?id=4"), true, false},
        {QStringLiteral("https://") + server1.toUpper() + QStringLiteral("/"), true, false},   // a host has no case
        {QStringLiteral("https://") + server2 + QStringLiteral(".aspx?b=1"), true, false},
        // The second pattern holds its path: the host alone is not enough.
        {QStringLiteral("https://") + host2 + QStringLiteral("/other"), false, true},
        {QStringLiteral("https://") + host2 + QStringLiteral("/x") + server2.mid(host2.size()), false, true},
        {QStringLiteral("https://") + server2 + QStringLiteral("/../other"), false, true},
        // A pattern anywhere but in the host and path is not the advert server.
        {QStringLiteral("http://example.com/") + server1, false, true},
        {QStringLiteral("http://evil.example/?next=") + server1, false, true},
        {QStringLiteral("http://evil.example/#") + server2, false, true},
        {QStringLiteral("http://") + server1 + QStringLiteral(".evil.example/"), false, true},
        {QStringLiteral("http://") + server1 + QStringLiteral("@evil.example/"), false, true},
        {QStringLiteral("http://betharbour.example/"), false, true},
        {QStringLiteral("https://oddsfoundry.example/join"), false, true},
        // Cancelled like any outside link, but nothing but the web is opened.
        {QStringLiteral("ftp://") + server1 + QStringLiteral("/x"), false, false},
        {QStringLiteral("file:///etc/passwd"), false, false},
        {QStringLiteral("javascript:alert(1)"), false, false},
        {QStringLiteral("mailto:someone@example.com"), false, false},
    };
    for (const auto& c : cases) {
        const QUrl url(c.url);
        EXPECT_EQ(screen->IsOutsideLink(url), !c.stays) << c.url.toStdString();
        for (bool byClick : {false, true}) {
            opened.clear();
            events.clear();
            const bool opens = byClick && c.opens;
            EXPECT_EQ(browser->Follow(url, byClick), c.stays) << c.url.toStdString() << " click " << byClick;
            EXPECT_EQ(opened.size(), opens ? 1 : 0) << c.url.toStdString() << " click " << byClick;
            EXPECT_EQ(Sent(TOwnerCode::MiniMode), opens) << c.url.toStdString() << " click " << byClick;
            if (opens && !opened.isEmpty()) {
                EXPECT_EQ(opened[0], url);
            }
        }
    }
}

TEST_F(FinalizedTest, NewWindowsTakeTheLinkRule)
{
    Show();
    ShowBet(HtmlBet);
    Complete();
    const QUrl outside(QStringLiteral("https://oddsfoundry.example/join"));
    const QUrl inside(QStringLiteral("http://") + QString::fromUtf8(Config::AdvertServer1()) + QStringLiteral("/more"));
    const struct {
        QUrl url;
        bool byClick;
        bool opens;
        bool loadsHere;
    } cases[] = {
        {outside, true, true, false},    // a target="_blank" link or window.open from the click
        {outside, false, false, false},  // a window the page opened by itself
        {inside, true, false, true},     // the advert's own page opens in the advert
        {inside, false, false, false},
        {QUrl(QStringLiteral("about:blank")), true, false, false},
    };
    for (const auto& c : cases) {
        opened.clear();
        events.clear();
        browser->pages.clear();
        browser->Popup(c.url, c.byClick);
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{c.url} : QList<QUrl>{}) << c.url.toString().toStdString();
        EXPECT_EQ(Sent(TOwnerCode::MiniMode), c.opens) << c.url.toString().toStdString();
        EXPECT_EQ(browser->pages, c.loadsHere ? QList<QUrl>{c.url} : QList<QUrl>{}) << c.url.toString().toStdString();
    }
}

TEST_F(FinalizedTest, BrowserErrorsAndRightClicks)
{
    Show();
    ShowBet(HtmlBet);
    Complete();
    browser->pages.clear();
    Fire(browser->OnNavigateError, QUrl(QStringLiteral("http://ads.example/broken")));
    EXPECT_EQ(screen->pnlAdvert->Color(), TColour(0xFFFFFF));
    EXPECT_EQ(browser->pages, QList<QUrl>{QUrl(QStringLiteral("about:blank"))});

    // The browser's own menu never shows: its right click is help on the advert.
    events.clear();
    Fire(browser->OnContextMenu);
    QTest::mouseClick(screen->imgAdvert, Qt::RightButton);
    ClickWidget(screen->bnShow, Qt::RightButton);
    ASSERT_EQ(Codes(), std::vector<int>(3, TOwnerCode::Help));
    EXPECT_EQ(events[0].sender, browser);
    EXPECT_EQ(events[0].keyword, QLatin1String("Bookmaker Logo"));
    EXPECT_EQ(events[1].keyword, QLatin1String("Bookmaker Logo"));
    EXPECT_EQ(events[2].keyword, QLatin1String("Show Button"));
}

TEST_F(FinalizedTest, RefreshAndLogOddsReloadTheBetAsNotTheMembersChoice)
{
    Show();
    ShowBet(HtmlBet);
    Complete();
    const QList<QUrl> pagesBefore = browser->pages;
    Gateway().Clear();

    // The log-odds box: one detail request, UserRequest 0, the advert untouched.
    QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"GetBetDetail"}));
    const QJsonObject detail = Calls(Screen, "GetBetDetail").at(0);
    EXPECT_EQ(Param(detail, "UserRequest").toInt(), 0);
    EXPECT_EQ(Param(detail, "LogOdds").toInt(), 0);
    EXPECT_EQ(browser->pages, pagesBefore);
    EXPECT_FALSE(screen->InRefresh);

    // The timed refresh: the detail again, then the page in place; the row selected again
    // without a second detail.
    Gateway().Clear();
    screen->InRefresh = true;
    screen->Command(TCommandCode::Refresh);
    screen->InRefresh = false;
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"GetBetDetail", "GetPage"}));
    EXPECT_EQ(Param(Calls(Screen, "GetBetDetail").at(0), "UserRequest").toInt(), 0);
    EXPECT_EQ(Param(Calls(Screen, "GetPage").at(0), "PageAction").toInt(), 4);
    EXPECT_EQ(grid->gdMain->Selected(), IndexOfRecord(HtmlBet));
    EXPECT_EQ(browser->pages, pagesBefore);
    EXPECT_EQ(screen->pnlCreative->size(), QSize(468, 90));
}

TEST_F(FinalizedTest, RefusedDetailsByCode)
{
    Show();
    const struct {
        int code;
        bool funds;
        bool message;
    } cases[] = {{43, false, true}, {117, false, false}, {120, true, true}};
    for (const auto& c : cases) {
        ShowBet(HtmlBet);
        Gateway().Clear();
        events.clear();
        Gateway().Next({{"result", c.code}});
        QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
        EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"GetBetDetail", "GetPage"})) << c.code;
        EXPECT_EQ(Param(Calls(Screen, "GetPage").at(0), "PageAction").toInt(), 4) << c.code;
        EXPECT_FALSE(screen->pnlBet->isVisible()) << c.code;
        EXPECT_EQ(screen->Finalized().DetailBetID, 0) << c.code;
        EXPECT_EQ(Sent(TOwnerCode::RefreshFunds), c.funds) << c.code;
        EXPECT_EQ(Sent(TOwnerCode::StatusMessage), c.message) << c.code;
        if (c.funds) {
            EXPECT_EQ(events.front().code, TOwnerCode::RefreshFunds);
        }
    }
}

TEST_F(FinalizedTest, WhenNoBetIsShownTheHintIs)
{
    const QString hint = TfmeFinalized::SelectHintText();
    Show();
    EXPECT_TRUE(HintShown(screen, hint)) << "at first";
    for (int code : {43, 117, 120}) {
        ShowBet(HtmlBet);
        Gateway().Next({{"result", code}});
        QTest::mouseClick(screen->cbLogOdds, Qt::LeftButton);
        EXPECT_TRUE(HintShown(screen, hint)) << "after a detail refused with " << code;
    }
    SaveShot(QStringLiteral("finalized-hint-after-refusal"));
}

TEST_F(FinalizedTest, ARightClickInsideTheRecordsFieldGivesItsHelp)
{
    Show();
    events.clear();
    RightClickInside(screen->edRecords);
    ASSERT_EQ(Codes(), std::vector<int>{TOwnerCode::Help});
    EXPECT_EQ(events[0].sender, screen->edRecords);
    EXPECT_EQ(events[0].keyword, QLatin1String("Records Field"));
}

TEST_F(FinalizedTest, TheClosingRequestSendsRecordsPerPageInRange)
{
    ClosingSendsRecordsInRange(screen, Screen);
}

TEST_F(FinalizedTest, BookmakerLinksARefusedPageAndAnEmptyList)
{
    Show();
    ShowBet(PictureBet);
    Gateway().Clear();
    events.clear();
    QTest::mouseClick(screen->Head->lblBookmaker[2], Qt::LeftButton);
    EXPECT_EQ(Param(Calls(Screen, "ReportAdvertClick").at(0), "AdvertID").toInt(), screen->Head->BookmakerIDs[2]);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(screen->Head->BookmakerURLs[2])});
    EXPECT_TRUE(Sent(TOwnerCode::MiniMode));

    // A page refused keeps its rows.
    Gateway().Next({{"result", 43}});
    ClickWidget(screen->bnShow);
    EXPECT_EQ(LastMessage(), QLatin1String("That record is no longer available."));
    EXPECT_EQ(RecordIDs().size(), 15u);

    // A page without rows: "No records", the list hidden, and in place of the bet the text
    // that there are no finalized bets.
    Gateway().Clear();
    events.clear();
    Gateway().Next({{"fields", QJsonObject{{"Count", 0}, {"Grid", ""}, {"TotalRecords", 0}}}});
    ClickWidget(screen->bnShow);
    EXPECT_EQ(CallNames(Screen), (std::vector<QString>{"GetPage"}));
    EXPECT_EQ(pager->pnlShowing->Label()->text(), QLatin1String("No records"));
    EXPECT_EQ(Codes(), (std::vector<int>{TOwnerCode::GridHidden}));
    EXPECT_TRUE(HintShown(screen, QStringLiteral("You have no bets finalized.\r\n\r\nYou can finalize bets in the "
                                                 "Shortlist screen.")));
    SaveShot(QStringLiteral("finalized-empty"));
}

}   // namespace

namespace {

// The advert in the real web engine: the creative loads as the browser's own document, takes
// its size, and its link, clicked through the panel beside it, opens outside.
class FinalizedBrowserTest : public BetScreenTest {
protected:
    void SetUp() override
    {
        SetBrowserFactory({});
        BetScreenTest::SetUp();
        screen = new TfmeFinalized(host.get(), top, alNone, master.get(), grid, Recorder());
        Place(screen);
    }
    QWidget* CellOf(TVirtualFrame* frame) override { return qobject_cast<TfmeFinalizedRow*>(frame)->lblAway; }

    TfmeFinalized* screen = nullptr;
};

TEST_F(FinalizedBrowserTest, TheCreativeLoadsAndItsLinkOpensOutside)
{
    screen->ShowFrame();
    ClickRow(IndexOfRecord(HtmlBet));
    ASSERT_TRUE(screen->pnlBet->isVisible());
    ASSERT_TRUE(RunUntil([&] { return screen->pnlCreative->width() == 468; }, std::chrono::seconds(20)));
    EXPECT_EQ(screen->pnlCreative->height(), 90);
    RunFor(std::chrono::milliseconds(300));
    SaveShot(QStringLiteral("finalized"));

    events.clear();
    QTest::mouseClick(screen->imgAdvert, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(RunUntil([&] { return !opened.isEmpty(); }, std::chrono::seconds(20)));
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("http://oddsfoundry.example/")));   // the bet's advertiser
    EXPECT_TRUE(Sent(TOwnerCode::MiniMode));
}

// The advert's links on the real engine, one advert after another: what the member's click
// opens outside (a link, a new window from the click, a link that merely names an advert server
// in its query), what stays in the advert, and what the page does by itself (a script, a frame,
// a refresh, a redirect), which never opens anything.
TEST_F(FinalizedBrowserTest, OnlyTheMembersClickOpensAPageOutside)
{
    TPageServer pages;
    pages.Page("/ads/more", "<p>More from the advert</p>");
    pages.Redirect("/ads/out", "http://outside.example/redirected");
    const wire::TScopedSetting adverts("KESTRANO_ADVERTSERVER1", pages.HostAndPort() + "/ads");
    const QString ads = QString::fromLatin1(pages.Base() + "/ads");

    screen->ShowFrame();
    QList<QUrl> asked;
    const std::function<bool(const QUrl&)> rule = screen->wbCreative->OnBeforeNavigate;
    screen->wbCreative->OnBeforeNavigate = [&asked, rule](const QUrl& url) {
        asked << url;
        return rule(url);
    };
    // The pages the advert completed: a click waits for its own advert, and the next advert
    // for the page a link left loading, so no load of one case ends inside another.
    QList<QUrl> completed;
    const std::function<void(const QUrl&)> complete = screen->wbCreative->OnDocumentComplete;
    screen->wbCreative->OnDocumentComplete = [&completed, complete](const QUrl& url) {
        completed << url;
        complete(url);
    };
    const std::vector<int> ids = RecordIDs();
    ASSERT_GE(ids.size(), 2u);

    // The whole creative is the link, so that a click at its corner follows it.
    const QString link = QStringLiteral("<a href=\"%1\" %2 style=\"display:block;width:468px;height:90px\">advert</a>");
    const struct {
        const char* what;
        QString html;
        bool click;
        QString target;   // the navigation the page asks for
        bool opens;
        bool staysInTheAdvert = false;   // the page goes there in the advert
    } cases[] = {
        {"a target=_blank link", link.arg(QStringLiteral("http://outside.example/blank"), QStringLiteral("target=\"_blank\"")),
         true, QStringLiteral("http://outside.example/blank"), true},
        {"window.open from the click",
         link.arg(QStringLiteral("#"), QStringLiteral("onclick=\"window.open('http://outside.example/popup'); return false\"")),
         true, QStringLiteral("http://outside.example/popup"), true},
        {"the pattern in the query", link.arg(QStringLiteral("http://outside.example/?via=") + ads, QString()), true,
         QStringLiteral("http://outside.example/?via=") + ads, true},
        {"a link on the advert server", link.arg(ads + QStringLiteral("/more"), QString()), true, ads + QStringLiteral("/more"),
         false, true},
        {"a script without a click",
         QStringLiteral("<script>setTimeout(function () { location.href = 'http://outside.example/script'; }, 0);</script>"),
         false, QStringLiteral("http://outside.example/script"), false},
        {"a frame", QStringLiteral("<iframe src=\"http://outside.example/frame\" width=\"60\" height=\"30\"></iframe>"), false,
         QStringLiteral("http://outside.example/frame"), false},
        {"a refresh", QStringLiteral("<meta http-equiv=\"refresh\" content=\"0;url=http://outside.example/refresh\">"),
         false, QStringLiteral("http://outside.example/refresh"), false},
        {"a redirect after the click", link.arg(ads + QStringLiteral("/out"), QString()), true,
         QStringLiteral("http://outside.example/redirected"), false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        opened.clear();
        Gateway().Next({{"fields", QJsonObject{{"AdvertHTML", c.html}, {"AdvertWidth", 468}, {"AdvertHeight", 90},
                                                   {"AdvertColour", QStringLiteral("clWhite")}}}});
        completed.clear();
        ClickRow(IndexOfRecord(ids[size_t(row++ % 2)]));
        ASSERT_TRUE(screen->pnlBet->isVisible());
        events.clear();
        if (c.click) {
            // The member clicks an advert that is there. A page whose script leaves at once
            // may never complete, so only a click waits for it.
            ASSERT_TRUE(RunUntil([&] { return completed.contains(screen->AdvertDocument) && screen->pnlCreative->width() == 468; },
                                 std::chrono::seconds(20)));
            QTest::mouseClick(screen->imgAdvert, Qt::LeftButton, {}, QPoint(2, 2));
        }
        ASSERT_TRUE(RunUntil([&] { return asked.contains(QUrl(c.target)); }, std::chrono::seconds(20)));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{QUrl(c.target)} : QList<QUrl>{});
        EXPECT_EQ(Sent(TOwnerCode::MiniMode), c.opens);
        if (c.staysInTheAdvert) {
            EXPECT_TRUE(RunUntil([&] { return completed.contains(QUrl(c.target)); }, std::chrono::seconds(20)));
        }
    }
    EXPECT_TRUE(pages.Asked.contains("/ads/more"));   // the advert's own page loaded in the advert
}

}   // namespace
