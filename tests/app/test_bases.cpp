// The product's screen and area bases: open and close with show and hide, the timing bracket
// around every request, the keep-alive and refresh decisions under a clock of the test's own,
// logos from JPEG bytes, and a server code's text fetched from the gateway as event 111.
#include "app_session.h"
#include "support_wait.h"
#include "uZVKArea.h"
#include "uiArea.h"
#include "uiScreen.h"
#include "uqzWidgets.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace {

// A request object that counts its openings and closings and whether each ran inside the
// timing bracket.
class TCountingProxy : public TProxy {
public:
    using TProxy::TProxy;
    int opens = 0, closes = 0;
    // Set to false, Open reports failure but is still counted and still notes the bracket.
    bool openOK = true;
    // One entry for each Open or Close, in the order of the calls, telling whether the timing
    // bracket was armed while it ran.
    std::vector<bool> armed;
    bool Open() override
    {
        ++opens;
        armed.push_back(Timings().RequestArmed());
        return openOK;
    }
    bool Close() override
    {
        ++closes;
        armed.push_back(Timings().RequestArmed());
        return true;
    }
};

// An event as the area's owner receives it. The help keyword and context are copied on arrival,
// because the sender carries a status message's text in its keyword and the next message replaces
// it.
struct TEvent {
    QObject* sender;
    int code;
    QString keyword;
    int context;
};

class TTestScreen : public TClientScreen {
public:
    TTestScreen(QObject* owner, QWidget* parent, TZVKMaster* master, TOwnerEvent event)
        : TClientScreen(owner, parent, alClient, master, nullptr, std::move(event))
    {
        // Has to be in place before the first ShowFrame, which opens whatever Request holds.
        // ProxyNotify supplies the callback that reports the request's notices under the screen's
        // name.
        Request = std::make_unique<TCountingProxy>(ProxyNotify());
    }
    // The cast holds as long as Request is the object made in the constructor; putting another
    // kind of proxy there would make it invalid.
    TCountingProxy& Counts() { return static_cast<TCountingProxy&>(*Request); }
    // The call is recorded before the exception, so a refresh that raises still counts as a
    // command.
    void Command(int Code) override
    {
        commands.push_back(Code);
        refreshing.push_back(InRefresh);
        if (raise)
            throw Exception(QStringLiteral("refresh failed"));
    }
    void GetTitle(QString& Title) override { Title = title; }
    std::vector<int> commands;
    std::vector<bool> refreshing;
    QString title = QStringLiteral("Overview");
    bool raise = false;
};

class TTestArea : public TClientArea {
public:
    explicit TTestArea(TOwnerEvent event) : TClientArea(nullptr, nullptr, alClient, std::move(event))
    {
        // The callback drops the proxy and passes the area as sender, so the owner sees widgets
        // and never the request object.
        Request = std::make_unique<TCountingProxy>([this](TProxy*, int Code) { AreaEvent(this, Code); });
    }
    TCountingProxy& Counts() { return static_cast<TCountingProxy&>(*Request); }
    void Command(int Code) override { commands.push_back(Code); }
    // Hands the event on to the area's owner, here the test's recorder. The screens built by the
    // tests report through this method too, so their events end up in the same list.
    void AreaEvent(QObject* Sender, int Code) override { Fire(OwnerEvent, Sender, Code); }
    // The keep-alive tick calls this. Both flags are noted before a possible exception, so the
    // tests can check the state in which the call was made.
    void Refresh() override
    {
        keepAliveFlags.push_back(InKeepAlive);
        armed.push_back(Timings().RequestArmed());
        if (raise)
            throw Exception(QStringLiteral("ping failed"));
    }
    void SetTitle(const QString& Title) override { titles << Title; }
    std::vector<int> commands;
    std::vector<bool> keepAliveFlags;
    std::vector<bool> armed;
    QStringList titles;
    bool raise = false;
};

// Replaces the whole set of flags. Bit 0 stands for the primary server in these tests: with 0x01
// the area sends its open and close, with 0x7E, all the other bits, it sends neither.
void SetServerFlags(quint16 flags)
{
    TSettingsUpdate update;
    update->ServerFlags = flags;
    update.Commit();
}

class BasesTest : public ::testing::Test {
protected:
    // The refresh period is reset before the area is built, because the area's timer takes it over
    // at construction. The clock starts at 0 and moves only when a test changes now.
    void SetUp() override
    {
        ResetRun();
        RefreshInterval = DefaultRefreshInterval;
        SetServerFlags(0x7F);
        SetTickSource([this] { return now; });
        area = new TTestArea([this](QObject* s, int c) { events.push_back({s, c, HelpKeyword(s), HelpContext(s)}); });
    }
    void TearDown() override
    {
        delete area;
        // The tick source captures this fixture, so it must be replaced before the fixture goes
        // away; otherwise a later tick reading would use a dead object.
        SetTickSource({});
        RefreshInterval = DefaultRefreshInterval;
        ResetRun();
    }
    // The new screen is hidden and is not yet the area's current one; a test that needs refresh
    // ticks must also call SetScreen. The area is given as owner and parent, and the tests do not
    // delete the screen themselves.
    TTestScreen* AddScreen()
    {
        return new TTestScreen(area, area, area->Master.get(), [this](QObject* s, int c) { area->AreaEvent(s, c); });
    }

    quint32 now = 0;
    TTestArea* area = nullptr;
    std::vector<TEvent> events;
};

}  // namespace

TEST_F(BasesTest, ScreenOpensWhenShownAndClosesWhenHidden)
{
    TTestScreen* screen = AddScreen();
    EXPECT_FALSE(VisibleFlag(screen));   // built hidden

    screen->ShowFrame();
    EXPECT_TRUE(VisibleFlag(screen));
    screen->HideFrame();
    EXPECT_FALSE(VisibleFlag(screen));
    EXPECT_EQ(screen->Counts().opens, 1);
    EXPECT_EQ(screen->Counts().closes, 1);

    screen->SkipClose = true;
    screen->ShowFrame();
    screen->HideFrame();
    EXPECT_EQ(screen->Counts().opens, 2);
    EXPECT_EQ(screen->Counts().closes, 1);   // the skipped close sent nothing
    // Three entries stand for two opens and one close. The skipped close never reached the request
    // object, so it left no entry.
    EXPECT_EQ(screen->Counts().armed, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(Timings().RequestArmed());

    // A failed open: the silent abort, the screen stays hidden, the bracket is closed.
    screen->Counts().openOK = false;
    // A refused open leaves ShowFrame as EAbort, and the screen must not stay half open: neither
    // visible nor with the timing bracket armed.
    EXPECT_THROW(screen->ShowFrame(), EAbort);
    EXPECT_FALSE(VisibleFlag(screen));
    EXPECT_FALSE(Timings().RequestArmed());
}

TEST_F(BasesTest, AreaOpensAndRunsItsTimersOnlyWhileShown)
{
    const struct {
        const char* name;
        quint16 flags;
        int requests;   // opens and closes each
    } cases[] = {
        {"primary up", 0x01, 1},
        {"primary down", 0x7E, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetServerFlags(c.flags);
        // One area serves both cases, so the counters start again for each. The timers run in
        // both, even where no request is sent.
        area->Counts().opens = area->Counts().closes = 0;
        area->ShowFrame();
        EXPECT_TRUE(VisibleFlag(area));
        EXPECT_TRUE(area->timerKeepAlive->Enabled());
        EXPECT_TRUE(area->timerRefresh->Enabled());
        EXPECT_EQ(area->Counts().opens, c.requests);
        area->HideFrame();
        EXPECT_FALSE(VisibleFlag(area));
        EXPECT_FALSE(area->timerKeepAlive->Enabled());
        EXPECT_FALSE(area->timerRefresh->Enabled());
        EXPECT_EQ(area->Counts().closes, c.requests);
    }

    // Bit 0 must be set here, or the area would send no open and the refusal prepared below would
    // never be met.
    SetServerFlags(0x01);
    area->Counts().openOK = false;
    EXPECT_THROW(area->ShowFrame(), EAbort);
    EXPECT_FALSE(VisibleFlag(area));
    EXPECT_FALSE(area->timerKeepAlive->Enabled());
    EXPECT_FALSE(Timings().RequestArmed());
}

TEST_F(BasesTest, TimersArePlacedFromTheRulesAndTheRefreshPeriodOfTheirTime)
{
    EXPECT_EQ(area->timerKeepAlive->Interval(), 60000);
    EXPECT_EQ(area->timerKeepAlive->Resolution(), 100);
    EXPECT_EQ(area->timerRefresh->Interval(), DefaultRefreshInterval);
    EXPECT_FALSE(area->timerKeepAlive->Enabled());
    RefreshInterval = 30000;
    // The period is read once, when the area is built: the new area gets 30000 and the older one
    // keeps the value it started with.
    TTestArea later([](QObject*, int) {});
    EXPECT_EQ(later.timerRefresh->Interval(), 30000);
    EXPECT_EQ(area->timerRefresh->Interval(), DefaultRefreshInterval);
}

TEST_F(BasesTest, KeepAliveRunsWhenEnoughTimeHasPassed)
{
    area->ShowFrame();
    // A tick sends once 54000 ms, nine tenths of the 60000 ms interval, have passed since the last
    // run. After the run at 60000 a span of 53999 is too short and 54000 is enough. In the last
    // row the clock is 1000 behind the stamp; taken as unsigned, that would be a span of over four
    // billion.
    const struct {
        quint32 now;
        bool runs;
    } ticks[] = {
        {60000, true},                  // the stamps start at 0: the first tick sends
        {60000 + 53999, false},         // too soon after the previous run
        {60000 + 54000, true},
        {114000 + 60000, true},
        {174000 - 1000, false},         // the clock went back a little: a short span
    };
    size_t runs = 0;
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.now);
        now = t.now;
        const quint32 before = area->KeepAliveStamp;
        area->KeepAliveTimer();
        runs += t.runs;
        EXPECT_EQ(area->keepAliveFlags.size(), runs);
        // The stamp moves only when the tick sends. If skipped ticks moved it too, frequent ticks
        // could put off the keep-alive for ever.
        EXPECT_EQ(area->KeepAliveStamp, t.runs ? t.now : before);
        EXPECT_FALSE(area->InKeepAlive);
        EXPECT_TRUE(area->timerKeepAlive->Enabled());
    }
    for (size_t i = 0; i < runs; ++i) {
        EXPECT_TRUE(area->keepAliveFlags[i]);
        EXPECT_TRUE(area->armed[i]);   // Refresh runs inside the timing bracket
    }

    // Across the wrap of the 32-bit tick count the span is still short.
    area->KeepAliveStamp = 0xFFFFFF00u;
    // In 32-bit arithmetic 0x100 - 0xFFFFFF00 is 0x200, so just 512 ms have passed and nothing is
    // due.
    now = 0x100;
    area->KeepAliveTimer();
    EXPECT_EQ(area->keepAliveFlags.size(), runs);
}

TEST_F(BasesTest, KeepAliveThatRaisesStillEndsItsTick)
{
    area->ShowFrame();
    area->raise = true;
    // With the stamp at 0 the tick is due, so Refresh is reached and raises. The flag, the timer
    // and the timing bracket must all be restored on the way out, or later ticks would start from
    // a false state.
    now = 60000;
    EXPECT_THROW(area->KeepAliveTimer(), Exception);
    EXPECT_FALSE(area->InKeepAlive);
    EXPECT_TRUE(area->timerKeepAlive->Enabled());
    EXPECT_FALSE(Timings().RequestArmed());
}

TEST_F(BasesTest, KeepAliveTicksOnTheEventLoop)
{
    // The real timer fires every 20 ms, while the decision to send uses the test's clock. The
    // first tick finds a span of 100000 and sends; the following ones find a span of 0.
    area->timerKeepAlive->SetInterval(20);
    now = 100000;
    area->ShowFrame();
    ASSERT_TRUE(RunUntil([&] { return !area->keepAliveFlags.empty(); }));
    // Without the clock moving on, later ticks send nothing.
    RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(area->keepAliveFlags.size(), 1u);
    area->HideFrame();
}

TEST_F(BasesTest, RefreshCommandsTheCurrentScreenAtNineTenthsOfThePeriod)
{
    area->ShowFrame();
    RefreshInterval = 1000;
    now = 5000;
    area->RefreshTimer();   // no current screen: nothing, the stamp stays
    // By the clock a refresh was due. Leaving the stamp at 0 lets the first tick after a screen
    // has been set run at once.
    EXPECT_EQ(area->RefreshStamp, 0u);

    TTestScreen* screen = AddScreen();
    area->SetScreen(screen);
    // Setting the current screen asks it for its title and passes that to the area's SetTitle.
    EXPECT_EQ(area->titles, QStringList{QStringLiteral("Overview")});
    // At a period of 1000 the threshold is 900: 5899 is 899 after the run at 5000 and is skipped,
    // 5900 runs. At 6500 the span is 600, too short for 900 but enough once the period is 600 and
    // the threshold 540.
    const struct {
        quint32 now;
        qint32 interval;
        bool runs;
    } ticks[] = {
        {5000, 1000, true},
        {5899, 1000, false},
        {5900, 1000, true},
        {6500, 1000, false},
        {6500, 600, true},   // the threshold reads the global at the tick
    };
    size_t runs = 0;
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.now);
        now = t.now;
        RefreshInterval = t.interval;
        area->RefreshTimer();
        runs += t.runs;
        ASSERT_EQ(screen->commands.size(), runs);
        EXPECT_FALSE(screen->InRefresh);
        EXPECT_TRUE(area->timerRefresh->Enabled());
    }
    EXPECT_EQ(screen->commands, std::vector<int>(runs, TCommandCode::Refresh));
    EXPECT_EQ(screen->refreshing, std::vector<bool>(runs, true));

    screen->raise = true;
    now = 20000;
    // The exception reaches the caller, but InRefresh is cleared and the timer goes on, so one
    // failed refresh does not end the later ones.
    EXPECT_THROW(area->RefreshTimer(), Exception);
    EXPECT_FALSE(screen->InRefresh);
    EXPECT_TRUE(area->timerRefresh->Enabled());
}

TEST_F(BasesTest, RequestsOfTheScreenReachTheAreaWithTheScreenAsSender)
{
    TTestScreen* screen = AddScreen();
    // Raises the notice as the request object would, with the proxy as sender. On its way through
    // ProxyNotify and the area to the recorder the sender becomes the screen.
    screen->Counts().OnNotify(screen->Request.get(), TOwnerCode::ServerSetChanged);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender, screen);
    EXPECT_EQ(events[0].code, TOwnerCode::ServerSetChanged);
}

TEST(LoadPicture, LogosFromJpegBytesAndColourTexts)
{
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "JPEG"));

    // Colour numbers keep red in the lowest byte and blue in the highest of three, so clNavy is
    // 0x800000. $0000FF and the decimal 255 are the same red.
    const struct {
        const char* name;
        QByteArray picture;
        QString colour;
        bool shown;
        TColour background;
    } cases[] = {
        {"picture, no colour", jpeg, QString(), true, 0xFFFFFF},
        {"picture, colour name", jpeg, QStringLiteral("clNavy"), true, 0x800000},
        {"not fetched yet", "-", QStringLiteral("$0000FF"), false, 0x0000FF},
        {"empty", QByteArray(), QStringLiteral("255"), false, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget background;
        TImage image(&background);
        // The image starts with a 3 by 3 picture. A case without a logo must therefore clear it,
        // and one with a logo must replace it by the 8 by 6 one.
        image.SetPicture(QPixmap(3, 3));
        TZVKScreen::LoadPictureFromJpegString(&background, &image, c.colour, c.picture);
        EXPECT_EQ(!image.Picture().isNull(), c.shown);
        if (c.shown) {
            EXPECT_EQ(image.Picture().size(), QSize(8, 6));
        }
        EXPECT_EQ(ControlColour(&background), c.background);
    }

    // Bytes that are no JPEG raise before the background changes; so does a bad colour.
    for (const auto& [picture, colour] : {std::pair<QByteArray, QString>{"not a jpeg", QString()},
                                          std::pair<QByteArray, QString>{jpeg, QStringLiteral("clNoSuch")}}) {
        QWidget background;
        SetControlColour(&background, 0x123456);
        TImage image(&background);
        EXPECT_THROW(TZVKScreen::LoadPictureFromJpegString(&background, &image, colour, picture), Exception);
        EXPECT_EQ(ControlColour(&background), 0x123456u);
        // This holds for the second case too, where the JPEG is good and only the colour is bad:
        // the colour has to be read before the picture is set.
        EXPECT_TRUE(image.Picture().isNull());
    }
}

// ---- the server's text for a code ----

namespace {
class MessageTest : public AppSessionTest {
protected:
    void SetUp() override
    {
        AppSessionTest::SetUp();
        area = std::make_unique<TTestArea>([this](QObject* s, int c) { events.push_back({s, c, HelpKeyword(s), HelpContext(s)}); });
        ASSERT_TRUE(area->Master->Open());
        // Opening the master raises exactly one event. It is checked and then dropped together
        // with the requests, so each test starts from empty records.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, TOwnerCode::SessionConnected);
        events.clear();
        Gateway().Clear();
    }
    void TearDown() override
    {
        // The area goes first, while the session that its master uses is still up.
        area.reset();
        AppSessionTest::TearDown();
    }
    // The codes asked of screen 1, method 1 since the last clear.
    std::vector<qint32> MessageCodesAsked()
    {
        std::vector<qint32> codes;
        for (const QJsonValue& r : Gateway().Requests()) {
            const QJsonObject o = r.toObject();
            if (o.value("screen").toInt() == 1 && o.value("method").toInt() == 1) {
                // The record holds the payload as hex text; decoded, it begins with the asked code
                // as a raw 32-bit integer.
                QByteArray payload = QByteArray::fromHex(o.value("payload_hex").toString().toLatin1());
                codes.push_back(TSplice::TakeRaw<qint32>(payload));
            }
        }
        return codes;
    }

    std::unique_ptr<TTestArea> area;
    std::vector<TEvent> events;
};
}  // namespace

TEST_F(MessageTest, TheCodesTextComesFromTheServerAsABlinkingStatusMessage)
{
    area->ShowMessageForCode(31);
    EXPECT_EQ(MessageCodesAsked(), std::vector<qint32>{31});
    // The master's 120 comes first, then the message.
    ASSERT_FALSE(events.empty());
    const TEvent& message = events.back();
    EXPECT_EQ(message.code, TOwnerCode::StatusMessage);
    EXPECT_EQ(message.sender, area.get());
    // The text travels in the sender's help keyword, with a context of -1.
    EXPECT_EQ(message.keyword, QStringLiteral("The member name or password is not correct."));
    EXPECT_EQ(message.context, -1);
    EXPECT_FALSE(Timings().RequestArmed());

    // A screen's twin asks through the area's master and names itself.
    events.clear();
    Gateway().Clear();
    auto* screen = new TTestScreen(area.get(), area.get(), area->Master.get(),
                                   [this](QObject* s, int c) { area->AreaEvent(s, c); });
    screen->ShowMessageForCode(13);
    EXPECT_EQ(MessageCodesAsked(), std::vector<qint32>{13});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().sender, screen);
    EXPECT_EQ(events.back().code, TOwnerCode::StatusMessage);
    EXPECT_EQ(events.back().keyword, QStringLiteral("Your session has ended. Please log in again."));

    // A text request that is refused gives no text, never the one of the code before.
    events.clear();
    // This result refuses the request for the text, not the code being looked up. The event must
    // still come, with an empty keyword in place of the text for 13.
    Gateway().Next({{"result", 40}});
    screen->ShowMessageForCode(43);
    // The gateway's record was not cleared after the previous step, so the 13 is still in front of
    // the 43.
    EXPECT_EQ(MessageCodesAsked(), (std::vector<qint32>{13, 43}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, TOwnerCode::StatusMessage);
    EXPECT_EQ(events.back().keyword, QString());
}

TEST_F(MessageTest, NothingAfterAFatalStop)
{
    TRecordingPresenter presenter;
    TerminateWithMessage(QString());
    // The same code gave both a request and an event in the test above, so the two empty records
    // here come from the stop.
    area->ShowMessageForCode(31);
    EXPECT_TRUE(MessageCodesAsked().empty());
    EXPECT_TRUE(events.empty());
}
