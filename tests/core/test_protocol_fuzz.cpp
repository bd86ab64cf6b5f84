// Replies damaged at every layer (the wire text, the deciphered frame, the zlib stream and the
// inflated body) must end in a defined failure: an exception of our own, never a crash, a
// hang or a read outside the data. Runs under the sanitizer build as well.
#include "protocol_wire.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <chrono>

using namespace wire;

namespace {
const QByteArray kServerGUID = QByteArray::fromHex("f0e1d2c3b4a5968778695a4b3c2d1e0f");

class Mutator {
public:
    explicit Mutator(quint32 seed) : rng_(seed) {}
    int Below(int n) { return n <= 0 ? 0 : int(rng_.bounded(n)); }
    bool Chance(int percent) { return Below(100) < percent; }

    // Truncation, bit flips, inserted or removed bytes, or a 32-bit length overwritten.
    QByteArray Damage(QByteArray s)
    {
        switch (Below(5)) {
        case 0:
            s.truncate(Below(int(s.size()) + 1));
            break;
        case 1:
            for (int n = 1 + Below(3); n > 0 && !s.isEmpty(); --n)
                s[Below(int(s.size()))] ^= char(1 << Below(8));
            break;
        case 2:
            s.insert(Below(int(s.size()) + 1), QByteArray(1 + Below(4), char(Below(256))));
            break;
        case 3:
            if (!s.isEmpty())
                s.remove(Below(int(s.size())), 1 + Below(4));
            break;
        default:
            if (s.size() >= 4) {
                static const qint32 lies[] = {-1, 0, 1, 0x7fffffff, qint32(0x80000000), 1 << 24, 255};
                const qint32 v = lies[Below(7)];
                const int at = Below(int(s.size()) - 3);
                std::memcpy(s.data() + at, &v, 4);
            }
            break;
        }
        return s;
    }
    QByteArray Maybe(const QByteArray& s, int percent) { return Chance(percent) ? Damage(s) : s; }

private:
    QRandomGenerator rng_;
};

enum Kind { BodyPlain, BodyOuter, Flags, Hello, Login, KindCount };

// A reply of the given kind, damaged at one or more of its layers.
QByteArray DamagedReply(Kind kind, Mutator& m)
{
    THeader h;
    h.kind = "CDEFGHI"[m.Below(7)];
    h.outerBlock = kind == BodyOuter;
    h.serverText = "outer";
    switch (kind) {
    case BodyPlain:
    case BodyOuter: {
        TBody b;
        b.screenReply = I32(0) + Field("grid") + PackedTable({{"a", "b"}, {"c", "d"}});
        const QByteArray inflated = m.Maybe(Inflated(b), 30);
        const QByteArray compressed = m.Maybe(TCompression::Compress(inflated), 20);
        const QByteArray plain = m.Maybe(Counted(compressed), 20);
        return m.Maybe(WithHeader(h, W("LOGINkey", plain)), 40);
    }
    case Flags:
        return m.Maybe(FlagsReply(quint16(m.Below(65536)), m.Maybe(I32(0) + Field("s"), 30)), 60);
    case Hello: {
        const QByteArray plain = m.Maybe(Counted(kServerGUID + "WXYZ"), 40);
        return m.Maybe(WithHeader(h, W(Outer(), plain)), 50);
    }
    default: {
        TLogin l;
        l.ipInfoWait = 0;
        l.blockList = PackedTable({{"GB;IE", "1"}});
        const QByteArray plain = m.Maybe(Counted(LoginData(l)), 50);
        return m.Maybe(WithHeader(h, W("!#$%WXYZ", plain)), 40);
    }
    }
}

class ProtocolFuzz : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRun();
        // The IP information is present, so a login never waits for it.
        TSettingsUpdate u;
        u->IPInfo = PackedTable({{"1.2.3.4", "fr", "", "", "", "", "", ""}});
        u.Commit();
    }
    void TearDown() override { ResetRun(); }
    TRecordingPresenter presenter;
    TWorkerCapture workers;
};
}

TEST_F(ProtocolFuzz, DamagedRepliesEndInOurOwnFailures)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Mutator m(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int iterations = 0;
    int failures = 0;
    for (; iterations < 6000 && std::chrono::steady_clock::now() < deadline; ++iterations) {
        const Kind kind = Kind(m.Below(KindCount));
        TFixedProtocol p;
        p.ClientGUID = kServerGUID;
        p.SessionID = 4711;
        p.SessionKey = kind == Hello ? QByteArray("!#$%") : kind == Login ? QByteArray("!#$%WXYZ")
                                                                          : QByteArray("LOGINkey");
        p.Response = DamagedReply(kind, m);
        const QByteArray reply = p.Response;
        try {
            if (kind == Hello)
                p.ReadHello();
            else if (kind == Login)
                p.ReadLogin();
            else
                p.ReadReply();
        } catch (const Exception&) {
            ++failures;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "foreign exception " << e.what() << " for " << reply.toHex().constData();
        }
        ResetTerminatingForTests();
    }
    RecordProperty("iterations", iterations);
    EXPECT_GT(iterations, 200);
    EXPECT_GT(failures, 0);
}

TEST_F(ProtocolFuzz, DamagedRepliesThroughTheGateTakeTheExecutionErrorPath)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    Mutator m(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 1500 && std::chrono::steady_clock::now() < deadline; ++i) {
        TClientGate gate;
        auto transport = std::make_unique<TScriptedGate>();
        TScriptedGate* wireGate = transport.get();
        gate.SetServerGateForTests(std::move(transport));
        auto protocol = std::make_unique<TFixedProtocol>();
        protocol->ClientGUID = kServerGUID;
        protocol->SessionID = 4711;
        protocol->SessionKey = "LOGINkey";
        gate.InitializeGate(std::move(protocol), QStringLiteral("http://127.0.0.1:1/"), nullptr);
        const Kind kind = Kind(m.Below(3));
        wireGate->replies.push_back(DamagedReply(kind, m));
        presenter.messages.clear();
        ResetTerminatingForTests();

        TCall call;
        call.ScreenID = 9;
        call.MethodID = 1;
        Timings().StartOperation();
        try {
            gate.Execute(call);
            EXPECT_FALSE(Terminating);
        } catch (const Ejection&) {
            EXPECT_FALSE(Terminating);
        } catch (const Exception& e) {
            EXPECT_TRUE(Terminating);
            ASSERT_FALSE(presenter.messages.isEmpty());
            const QString& shown = presenter.messages.first();
            EXPECT_TRUE(shown == QStringLiteral("Client execution error: ") + e.Message()
                        || shown.startsWith(QLatin1String("Version ")))
                << qPrintable(shown);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "foreign exception " << e.what();
        }
        Timings().StopOperation();
    }
}
