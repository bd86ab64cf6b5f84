// Row bookkeeping of the variable-height list and the grid, without widgets: geometry over row
// tops, the scroll snapping, and contract/expand against a brute-force model.
#include "grid_model.h"
#include "uqzControl.h"
#include "uqzGlobals.h"
#include "uqzRowModel.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

namespace {

// The list's geometry over plain rows and the grid's ranges, with the scroll fields of a control.
class THarness : public IRowGeometry {
public:
    THarness(TPlainRows& rows, int client) : Rows(rows), Ranges(rows), Client(client) {}

    TPlainRows& Rows;
    TRowRanges Ranges;
    int Client;
    int TopIndex = 0, PrevTopIndex = 0, ScrollPos = 0, LastPageTop = 0;
    bool Down = false;
    int Layouts = 0;

    int GeoItemCount() const override { return Rows.RowCount(); }
    int GeoLastIndex() const override { return Ranges.LastVisibleIndex(); }
    bool GeoItemVisible(int& index, bool forward) const override { return Ranges.ItemVisible(index, forward); }
    int GeoRowTop(int index) const override { return Rows.RowTop(index); }
    int GeoRowHeight(int index) const override { return Rows.TypeHeight(Rows.RowTypeID(index)); }
    int GeoTopToScrollPos(int top) const override { return Ranges.TopToScrollPos(top); }
    int GeoIndexAtPixel(int y, bool roundUp) const override { return Ranges.IndexAtScrollPos(y, roundUp); }
    int GeoIndexOfTop(int top) const override
    {
        return RowGeometry::Bisect(Rows.RowCount(), top, true, [&](int i) { return Rows.RowTop(i); });
    }
    int GeoClientHeight() const override { return Client; }

    int MaxTopIndex() const
    {
        const int t = RowGeometry::LastFittingTop(*this);
        return t < 0 ? 0 : GeoIndexOfTop(t);
    }
    void ScrollRef(int code, int& pos)
    {
        int cap = 0, vis = 0;
        RowGeometry::CalcVisible(*this, TopIndex, cap, vis);
        RowGeometry::DoScroll(*this, TScrollFields{TopIndex, PrevTopIndex, ScrollPos, LastPageTop, Down}, code,
                              pos, RowGeometry::PageCount(*this, TopIndex), vis, [&] { ++Layouts; });
    }
    int Scroll(int code, int pos)
    {
        ScrollRef(code, pos);
        return pos;
    }
    // What the grid does after a batch: keep the top row on a visible row and in range.
    void AfterChange()
    {
        const int maxTop = MaxTopIndex();
        if (maxTop < TopIndex) {
            TopIndex = maxTop;
        } else {
            int i = TopIndex;
            if (!Ranges.ItemVisible(i, true))
                TopIndex = std::min(i + 1, GeoLastIndex());
        }
        PrevTopIndex = TopIndex;
        ScrollPos = Ranges.TopToScrollPos(Rows.RowTop(TopIndex));
    }
};

TPlainRows Heights(std::initializer_list<int> hs)
{
    TPlainRows rows;
    int type = 0;
    for (int h : hs) {
        rows.Heights[++type] = h;
        rows.Add(type, 0, 0);
    }
    return rows;
}

// Events at level 0, each with three home rows (group 1) and three away rows (group 2).
TPlainRows Events(int events)
{
    TPlainRows rows;
    rows.Heights = {{1, 30}, {2, 20}};
    for (int e = 0; e < events; ++e) {
        rows.Add(1, 0, 0);
        for (quint16 g : {quint16(1), quint16(2)})
            for (int k = 0; k < 3; ++k)
                rows.Add(2, 1, g);
    }
    return rows;
}

std::vector<int> VisibleOf(const THarness& h)
{
    std::vector<int> out;
    RowGeometry::IterateRange(h, 0, INT_MAX, true, [&](int i) {
        out.push_back(i);
        return true;
    });
    return out;
}

} // namespace

TEST(ListGeometry, MixedHeightsInSeventyFivePixels)
{
    TPlainRows rows = Heights({30, 20, 20, 30});
    THarness h(rows, 75);
    int cap = 0, vis = 0;
    RowGeometry::CalcVisible(h, 0, cap, vis);
    EXPECT_EQ(cap, 3);
    EXPECT_EQ(vis, 3);
    EXPECT_EQ(RowGeometry::PageSize(h, 0), 70);
    EXPECT_EQ(rows.RunningTop, 100);
    EXPECT_EQ(RowGeometry::LastFittingTop(h), 30);
    EXPECT_EQ(h.MaxTopIndex(), 1);
    // A page up from the last row takes the rows that fit above it.
    EXPECT_EQ(RowGeometry::PageCount(h, 3), 3);
    EXPECT_EQ(RowGeometry::PageCount(h, 0), 1);
}

TEST(ListGeometry, IndexAtPixelBisectsTheTops)
{
    TPlainRows rows = Heights({30, 20, 20, 30});
    THarness h(rows, 75);
    struct Case {
        int y;
        bool up;
        int want;
    } cases[] = {{35, true, 2}, {35, false, 1}, {30, true, 1}, {30, false, 1}, {500, true, 3},
                 {500, false, 3}, {-5, false, 0}, {-5, true, 0}, {0, true, 0}, {99, true, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(h.GeoIndexAtPixel(c.y, c.up), c.want) << c.y << " " << c.up;
}

TEST(ListGeometry, ThumbMovesFreelyAndSnapsOnRelease)
{
    // Tops 0 30 50 80 100 130 150 180 200 230, total 250, in 75 pixels.
    TPlainRows rows = Heights({30, 20, 30, 20, 30, 20, 30, 20, 30, 20});
    THarness h(rows, 75);

    // Dragging down into row 1 shows the next row at once; the thumb stays where the mouse is.
    EXPECT_EQ(h.Scroll(scTrack, 35), 35);
    EXPECT_EQ(h.TopIndex, 2);
    EXPECT_EQ(h.Layouts, 1);
    EXPECT_EQ(h.Scroll(scEndScroll, 35), 50);
    EXPECT_EQ(h.TopIndex, 2);

    // Dragging up into row 1 shows the row that contains the position.
    EXPECT_EQ(h.Scroll(scTrack, 40), 40);
    EXPECT_EQ(h.TopIndex, 1);
    EXPECT_EQ(h.Scroll(scEndScroll, 40), 30);

    // A one-pixel line step rounds to the next row down, the previous row up.
    EXPECT_EQ(h.Scroll(scLineDown, 31), 50);
    EXPECT_EQ(h.TopIndex, 2);
    EXPECT_EQ(h.Scroll(scLineUp, 49), 30);
    EXPECT_EQ(h.TopIndex, 1);

    // Never past the last full page (rows 7 to 9, 70 pixels from top 180).
    EXPECT_EQ(h.Scroll(scPosition, 1000), 180);
    EXPECT_EQ(h.TopIndex, 7);
    EXPECT_EQ(h.LastPageTop, 180);
    const int layouts = h.Layouts;
    EXPECT_EQ(h.Scroll(scPosition, 2000), 180);
    EXPECT_EQ(h.Layouts, layouts) << "the same top row again needs no layout";

    // Page up takes the rows that fit above (rows 5 and 6; row 4 would make 80 pixels); page
    // down from there would pass the last full page and stops on it.
    EXPECT_EQ(h.Scroll(scPageUp, 180 - 70), 130);
    EXPECT_EQ(h.TopIndex, 5);
    EXPECT_EQ(h.Scroll(scPageDown, 130 + 70), 180);
    EXPECT_EQ(h.TopIndex, 7);
}

TEST(GridRanges, HomeAndAwayGroupsContractApart)
{
    TPlainRows rows = Events(3);
    THarness h(rows, 1000);
    TRowRanges& r = h.Ranges;

    r.ContractNow(7, 1, false);
    EXPECT_EQ(r.RangeCount(), 1);
    EXPECT_EQ(VisibleOf(h), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_TRUE(r.IsContracted(7, 1));
    EXPECT_FALSE(r.IsContracted(7, 2));

    r.ContractNow(0, 0, false);
    EXPECT_EQ(r.RangeCount(), 3);
    EXPECT_TRUE(r.IsContracted(0, 2));
    EXPECT_TRUE(r.IsContracted(0, 0));
    EXPECT_FALSE(r.IsContracted(14, 0));

    // Count and scroll range shrink by exactly the hidden rows.
    EXPECT_EQ(r.HiddenCount(), 9);
    EXPECT_EQ(r.HiddenHeight(), 9 * 20);
    EXPECT_EQ(rows.RunningTop - r.HiddenHeight(), 3 * 30 + 9 * 20);
    EXPECT_EQ(r.TopToScrollPos(rows.RowTop(14)), 30 + 30 + 3 * 20);

    r.ExpandNow(7, 1, false);
    r.ExpandNow(0, 2, false);
    EXPECT_TRUE(r.IsContracted(0, 1));
    EXPECT_FALSE(r.IsContracted(0, 2));
    EXPECT_EQ(VisibleOf(h), (std::vector<int>{0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
}

TEST(GridRanges, LargeRequestsRebuildSmallOnesGoRowByRow)
{
    for (int events : {10, 40}) {
        TPlainRows rows = Events(events);
        THarness h(rows, 300);
        TRowRanges& r = h.Ranges;
        for (int e = 0; e < events; ++e)
            r.Queue(true, e * 7, 0, false);
        EXPECT_EQ(r.PerformQueued(nullptr), 1);
        EXPECT_EQ(r.Rebuilds, events == 40 ? 1 : 0) << events;
        EXPECT_EQ(r.HiddenCount(), events * 6);
        std::vector<int> want;
        for (int e = 0; e < events; ++e)
            want.push_back(e * 7);
        EXPECT_EQ(VisibleOf(h), want);
        EXPECT_EQ(r.HiddenTops(1).size(), 0u);
        EXPECT_EQ(r.HiddenTops(2).size(), size_t(events * 6));
    }
}

TEST(GridRanges, ContractsAndExpandsDoNotMixInOneUpdate)
{
    TPlainRows rows = Events(2);
    THarness h(rows, 300);
    TRowRanges& r = h.Ranges;
    r.Queue(true, 0, 1, false);
    try {
        r.Queue(false, 7, 0, false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Contracts and expands cannot be performed in the same update");
    }
    EXPECT_EQ(r.Requests().size(), 1u);
    EXPECT_EQ(r.PerformQueued(nullptr), 1);
    EXPECT_TRUE(r.IsContracted(0, 1));
    EXPECT_THROW(
        {
            int bad = 99;
            r.ItemVisible(bad, true);
        },
        Exception);
    // A row outside the rows is refused on either way of bookkeeping, before anything changes.
    for (int threshold : {INT_MAX, -1}) {
        r.RebuildThreshold = threshold;
        for (int bad : {-1, 14, 99}) {
            EXPECT_THROW(r.ContractNow(bad, 0, false), Exception) << bad;
            EXPECT_THROW(r.ExpandNow(bad, 0, false), Exception) << bad;
        }
        EXPECT_EQ(r.RangeCount(), 1);
        EXPECT_EQ(r.HiddenCount(), 3);
    }
    // Also behind a request that already made a rebuild due: the one before it stays done.
    r.RebuildThreshold = -1;
    r.Queue(true, 7, 1, false);
    r.Queue(true, 99, 0, false);
    EXPECT_THROW(r.PerformQueued(nullptr), Exception);
    EXPECT_TRUE(r.IsContracted(7, 1));
    EXPECT_EQ(r.HiddenCount(), 6);
}

TEST(GridRanges, RecursiveExpandOpensNestedRunsPlainExpandKeepsThem)
{
    // 0 (L0) > 1 (L1, g1) > 2, 3 (L2); 4 (L1, g1) > 5 (L2)
    TPlainRows rows;
    rows.Heights = {{1, 10}};
    for (qint16 level : {0, 1, 2, 2, 1, 2})
        rows.Add(1, level, level == 0 ? 0 : 1);
    for (bool recursive : {false, true}) {
        THarness h(rows, 100);
        TRowRanges& r = h.Ranges;
        r.ContractNow(1, 0, false);
        r.ContractNow(4, 0, false);
        r.ContractNow(0, 0, false);
        EXPECT_EQ(VisibleOf(h), std::vector<int>{0});
        r.ExpandNow(0, 0, recursive);
        EXPECT_EQ(VisibleOf(h), recursive ? (std::vector<int>{0, 1, 2, 3, 4, 5}) : (std::vector<int>{0, 1, 4}));
        EXPECT_EQ(r.RangeCount(), recursive ? 0 : 2);
    }
}

TEST(GridRanges, NestedRecursiveExpandsInOneBatchOpenEverything)
{
    // 0 (L0) > 1 (L1) > 2, 3 (L2); 4 (L1) > 5 (L2); all contracted recursively, then the outer
    // and an inner parent expanded recursively in one batch, both ways of bookkeeping.
    TPlainRows rows;
    rows.Heights = {{1, 10}};
    for (qint16 level : {0, 1, 2, 2, 1, 2})
        rows.Add(1, level, 1);
    for (int threshold : {INT_MAX, -1}) {
        THarness h(rows, 100);
        h.Ranges.RebuildThreshold = threshold;
        h.Ranges.ContractNow(0, 0, true);
        ASSERT_EQ(h.Ranges.RangeCount(), 3);
        h.Ranges.Queue(false, 0, 0, true);
        h.Ranges.Queue(false, 1, 0, true);
        h.Ranges.PerformQueued(nullptr);
        EXPECT_EQ(h.Ranges.RangeCount(), 0) << threshold;
        EXPECT_EQ(VisibleOf(h), (std::vector<int>{0, 1, 2, 3, 4, 5})) << threshold;
    }
}

TEST(GridRanges, ExpandLevelOpensEveryEventTheLastIncluded)
{
    TPlainRows rows = Events(4);
    THarness h(rows, 300);
    TRowRanges& r = h.Ranges;
    for (int row : r.ContractLevelRows(0))
        r.Queue(true, row, 0, false);
    r.PerformQueued(nullptr);
    EXPECT_EQ(r.RangeCount(), 8);
    for (int p : r.ExpandLevelParents(0))
        r.Queue(false, p, 1, false);
    r.PerformQueued(nullptr);
    EXPECT_EQ(r.RangeCount(), 4);
    for (int e = 0; e < 4; ++e) {
        EXPECT_FALSE(r.IsContracted(e * 7, 1)) << e;
        EXPECT_TRUE(r.IsContracted(e * 7, 2)) << e;
    }
    EXPECT_EQ(r.LastVisibleIndex(), 3 * 7 + 3);
}

TEST(GridRanges, TopRowInsideAContractedRunMovesBelowIt)
{
    TPlainRows rows = Events(10);
    THarness h(rows, 100);
    h.Scroll(scPosition, rows.RowTop(2));
    ASSERT_EQ(h.TopIndex, 2);
    h.Ranges.ContractNow(0, 1, false);
    h.AfterChange();
    EXPECT_EQ(h.TopIndex, 4);
    EXPECT_EQ(h.ScrollPos, 30);
}

// Random adds, contracts, expands, level requests, batches and scrolls against the model; the
// row-by-row path and the rebuild must agree with it and with each other.
TEST(GridRanges, RandomOperationsAgreeWithTheModel)
{
    std::mt19937 rng(20261221);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    const quint16 groups[] = {0, 1, 2, 300};
    for (int round = 0; round < 36; ++round) {
        TPlainRows rows;
        // Mostly small trees; now and then one over many blocks of rows.
        RandomGridRows(rows, rng, round % 6 == 5 ? 150 + pick(150) : 5 + pick(25));
        const int client = 60 + pick(200);
        // Row by row, rebuilt every time, and with rows found through their own tops instead
        // of the blocks: all three must be the model.
        THarness byRow(rows, client), rebuilt(rows, client), walked(rows, client);
        byRow.Ranges.RebuildThreshold = INT_MAX;
        rebuilt.Ranges.RebuildThreshold = -1;
        walked.Ranges.CompactLookups = false;
        const std::vector<THarness*> all = {&byRow, &rebuilt, &walked};
        TGridModel model(rows);

        for (int step = 0; step < 60; ++step) {
            const int n = rows.RowCount();
            const int op = pick(10);
            const quint16 g = groups[pick(4)];
            const bool rec = pick(2) == 1;
            if (op < 3) {
                const int p = pick(n);
                for (THarness* h : all)
                    h->Ranges.ContractNow(p, g, rec);
                model.Contract(p, g, rec);
            } else if (op < 6) {
                const int p = pick(n);
                for (THarness* h : all)
                    h->Ranges.ExpandNow(p, g, rec);
                model.Expand(p, g, rec);
            } else if (op == 6) {
                const qint16 level = qint16(pick(2));
                for (THarness* h : all) {
                    for (int row : h->Ranges.ContractLevelRows(level))
                        h->Ranges.Queue(true, row, g, rec);
                    h->Ranges.PerformQueued(nullptr);
                }
                model.ContractLevel(level, g, rec);
            } else if (op == 7) {
                const qint16 level = qint16(pick(2));
                for (THarness* h : all) {
                    if (rec && level == 0 && g == 0) {
                        h->Ranges.DropAll();
                        h->Ranges.Expanding = true;
                    } else {
                        for (int p : h->Ranges.ExpandLevelParents(level))
                            h->Ranges.Queue(false, p, g, rec);
                    }
                    h->Ranges.PerformQueued(nullptr);
                }
                model.ExpandLevel(level, g, rec);
            } else if (op == 8) {
                // A batch of one kind of request, with a forbidden one of the other kind inside.
                const bool contract = pick(2) == 0;
                std::vector<TGridRequest> reqs;
                for (int k = 0, m = 1 + pick(4); k < m; ++k)
                    reqs.push_back(TGridRequest{pick(n), groups[pick(4)], pick(2) == 1});
                for (THarness* h : all) {
                    for (const TGridRequest& q : reqs)
                        h->Ranges.Queue(contract, q.Index, q.Group, q.Recursive);
                    EXPECT_THROW(h->Ranges.Queue(!contract, 0, 0, false), Exception);
                    h->Ranges.PerformQueued(nullptr);
                }
                for (const TGridRequest& q : reqs)
                    contract ? model.Contract(q.Index, q.Group, q.Recursive) : model.Expand(q.Index, q.Group, q.Recursive);
            } else if (op == 9 && pick(4) == 0) {
                // Rows come on while others are hidden.
                RandomGridRows(rows, rng, 1 + pick(5));
            } else {
                const int pos = pick(int(model.VisibleHeight()) + 50);
                for (THarness* h : all) {
                    const int before = h->ScrollPos;
                    const bool down = pos > before;
                    const int got = h->Scroll(scPosition, pos);
                    const int lastPage = model.LastPageRow(client);
                    const int limit = lastPage < 0 ? model.LastVisible() : lastPage;
                    int want = model.IndexAtScrollPos(pos, down);
                    if (model.ScrollPosOf(limit) < pos)
                        want = limit;
                    if (pos != before) {
                        EXPECT_EQ(h->TopIndex, want) << "pos " << pos;
                        EXPECT_EQ(got, model.ScrollPosOf(h->TopIndex));
                    }
                }
            }
            for (THarness* h : all)
                h->AfterChange();

            // The state every way must be the model's.
            const std::vector<int> visible = model.Visible();
            for (THarness* h : all) {
                SCOPED_TRACE(h == &byRow ? "row by row" : h == &rebuilt ? "rebuilt" : "walked");
                ASSERT_EQ(VisibleOf(*h), visible) << "round " << round << " step " << step << " op " << op;
                std::vector<TGridModel::Range> want;
                for (const auto& [first, r] : model.Ranges)
                    want.push_back(r);
                std::vector<TGridModel::Range> got;
                for (const TContractRange& r : h->Ranges.Ranges())
                    got.push_back(TGridModel::Range{r.Parent, r.First, r.Last, r.Group, r.Level});
                ASSERT_EQ(got, want);
                EXPECT_EQ(rows.RowCount() - h->Ranges.HiddenCount(), int(visible.size()));
                EXPECT_EQ(rows.RunningTop - h->Ranges.HiddenHeight(), model.VisibleHeight());
                EXPECT_EQ(h->Ranges.LastVisibleIndex(), model.LastVisible());
                for (int k = 0; k < 5; ++k) {
                    const int i = pick(rows.RowCount());
                    EXPECT_EQ(h->Ranges.TopToScrollPos(rows.RowTop(i)), model.ScrollPosOf(i)) << i;
                    const quint16 gg = groups[pick(4)];
                    EXPECT_EQ(h->Ranges.IsContracted(i, gg), model.IsContracted(i, gg));
                    const int y = pick(int(model.VisibleHeight()) + 40) - 20;
                    const bool up = pick(2) == 1;
                    EXPECT_EQ(h->Ranges.IndexAtScrollPos(y, up), model.IndexAtScrollPos(y, up)) << y << up;
                    const int raw = pick(rows.RunningTop + 40) - 20;
                    EXPECT_EQ(h->Ranges.HiddenHeightAbove(raw), model.HiddenHeightAbove(raw)) << raw;
                }
                const int top = visible[size_t(pick(int(visible.size())))];
                int cap = 0, vis = 0, mcap = 0, mvis = 0;
                RowGeometry::CalcVisible(*h, top, cap, vis);
                model.Capacity(top, client, mcap, mvis);
                EXPECT_EQ(cap, mcap);
                EXPECT_EQ(vis, mvis);
                const int lastPage = model.LastPageRow(client);
                EXPECT_EQ(RowGeometry::LastFittingTop(*h), lastPage < 0 ? -1 : rows.RowTop(lastPage));
                EXPECT_FALSE(h->Ranges.IsHidden(h->TopIndex));
                EXPECT_LE(h->TopIndex, std::max(0, lastPage));
            }
            for (int t : {1, 2, 3, 4}) {
                EXPECT_EQ(byRow.Ranges.HiddenTops(t), rebuilt.Ranges.HiddenTops(t));
                EXPECT_EQ(walked.Ranges.HiddenTops(t), rebuilt.Ranges.HiddenTops(t));
            }
        }
    }
}

// The bit tree of row sets against an ordered set, across the sizes where it grows a level.
TEST(RowBits, AgreesWithAnOrderedSet)
{
    std::mt19937 rng(5);
    for (int universe : {1, 64, 65, 4096, 4097, 270000}) {
        TRowBits bits;
        std::set<int> want;
        for (int step = 0; step < 4000; ++step) {
            const int i = int(rng() % unsigned(universe));
            switch (rng() % 4) {
            case 0:
            case 1:
                EXPECT_EQ(bits.Insert(i), want.insert(i).second);
                break;
            case 2:
                EXPECT_EQ(bits.Erase(i), want.erase(i) == 1);
                break;
            default: {
                EXPECT_EQ(bits.Contains(i), want.count(i) == 1);
                auto next = want.lower_bound(i);
                EXPECT_EQ(bits.Next(i), next == want.end() ? -1 : *next) << universe << " " << i;
                auto after = want.upper_bound(i);
                EXPECT_EQ(bits.Prev(i), after == want.begin() ? -1 : *std::prev(after)) << universe << " " << i;
                break;
            }
            }
            ASSERT_EQ(bits.Count(), int(want.size()));
        }
        EXPECT_EQ(bits.Next(universe + 1000), -1);
        EXPECT_EQ(bits.Prev(-1), -1);
        bits.Clear();
        EXPECT_EQ(bits.Next(0), -1);
        EXPECT_EQ(bits.Count(), 0);
    }
}

namespace {
// Events of random types out of Types (heights from 0 up), each with a few level-1 rows.
TPlainRows ManyTypes(std::mt19937& rng, int types, int events)
{
    TPlainRows rows;
    for (int t = 1; t <= types; ++t)
        rows.Heights[t] = t == 3 ? 0 : 5 + (t * 7) % 23;
    for (int e = 0; e < events; ++e) {
        rows.Add(1 + int(rng() % unsigned(types)), 0, 0);
        for (int k = 0, m = int(rng() % 4); k < m; ++k)
            rows.Add(1 + int(rng() % unsigned(types)), 1, quint16(1 + rng() % 2));
    }
    return rows;
}
}

// More row types than the blocks have codes for, and rows without height: the rows' own tops
// are walked instead, and both ways are the model.
TEST(GridRanges, ManyTypesAndEmptyRowsAgreeWithTheModel)
{
    std::mt19937 rng(99);
    for (int types : {4, 5, 16, 17, 40}) {
        TPlainRows rows = ManyTypes(rng, types, 300);
        THarness compact(rows, 200), walked(rows, 200);
        walked.Ranges.CompactLookups = false;
        TGridModel model(rows);
        for (int step = 0; step < 40; ++step) {
            const int p = int(rng() % unsigned(rows.RowCount()));
            const quint16 g = quint16(rng() % 3);
            const bool contract = rng() % 3 != 0;
            for (THarness* h : {&compact, &walked})
                contract ? h->Ranges.ContractNow(p, g, false) : h->Ranges.ExpandNow(p, g, false);
            contract ? model.Contract(p, g, false) : model.Expand(p, g, false);
            for (THarness* h : {&compact, &walked}) {
                SCOPED_TRACE(testing::Message() << types << " types, " << (h == &compact ? "compact" : "walked"));
                ASSERT_EQ(VisibleOf(*h), model.Visible());
                for (int k = 0; k < 20; ++k) {
                    const int i = int(rng() % unsigned(rows.RowCount()));
                    EXPECT_EQ(h->Ranges.TopToScrollPos(rows.RowTop(i)), model.ScrollPosOf(i)) << i;
                    const int y = int(rng() % unsigned(model.VisibleHeight() + 30)) - 10;
                    const bool up = rng() % 2 == 1;
                    EXPECT_EQ(h->Ranges.IndexAtScrollPos(y, up), model.IndexAtScrollPos(y, up)) << y << up;
                    const int raw = int(rng() % unsigned(rows.RunningTop + 30)) - 10;
                    EXPECT_EQ(h->Ranges.HiddenHeightAbove(raw), model.HiddenHeightAbove(raw)) << raw;
                }
            }
        }
    }
}

// A row type whose rows change height after they were added: the hidden height above a pixel
// is still the rule's, type by type (each type's last hidden row above the pixel counts with
// its part above it), and a row's position leads to a visible row.
TEST(GridRanges, HeightsChangedAfterTheRowsCame)
{
    std::mt19937 rng(7);
    for (int grown : {3, 45}) {
        TPlainRows rows;
        RandomGridRows(rows, rng, 60);
        THarness h(rows, 200);
        TGridModel model(rows);
        for (int p : h.Ranges.ContractLevelRows(0))
            if (rng() % 2) {
                const quint16 g = quint16(rng() % 3);
                h.Ranges.ContractNow(p, g, false);
                model.Contract(p, g, false);
            }
        rows.Heights[2] = grown; // was 20
        auto rule = [&](int y) {
            qint64 sum = 0;
            for (int type : {1, 2, 3, 4}) {
                int count = 0, last = 0;
                for (int i = 0; i < rows.RowCount(); ++i)
                    if (rows.RowTypeID(i) == type && model.Hidden(i) && rows.RowTop(i) < y) {
                        ++count;
                        last = rows.RowTop(i);
                    }
                if (count > 0)
                    sum += qint64(count - 1) * rows.Heights[type] + std::min<qint64>(rows.Heights[type], y - last);
            }
            return sum;
        };
        for (int y = -5; y < rows.RunningTop + 40; y += 7)
            ASSERT_EQ(h.Ranges.HiddenHeightAbove(y), rule(y)) << grown << " " << y;
        // Grown rows overlap, and positions may then fall back along the rows: the search can
        // only promise a visible row. Shrunk ones leave gaps, and positions still rise.
        for (int i : model.Visible()) {
            const int pos = h.Ranges.TopToScrollPos(rows.RowTop(i));
            ASSERT_EQ(pos, rows.RowTop(i) - rule(rows.RowTop(i)));
            const int found = h.Ranges.IndexAtScrollPos(pos, true);
            EXPECT_FALSE(model.Hidden(found)) << grown << " row " << i;
            if (grown < 20) {
                EXPECT_EQ(h.Ranges.TopToScrollPos(rows.RowTop(found)), pos) << grown << " row " << i;
            }
        }
    }
}
