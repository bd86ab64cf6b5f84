// Client-side cost of one exchange with the network taken out: building a request with a
// 2 KiB payload and reading a reply with a 64 KiB body, beside the cipher and inflate work the
// exchange cannot avoid (three Weave calls and one inflate of the same sizes).
#include "../tests/core/protocol_wire.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>

using namespace wire;

namespace {
struct TSetup {
    TFixedProtocol protocol;
    QByteArray payload;
    QByteArray reply;
    QByteArray requestPlain;   // what the inner layer enciphers
    QByteArray replyText;      // what the reply decipher reads
    QByteArray compressed;     // what inflate reads

    TSetup()
    {
        BuildKind = 2;
        TWorkerThread::SetLauncherForTests([](std::unique_ptr<TWorkerThread>) {});
        SetPresenter(&quiet);
        protocol.BuildHello();
        protocol.Response = HelloReply(QByteArray(16, 'g'), "WXYZ");
        protocol.ReadHello();
        TSettingsUpdate u;
        u->IPInfo = PackedTable({{"1.2.3.4", "fr", "", "", "", "", "", ""}});
        u.Commit();
        protocol.Response = LoginReply(protocol.SessionKey, {});
        protocol.ReadLogin();

        payload.resize(2048);
        for (int i = 0; i < payload.size(); ++i)
            payload[i] = char(i * 31 + 7);
        TBody b;
        b.newKey = "LOGINkey";  // the key stays, so the same reply can be read again and again
        QByteArray grid;
        for (int i = 0; grid.size() < 64 * 1024; ++i)
            TSplice::AppendField(grid, "row " + QByteArray::number(i) + " odds 2.25 3.10 4.75 bookmaker " +
                                           QByteArray::number(i % 17));
        b.screenReply = I32(0) + grid.left(64 * 1024);
        reply = BodyReply("LOGINkey", b);
        compressed = TCompression::Compress(Inflated(b));
        replyText = W("LOGINkey", Counted(compressed));
        requestPlain = QByteArray(80, 'h') + payload;
    }

    struct Quiet : IPresenter {
        void HideMainWindow() override {}
        void ShowMessage(const QString&, const QString&) override {}
        void RequestQuit() override {}
    } quiet;
};

TSetup& Setup()
{
    static TSetup s;
    return s;
}

void OneExchange(TSetup& s)
{
    Timings().StartOperation();
    s.protocol.ScreenID = 9;
    s.protocol.MethodID = 2;
    s.protocol.Payload = s.payload;
    s.protocol.BuildRequest();
    benchmark::DoNotOptimize(s.protocol.Request.data());
    s.protocol.Response = s.reply;
    s.protocol.ReadReply();
    benchmark::DoNotOptimize(s.protocol.Response.data());
}

// The same cipher and inflate work by itself.
void Floor(TSetup& s)
{
    QByteArray inner = s.requestPlain;
    Weave("LOGINkey", inner, true);
    QByteArray outer = QByteArray(27, 'o') + inner;
    Weave(Outer(), outer, true);
    benchmark::DoNotOptimize(outer.data());
    QByteArray text = s.replyText;
    Weave("LOGINkey", text, false);
    TCompression c;
    const QByteArray inflated = c.Decompress(s.compressed);
    benchmark::DoNotOptimize(inflated.data());
}

void BM_Exchange(benchmark::State& state)
{
    TSetup& s = Setup();
    for (auto _ : state)
        OneExchange(s);
}
BENCHMARK(BM_Exchange)->Unit(benchmark::kMicrosecond);

void BM_CipherAndInflateFloor(benchmark::State& state)
{
    TSetup& s = Setup();
    for (auto _ : state)
        Floor(s);
}
BENCHMARK(BM_CipherAndInflateFloor)->Unit(benchmark::kMicrosecond);

// Both measured in the same loop, so the ratio is independent of the machine's load.
void BM_ExchangeOverFloor(benchmark::State& state)
{
    TSetup& s = Setup();
    using Clock = std::chrono::steady_clock;
    Clock::duration exchange{};
    Clock::duration floor{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        OneExchange(s);
        auto t1 = Clock::now();
        Floor(s);
        auto t2 = Clock::now();
        exchange += t1 - t0;
        floor += t2 - t1;
    }
    state.counters["ratio"] = double(exchange.count()) / double(floor.count());
}
BENCHMARK(BM_ExchangeOverFloor)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
