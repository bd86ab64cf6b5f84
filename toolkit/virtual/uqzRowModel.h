#pragma once
// Row bookkeeping of the variable-height list and the grid, kept apart from the widgets so that
// it can be reasoned about (and measured) on its own: visible geometry over fixed row tops,
// scrolling arithmetic, and the contracted ranges with the hidden rows of the grid.

#include <QtGlobal>

#include <bit>
#include <climits>
#include <functional>
#include <vector>

// What the bookkeeping needs to know about the rows; the control answers from its items.
class IRowSource {
public:
    virtual ~IRowSource() = default;
    virtual int RowCount() const = 0;
    virtual int RowTypeID(int index) const = 0;
    virtual int RowTop(int index) const = 0;
    virtual qint16 RowLevel(int index) const = 0;
    virtual quint16 RowGroup(int index) const = 0;
    virtual int TypeHeight(int typeID) const = 0;
};

// A set of row indexes kept as a tree of 64-bit words (one bit a row at the bottom, one bit a
// word of the level below above it): membership, insertion, removal and the next or previous
// member each cost a few word operations per level, four levels for sixteen million rows.
class TRowBits {
public:
    bool Contains(int i) const;
    // False when i was already a member (Insert) or was none (Erase).
    bool Insert(int i);
    bool Erase(int i);
    // The first member at or after i, and the last at or before i; -1 when there is none.
    int Next(int i) const;
    int Prev(int i) const;
    int Count() const { return count_; }
    void Clear();

private:
    void Grow(int i);
    std::vector<std::vector<quint64>> levels_;
    int count_ = 0;
};

// One contracted run of children.
struct TContractRange {
    qint32 Parent = 0;
    qint32 First = 0;
    qint32 Last = 0; // -1 while the range is being expanded away
    quint16 Group = 0;
    qint16 Level = 0;
};

// A contract or expand queued inside an update.
struct TGridRequest {
    qint32 Index = 0;
    quint16 Group = 0;
    bool Recursive = false;
};

// A request group matches a row's group as a set of small numbers: 0 takes every group, any
// other value only the same group in 1..255.
inline bool GroupMatches(quint16 requested, quint16 group)
{
    return requested == 0 || (requested == group && group <= 255);
}

// The grid's hierarchy state: the contracted ranges in their orders (by first row, by level then
// first row, and so by parent) and the hidden rows with a Fenwick sum of their
// heights in row order, so that positions, counts and the row at a pixel cost one descent,
// however many rows there are. Rows are read through the source, once each, into compact
// arrays; nothing here owns rows.
class TRowRanges {
public:
    explicit TRowRanges(const IRowSource& rows) : rows_(rows) {}
    TRowRanges(const TRowRanges&) = delete;
    TRowRanges& operator=(const TRowRanges&) = delete;

    // Over this many rows touched in one update the hidden rows are rebuilt from the ranges.
    int RebuildThreshold = 100;
    // Rows found through the compact blocks where they can be (tests turn it off to check the
    // walk over the rows' own tops, which must agree).
    bool CompactLookups = true;

    // Update-state flags of the grid (queued kind, rebuild pending).
    bool Contracting = false;
    bool Expanding = false;
    bool RebuildAll = false;

    // ---- hierarchy ----
    bool HasChildren(int index) const;
    bool IsContracted(int index, quint16 group) const;
    bool HasRanges() const { return firsts_.Count() != 0; }
    int RangeCount() const { return firsts_.Count(); }
    // Ranges in first-row order (for tests and diagnostics).
    std::vector<TContractRange> Ranges() const;

    // ---- visibility ----
    // False when Index is hidden; Index then moves to the end of the hidden run in the direction
    // of travel (the caller steps once more). Raises on an index outside the rows.
    bool ItemVisible(int& index, bool forward) const;
    bool IsHidden(int index) const
    {
        int i = index;
        return !ItemVisible(i, true);
    }
    // The last visible row, -1 when there is none.
    int LastVisibleIndex() const;
    // Height of the hidden rows above pixel Y (raw coordinates); a hidden row that Y cuts
    // counts only with its part above Y.
    qint64 HiddenHeightAbove(int y) const;
    int TopToScrollPos(int top) const { return int(top - HiddenHeightAbove(top)); }
    int HiddenCount() const;
    qint64 HiddenHeight() const;
    // The visible row at scroll position Y: exact, else the next one (RoundUp) or the one
    // containing Y; clamped to the visible rows.
    int IndexAtScrollPos(int y, bool roundUp) const;

    // ---- requests ----
    // Queues a request inside an update; raises when the other kind is already queued.
    void Queue(bool contract, int index, quint16 group, bool recursive);
    std::vector<TGridRequest>& Requests() { return requests_; }
    // Counts the rows the requests touch and sets RebuildAll past the threshold.
    void CountTouched(const std::vector<TGridRequest>& requests);
    // The bookkeeping of one contract or expand; no relayout.
    void PerformContract(int index, quint16 group, bool recursive);
    void PerformExpand(int index, quint16 group, bool recursive);
    // Bookkeeping part of the steps after a batch.
    void FinishContract();
    void FinishExpand();
    // One request outside an update: counted, performed and finished at once.
    void ContractNow(int index, quint16 group, bool recursive);
    void ExpandNow(int index, quint16 group, bool recursive);
    // The queue at the end of an update, performed in order; Performed is told of each one.
    // Answers 1 after contracts, 2 after expands, 0 when nothing was queued.
    int PerformQueued(const std::function<void(const TGridRequest&, bool contract)>& performed);
    // Rebuilds of the hidden rows so far (the row-by-row path leaves it alone).
    int Rebuilds = 0;
    // Every range gone and every row shown, as for an expand of everything.
    void DropAll();
    // Back to no ranges, no requests and no flags (the grid's clear).
    void Reset();

    // The level-wide request lists; the grid queues them inside its own update.
    std::vector<int> ContractLevelRows(qint16 level) const;
    std::vector<int> ExpandLevelParents(qint16 level) const;

    // Tops of the hidden rows of one row type (ascending); empty when the type has none.
    std::vector<int> HiddenTops(int typeID) const;

private:
    struct TLevelFirsts {
        qint16 Level;
        TRowBits Firsts;
    };
    struct TType {
        int TypeID;
        int Height;
        int Hidden;
    };
    struct TRow {
        qint16 Level;
        quint16 Group;
    };
    // Rows are taken in blocks of 64: a Fenwick tree over the blocks' hidden heights, small
    // enough to stay in the cache, and a short walk inside one block. Node b holds the top of
    // block b's first row and the Fenwick sum of blocks b - lowbit(b) .. b - 1, side by side, so
    // that a descent reads one place per step. Each block also keeps its rows' hidden flags in a
    // word, and the rows' types are kept as codes of 2 bits (up to 4 types) or 4 bits (up to
    // 16), so that the walk reads no per-row array at all.
    static constexpr int BlockShift = 6;
    static constexpr int BlockRows = 1 << BlockShift;
    static constexpr int MaxCodeBits = 4;
    struct TNode {
        qint32 Top = 0;
        qint32 Sum = 0;
    };

    // ---- rows ----
    // Takes in the rows added since the last call (all again after the rows were cleared) and
    // follows a change of a type's height.
    void Sync() const;
    void ClearRows() const;
    void SetCode(int index, int type) const;
    // Before a contract or expand of a row: a hidden row means a rebuild; an index outside the
    // rows raises.
    void BeginRequest(int index);
    bool Hidden(int index) const { return (hidden_[size_t(index) >> BlockShift] >> (index & (BlockRows - 1))) & 1; }
    // The row's type, from the codes while every type has one.
    int TypeAt(int index) const
    {
        if (!coded_)
            return type_[size_t(index)];
        const size_t bit = size_t(index) * size_t(codeBits_);
        return int(codes_[bit / 64] >> (bit % 64)) & ((1 << codeBits_) - 1);
    }
    int RowHeight(int index) const { return types_[size_t(TypeAt(index))].Height; }
    // Rows are located through the blocks alone while every type has a code and the rows' tops
    // follow the type heights; otherwise through the rows' own tops.
    bool BlocksSuffice() const { return CompactLookups && coded_ && topsFollow_; }
    // The hidden rows are exactly the rows of the ranges: no request half done.
    bool Settled() const { return !Contracting && !Expanding && !RebuildAll && marked_.empty(); }
    // The first shown row at or after Index (forward) or at or before it, by the hidden flags;
    // -1 when there is none, -2 when it lies too far for a quick look.
    int ShownFrom(int index, bool forward) const;
    void BuildSums() const;
    // Hidden height of the blocks before block b, and of the rows before row i.
    qint64 BlocksBefore(int b) const;
    qint64 SumBefore(int index) const;
    void AddSum(int index, int delta);
    // The Fenwick descent over the blocks: B becomes the last block after 0 for which Take
    // holds (Take(node, hidden height before the node's block)), Sum the hidden height before
    // it. Take must hold for a prefix of the blocks only.
    template <class F>
    void DescendBlocks(int& b, qint64& sum, const F& take) const
    {
        const int blocks = int(block_.size()) - 1;
        for (int step = blocks > 1 ? int(std::bit_floor(unsigned(blocks - 1))) : 0; step > 0; step /= 2) {
            const int m = b + step;
            if (m <= blocks - 1) {
                const TNode& node = block_[size_t(m)];
                if (take(node, sum + node.Sum)) {
                    b = m;
                    sum += node.Sum;
                }
            }
        }
    }
    void Hide(int index);
    void Show(int index);
    void HideRun(int first, int last);

    // ---- ranges ----
    // A record for a range starting at First. Records of ranges made in row order lie in row
    // order, so that walks over all ranges read them one after the other.
    int NewRange(int first);
    void Retire(int id);
    // Drops the records of ranges that are gone and puts the rest back in row order.
    void Repack();
    // Every range (marked ones included) in first-row order.
    template <class F>
    void ForEachRange(const F& visit) const
    {
        if (ordered_) {
            for (size_t id = 0; id < pool_.size(); ++id)
                if (pool_[id].Parent >= 0)
                    visit(int(id));
        } else {
            for (int f = firsts_.Next(0); f >= 0; f = firsts_.Next(f + 1))
                visit(RangeAt(f));
        }
    }
    TContractRange& Range(int id) { return pool_[size_t(id)]; }
    const TContractRange& Range(int id) const { return pool_[size_t(id)]; }
    // The ranges of a parent row, in first-row order: the ranges one level below it that start
    // inside its subtree, which follow each other in that level's order. Visit(id) answers
    // false to stop.
    template <class F>
    void ForRangesOf(int parent, const F& visit) const
    {
        if (parent < 0 || parent >= synced_)
            return;
        const TRowBits* firsts = FindLevelFirsts(qint16(row_[size_t(parent)].Level + 1));
        if (!firsts)
            return;
        for (int f = firsts->Next(parent + 1); f >= 0; f = firsts->Next(f + 1)) {
            const int id = RangeAt(f);
            if (Range(id).Parent != parent || !visit(id))
                return;
        }
    }
    int RangeAt(int first) const { return slot_[size_t(first)]; }
    TRowBits& LevelFirsts(qint16 level);
    const TRowBits* FindLevelFirsts(qint16 level) const;
    void InsertRange(int id);
    void EraseRange(int id);
    void ContractParent(int parent, quint16 group, bool recursive, bool requested, int& cursor);
    void RemoveMarked();
    void Tidy();
    void MarkExpanded(const std::vector<TGridRequest>& queue, size_t count);
    void Rebuild();
    const TContractRange* Enclosing(int index) const;

    const IRowSource& rows_;

    // The rows as read (their tops stay with the source): level and group side by side, the type
    // apart (the blocks' codes stand for it); the blocks.
    mutable std::vector<TRow> row_;
    mutable std::vector<quint16> type_; // into types_
    mutable std::vector<quint64> hidden_; // a bit a row, a word a block
    mutable std::vector<quint64> codes_;  // codeBits_ a row
    mutable int codeBits_ = 2;
    mutable bool coded_ = true;
    mutable bool topsFollow_ = true;
    mutable qint64 nextTop_ = 0; // the top after the last row taken in, by its type's height
    mutable std::vector<quint8> seen_; // scratch of the hidden-height walk, by type
    mutable std::vector<TNode> block_ = std::vector<TNode>(1); // one more than the blocks
    mutable std::vector<TType> types_;
    mutable int synced_ = 0;
    mutable int hiddenTotal_ = 0;

    // The ranges: records by id (a Parent of -1 marks a record no longer used), the id of the
    // range starting at each row, the orders by first row and by level (the parent order
    // follows from the level order, see ForRangesOf).
    std::vector<TContractRange> pool_;
    std::vector<int> free_;    // unused records to take again once the order is lost anyway
    int unused_ = 0;           // records no longer used
    bool ordered_ = true;      // the records in use lie in first-row order
    int lastFirst_ = -1;       // the greatest first row of a record made while in order
    int tidied_ = 0;           // Rebuilds at the last tidying
    std::vector<int> slot_;        // by first row; valid where a range starts
    TRowBits firsts_;
    std::vector<TLevelFirsts> levels_; // ascending level
    std::vector<int> marked_;          // being expanded away
    std::vector<TGridRequest> requests_;
};

// ---- scrolling arithmetic of the variable-height list ----

// The list's view of its rows: the overridable visibility and position rules of the control.
class IRowGeometry {
public:
    virtual ~IRowGeometry() = default;
    virtual int GeoItemCount() const = 0;
    virtual int GeoLastIndex() const = 0;
    virtual bool GeoItemVisible(int& index, bool forward) const = 0;
    virtual int GeoRowTop(int index) const = 0;
    virtual int GeoRowHeight(int index) const = 0;
    virtual int GeoTopToScrollPos(int top) const = 0;
    virtual int GeoIndexAtPixel(int y, bool roundUp) const = 0;
    // The row whose raw top is Top exactly (the last-page top).
    virtual int GeoIndexOfTop(int top) const = 0;
    virtual int GeoClientHeight() const = 0;
};

// The scroll fields of the control, by reference.
struct TScrollFields {
    int& TopIndex;
    int& PrevTopIndex;
    int& ScrollPos;
    int& LastPageTop;
    bool& Down;
};

namespace RowGeometry {
// Calls Visit for the visible rows from First to Last; Visit returns false to stop.
void IterateRange(const IRowGeometry& g, int first, int last, bool forward,
                  const std::function<bool(int)>& visit);
// Capacity and VisibleRows from TopIndex.
void CalcVisible(const IRowGeometry& g, int topIndex, int& capacity, int& visibleRows);
int PageSize(const IRowGeometry& g, int topIndex);
int PageCount(const IRowGeometry& g, int topIndex);
int LastFittingTop(const IRowGeometry& g);
// Plain bisection over ascending keys: exact, else next (RoundUp) or previous; clamped.
int Bisect(int count, int y, bool roundUp, const std::function<int(int)>& keyAt);
// The scroll step (the control's scroll codes: 2 page up, 3 page down, 5 track, 8 end of
// scroll, any other a move to the position): moves TopIndex and snaps scrollPos; Layout runs when the top row changed.
void DoScroll(const IRowGeometry& g, TScrollFields f, int code, int& scrollPos, int pageCount,
              int visibleRows, const std::function<void()>& layout);
} // namespace RowGeometry
