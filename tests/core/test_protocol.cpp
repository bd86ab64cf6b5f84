// Framing and version-01 exchanges, byte for byte: the hello, the login, screen requests and
// every reply, with the failure table of each.
#include "protocol_wire.h"
#include "uqzUpgrade.h"
#include "uqzcProtocolFactory.h"

#include <gtest/gtest.h>

#include <QThread>

#include <thread>

using namespace wire;

namespace {
// The sixteen bytes differ from the GUID the hello sends out, so a test can see that the client
// took over the one in the reply. With the four-byte key half they make up the 20 bytes of a hello
// reply.
const QByteArray kServerGUID = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");
const QByteArray kKeyHalf = "WXYZ";

// The settings, the timing record and Terminating are reached through globals and outlive a test,
// so each test resets them on both sides. The tests drive one protocol object by hand: a Build or
// a planted Response first, then the matching Read.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRun(); }
    void TearDown() override { ResetRun(); }

    // Hello and its reply: leaves the login in p.Request.
    void Hello()
    {
        // BuildHello has to come first, because it sets the first half of the session key.
        // ReadHello appends the reply's half to it, so "!#$%" and "WXYZ" give "!#$%WXYZ".
        p.BuildHello();
        p.Response = HelloReply(kServerGUID, kKeyHalf);
        p.ReadHello();
    }
    // Hello and login: the session is open under login.newKey.
    void Open(const TLogin& login = {})
    {
        // The login reply is enciphered under p.SessionKey as it stands at that moment, so it can
        // only be made after Hello has completed the key.
        Hello();
        p.Response = LoginReply(p.SessionKey, login);
        p.ReadLogin();
    }
    // A screen request built inside a timed operation.
    void Build(quint8 screen, quint8 method, const QByteArray& payload = {})
    {
        // StartOperation arms exactly one request and BuildRequest uses that up. Starting the
        // operation here lets a test call Build repeatedly without being refused.
        Timings().StartOperation();
        p.ScreenID = screen;
        p.MethodID = method;
        p.Payload = payload;
        p.BuildRequest();
    }
    // Runs f and returns the message of the E it throws, or of a class derived from E. Any other
    // standard exception, or none, is recorded as a failure. That matters where the expected
    // message is empty, because the empty return value alone would look like a match.
    template <typename E>
    QString MessageOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const E& e) {
            return e.Message();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "other exception: " << e.what();
            return {};
        }
        ADD_FAILURE() << "no exception";
        return {};
    }

    // Members are built in this order and destroyed in reverse, so the presenter and the worker
    // capture exist for the whole life of the protocol object.
    TRecordingPresenter presenter;
    TWorkerCapture workers;
    TFixedProtocol p;
};
}

// ---- golden requests ----

TEST_F(ProtocolTest, HelloBodyAndOuterFrame)
{
    // The length 23 counts the two version bytes and the body: 2 + 1 + 4 + 16. On the wire it is
    // little-endian, 17000000. The route letter stays outside the cipher, which is why mid(1)
    // skips it before deciphering.
    p.BuildHello();
    const TFrame f = Unwrap(p.Request);
    EXPECT_EQ(f.route, 'C');
    EXPECT_EQ(f.length, 23);
    EXPECT_EQ(f.major, 1);
    EXPECT_EQ(f.minor, 6);
    EXPECT_EQ(f.body.toHex(), QByteArray("01" "21232425" "00112233445566778899aabbccddeeff"));
    // The whole frame as the outer layer enciphers it.
    EXPECT_EQ(UnW(Outer(), p.Request.mid(1)).toHex(),
              QByteArray("17000000" "0106" "01" "21232425" "00112233445566778899aabbccddeeff"));
    EXPECT_EQ(p.SessionKey, QByteArray("!#$%"));
}

TEST_F(ProtocolTest, LoginBodyCarriesTokenAndMachineFacts)
{
    // ReadHello does more than store the reply: it adopts the GUID, completes the key, starts both
    // workers and leaves the login in p.Request.
    Hello();
    EXPECT_EQ(p.ClientGUID, kServerGUID);
    EXPECT_EQ(p.SessionKey, QByteArray("!#$%WXYZ"));
    EXPECT_EQ(workers.started, (QList<QByteArray>{"TCPUThread", "TIPThread"}));

    const TFrame f = Unwrap(p.Request);
    EXPECT_EQ(f.route, 'C');
    EXPECT_EQ(f.length, f.body.size() + 2);
    // The slices below need more than the 17 leading bytes, the body kind and the GUID. Those are
    // readable under the outer layer alone, while the rest is enciphered once more under the
    // session key.
    ASSERT_GT(f.body.size(), 17);
    EXPECT_EQ(f.body.left(17).toHex(), "02" + kServerGUID.toHex());
    const QByteArray data = UnW("!#$%WXYZ", f.body.mid(17));
    // Each text has a four-byte little-endian length in front. In the adapter field 1b000000 is
    // 27: eight characters of address, a 92 byte, seventeen characters of hardware address and
    // another 92 byte.
    const QByteArray expected = QByteArray::fromHex(
        "08000000" "4b735439764d3278"                                  // KsT9vM2x
        "16000000" "2f6f70742f6b65737472616e6f2f6b65737472616e6f"      // /opt/kestrano/kestrano
        "04000000" "31322e35"                                          // 12.5
        "05000000" "3130302e30"                                        // 100.0
        "04000000" "484f4d45"                                          // HOME
        "08000000" "3136373737323136"                                  // 16777216
        "09000000" "4c696e757820362e31"                                // Linux 6.1
        "03000000" "504331"                                            // PC1
        "06000000" "383139322e30"                                      // 8192.0
        "01" "1b000000" "31302e302e302e32" "92" "41412d42422d43432d44442d45452d4646" "92"
        "01" "08000000" "3141324233433444");
    EXPECT_EQ(data.toHex().toStdString(), expected.toHex().toStdString());
}

TEST_F(ProtocolTest, ScreenRequestCarriesThePreviousFiguresInOrder)
{
    Open();
    ITimings& t = Timings();
    // The record is cleared first so that the figures not set below go out as zeros. The rest must
    // be set before Build, since the request reports what the record holds when it is built.
    ResetTimings();
    t.SetScreenID(1);
    t.SetMethodID(4);
    t.SetServerTimeA(1.5);
    t.SetServerTimeB(4.0);
    t.SetReplyInt(-2);
    t.SetReplyText("rt");
    t.SetServerValue(2.25);
    t.SetServerText("st");
    t.SetServerInt(9);
    Build(5, 7, "PAY");
    EXPECT_FALSE(t.RequestArmed());

    const TFrame f = Unwrap(p.Request);
    EXPECT_EQ(f.route, 'E');
    // The 21 bytes in front are the body kind, the GUID and the session number: 1 + 16 + 4. Only
    // what follows them needs the session key.
    EXPECT_EQ(f.body.left(21).toHex(), "03" + kServerGUID.toHex() + I32(4711).toHex());
    const QByteArray data = UnW("LOGINkey", f.body.mid(21));
    // The earlier screen and method, 1 and 4, lead the data, and the new ones, 5 and 7, stand
    // right before the payload. The 2.5 is server time B less server time A, 4.0 - 1.5, and -4.0
    // is time B taken from zero.
    const QByteArray expected = U8(1) + U8(4) + F64(0) + F64(0) + F64(-4.0) + F64(2.5) + F64(1.5) + I32(-2)
                                + F64(2.25) + I32(9) + Field("rt") + Field("st") + U8(5) + U8(7) + "PAY";
    EXPECT_EQ(data.toHex().toStdString(), expected.toHex().toStdString());
}

TEST_F(ProtocolTest, RequestOutsideATimedOperationIsRefused)
{
    Open();
    p.ScreenID = 5;
    p.MethodID = 7;
    // Planted so that the check for an empty request proves a refused build clears the old
    // request, which could otherwise be sent again by mistake.
    p.Request = "left over";
    EXPECT_EQ(MessageOf<Exception>([&] { p.BuildRequest(); }), QStringLiteral("ScreenID: 5, MethodID: 7"));
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("ScreenID: 5, MethodID: 7")});
    EXPECT_TRUE(p.Request.isEmpty());
    // One request per armed operation.
    Build(5, 7);
    EXPECT_THROW(p.BuildRequest(), Exception);
}

TEST_F(ProtocolTest, RouteLettersFollowTheScreenGroups)
{
    // The cases sit on the edges of the groups. Screens that belong to no group, such as 0, 15,
    // 99, 102 and 255, fall back to 'A'.
    struct Case {
        quint8 screen;
        char letter;
    } cases[] = {{1, 'C'}, {4, 'C'}, {5, 'E'}, {7, 'E'}, {8, 'D'}, {9, 'D'}, {11, 'D'}, {12, 'F'}, {13, 'F'},
                 {14, 'I'}, {15, 'A'}, {0, 'A'}, {99, 'A'}, {100, 'H'}, {101, 'H'}, {102, 'A'}, {200, 'G'}, {255, 'A'}};
    Open();
    for (const Case& c : cases) {
        Build(c.screen, 1);
        EXPECT_EQ(p.Request.at(0), c.letter) << int(c.screen);
    }
}

// ---- replies ----

TEST_F(ProtocolTest, LoginReplyFillsTheSettingsAndTheSession)
{
    TLogin login;
    // A block list alone does not stop a login. No IP information has been set in this run, so
    // there is nothing to compare with it.
    login.blockList = PackedTable({{"ZZ", "1"}});
    Open(login);
    EXPECT_EQ(p.SessionID, 4711);
    EXPECT_EQ(p.SessionKey, QByteArray("LOGINkey"));
    const TClientSettings rec = ClientSettings().GetSettings();
    EXPECT_EQ(rec.ServerFlags, 0x017F);
    EXPECT_EQ(rec.RefreshMs, 30000);
    EXPECT_EQ(rec.UpgradeOffered, 1);
    EXPECT_EQ(rec.IPInfoLevel, 0);
    EXPECT_EQ(rec.NewsURL, QStringLiteral("http://news.example/"));
    EXPECT_EQ(rec.GateURL, QStringLiteral("http://127.0.0.1:1/session/gate"));
    EXPECT_EQ(rec.HelpURL, QStringLiteral("http://help.example/"));
    EXPECT_EQ(rec.SavedMemberName, QStringLiteral(" "));
    EXPECT_EQ(rec.SpareText, QByteArray("spare"));
    EXPECT_EQ(rec.BlockList, login.blockList);
}

TEST_F(ProtocolTest, EveryReplyBodyBringsTheNextKey)
{
    Open();
    TSettingsUpdate u;
    // The flag byte of a body is merged into the stored word and does not replace it: 0x0100 with
    // 0x05 gives 0x0105. A high bit is set beforehand to show that it survives.
    u->ServerFlags = 0x0100;
    u.Commit();
    Build(9, 2);
    TBody b;
    b.flags = 0x05;
    p.Response = BodyReply("LOGINkey", b);
    p.ReadReply();
    EXPECT_EQ(ClientSettings().GetSettings().ServerFlags, 0x0105);
    EXPECT_EQ(p.SessionID, 4712);
    EXPECT_EQ(p.SessionKey, QByteArray("BODYkey1"));
    EXPECT_EQ(p.Response, I32(0) + Field("answer"));
    EXPECT_EQ(Timings().GetServerTimeA(), 12.5);
    EXPECT_EQ(Timings().GetReplyInt(), 77);
    EXPECT_EQ(Timings().GetReplyText(), QByteArray("reply text"));

    // The next request goes out under the key of the previous reply.
    Build(9, 3);
    const TFrame f = Unwrap(p.Request);
    EXPECT_EQ(f.body.mid(17, 4), I32(4712));
    EXPECT_NO_THROW(UnW("BODYkey1", f.body.mid(21)));
    // With an empty payload the data ends in the screen and the method, so the last two bytes show
    // that the text was deciphered under the right key.
    EXPECT_EQ(UnW("BODYkey1", f.body.mid(21)).right(2), U8(9) + U8(3));
}

TEST_F(ProtocolTest, StatusTable)
{
    // The status is four characters read as a decimal number, so "0042" is reported as 42. If any
    // of them is not a digit the status counts as 10, which is why "00x3" and four blanks give the
    // same message.
    struct Case {
        QByteArray status;
        const char* failure;  // nullptr: goes on
    } cases[] = {
        {"0000", nullptr},
        {"0009", "No switches available"},
        {"0042", "Server error received: 42"},
        {"0001", "Server error received: 1"},
        {"00x3", "Server error received: 10"},
        {"    ", "Server error received: 10"},
        {"9999", "Server error received: 9999"},
    };
    for (const Case& c : cases) {
        // ReadReplyHeader takes the letter and the four status characters off the front and leaves
        // the rest in Response. Judging the status is left to CheckStatus.
        p.Response = "C" + c.status + "rest";
        p.ReadReplyHeader();
        if (!c.failure) {
            EXPECT_NO_THROW(p.CheckStatus());
            EXPECT_EQ(p.Response, QByteArray("rest"));
        } else {
            EXPECT_EQ(MessageOf<Exception>([&] { p.CheckStatus(); }), QLatin1String(c.failure)) << c.status.constData();
        }
    }
    // Status 13 has an exception class of its own and, unlike 11, leaves the program running.
    p.Response = "D0013";
    p.ReadReplyHeader();
    EXPECT_THROW(p.CheckStatus(), Ejection);
    EXPECT_EQ(p.Status, 13);
    EXPECT_FALSE(Terminating);

    // With only three status characters the header still reads without an exception, and the
    // failure comes from CheckStatus.
    p.Response = "C001";
    p.ReadReplyHeader();
    EXPECT_THROW(p.CheckStatus(), Exception);
}

TEST_F(ProtocolTest, Status11EndsTheProgramWithTheVersionMessage)
{
    p.Response = "C0011";
    p.ReadReplyHeader();
    // The exception itself carries no text. The user sees the message through the presenter, and
    // the empty EAbort merely unwinds the call.
    EXPECT_EQ(MessageOf<EAbort>([&] { p.CheckStatus(); }), QString());
    EXPECT_TRUE(Terminating);
    EXPECT_EQ(presenter.messages,
              QStringList{QStringLiteral("Version 1-6 is no longer supported. The latest version can be downloaded from ")
                          + QString::fromUtf8(Config::DownloadSite()) + QStringLiteral(".")});
}

TEST_F(ProtocolTest, LengthFieldsThatLieAreCRCMismatches)
{
    const QString crc = QStringLiteral("Response CRC mismatch");
    // Each value is added to the true count. For a hello reply of 20 bytes, -20 makes the field
    // declare nothing at all, and 1000 makes it declare far more than there is.
    for (int lie : {-1, 1, -20, 1000}) {
        p.BuildHello();
        p.Response = HelloReply(kServerGUID, kKeyHalf, {}, lie);
        EXPECT_EQ(MessageOf<Exception>([&] { p.ReadHello(); }), crc) << lie;
    }
    Hello();
    p.Response = LoginReply(p.SessionKey, {}, {}, 1);
    EXPECT_EQ(MessageOf<Exception>([&] { p.ReadLogin(); }), crc);
    p.Response = LoginReply(p.SessionKey, {});
    p.ReadLogin();
    Build(9, 1);
    p.Response = BodyReply("LOGINkey", {}, {}, -1);
    EXPECT_EQ(MessageOf<Exception>([&] { p.ReadReply(); }), crc);
    // A reply that fails before its body is read leaves the key as it was.
    EXPECT_EQ(p.SessionKey, QByteArray("LOGINkey"));
    EXPECT_EQ(p.SessionID, 4711);
}

TEST_F(ProtocolTest, DecipheredRepliesTooShortForTheirLengthAreCRCMismatches)
{
    const QString crc = QStringLiteral("Response CRC mismatch");
    // Nothing, or fewer than the four bytes of the length field, behind the status.
    for (const QByteArray& plain : {QByteArray(), QByteArray("\x01"), QByteArray("\x02\x00"), QByteArray(3, '\0')}) {
        SCOPED_TRACE(plain.size());
        // An empty plain text is sent as no cipher text at all, so this pass covers a reply that
        // ends right after its status.
        const QByteArray weaved = plain.isEmpty() ? QByteArray() : W(Outer(), plain);
        ResetRun();
        p.BuildHello();
        p.Response = "C0000" + weaved;
        EXPECT_EQ(MessageOf<Exception>([&] { p.ReadHello(); }), crc);

        Hello();
        p.Response = "C0000" + (plain.isEmpty() ? QByteArray() : W(p.SessionKey, plain));
        EXPECT_EQ(MessageOf<Exception>([&] { p.ReadLogin(); }), crc);

        p.Response = LoginReply(p.SessionKey, {});
        p.ReadLogin();
        Build(9, 1);
        p.Response = "D0000" + (plain.isEmpty() ? QByteArray() : W("LOGINkey", plain));
        EXPECT_EQ(MessageOf<Exception>([&] { p.ReadReply(); }), crc);
        EXPECT_EQ(p.SessionKey, QByteArray("LOGINkey"));
    }
}

TEST_F(ProtocolTest, ABodyWithBytesAfterItsZlibStreamIsRefused)
{
    Open();
    Build(9, 1);
    // The two extra bytes are added before Counted puts the length in front. The length field is
    // therefore true, and only the decompression can object.
    p.Response = "C0000" + W("LOGINkey", Counted(TCompression::Compress(Inflated({})) + "++"));
    EXPECT_EQ(MessageOf<EDecompressionError>([&] { p.ReadReply(); }),
              QStringLiteral("Decompression error: data after the end of the stream"));
    EXPECT_EQ(p.SessionKey, QByteArray("LOGINkey"));
    EXPECT_EQ(p.SessionID, 4711);
}

TEST_F(ProtocolTest, HelloReplyOfExactlyGUIDAndKeyHalfCountsTwenty)
{
    p.BuildHello();
    p.Response = HelloReply(kServerGUID, kKeyHalf);
    // The five bytes skipped are the letter and the status. The count, 16 + 4, does not include
    // the four bytes of the length field itself.
    EXPECT_EQ(UnW(Outer(), p.Response.mid(5)).left(4), I32(20));
}

TEST_F(ProtocolTest, OuterInformationBlockGoesToTheTimingRecord)
{
    Open();
    Build(9, 1);
    THeader h;
    // The outer block wraps a complete reply of its own. ReadReply stores the block's figures and
    // then reads the inner body, so the session key still moves on to the body's key.
    h.outerBlock = true;
    h.kind = 'D';
    h.serverText = "outer text";
    h.serverInt = 31;
    h.serverValue = 0.75;
    h.serverTimeB = 8.5;
    p.Response = BodyReply("LOGINkey", {}, h);
    p.ReadReply();
    EXPECT_EQ(Timings().GetServerText(), QByteArray("outer text"));
    EXPECT_EQ(Timings().GetServerValue(), 0.75);
    EXPECT_EQ(Timings().GetServerInt(), 31);
    EXPECT_EQ(p.SessionKey, QByteArray("BODYkey1"));

    // The next reply without the block resets the figures.
    Build(9, 1);
    p.Response = BodyReply("BODYkey1", {});
    p.ReadReply();
    EXPECT_EQ(Timings().GetServerText(), QByteArray());
    EXPECT_EQ(Timings().GetServerInt(), 0);
}

TEST_F(ProtocolTest, ServerAvailabilityReplyTakesTheWholeFlagWordAndNoBody)
{
    Open();
    // This reply sets the whole flag word and ignores its status: neither 0013 nor the unreadable
    // xx11 raises anything. It brings no new key, so every pass still finds LOGINkey.
    for (const QByteArray& status : {QByteArray("0000"), QByteArray("0013"), QByteArray("xx11")}) {
        Build(9, 1);
        p.Response = FlagsReply(0xA55A, I32(0) + Field("screen"), status);
        p.ReadReply();
        EXPECT_EQ(ClientSettings().GetSettings().ServerFlags, 0xA55A);
        EXPECT_EQ(p.Response, I32(0) + Field("screen"));
        EXPECT_EQ(p.SessionKey, QByteArray("LOGINkey"));
        EXPECT_FALSE(Terminating);
    }
    // The same behind an outer information block.
    Build(9, 1);
    THeader h;
    h.outerBlock = true;
    h.kind = 'B';
    h.serverText = "busy";
    p.Response = WithHeader(h, W(Outer(), U16(0x0003) + "tail"));
    p.ReadReply();
    EXPECT_EQ(ClientSettings().GetSettings().ServerFlags, 0x0003);
    EXPECT_EQ(p.Response, QByteArray("tail"));
    EXPECT_EQ(Timings().GetServerText(), QByteArray("busy"));
}

TEST_F(ProtocolTest, ServerAvailabilityReplyFailsTheHelloAndTheLogin)
{
    p.BuildHello();
    p.Response = FlagsReply(1, {});
    // The expected message is empty, and MessageOf reports a missing exception separately, so this
    // still proves that the read was refused.
    EXPECT_EQ(MessageOf<Exception>([&] { p.ReadHello(); }), QString());
    Hello();
    p.Response = FlagsReply(1, {});
    EXPECT_EQ(MessageOf<Exception>([&] { p.ReadLogin(); }), QString());
}

// ---- machine facts and the IP information ----

TEST_F(ProtocolTest, MachineWithoutAdaptersAndDrivesIsRefused)
{
    p.facts.Adapters.clear();
    p.facts.DriveSerials.clear();
    p.BuildHello();
    p.Response = HelloReply(kServerGUID, kKeyHalf);
    // The exception carries an identifier for the code, while the presenter gets the sentence for
    // the user.
    EXPECT_EQ(MessageOf<Exception>([&] { p.ReadHello(); }), QStringLiteral("eidMachineNotSupported"));
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("Kestrano is not supported on this machine")});

    // Adapters alone, or drives alone, are enough.
    presenter.messages.clear();
    p.facts.Adapters = {"a"};
    EXPECT_NO_THROW(Hello());
    p.facts.Adapters.clear();
    // One drive with an empty serial is enough, because it is the list that must not be empty, not
    // its entries.
    p.facts.DriveSerials = {QByteArray()};
    EXPECT_NO_THROW(Hello());
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(ProtocolTest, BlockListLooksForTheValueInsideThePattern)
{
    // A block row holds a pattern and the number of the information cell to look for in it. The
    // cell is put into capitals first, so "ie" is found in "GB;IE" while "GBR" is not. The
    // information row has cells 0 to 7, so 8 and -1 match nothing, and an empty cell never
    // matches.
    const auto info = [](const QByteArray& cell1) {
        return PackedTable({{"1.2.3.4", cell1, "st", "city", "1", "2", "isp", "org"}});
    };
    const QByteArray gbie = PackedTable({{"GB;IE", "1"}});
    struct Case {
        QByteArray ipInfo;
        QByteArray blockList;
        bool blocked;
    } cases[] = {
        {info("gb"), gbie, true},
        {info("GB"), gbie, true},
        {info("ie"), gbie, true},
        {info(""), gbie, false},
        {info("GBR"), gbie, false},
        {info("FR"), gbie, false},
        {info("gb"), PackedTable({{"GB;IE", "x"}}), false},           // not a number: cell 0
        {info("gb"), PackedTable({{"1.2.3.4/8", "x"}}), true},        // cell 0 inside the pattern
        {info("gb"), PackedTable({{"GB", "8"}, {"GB", "-1"}}), false},  // no such cell
        {info("gb"), PackedTable({{"GB"}}), false},                   // row too short
        {info("gb"), QByteArray(), false},
        {info("\xe9t\xe9"), PackedTable({{"\xc9T\xc9", "1"}}), false},  // only a to z are folded
        {info("gb"), PackedTable({{"FR", "1"}, {"XX;GB", "1"}}), true},
    };
    for (const Case& c : cases) {
        bool blocked = false;
        try {
            TClientProtocol::CheckIPBlocked(c.ipInfo, c.blockList);
        } catch (const EIPBlocked&) {
            blocked = true;
        }
        EXPECT_EQ(blocked, c.blocked) << c.blockList.toHex().constData();
    }
    // Information that cannot be unpacked raises an error and is not taken as a free pass.
    EXPECT_THROW(TClientProtocol::CheckIPBlocked("garbage", gbie), Exception);
}

TEST_F(ProtocolTest, LoginWaitsForTheIPInformation)
{
    // Level 3 and nothing arrives: a silent end.
    TLogin strict;
    strict.ipInfoLevel = 3;
    strict.ipInfoWait = 0;
    EXPECT_THROW(Open(strict), EAbort);
    EXPECT_TRUE(Terminating);
    EXPECT_TRUE(presenter.messages.isEmpty());
    EXPECT_EQ(presenter.quits, 1);

    // Another level goes on without the check.
    ResetRun();
    TLogin lax;
    lax.ipInfoLevel = 2;
    lax.blockList = PackedTable({{"GB", "1"}});
    EXPECT_NO_THROW(Open(lax));
    EXPECT_FALSE(Terminating);

    // Information that arrives during the wait is checked.
    ResetRun();
    TLogin waiting;
    waiting.ipInfoLevel = 3;
    // The wait is much longer than the writer's pause of 150 ms, so the login is still waiting
    // when the other thread commits. Cell 1, "gb", then meets the pattern "GB".
    waiting.ipInfoWait = 20000;
    waiting.blockList = PackedTable({{"GB", "1"}});
    std::thread writer([] {
        QThread::msleep(150);
        TSettingsUpdate u;
        u->IPInfo = PackedTable({{"1.2.3.4", "gb", "", "", "", "", "", ""}});
        u.Commit();
    });
    EXPECT_THROW(Open(waiting), EIPBlocked);
    // EXPECT_THROW catches the exception, so the join is always reached. Destroying a thread that
    // has not been joined would end the test program.
    writer.join();
}

// ---- the factory and the update address ----

TEST_F(ProtocolTest, FactoryWantsVersionOneSix)
{
    // The returned owner is a temporary that lives to the end of the whole expression, so the
    // pointer is still valid while the cast looks at it.
    EXPECT_NE(dynamic_cast<TClientProtocol01xx*>(CreateClientProtocol(1, 6).get()), nullptr);
    EXPECT_FALSE(Terminating);
    EXPECT_NE(CreateClientProtocol().get(), nullptr);  // the test program carries 1.6 too

    EXPECT_THROW(CreateClientProtocol(1, 7), EAbort);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("Protocol-Version mismatch")});
    ResetRun();
    // With this program-wide value at 1, even the pair 1 and 6 that was accepted above ends in
    // EAbort.
    BuildKind = 1;
    EXPECT_THROW(CreateClientProtocol(1, 6), EAbort);
}

TEST_F(ProtocolTest, UpdateAddressIsTheServiceWithTheGatePath)
{
    TUpgrade upgrade;
    p.SetUpgrade(upgrade);
    QByteArray service = Config::ServiceURL();
    // Every trailing slash is dropped before "/gate/" is added, so the expected address has a
    // single slash at the join however the service URL ends.
    while (service.endsWith('/'))
        service.chop(1);
    EXPECT_EQ(upgrade.BaseURL, service + "/gate/");
}
