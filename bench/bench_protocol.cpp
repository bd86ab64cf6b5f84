// Client-side cost of one exchange with the network taken out: building a request with a
// 2 KiB payload and reading a reply with a 64 KiB body, beside its floor, the cipher and inflate
// work the exchange cannot avoid. The floor works on the very bytes an exchange enciphers,
// deciphers and inflates, and keeps what it made until its next run as the protocol object
// keeps its request and reply: the two then cost the allocator the same, and the floor is a
// true lower bound.
#include "../tests/core/protocol_wire.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace wire;

namespace {
struct TSetup {
    TFixedProtocol protocol;
    QByteArray payload;
    QByteArray reply;
    // What one exchange's ciphers and inflate work on, taken from a real exchange.
    QByteArray requestPlain;   // what the inner layer enciphers
    QByteArray requestFrame;   // what goes in front of that cipher under the outer layer
    QByteArray replyText;      // what the reply decipher reads
    QByteArray sessionKey;     // the key of both layers inside the outer one
    // The floor's last results, held as the protocol holds its Request and Response.
    QByteArray floorRequest;
    QByteArray floorResponse;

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

        // The second exchange is the steady one: its head carries the texts of a reply before.
        OneExchange();
        OneExchange();
        const TFrame frame = Unwrap(protocol.Request);
        const qsizetype ids = 1 + 16 + 4;   // request type, client GUID, session id
        requestFrame = Raw<qint32>(frame.length) + U8(frame.major) + U8(frame.minor) + frame.body.left(ids);
        sessionKey = protocol.SessionKey;
        requestPlain = UnW(sessionKey, frame.body.mid(ids));
        replyText = reply.mid(5);   // after the kind letter and the status

        // The floor's work is the exchange's: the same request out, the same body in.
        Floor();
        if (floorRequest != protocol.Request.mid(1) || !floorResponse.endsWith(protocol.Response)
            || floorResponse.size() != Inflated(b).size()) {
            std::fprintf(stderr, "bench_protocol: the floor does not do the exchange's work\n");
            std::abort();
        }
    }

    void OneExchange()
    {
        Timings().StartOperation();
        protocol.ScreenID = 9;
        protocol.MethodID = 2;
        protocol.Payload = payload;
        protocol.BuildRequest();
        benchmark::DoNotOptimize(protocol.Request.data());
        protocol.Response = reply;
        protocol.ReadReply();
        benchmark::DoNotOptimize(protocol.Response.data());
    }

    // The same cipher and inflate work by itself, on the same bytes, in the same order.
    void Floor()
    {
        QByteArray data = requestPlain;
        Weave(sessionKey, data, true);
        data.prepend(requestFrame);
        Weave(Outer(), data, true);
        floorRequest = std::move(data);
        benchmark::DoNotOptimize(floorRequest.data());
        floorResponse = replyText;
        Weave(sessionKey, floorResponse, false);
        floorResponse.remove(0, 4);   // the count
        floorResponse = compression.Decompress(floorResponse);
        benchmark::DoNotOptimize(floorResponse.data());
    }

    TCompression compression;
    struct Quiet : IPresenter {
        void HideMainWindow() override {}
        void ShowMessage(const QString&, const QString&) override {}
        void RequestQuit(int) override {}
    } quiet;
};

TSetup& Setup()
{
    static TSetup s;
    return s;
}

void BM_Exchange(benchmark::State& state)
{
    TSetup& s = Setup();
    for (auto _ : state)
        s.OneExchange();
}
BENCHMARK(BM_Exchange)->Unit(benchmark::kMicrosecond);

void BM_CipherAndInflateFloor(benchmark::State& state)
{
    TSetup& s = Setup();
    for (auto _ : state)
        s.Floor();
}
BENCHMARK(BM_CipherAndInflateFloor)->Unit(benchmark::kMicrosecond);

// Both measured in the same loop, so the ratio is independent of the machine's load; each
// goes first every other turn, so that neither always finds the caches and the heap as the
// other leaves them.
void BM_ExchangeOverFloor(benchmark::State& state)
{
    TSetup& s = Setup();
    using Clock = std::chrono::steady_clock;
    Clock::duration exchange{};
    Clock::duration floor{};
    const auto timed = [](Clock::duration& sum, auto&& work) {
        const auto t0 = Clock::now();
        work();
        sum += Clock::now() - t0;
    };
    bool exchangeFirst = true;
    for (auto _ : state) {
        if (exchangeFirst) {
            timed(exchange, [&] { s.OneExchange(); });
            timed(floor, [&] { s.Floor(); });
        } else {
            timed(floor, [&] { s.Floor(); });
            timed(exchange, [&] { s.OneExchange(); });
        }
        exchangeFirst = !exchangeFirst;
    }
    state.counters["ratio"] = double(exchange.count()) / double(floor.count());
    // What the exchange adds to its floor: the framing, the fields and the records.
    state.counters["over_floor_us"] =
        std::chrono::duration<double, std::micro>(exchange - floor).count() / double(state.iterations());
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
