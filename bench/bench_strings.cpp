// Packed-table unpacking against a plain memcpy of the same bytes, and FindText against
// glibc's memmem over the same text.
#include "uqzStrings.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include <cstring>

namespace {
// Builds rows * cols cells of 4 to 23 'x' bytes, since bounded(4, 24) leaves out its upper end;
// the header is written once every field is in the body. The generator is not seeded here, so the
// table's size varies between runs.
QByteArray MakeTable(int rows, int cols)
{
    QByteArray body;
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < rows * cols; ++i) {
        QByteArray cell(int(rng->bounded(4, 24)), 'x');
        TSplice::AppendField(body, cell);
    }
    TSplice::WriteHeader(body, rows, cols);
    return body;
}

const QByteArray& Table()
{
    // Built on the first call and shared afterwards, so both table benchmarks handle the same
    // bytes: 10000 * 20 = 200000 cells.
    static const QByteArray t = MakeTable(10000, 20);
    return t;
}

void BM_Unpack(benchmark::State& state)
{
    const QByteArray& t = Table();
    for (auto _ : state) {
        TStringMultiArray out;
        TSplice::Unpack(t, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * t.size());
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

void BM_MemcpyReference(benchmark::State& state)
{
    const QByteArray& t = Table();
    for (auto _ : state) {
        // Left uninitialised so that the loop pays for the allocation and one copy, not for a zero
        // fill as well.
        QByteArray copy(t.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), t.constData(), size_t(t.size()));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * t.size());
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

const QByteArray& Text()
{
    static const QByteArray t = [] {
        QByteArray s(1 << 20, 0);
        auto* rng = QRandomGenerator::global();
        for (char& c : s)
            c = "abcdefghij <>tdTD"[rng->bounded(17)];
        // The needle stands once, at offset 1048576: the random alphabet has no 'l' or '=', so no
        // earlier match can end the search. Chance prefixes such as "<td " do occur, about 12 per
        // MiB (1048576 / 17^4).
        s.append("<td class=\"needle-found\">");
        return s;
    }();
    return t;
}
const QByteArray kNeedle = "<td class=\"needle-found\">";

void BM_FindTextCaseSensitive(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindText(kNeedle, Text(), true, 1, true));
    state.SetBytesProcessed(state.iterations() * Text().size());
}
BENCHMARK(BM_FindTextCaseSensitive);

void BM_FindTextCaseInsensitive(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FindText(kNeedle, Text(), false, 1, true));
    state.SetBytesProcessed(state.iterations() * Text().size());
}
BENCHMARK(BM_FindTextCaseInsensitive);

void BM_MemmemReference(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(memmem(Text().constData(), size_t(Text().size()), kNeedle.constData(), size_t(kNeedle.size())));
    state.SetBytesProcessed(state.iterations() * Text().size());
}
BENCHMARK(BM_MemmemReference);
}

BENCHMARK_MAIN();
