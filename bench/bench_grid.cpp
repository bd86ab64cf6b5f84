// Contract and expand over large grids (every event, one group of every event, one level), the
// row search by pixel, and a std::sort of as many integers as rows as the n log n yardstick.
// Run at 100k and 1M rows: the ratio to the yardstick must not grow with the size.
#include "uqzGrid.h"
#include "uqzRowModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// One generated row. Top is its pixel offset with nothing contracted.
struct TRow {
    int TypeID, Top;
    qint16 Level;
    quint16 Group;
};

// Event rows (30 px, level 0) with three home and three away team rows (20 px, level 1, groups
// 1 and 2), each team row with two detail rows (15 px, level 2): 19 rows an event.
std::vector<TRow> EventRows(int rows)
{
    std::vector<TRow> out;
    out.reserve(size_t(rows));
    int top = 0;
    // Rows past the limit are dropped, so the last event may be cut short: 100000 rows are 5263
    // whole events (99997 rows) and the first three rows of another.
    auto add = [&](int type, qint16 level, quint16 group, int height) {
        if (int(out.size()) < rows)
            out.push_back(TRow{type, top, level, group});
        // A whole event is 30 + 6 * 20 + 12 * 15 = 330 pixels high, so event k starts at 330 * k.
        top += height;
    };
    while (int(out.size()) < rows) {
        add(1, 0, 0, 30);
        for (quint16 g : {quint16(1), quint16(2)})
            for (int k = 0; k < 3; ++k) {
                add(2, 1, g, 20);
                add(3, 2, g, 15);
                add(3, 2, g, 15);
            }
    }
    return out;
}

// These heights must agree with the ones EventRows passes to add, or the row tops and type heights
// would contradict each other.
int TypeHeightOf(int type) { return type == 1 ? 30 : type == 2 ? 20 : 15; }

// Presents the generated rows to TRowRanges. In the benchmarks it is declared before the ranges
// built on it, so it is destroyed after them.
class TEventRows : public IRowSource {
public:
    explicit TEventRows(int rows) : rows_(EventRows(rows)) {}
    int RowCount() const override { return int(rows_.size()); }
    int RowTypeID(int i) const override { return rows_[size_t(i)].TypeID; }
    int RowTop(int i) const override { return rows_[size_t(i)].Top; }
    qint16 RowLevel(int i) const override { return rows_[size_t(i)].Level; }
    quint16 RowGroup(int i) const override { return rows_[size_t(i)].Group; }
    int TypeHeight(int typeID) const override { return TypeHeightOf(typeID); }

private:
    std::vector<TRow> rows_;
};

void ContractLevel(TRowRanges& r, qint16 level, quint16 group)
{
    // The rows are queued first and carried out by one PerformQueued, so the whole level is
    // measured as a single batch.
    for (int row : r.ContractLevelRows(level))
        r.Queue(true, row, group, false);
    r.PerformQueued(nullptr);
}

void ExpandLevel(TRowRanges& r, qint16 level, quint16 group)
{
    // The parents are asked of the ranges in their present state, then expanded in one batch like
    // the contraction.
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
        // Sorting works on a fresh copy, since the second round would otherwise get sorted input.
        // The copy is timed too, but it is linear and small beside the sort.
        std::vector<int> v = base;
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
}

// Contract one level (and group) of a fresh grid, or expand it after contracting everything.
void ContractBench(benchmark::State& state, qint16 level, quint16 group)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    for (auto _ : state) {
        state.PauseTiming();
        // The contraction of the previous round is undone with the clock stopped, so each round
        // contracts the same open grid.
        r.Reset();
        state.ResumeTiming();
        ContractLevel(r, level, group);
        benchmark::DoNotOptimize(r.HiddenCount());
    }
}

void ExpandBench(benchmark::State& state, qint16 level, quint16 group)
{
    TEventRows rows(int(state.range(0)));
    TRowRanges r(rows);
    for (auto _ : state) {
        state.PauseTiming();
        r.Reset();
        // Group 0 is passed here even when a single group is to be expanded, so the timed part
        // opens that group out of fully contracted events.
        ContractLevel(r, level, 0);
        state.ResumeTiming();
        ExpandLevel(r, level, group);
        benchmark::DoNotOptimize(r.HiddenCount());
    }
}

// The two numbers are level and group. Level 0 acts on the event rows and level 1 on the team
// rows; group 0 takes in both sides, group 1 the home side.
void BM_ContractAll(benchmark::State& state) { ContractBench(state, 0, 0); }
void BM_ExpandAll(benchmark::State& state) { ExpandBench(state, 0, 0); }
void BM_ContractGroup(benchmark::State& state) { ContractBench(state, 0, 1); }
void BM_ExpandGroup(benchmark::State& state) { ExpandBench(state, 0, 1); }
void BM_ContractLevelOne(benchmark::State& state) { ContractBench(state, 1, 0); }
void BM_ExpandLevelOne(benchmark::State& state) { ExpandBench(state, 1, 0); }

// Rows of a number of events where every step-th event has the given group contracted.
struct TPartlyContracted {
    // The order of these members matters: r is built on rows, and events is read from r, so each
    // must be initialised before the next.
    TEventRows rows;
    TRowRanges r;
    std::vector<int> events;
    TPartlyContracted(int count, size_t step, quint16 group) : rows(count), r(rows), events(r.ContractLevelRows(0))
    {
        // With step 2, events 0, 2, 4 and so on are contracted and the odd ones stay open; with
        // step 3 it is 0, 3, 6.
        for (size_t k = 0; k < events.size(); k += step)
            r.Queue(true, events[k], group, false);
        r.PerformQueued(nullptr);
    }
};

// One event's home rows in a grid where every other event is contracted: three rows touched,
// the cost should hardly depend on the size.
void BM_ContractOneEvent(benchmark::State& state)
{
    TPartlyContracted p(int(state.range(0)), 2, 0);
    TRowRanges& r = p.r;
    const std::vector<int>& events = p.events;
    // Starts on an odd index because step 2 left the odd events open.
    size_t k = 1;
    for (auto _ : state) {
        const int e = events[k];
        // The expansion undoes the contraction, so the grid is the same at the start of each round
        // and needs no reset.
        r.ContractNow(e, 1, false);
        r.ExpandNow(e, 1, false);
        // Steps through the odd indexes and wraps: with 6 events 1, 3, 5, then 7 % 6 = 1. With 5
        // events, 3 leads to 5 % 5 = 0, which | 1 turns into 1, so k stays odd.
        k = (k + 2) % events.size() | 1;
    }
}

void BM_IndexAtPixel(benchmark::State& state)
{
    TPartlyContracted p(int(state.range(0)), 3, 1);
    TRowRanges& r = p.r;
    // The hidden height is taken off, so the random positions fall within what is left to scroll
    // over after contracting.
    const int range = int(p.rows.RowTop(p.rows.RowCount() - 1) - r.HiddenHeight());
    std::mt19937 rng(7);
    for (auto _ : state) {
        // The generator has a fixed seed, so runs ask for the same pixels. The modulo is unsigned
        // because a signed one could give a negative position.
        const int y = int(rng() % unsigned(range));
        benchmark::DoNotOptimize(r.IndexAtScrollPos(y, true));
    }
}

// The hidden height above a pixel, as every scroll position asks it.
void BM_HiddenHeightAbove(benchmark::State& state)
{
    TPartlyContracted p(int(state.range(0)), 3, 1);
    TRowRanges& r = p.r;
    // Unlike the search by scroll position, this range keeps the hidden height, so the pixels
    // cover the full uncontracted grid.
    const int range = p.rows.RowTop(p.rows.RowCount() - 1);
    std::mt19937 rng(11);
    for (auto _ : state) {
        const int y = int(rng() % unsigned(range));
        benchmark::DoNotOptimize(r.HiddenHeightAbove(y));
    }
}

// The same requests through the widget grid (queued in its update, then one relayout).
struct TGridFixture {
    QWidget window;
    TVirtualGrid* grid;
    explicit TGridFixture(int rows)
    {
        window.resize(420, 600);
        // The window is the grid's parent and deletes it, so the raw pointer needs no clean-up.
        grid = new TVirtualGrid(&window);
        grid->setGeometry(0, 0, 400, 600);
        grid->SetScrollbar(sbAsNeeded);
        // Frames take their height from the same function as the row source, so the widget grid
        // has the same layout as the bare ranges.
        grid->OnCreateFrame = [](TCustomVirtualControl*, int type, TVirtualFrame*& frame) {
            frame = new TVirtualFrame();
            frame->resize(380, TypeHeightOf(type));
        };
        grid->BeginUpdate();
        for (const TRow& r : EventRows(rows))
            grid->TCustomVirtualControl::AddItem(r.TypeID, r.Level, r.Group, nullptr);
        grid->EndUpdate();
        window.show();
    }
};

void GridBench(benchmark::State& state, qint16 level, quint16 group)
{
    TGridFixture f(int(state.range(0)));
    for (auto _ : state) {
        // A round is a contraction and the expansion that undoes it, so the reported time covers
        // the pair.
        f.grid->ContractLevel(level, group, false);
        f.grid->ExpandLevel(level, group, false);
    }
}

void BM_GridContractExpandAll(benchmark::State& state) { GridBench(state, 0, 0); }
void BM_GridContractExpandGroup(benchmark::State& state) { GridBench(state, 0, 2); }
void BM_GridContractExpandLevelOne(benchmark::State& state) { GridBench(state, 1, 0); }

void BM_GridOneEvent(benchmark::State& state)
{
    TGridFixture f(int(state.range(0)));
    // The home groups begin contracted, which is why the loop expands before it contracts.
    f.grid->ContractLevel(0, 1, false);
    // An event has 19 rows, so e * 19 is the index of its event row. The division leaves out the
    // event cut short at the end.
    const int events = f.grid->ItemCount() / 19;
    int e = 0;
    for (auto _ : state) {
        f.grid->Expand(e * 19, 1, false);
        f.grid->Contract(e * 19, 1, false);
        // Jumps about the grid instead of walking along it. With 5263 events e goes 0, 2656, 49;
        // as 7919 is prime and does not divide the count, all events are visited before one
        // repeats.
        e = (e + 7919) % events;
    }
}

void BM_GridIndexAtPixel(benchmark::State& state)
{
    TGridFixture f(int(state.range(0)));
    f.grid->ContractLevel(0, 1, false);
    // Read after the contraction, so that the random pixels fit the shortened grid.
    const int range = f.grid->ScrollMax();
    std::mt19937 rng(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.grid->IndexAtPixel(int(rng() % unsigned(range)), true));
}

} // namespace

// The sizes are the same for the sort and the grid benchmarks, so a time can be divided by the
// sort's at the same row count.
BENCHMARK(BM_SortReference)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractLevelOne)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandLevelOne)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractGroup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandGroup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContractOneEvent)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexAtPixel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HiddenHeightAbove)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_GridContractExpandAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridContractExpandGroup)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridContractExpandLevelOne)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridOneEvent)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridIndexAtPixel)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Qt reads this variable when the application object is built, so it must be set first. A
    // platform chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The grid benchmarks create widgets, which need a QApplication to exist before them.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
