// A real session with the test gateway over SOAP on loopback: what the gateway records of the
// hello, the login and each request, and every failure it can be told to produce.
#include "protocol_wire.h"
#include "support_gateway.h"
#include "support_listener.h"
#include "support_wait.h"
#include "uqzEnvironment.h"
#include "uqzUpgrade.h"
#include "uqzcProtocolFactory.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {
// Text that the hello, login, plain-http and blocked-address tests expect as the sole entry in the
// presenter's messages.
const QString kConnection =
    QStringLiteral("The connection to Kestrano is currently unavailable. Please try again soon.");

// Fixture for one client session against the suite's gateway. SetUp leaves the gate initialised
// but silent: no hello goes out until a test calls InitializeComms, so a test can still change
// gateway settings, queue directives or swap the transport first.
class SessionTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        ResetRun();
        // The public-address and geolocation threads read the gateway's outside pages at once;
        // the CPU measurement (a second of busy waiting) is left out.
        workers.run = {"TIPThread", "TIPInfoThread"};
        // The session address differs from the entry address just by its query, so both reach the
        // same gateway while a test can still tell whether the client moved to the address it was
        // given after the login.
        sessionURL = QString::fromLatin1(Gateway().GateURL()) + QStringLiteral("?session=1");
        Gateway().SetSettings({{"gate_url", sessionURL}, {"ip_info_wait", 0}});
        gate.InitializeGate(CreateClientProtocol(), QString::fromLatin1(Gateway().GateURL()),
                            [this](void*) { OnBlocked(); });
    }
    void TearDown() override { ResetRun(); }

    // Runs as the gate's blocked-address callback. It copies the messages before doing anything
    // else, because the copy is what proves that the report comes before the connection message.
    void OnBlocked()
    {
        messagesAtBlocked = presenter.messages;
        ++blockedCalls;
        // What the master request object sends: the IP information and the folder.
        TCall c;
        c.ScreenID = 1;
        c.MethodID = 6;
        // The order of the two fields matters: the IP information goes first and the folder
        // second, and the blocked-address test reads the folder back from the gateway's record.
        TSplice::AppendField(c.Payload, ClientSettings().GetSettings().IPInfo);
        TSplice::AppendField(c.Payload, ApplicationFolder().toUtf8());
        Timings().StartOperation();
        gate.Execute(c);
    }

    // The entry screen's ping: screen 2, method 3, answered by result 0.
    QByteArray Ping()
    {
        // Screen 2 and method 3 come back as prev_screen and prev_method in the following
        // request's timing block. If Execute throws, the exception passes straight through and
        // StopOperation is not reached.
        TCall c;
        c.ScreenID = 2;
        c.MethodID = 3;
        Timings().StartOperation();
        gate.Execute(c);
        Timings().StopOperation();
        return c.Reply;
    }

    QString FailureOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        ADD_FAILURE() << "no failure";
        return QStringLiteral("<none>");
    }

    // Asks the gate on each call instead of keeping a reference, since tests may hand the gate a
    // new protocol through InitializeGate.
    TClientProtocol& Protocol() { return *gate.Protocol(); }

    TRecordingPresenter presenter;
    TWorkerCapture workers;
    TClientGate gate;
    QString sessionURL;
    // Copy of the presenter's messages at the latest OnBlocked call. It is also empty when the
    // callback never ran, so check blockedCalls along with it.
    QStringList messagesAtBlocked;
    int blockedCalls = 0;
};
}

namespace {
// Keeps every reply text as the SOAP call handed it over.
class TRecordingSOAPGate : public TRemoteServerGate {
public:
    QStringList replies;
    void SetURL(const QString& url) override { soap_.SetURL(url); }
    QString URL() const override { return soap_.URL(); }
    QString Send(const QString& text) override
    {
        // The reply is stored after the real call returns, so a Send that throws adds no entry and
        // the count stays equal to the replies received.
        replies << soap_.Send(text);
        return replies.last();
    }

private:
    TSOAPServerGate soap_;
};

// Both sides read the alphabet from the same setting, here one beyond ASCII.
class LatinAlphabetSessionTest : public SessionTest {
protected:
    // Runs once before the suite's first test. The alphabet goes into the gateway's environment as
    // it starts, so it has to be in the options before StartSuiteGateway.
    static void SetUpTestSuite()
    {
        TestGateway::Options options;
        options.environment = {{"KESTRANO_WEAVEALPHABET", wire::LatinAlphabet().toUtf8()}};
        StartSuiteGateway(options);
    }
};
}

TEST_F(LatinAlphabetSessionTest, HelloLoginAndEveryReplyForm)
{
    // Stops the test at once if the client is not using the same alphabet, since the later checks
    // would then say nothing about characters beyond ASCII.
    ASSERT_EQ(Config::WeaveAlphabet(), Latin1Bytes(wire::LatinAlphabet()));
    auto transport = std::make_unique<TRecordingSOAPGate>();
    // The raw pointer is taken before ownership moves to the gate and is valid just as long as the
    // gate keeps this transport. The swap comes before InitializeComms so that the hello and login
    // replies are recorded too.
    TRecordingSOAPGate* soap = transport.get();
    gate.SetServerGateForTests(std::move(transport));
    gate.InitializeComms();
    EXPECT_TRUE(presenter.messages.isEmpty());
    ASSERT_EQ(Gateway().Logins().size(), 1);
    EXPECT_TRUE(Gateway().Logins().first().toObject().value("token_ok").toBool());
    // Repeated because each ordinary reply brings a new session key, so the same call is carried
    // under a series of keys.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Ping(), wire::I32(0));
    Gateway().Next({{"outer", QJsonObject{{"text", "outer"}, {"int", 3}}}});
    EXPECT_EQ(Ping(), wire::I32(0));
    EXPECT_EQ(Timings().GetServerText(), QByteArray("outer"));
    // A "B" reply carries flags of its own. The plain ping after it shows that the session
    // continues normally once such a reply has been handled.
    Gateway().Next({{"kind", "B"}, {"flags", 0x0055}});
    EXPECT_EQ(Ping(), wire::I32(0));
    EXPECT_EQ(ClientSettings().GetSettings().ServerFlags, 0x0055);
    EXPECT_EQ(Ping(), wire::I32(0));
    EXPECT_TRUE(presenter.messages.isEmpty());
    for (const QJsonValue& r : Gateway().Requests())
        EXPECT_EQ(r.toObject().value("status").toInt(), 0) << qPrintable(r.toObject().value("error").toString());

    // The replies did carry the characters beyond ASCII.
    ASSERT_EQ(soap->replies.size(), 13);  // hello, login, eleven requests
    // Counts characters, not replies: each comparison adds 1 for a code above 0x7F. Without the
    // threshold below, the test could pass on replies that happened to be plain ASCII.
    int beyondASCII = 0;
    for (const QString& reply : soap->replies)
        for (const QChar c : reply)
            beyondASCII += c.unicode() > 0x7F;
    EXPECT_GT(beyondASCII, 50);
}

TEST_F(SessionTest, EveryPrintableCharacterOfAReplyComesBackUnchanged)
{
    // Collects 190 characters: 95 from 0x20 to 0x7E and 95 from 0xA0 to 0xFF. isPrint drops the
    // control codes 0x7F to 0x9F and the soft hyphen 0xAD. The set includes &, < and >, which have
    // to survive XML escaping.
    QString printable;
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (QChar::isPrint(c))
            printable += QChar(c);
    Gateway().Next({{"raw", printable}});
    // Uses a SOAP gate of its own with no hello or login, so the comparison covers the text
    // transport alone and not the session protocol on top of it.
    TSOAPServerGate soap;
    soap.SetURL(QString::fromLatin1(Gateway().GateURL()));
    EXPECT_EQ(SOAPBytes(soap.Send(SOAPText("C"))), Latin1Bytes(printable));
}

TEST_F(SessionTest, HelloLoginAndRequestsWithTheMachineFingerprint)
{
    // Both bytes are non-zero so that the flag checks further down can tell a change of the low
    // byte from a replacement of the whole value.
    Gateway().SetSettings({{"server_flags", 0x2A15}});
    gate.InitializeComms();
    EXPECT_TRUE(presenter.messages.isEmpty());
    // The capture records every start, including the CPU thread that SetUp leaves out of the run
    // list. The comparison also fixes the order of the starts.
    EXPECT_EQ(workers.started, (QList<QByteArray>{"TIPInfoThread", "TCPUThread", "TIPThread"}));
    EXPECT_EQ(gate.ServerGate().URL(), sessionURL);

    const TClientSettings rec = ClientSettings().GetSettings();
    EXPECT_EQ(rec.ServerFlags, 0x2A15);
    EXPECT_EQ(rec.RefreshMs, 120000);
    EXPECT_EQ(rec.GateURL, sessionURL);
    EXPECT_EQ(rec.SavedMemberName, QStringLiteral(" "));
    EXPECT_EQ(rec.PublicIP, QStringLiteral("203.0.113.7"));
    // The geolocation is stored packed. It unpacks to one row whose second field is the country
    // code, and that same "GB" is what the block list in a later test matches.
    TStringMultiArray info;
    TSplice::Unpack(rec.IPInfo, info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info.first().value(1), QByteArray("GB"));

    // Every fact of the fingerprint arrived as the machine gives it.
    const QJsonArray logins = Gateway().Logins();
    ASSERT_EQ(logins.size(), 1);
    const QJsonObject login = logins.first().toObject();
    EXPECT_TRUE(login.value("token_ok").toBool());
    EXPECT_EQ(login.value("path").toString(), ApplicationFilePath());
    EXPECT_EQ(login.value("workgroup").toString().toUtf8(), TEnvironment::GetWorkgroup());
    EXPECT_EQ(login.value("computer").toString().toUtf8(), TEnvironment::GetComputerName());
    EXPECT_EQ(login.value("os").toString().toUtf8(), TEnvironment::GetOSVersion());
    EXPECT_EQ(login.value("memory_mb").toString().toUtf8(), TEnvironment::GetMemoryMB());
    EXPECT_EQ(login.value("disk_size_gb").toString().toUtf8(), TEnvironment::GetDiskSizeGB());
    EXPECT_EQ(login.value("colours").toString().toUtf8(), TEnvironment::GetColourCount());
    TStringArray adapters;
    TEnvironment::GetAdapters(adapters);
    // Adapter values are raw bytes, which a JSON string cannot carry reliably, so both sides are
    // compared as hex.
    QStringList adaptersHex;
    for (const QByteArray& a : adapters)
        adaptersHex << QString::fromLatin1(a.toHex());
    EXPECT_EQ(login.value("adapters_hex").toVariant().toStringList(), adaptersHex);
    TStringArray drives;
    TEnvironment::GetFixedDriveSerials(drives);
    // The drives are compared by number alone, not by serial.
    EXPECT_EQ(login.value("drives").toArray().size(), drives.size());

    // Each reply hands over the next key, and its flags byte reaches the settings.
    const qint32 sessionID = Protocol().SessionID;
    // Starts with the key left by the login, so the first ping has to replace that one as well.
    // Every later key is checked against all earlier ones, not just its predecessor.
    QList<QByteArray> keys{Protocol().SessionKey};
    // An ordinary reply replaces the low byte of the flags and keeps the high byte from the login.
    // From 0x2A15 the three rounds give 0x2A03, 0x2A7F and 0x2A00, so a zero byte is applied and
    // not taken as "no change".
    for (int flags : {0x03, 0x7F, 0x00}) {
        Gateway().SetSettings({{"server_flags", flags}});
        EXPECT_EQ(Ping(), wire::I32(0));
        EXPECT_FALSE(keys.contains(Protocol().SessionKey));
        keys << Protocol().SessionKey;
        EXPECT_EQ(ClientSettings().GetSettings().ServerFlags, 0x2A00 | flags);
        EXPECT_EQ(Protocol().SessionID, sessionID);
    }

    const QJsonArray requests = Gateway().Requests();
    // The hello, the login and the three pings. The size is asserted because the loop below
    // indexes all five entries.
    ASSERT_EQ(requests.size(), 5);
    const char* types[] = {"hello", "login", "request", "request", "request"};
    for (int i = 0; i < 5; ++i) {
        const QJsonObject r = requests.at(i).toObject();
        EXPECT_EQ(r.value("type").toString(), QLatin1String(types[i]));
        EXPECT_EQ(r.value("route").toString(), QStringLiteral("C"));
        EXPECT_EQ(r.value("version").toArray(), (QJsonArray{1, 6}));
        EXPECT_EQ(r.value("status").toInt(), 0) << qPrintable(r.value("error").toString());
    }
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(SessionTest, RequestCarriesThePreviousExchangesFigures)
{
    // These settings stay in force for the replies that follow, while the directive given to Next
    // below shapes just the first ping's reply.
    Gateway().SetSettings({{"reply_text", "RT"}, {"reply_int", 42}});
    gate.InitializeComms();
    Gateway().Next({{"outer", QJsonObject{{"text", "ST"}, {"int", 5}, {"value", 1.25}, {"time_b", 3.5}}}});
    Ping();
    ITimings& t = Timings();
    // The figures must be read between the two pings: the second request reports them, and its own
    // exchange then produces new ones.
    const double operationMs = t.OperationMs();
    const double clientMs = t.ClientMs();
    const double deltaA = t.GetDeltaA();
    const double deltaB = t.GetDeltaB();
    const double serverTimeA = t.GetServerTimeA();
    EXPECT_GT(serverTimeA, 0);
    Ping();

    const QJsonArray requests = Gateway().Requests();
    const QJsonObject timing = requests.last().toObject().value("timing").toObject();
    EXPECT_EQ(timing.value("prev_screen").toInt(), 2);
    EXPECT_EQ(timing.value("prev_method").toInt(), 3);
    // The doubles are compared exactly, so the request has to carry the client's figures without
    // rounding or a detour through shortened text.
    EXPECT_EQ(timing.value("operation_ms").toDouble(), operationMs);
    EXPECT_EQ(timing.value("client_ms").toDouble(), clientMs);
    EXPECT_EQ(timing.value("delta_b").toDouble(), deltaB);
    EXPECT_EQ(timing.value("delta_a").toDouble(), deltaA);
    EXPECT_EQ(timing.value("server_time_a").toDouble(), serverTimeA);
    EXPECT_EQ(timing.value("reply_int").toInt(), 42);
    EXPECT_EQ(timing.value("server_value").toDouble(), 1.25);
    EXPECT_EQ(timing.value("server_int").toInt(), 5);
    EXPECT_EQ(timing.value("reply_text").toString(), QStringLiteral("RT"));
    EXPECT_EQ(timing.value("server_text").toString(), QStringLiteral("ST"));
    // With the outer block's time the deltas use it.
    EXPECT_DOUBLE_EQ(deltaA, 3.5 - serverTimeA);
    EXPECT_NE(deltaB, 0);

    // The first request after the login reports the login's untouched record.
    const QJsonObject first = requests.at(2).toObject().value("timing").toObject();
    // Index 2 is the first ping, after the hello at 0 and the login at 1. Its reply_text is empty
    // although the gateway was already set to "RT" before the login.
    EXPECT_EQ(first.value("reply_text").toString(), QString());
    EXPECT_EQ(first.value("server_text").toString(), QString());
}

TEST_F(SessionTest, ReplyFailuresOfARequest)
{
    // Each case damages one reply and names the single message it must lead to. Status 9 has a
    // text of its own, while 42 is shown by number. Status 11 gives the version message without
    // the "Client execution error" prefix. The length is put off in both directions, so a reply
    // that is too short and one that is too long must both be caught.
    struct Case {
        QJsonObject directive;
        QString shown;  // empty: no message and the program goes on
    } cases[] = {
        {{{"status", 9}}, QStringLiteral("Client execution error: No switches available")},
        {{{"status", 42}}, QStringLiteral("Client execution error: Server error received: 42")},
        {{{"raw", "Cab!dxyz"}}, QStringLiteral("Client execution error: Server error received: 10")},
        {{{"length_off", -1}}, QStringLiteral("Client execution error: Response CRC mismatch")},
        {{{"length_off", 3}}, QStringLiteral("Client execution error: Response CRC mismatch")},
        {{{"empty", true}}, QStringLiteral("Client execution error: ")},
        {{{"not_zlib", true}}, QStringLiteral("Client execution error: Decompression error: incorrect header check")},
        {{{"status", 11}}, QStringLiteral("Version 1-6 is no longer supported. The latest version can be downloaded from ")
                               + QString::fromUtf8(Config::DownloadSite()) + QStringLiteral(".")},
    };
    // Every case needs a whole new session, because the failure before it left Terminating set and
    // a message in the presenter.
    for (const Case& c : cases) {
        ResetRun();
        presenter.messages.clear();
        gate.InitializeGate(CreateClientProtocol(), QString::fromLatin1(Gateway().GateURL()), nullptr);
        gate.InitializeComms();
        // Queued after InitializeComms so that it meets the ping; queued earlier, it would be used
        // up by the hello.
        Gateway().Next(c.directive);
        EXPECT_THROW(Ping(), Exception);
        EXPECT_TRUE(Terminating);
        EXPECT_EQ(presenter.messages, QStringList{c.shown}) << qPrintable(QJsonDocument(c.directive).toJson());
    }
}

TEST_F(SessionTest, EjectionAndServerAvailabilityRepliesLeaveTheProgramRunning)
{
    gate.InitializeComms();
    // Kept to show that a "B" reply brings no new key: the session goes on with the one it had,
    // unlike after an ordinary reply.
    const QByteArray key = Protocol().SessionKey;

    Gateway().Next({{"kind", "B"}, {"flags", 0x1234}, {"status", 13}});
    EXPECT_EQ(Ping(), wire::I32(0));
    EXPECT_EQ(ClientSettings().GetSettings().ServerFlags, 0x1234);
    EXPECT_EQ(Protocol().SessionKey, key);

    // Here the flags replace the whole value: 0x1234 becomes 0x0042, where an ordinary reply would
    // have kept the high byte and given 0x1242. The outer block's text is still read from this
    // kind of reply.
    Gateway().Next({{"kind", "B"}, {"flags", 0x0042}, {"outer", QJsonObject{{"text", "busy"}}}});
    EXPECT_EQ(Ping(), wire::I32(0));
    EXPECT_EQ(ClientSettings().GetSettings().ServerFlags, 0x0042);
    EXPECT_EQ(Timings().GetServerText(), QByteArray("busy"));

    Gateway().Next({{"outer", QJsonObject{{"text", "x"}}}, {"status", 0}, {"letter", "D"}});
    EXPECT_THROW(Ping(), Exception);  // a status and nothing after it: no body to read
    ResetRun();
    presenter.messages.clear();
    gate.InitializeGate(CreateClientProtocol(), QString::fromLatin1(Gateway().GateURL()), nullptr);
    gate.InitializeComms();

    // An ejection surfaces as its own exception type. Unlike the reply failures above, it shows no
    // message and does not set Terminating, so the caller decides what happens next.
    Gateway().Next({{"eject", true}});
    TCall c;
    c.ScreenID = 2;
    c.MethodID = 3;
    Timings().StartOperation();
    EXPECT_THROW(gate.Execute(c), Ejection);
    EXPECT_FALSE(Terminating);
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(SessionTest, HelloAndLoginFailuresShowTheConnectionMessageOnce)
{
    struct Case {
        // Used in order, the first for the hello and the second for the login. An empty object
        // leaves its reply normal, so {} followed by a length_off of -1 lets the hello succeed and
        // spoils the login reply.
        QJsonArray directives;
        // Text of the exception that InitializeComms throws; empty where it carries none. The user
        // sees the same connection message in either case.
        QString failure;
    } cases[] = {
        {{QJsonObject{{"length_off", 1}}}, QStringLiteral("Response CRC mismatch")},
        {{QJsonObject{}, QJsonObject{{"length_off", -1}}}, QStringLiteral("Response CRC mismatch")},
        {{QJsonObject{{"status", 9}}}, QStringLiteral("No switches available")},
        {{QJsonObject{}, QJsonObject{{"status", 42}}}, QStringLiteral("Server error received: 42")},
        {{QJsonObject{{"kind", "B"}}}, QString()},
        {{QJsonObject{{"empty", true}}}, QString()},
    };
    for (const Case& c : cases) {
        ResetRun();
        presenter.messages.clear();
        gate.InitializeGate(CreateClientProtocol(), QString::fromLatin1(Gateway().GateURL()), nullptr);
        // The whole list is queued beforehand because InitializeComms sends both the hello and the
        // login, leaving no moment between them to call Next.
        Gateway().Control("POST", "next", c.directives);
        EXPECT_EQ(FailureOf([&] { gate.InitializeComms(); }), c.failure);
        EXPECT_EQ(presenter.messages, QStringList{kConnection});
        // Nothing more goes out.
        const qsizetype before = Gateway().Requests().size();
        // After a failed start a ping returns without throwing, so the unchanged request count is
        // what shows that it was not sent.
        Ping();
        EXPECT_EQ(Gateway().Requests().size(), before);
        Gateway().Clear();
    }
}

TEST_F(SessionTest, AddressesOffThisMachineNeedHttpsAndReceiveNothing)
{
    TOutsideListener outside;
    // Without a second address there is no "other host" to refuse, so the test is skipped and not
    // counted as passed.
    if (!outside.Valid())
        GTEST_SKIP() << "this machine has no address but loopback";
    const QString elsewhere = QString::fromLatin1(outside.URL("http", "/gate/qzgate.dll/gate"));

    // The login reply moves the session to plain http on another host: refused after the login,
    // and nothing is sent there.
    Gateway().SetSettings({{"gate_url", elsewhere}});
    // The entry address is still the loopback one from SetUp, so the hello and login go through
    // and the refusal concerns the address that the login reply hands over.
    const QString refusal = FailureOf([&] { gate.InitializeComms(); });
    EXPECT_TRUE(refusal.contains(QLatin1String("over plain http"))) << refusal.toStdString();
    EXPECT_EQ(presenter.messages, QStringList{kConnection});
    Ping();
    EXPECT_EQ(Gateway().Requests().size(), 2);  // the hello and the login
    // Counts connections and not requests, so even opening a socket to the other host without
    // sending data would fail the test.
    EXPECT_EQ(outside.Connections(), 0);

    // An entry address on another host over plain http: the hello never leaves.
    ResetRun();
    presenter.messages.clear();
    // Drops the two requests recorded in the first half; otherwise the check for zero requests
    // below would see 2.
    Gateway().Clear();
    gate.InitializeGate(CreateClientProtocol(), elsewhere, nullptr);
    const QString entryRefusal = FailureOf([&] { gate.InitializeComms(); });
    EXPECT_TRUE(entryRefusal.contains(QLatin1String("over plain http"))) << entryRefusal.toStdString();
    EXPECT_EQ(presenter.messages, QStringList{kConnection});
    EXPECT_EQ(Gateway().Requests().size(), 0);
    EXPECT_EQ(outside.Connections(), 0);
}

TEST_F(SessionTest, BlockedAddressIsReportedBeforeTheConnectionMessage)
{
    // Appended, not braced: a one-element brace list of an array may be taken for a copy of it.
    QJsonArray blockList;
    blockList.append(QJsonArray{"FR;GB;IE", 1});
    // The entry lists countries separated by semicolons, and "GB" in the middle matches the
    // country that the geolocation page reports for this client.
    Gateway().SetSettings({{"block_list", blockList}});
    EXPECT_EQ(FailureOf([&] { gate.InitializeComms(); }), QString());
    // Checked together with the empty copy on the next line, which would also be empty if the
    // callback had never been called.
    EXPECT_EQ(blockedCalls, 1);
    EXPECT_TRUE(messagesAtBlocked.isEmpty());
    EXPECT_EQ(presenter.messages, QStringList{kConnection});
    const QJsonArray blocked = Gateway().Blocked();
    // The callback's own request has to reach the gateway before the session is given up, with the
    // folder intact as its second field.
    ASSERT_EQ(blocked.size(), 1);
    EXPECT_EQ(blocked.first().toObject().value("folder").toString(), ApplicationFolder());
}

TEST_F(SessionTest, StrictLevelWithoutIPInformationStopsSilently)
{
    workers.run = {};  // the geolocation never arrives
    // Replaces the zero wait from SetUp, so the client really waits for the geolocation before it
    // gives up. Unlike a blocked address, this ending shows no message and leaves just one quit
    // request.
    Gateway().SetSettings({{"ip_info_level", 3}, {"ip_info_wait", 250}});
    EXPECT_EQ(FailureOf([&] { gate.InitializeComms(); }), QString());
    EXPECT_TRUE(Terminating);
    EXPECT_TRUE(presenter.messages.isEmpty());
    EXPECT_EQ(presenter.quits, 1);
}

TEST_F(SessionTest, WorkerThreadsWriteOnlyTheirOwnField)
{
    // Three fields that neither thread should touch get recognisable values, so a thread that
    // overwrites the record with defaults would be noticed.
    TClientSettings before;
    before.NewsURL = QStringLiteral("kept");
    before.CPUSpeed = QStringLiteral("1.0");
    before.ServerFlags = 0x55;
    ClientSettings().SetSettings(before, false);
    TWorkerThread::SetLauncherForTests(nullptr);  // real, self-freeing threads
    TWorkerThread::Start(std::make_unique<TIPThread>());
    TWorkerThread::Start(std::make_unique<TIPInfoThread>());
    // The threads free themselves and leave no handle to join, so the test polls. The 30-second
    // limit turns a thread that never delivers into a failed check instead of a hang, and the
    // steady clock is unaffected by changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    TClientSettings rec;
    do {
        QThread::msleep(20);
        // Takes a fresh copy each round and waits for both fields, since the two threads may
        // finish in either order.
        rec = ClientSettings().GetSettings();
    } while ((rec.PublicIP.isEmpty() || rec.IPInfo.isEmpty()) && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(rec.PublicIP, QStringLiteral("203.0.113.7"));
    EXPECT_FALSE(rec.IPInfo.isEmpty());
    // Built from the starting record plus the two delivered values, so comparing whole records
    // covers every field in the comparison and not just the three set above.
    TClientSettings expected = before;
    expected.PublicIP = rec.PublicIP;
    expected.IPInfo = rec.IPInfo;
    EXPECT_EQ(rec, expected);
}

namespace {
class EarlyOpeningTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        ResetRun();
    }
    void TearDown() override { ResetRun(); }

    TRecordingPresenter presenter;
    TWorkerCapture workers;   // the geolocation thread is dropped: the facts never come
};
}  // namespace

// A program that ends while its early opening still waits ends promptly: nobody will read what
// the opening meets. Neither a gateway that took the connection and never answers nor IP
// facts that never come hold it for their time-outs (120 s each).
TEST_F(EarlyOpeningTest, AnEndingProgramDoesNotWaitForTheEarlyOpening)
{
    TSilentListener silent;
    ASSERT_TRUE(silent.Valid());
    Gateway().SetSettings({{"ip_info_wait", 120000}});
    const struct {
        const char* name;
        QString url;
        std::function<bool()> waiting;   // the opening has come to its wait
    } cases[] = {
        {"a gateway that never answers", QString::fromLatin1(silent.URL("/gate/qzgate.dll/gate")),
         [&] { return silent.Received() > 0; }},
        // The login reply is stored just before the wait for the facts begins.
        {"IP facts that never come", QString::fromLatin1(Gateway().GateURL()),
         [] { return ClientSettings().GetSettings().IPInfoWait == 120000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRun();
        auto* gate = new TClientGate;
        gate->InitializeEarly(CreateClientProtocol(), c.url);
        ASSERT_TRUE(RunUntil(c.waiting));

        // The program ends as its entry point does; the gate goes after it.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::thread ending([gate, ended] {
            static_cast<IClientGate*>(gate)->AbandonEarly();
            delete gate;
            *ended = true;
        });
        // A bound that a wait for the time-outs would miss by far.
        const bool prompt = RunUntil([&] { return ended->load(); }, std::chrono::seconds(10));
        if (prompt) {
            ending.join();
        } else {
            ending.detach();   // left hanging rather than holding the suite
        }
        ASSERT_TRUE(prompt);
        EXPECT_TRUE(presenter.messages.isEmpty());
        EXPECT_FALSE(Terminating);
    }
}
