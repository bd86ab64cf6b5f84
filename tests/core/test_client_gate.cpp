// The client gate over a scripted transport: the session's order of calls and addresses, the
// lock around each exchange, and how every failure ends.
#include "protocol_wire.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

using namespace wire;

namespace {
const QByteArray kServerGUID = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
const QString kEntryURL = QStringLiteral("http://127.0.0.1:1/gate/qzgate.dll/gate");
const QString kConnection =
    QStringLiteral("The connection to Kestrano is currently unavailable. Please try again soon.");

// A gate wired to a scripted transport and a fixed protocol. The gate owns both; wireGate and p
// only borrow them, so they must be taken again whenever the gate is given a replacement. Tests
// with a table of cases call SetUp again for each case and clear the presenter themselves, since
// it lives as long as the fixture.
class ClientGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Terminating is global, and a gate sends nothing once it is set, so a failure in one case
        // would otherwise silence the calls of the next.
        ResetRun();
        auto transport = std::make_unique<TScriptedGate>();
        wireGate = transport.get();
        gate.SetServerGateForTests(std::move(transport));
        auto protocol = std::make_unique<TFixedProtocol>();
        p = protocol.get();
        gate.InitializeGate(std::move(protocol), kEntryURL, [this](void*) { OnBlocked(); });
    }
    void TearDown() override { ResetRun(); }

    virtual void OnBlocked() { blockedCalls++; }

    // Answers hello and login as a gateway would, under the keys the client holds.
    void ScriptSession(const TLogin& login = {})
    {
        wireGate->replies.push_back(HelloReply(kServerGUID, "WXYZ"));
        // The key of the login reply ends in the WXYZ that the hello reply carries, so the two
        // must agree and be queued in this order.
        wireGate->replies.push_back(LoginReply("!#$%WXYZ", login));
    }
    void Open(const TLogin& login = {})
    {
        ScriptSession(login);
        gate.InitializeComms();
    }
    TCall Call(quint8 screen, quint8 method, const QByteArray& payload = {})
    {
        TCall c;
        c.ScreenID = screen;
        c.MethodID = method;
        c.Payload = payload;
        return c;
    }
    // Execute throws unless an operation is being timed, so this brackets it. When the call
    // throws, StopOperation is not reached; tests that expect a failure start the operation
    // themselves.
    void Execute(TCall& c)
    {
        Timings().StartOperation();
        gate.Execute(c);
        Timings().StopOperation();
    }

    TRecordingPresenter presenter;
    TWorkerCapture workers;
    TClientGate gate;
    TScriptedGate* wireGate = nullptr;
    TFixedProtocol* p = nullptr;
    int blockedCalls = 0;
};
}

TEST_F(ClientGateTest, WholeSessionSwitchesToTheSessionURLAndTheKeyOfEachReply)
{
    Open();
    EXPECT_EQ(workers.started, (QList<QByteArray>{"TIPInfoThread", "TCPUThread", "TIPThread"}));
    EXPECT_EQ(wireGate->url, QStringLiteral("http://127.0.0.1:1/session/gate"));
    EXPECT_TRUE(p->Request.isEmpty());

    // Each reply is enciphered under the current key and carries the next one: LOGINkey for the
    // first call, then key10000 for the second and key10001 for the third.
    QByteArray key = "LOGINkey";
    for (int i = 0; i < 3; ++i) {
        TBody b;
        b.sessionID = 5000 + i;
        b.newKey = "key" + QByteArray::number(10000 + i);
        b.flags = quint8(i);
        b.screenReply = I32(0) + Field("reply " + QByteArray::number(i));
        const QByteArray expectKey = key;
        // expectKey and b are captured by value because the function stays in the transport after
        // this turn of the loop ends.
        wireGate->answer = [&, expectKey, b](const QByteArray& request) {
            // Enciphered under the key of the previous reply.
            const QByteArray data = UnW(expectKey, Unwrap(request).body.mid(21));
            EXPECT_EQ(data.right(3), U8(9) + U8(2) + "x");
            return BodyReply(expectKey, b);
        };
        TCall c = Call(9, 2, "x");
        Execute(c);
        EXPECT_EQ(c.Reply, b.screenReply);
        EXPECT_EQ(p->SessionKey, b.newKey);
        // The flags run 0, 1, 2 with the loop and land in the low byte of ServerFlags; the mask
        // leaves the higher bits out of the comparison.
        EXPECT_EQ(ClientSettings().GetSettings().ServerFlags & 0xFF, i);
        key = b.newKey;
    }
    EXPECT_EQ(wireGate->urls,
              (QStringList{kEntryURL, kEntryURL, QStringLiteral("http://127.0.0.1:1/session/gate"),
                           QStringLiteral("http://127.0.0.1:1/session/gate"),
                           QStringLiteral("http://127.0.0.1:1/session/gate")}));
    EXPECT_EQ(Timings().GetScreenID(), 9);
    EXPECT_EQ(Timings().GetMethodID(), 2);
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(ClientGateTest, AnAlphabetBeyondASCIITravelsAsTheSameCharactersBothWays)
{
    TScopedSetting alphabet("KESTRANO_WEAVEALPHABET", LatinAlphabet().toUtf8());
    const QByteArray latin = Latin1Bytes(LatinAlphabet());
    Open();
    TBody b;
    b.screenReply = I32(0) + Field("\xE9t\xE9");
    wireGate->replies.push_back(BodyReply("LOGINkey", b));
    TCall c = Call(9, 1);
    Execute(c);
    EXPECT_EQ(c.Reply, b.screenReply);
    EXPECT_TRUE(presenter.messages.isEmpty());
    // The requests went out in the alphabet's own characters, one per byte.
    for (const QByteArray& sent : wireGate->sent)
        for (char ch : sent.mid(1))
            ASSERT_TRUE(latin.contains(ch)) << int(quint8(ch));
}

TEST_F(ClientGateTest, EjectionReachesTheCallerAndTheProgramGoesOn)
{
    Open();
    // This code surfaces as Ejection and leaves Terminating false, unlike the codes of the next
    // test, which stop the program.
    wireGate->replies.push_back("C0013");
    TCall c = Call(5, 1);
    Timings().StartOperation();
    EXPECT_THROW(gate.Execute(c), Ejection);
    EXPECT_FALSE(Terminating);
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(ClientGateTest, NothingMoreIsSentOnASessionTheServerEndedUntilANewOneOpens)
{
    Open();
    EXPECT_FALSE(gate.SessionEnded());
    wireGate->replies.push_back("C0013");
    TCall c = Call(5, 1);
    EXPECT_THROW(Execute(c), Ejection);
    EXPECT_TRUE(gate.SessionEnded());
    // Refused at once: no round trip, no fatal stop, the call as it was.
    const qsizetype sent = wireGate->sent.size();
    for (int i = 0; i < 3; ++i) {
        TCall again = Call(9, 2, "x");
        EXPECT_THROW(Execute(again), Ejection);
        EXPECT_TRUE(again.Reply.isEmpty());
    }
    EXPECT_EQ(wireGate->sent.size(), sent);
    EXPECT_FALSE(Terminating);
    EXPECT_TRUE(presenter.messages.isEmpty());

    // A new session: its hello and login, then requests go out again.
    auto protocol = std::make_unique<TFixedProtocol>();
    p = protocol.get();
    gate.InitializeGate(std::move(protocol), kEntryURL, [this](void*) { OnBlocked(); });
    EXPECT_FALSE(gate.SessionEnded());
    Open();
    TBody b;
    b.screenReply = I32(0) + Field("back");
    wireGate->replies.push_back(BodyReply("LOGINkey", b));
    TCall next = Call(9, 1);
    Execute(next);
    EXPECT_EQ(next.Reply, b.screenReply);
    EXPECT_EQ(wireGate->sent.size(), sent + 3);
}

TEST_F(ClientGateTest, FailuresOfAnExchangeEndTheProgramOnce)
{
    // An empty reply gives the prefix with nothing after it, C0009 has a text of its own, and
    // C0042 falls back to its number without the leading zeros.
    struct Case {
        QByteArray reply;
        QString message;
    } cases[] = {
        {QByteArray(), QStringLiteral("Client execution error: ")},
        {"C0009", QStringLiteral("Client execution error: No switches available")},
        {"C0042", QStringLiteral("Client execution error: Server error received: 42")},
    };
    for (const Case& c : cases) {
        // Gives the same gate a fresh transport and protocol and lifts the stop left by the
        // previous case; without that, Execute would return at once.
        SetUp();
        presenter.messages.clear();
        Open();
        wireGate->replies.push_back(c.reply);
        TCall call = Call(5, 1);
        call.Reply = "untouched";
        Timings().StartOperation();
        EXPECT_THROW(gate.Execute(call), Exception);
        EXPECT_TRUE(Terminating);
        EXPECT_EQ(presenter.messages, QStringList{c.message});
        EXPECT_EQ(call.Reply, QByteArray("untouched"));

        // Nothing more goes out.
        const qsizetype sent = wireGate->sent.size();
        Timings().StartOperation();
        // With Terminating set, Execute returns quietly instead of throwing, so later callers do
        // not raise a second message.
        EXPECT_NO_THROW(gate.Execute(call));
        EXPECT_EQ(wireGate->sent.size(), sent);
        EXPECT_EQ(presenter.messages.size(), 1);
    }
}

TEST_F(ClientGateTest, SessionAddressThatLeavesTheEntrysPrivacyIsRefused)
{
    // An https entry accepts another https host but refuses plain http even to loopback. An http
    // entry on loopback refuses plain http to another host; the ordinary session of the other
    // tests, http from loopback to loopback, is accepted. An empty address is refused as no
    // address at all.
    const struct {
        const char* entry;
        const char* session;
        const char* refusal;  // part of the failure's message; null when the session opens
    } cases[] = {
        {"https://127.0.0.1:1/gate/qzgate.dll/gate", "https://gate.example/session", nullptr},
        {"https://127.0.0.1:1/gate/qzgate.dll/gate", "http://127.0.0.1:1/session/gate",
         "from https to plain http"},
        {"http://127.0.0.1:1/gate/qzgate.dll/gate", "http://gate.example/session", "over plain http"},
        {"http://127.0.0.1:1/gate/qzgate.dll/gate", "", "not an http or https address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        SetUp();
        presenter.messages.clear();
        auto protocol = std::make_unique<TFixedProtocol>();
        p = protocol.get();
        gate.InitializeGate(std::move(protocol), QString::fromLatin1(c.entry), nullptr);
        TLogin login;
        login.gateURL = c.session;
        if (!c.refusal) {
            Open(login);
            EXPECT_EQ(wireGate->url, QString::fromLatin1(c.session));
            EXPECT_TRUE(presenter.messages.isEmpty());
            continue;
        }
        try {
            Open(login);
            ADD_FAILURE() << "the session opened";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.refusal))) << e.Message().toStdString();
        }
        // The reason for the refusal is only in the exception; the person sees the general
        // connection message.
        EXPECT_EQ(presenter.messages, QStringList{kConnection});
        // Hello and login went to the entry; nothing ever goes to the refused address.
        TCall call = Call(9, 1);
        Timings().StartOperation();
        gate.Execute(call);
        EXPECT_EQ(wireGate->urls, (QStringList{QString::fromLatin1(c.entry), QString::fromLatin1(c.entry)}));
    }
}

TEST_F(ClientGateTest, TransportFailureAndUnarmedRequestTakeTheSamePath)
{
    Open();
    TCall call = Call(5, 7);
    // The request is refused before the wire: sent stays at 2, hello and login. The check raises
    // its own message first, and the common failure path then adds the prefixed one.
    EXPECT_THROW(gate.Execute(call), Exception);  // not inside a timed operation
    EXPECT_EQ(presenter.messages, (QStringList{QStringLiteral("ScreenID: 5, MethodID: 7"),
                                               QStringLiteral("Client execution error: ScreenID: 5, MethodID: 7")}));
    EXPECT_EQ(wireGate->sent.size(), 2);

    // Lifts the stop but keeps the open session, so the next call gets as far as the transport,
    // whose script is now empty.
    ResetRun();
    presenter.messages.clear();
    TCall again = Call(5, 1);
    Timings().StartOperation();
    EXPECT_THROW(gate.Execute(again), Exception);  // the script is empty: the transport fails
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("Client execution error: no scripted reply")});
}

TEST_F(ClientGateTest, FailedLoginShowsTheConnectionMessageOnce)
{
    wireGate->replies.push_back(HelloReply(kServerGUID, "WXYZ"));
    wireGate->replies.push_back("C0042");
    try {
        gate.InitializeComms();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Server error received: 42"));
    }
    EXPECT_EQ(presenter.messages, QStringList{kConnection});
    EXPECT_EQ(blockedCalls, 0);
    TCall call = Call(2, 3);
    Timings().StartOperation();
    gate.Execute(call);
    EXPECT_EQ(wireGate->sent.size(), 2);
    EXPECT_EQ(presenter.messages.size(), 1);
}

namespace {
// Reports the blocked address through the gate, as the master request object does.
class BlockedGateTest : public ClientGateTest {
protected:
    QStringList messagesAtReport;
    QByteArray reportReply;
    void OnBlocked() override
    {
        // Called from within InitializeComms, which still holds the gate's lock, so the Execute
        // below has to be let through on this thread or the opening would hang.
        ClientGateTest::OnBlocked();
        messagesAtReport = presenter.messages;
        wireGate->replies.push_back(BodyReply("LOGINkey", {}));
        TCall c = Call(1, 6, "blocked");
        Timings().StartOperation();
        gate.Execute(c);
        reportReply = c.Reply;
    }
};
}

TEST_F(BlockedGateTest, BlockedAddressIsReportedBeforeTheConnectionMessage)
{
    TSettingsUpdate u;
    // The second cell is the country. It is gb here and GB in the block list, so the match has to
    // ignore case.
    u->IPInfo = PackedTable({{"1.2.3.4", "gb", "", "", "", "", "", ""}});
    u.Commit();
    TLogin login;
    login.blockList = PackedTable({{"GB;IE", "1"}});
    ScriptSession(login);
    try {
        gate.InitializeComms();
        ADD_FAILURE();
    } catch (const EIPBlocked&) {
        ADD_FAILURE() << "the gate raises a plain failure with the caught message";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString());
    }
    EXPECT_EQ(blockedCalls, 1);
    EXPECT_TRUE(messagesAtReport.isEmpty());
    EXPECT_EQ(presenter.messages, QStringList{kConnection});
    // The report went to the entry address, inside the same lock.
    ASSERT_EQ(wireGate->urls.size(), 3);
    // The gate moves to the session address only after the block check, so this third request
    // still goes to the entry.
    EXPECT_EQ(wireGate->urls.at(2), kEntryURL);
    EXPECT_EQ(Unwrap(wireGate->sent.at(2)).route, 'C');
    EXPECT_EQ(reportReply, I32(0) + Field("answer"));
}

TEST_F(ClientGateTest, ExchangesNeverOverlap)
{
    Open();
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    std::atomic<int> calls{0};
    std::thread other;
    // Runs in the middle of an exchange, so inside counts the exchanges on the wire and most keeps
    // the highest count seen.
    wireGate->answer = [&](const QByteArray&) {
        const int now = ++inside;
        most = std::max(most.load(), now);
        // Only the first exchange starts the second caller; that caller's own exchange comes
        // through here as number 2 and must not start another.
        if (++calls == 1) {
            // A second caller arrives while this exchange is on the wire: it must wait.
            other = std::thread([&] {
                TCall c = Call(9, 1);
                Timings().StartOperation();
                gate.Execute(c);
            });
            // Gives the second caller time to arrive. Without the lock it would enter here
            // meanwhile and most would reach 2.
            QThread::msleep(200);
        }
        --inside;
        TBody b;
        b.newKey = "LOGINkey";
        return BodyReply("LOGINkey", b);
    };
    TCall c = Call(9, 1);
    Timings().StartOperation();
    gate.Execute(c);
    // Joined before the counters are read, and before other goes out of scope, which would end the
    // process if it were still joinable.
    other.join();
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(most.load(), 1);
    EXPECT_FALSE(Terminating);
}

namespace {
// What an opening ends with, as far as the program and the person can tell.
struct TOutcome {
    QStringList messages;
    bool terminating = false;
    bool raised = false;
    QString failure;
    QString url;
    QList<QByteArray> workers;
    int blocked = 0;
    qsizetype sent = 0;
    QByteArray sessionKey;   // the session goes on under the keys of its own hello and login
    bool operator==(const TOutcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TOutcome. The key is printed in hex because its bytes need not be printable.
void PrintTo(const TOutcome& o, std::ostream* os)
{
    *os << "messages " << o.messages.join(QStringLiteral(" | ")).toStdString() << ", terminating " << o.terminating
        << ", raised " << o.raised << " " << o.failure.toStdString() << ", url " << o.url.toStdString()
        << ", workers " << o.workers.size() << ", blocked " << o.blocked << ", sent " << o.sent
        << ", key " << o.sessionKey.toHex().toStdString();
}
}  // namespace

// The hello and login sent early, while the program builds its window, end exactly as the
// same opening sent at its place, and nothing of it shows before that place.
TEST_F(ClientGateTest, AnEarlyOpeningEndsWhereAndAsTheOpeningAtItsPlaceWould)
{
    TLogin blockedLogin;
    blockedLogin.blockList = PackedTable({{"GB;IE", "1"}});
    // The cases stop at different points: C0011 answers hello itself, C0042 answers login, and the
    // empty list makes the transport fail on the first request.
    const struct {
        const char* name;
        QList<QByteArray> replies;
    } cases[] = {
        {"whole session", {HelloReply(kServerGUID, "WXYZ"), LoginReply("!#$%WXYZ", TLogin{})}},
        {"login refused", {HelloReply(kServerGUID, "WXYZ"), "C0042"}},
        {"version no longer supported", {"C0011"}},
        {"address blocked", {HelloReply(kServerGUID, "WXYZ"), LoginReply("!#$%WXYZ", blockedLogin)}},
        {"no reply", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Plays one opening from a clean start and returns how it ended. With early true, hello
        // and login are sent and awaited first, and InitializeComms then only has to bring out the
        // result.
        const auto open = [&](bool early) {
            SetUp();
            presenter.messages.clear();
            workers.started.clear();
            blockedCalls = 0;
            TSettingsUpdate u;
            u->IPInfo = PackedTable({{"1.2.3.4", "gb", "", "", "", "", "", ""}});
            u.Commit();
            for (const QByteArray& reply : c.replies)
                wireGate->replies.push_back(reply);
            qsizetype sentEarly = -1;
            if (early) {
                gate.InitializeEarly(std::make_unique<TFixedProtocol>(), kEntryURL);
                gate.AwaitEarly();
                sentEarly = wireGate->sent.size();
                EXPECT_TRUE(presenter.messages.isEmpty());
                EXPECT_FALSE(Terminating);
                EXPECT_EQ(blockedCalls, 0);
                // The same address lets the gate take over the early opening. This also replaces
                // the protocol p was set to, so the key below is read through gate.Protocol()
                // instead.
                gate.InitializeGate(std::make_unique<TFixedProtocol>(), kEntryURL, [this](void*) { OnBlocked(); });
            }
            TOutcome o;
            try {
                gate.InitializeComms();
            } catch (const Exception& e) {
                o.raised = true;
                o.failure = e.Message();
            }
            o.messages = presenter.messages;
            o.terminating = Terminating;
            o.url = wireGate->url;
            o.workers = workers.started;
            o.blocked = blockedCalls;
            o.sent = wireGate->sent.size();
            o.sessionKey = gate.Protocol()->SessionKey;
            if (early) {   // it all went out before its place
                EXPECT_EQ(o.sent, sentEarly);
            }
            return o;
        };
        const TOutcome atItsPlace = open(false);
        EXPECT_EQ(open(true), atItsPlace);
    }
}

TEST_F(ClientGateTest, AnEarlyOpeningForAnotherAddressIsNotTheSessions)
{
    const QString other = QStringLiteral("http://127.0.0.1:2/gate/qzgate.dll/gate");
    wireGate->replies.push_back("C0011");   // that opening fails, with a fatal stop held
    gate.InitializeEarly(std::make_unique<TFixedProtocol>(), other);
    gate.AwaitEarly();

    auto protocol = std::make_unique<TFixedProtocol>();
    p = protocol.get();
    gate.InitializeGate(std::move(protocol), kEntryURL, nullptr);
    // Its replies are queued only now, after the early opening has used up C0011; queued sooner,
    // they could be taken by the wrong request.
    Open();
    // The early opening got no further than hello, hence one request to the other address and two
    // to the entry.
    EXPECT_EQ(wireGate->urls, (QStringList{other, kEntryURL, kEntryURL}));
    EXPECT_EQ(wireGate->url, QStringLiteral("http://127.0.0.1:1/session/gate"));
    EXPECT_TRUE(p->Request.isEmpty());
    EXPECT_TRUE(presenter.messages.isEmpty());
    EXPECT_FALSE(Terminating);
}
