// Contract and expand over large grids (every event, one group of every event, one level), the
// row search by pixel, and a std::sort of as many integers as rows as the n log n yardstick.
// Run at 100k and 1M rows: the ratio to the yardstick must not grow with the size.
#include "uqzRowModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct TRow {
    int TypeID, Top;
    qint16 Level;
    quint16 Group;
};

// Event rows (30 px) with three home and three away team rows (20 px) each.
class TEventRows : public IRowSource {
public:
    explicit TEventRows(int rows)
    {
        int top = 0;
        while (int(rows_.size()) < rows) {
            rows_.push_back(TRow{1, top, 0, 0});
            top += 30;
            for (quint16 g : {quint16(1), quint16(2)})
                for (int k = 0; k < 3 && int(rows_.size()) < rows; ++k) {
                    rows_.push_back(TRow{2, top, 1, g});
                    top += 20;
                }
        }
    }
    int RowCount() const override { return int(rows_.size()); }
    int RowTypeID(int i) const override { return rows_[size_t(i)].TypeID; }
    int RowTop(int i) const override { return rows_[size_t(i)].Top; }
    qint16 RowLevel(int i) const override { return rows_[size_t(i)].Level; }
    quint16 RowGroup(int i) const override { return rows_[size_t(i)].Group; }
    int TypeHeight(int typeID) const override { return typeID == 1 ? 30 : 20; }

private:
    std::vector<TRow> rows_;
};

void ContractLevel(TRowRanges& r, qint16 level, quint16 group)
{
    for (int row : r.ContractLevelRows(level))
        r.Queue(true, row, group, false);
    r.PerformQueued(nullptr);
}

void ExpandLevel(TRowRanges& r, qint16 level, quint16 group)
{
    for (int p : r.ExpandLevelParents(level))
        r.Queue(false, p, group, false);
    r.PerformQueued(nullptr);
}

void BM_SortReference(benchmark::State& state)
{
    std::mt19937 rng(1);
    std::vector<int> base(size_t(state.range(0)));
    for (int& v : base)
        v = int(rng());
    for (auto _ : state) {
        std::vector<int> v = base;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_ContractAll(benchmark::State& state)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    for (auto _ : state) {
        state.PauseTiming();
        r.Reset();
        state.ResumeTiming();
        ContractLevel(r, 0, 0);
        benchmark::DoNotOptimize(r.HiddenCount());
    }
}

void BM_ExpandAll(benchmark::State& state)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    for (auto _ : state) {
        state.PauseTiming();
        ContractLevel(r, 0, 0);
        state.ResumeTiming();
        ExpandLevel(r, 0, 0);
        benchmark::DoNotOptimize(r.HiddenCount());
    }
}

void BM_ContractGroup(benchmark::State& state)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    for (auto _ : state) {
        state.PauseTiming();
        r.Reset();
        state.ResumeTiming();
        ContractLevel(r, 0, 1);
        benchmark::DoNotOptimize(r.HiddenCount());
    }
}

void BM_ExpandGroup(benchmark::State& state)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    for (auto _ : state) {
        state.PauseTiming();
        r.Reset();
        ContractLevel(r, 0, 0);
        state.ResumeTiming();
        ExpandLevel(r, 0, 1);
        benchmark::DoNotOptimize(r.HiddenCount());
    }
}

// One event's home rows in a grid where every other event is contracted: three rows touched,
// the cost should hardly depend on the size.
void BM_ContractOneEvent(benchmark::State& state)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    std::vector<int> events = r.ContractLevelRows(0);
    for (size_t k = 0; k < events.size(); k += 2)
        r.Queue(true, events[k], 0, false);
    r.PerformQueued(nullptr);
    size_t k = 1;
    for (auto _ : state) {
        const int e = events[k];
        r.ContractNow(e, 1, false);
        r.ExpandNow(e, 1, false);
        k = (k + 2) % events.size() | 1;
    }
}

void BM_IndexAtPixel(benchmark::State& state)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    std::vector<int> events = r.ContractLevelRows(0);
    for (size_t k = 0; k < events.size(); k += 3)
        r.Queue(true, events[k], 1, false);
    r.PerformQueued(nullptr);
    const int range = int(rows.RowTop(rows.RowCount() - 1) - r.HiddenHeight());
    std::mt19937 rng(7);
    for (auto _ : state) {
        const int y = int(rng() % unsigned(range));
        benchmark::DoNotOptimize(r.IndexAtScrollPos(y, true));
    }
}

} // namespace

BENCHMARK(BM_SortReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractGroup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandGroup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractOneEvent)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexAtPixel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
