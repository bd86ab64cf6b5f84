#pragma once
// Row bookkeeping of the variable-height list and the grid, kept apart from the widgets so that
// it can be reasoned about (and measured) on its own: visible geometry over fixed row tops,
// scrolling arithmetic, and the contracted ranges with the hidden-top lists of the grid.

#include <QtGlobal>

#include <climits>
#include <functional>
#include <memory>
#include <set>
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

// The hidden rows of one row type: a sorted set of row tops, drawn from the tops of all rows of
// the type (appended as rows come), with a Fenwick count over them so that inserting, removing
// and counting below a pixel are logarithmic however many rows are hidden.
class THiddenTops {
public:
    void AppendRow(int top);
    void ClearRows();
    int RowCount() const { return int(all_.size()); }
    // False when the top is not a row of the type or is already hidden (or shown).
    bool Hide(int top);
    bool Show(int top);
    void ShowAll();
    int Count() const { return count_; }
    // Hidden tops below Y, and the top of the Kth hidden row (1-based).
    int CountBelow(int y) const;
    int KthTop(int k) const;
    std::vector<int> Tops() const;
    // The rebuild: flags set row by row, the counts computed once at the end.
    void MarkRaw(int ordinal) { hid_[size_t(ordinal)] = 1; }
    int OrdinalOf(int top) const;
    void Recount();

private:
    void Add(int ordinal, int delta);
    int Prefix(int n) const;
    std::vector<int> all_;
    std::vector<quint8> hid_;
    std::vector<int> tree_; // 1-based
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

// The grid's hierarchy state: contracted ranges in three orders and, per row type, the tops of
// the hidden rows. Rows are read through the source; nothing here owns rows.
class TRowRanges {
public:
    explicit TRowRanges(const IRowSource& rows) : rows_(rows) {}
    TRowRanges(const TRowRanges&) = delete;
    TRowRanges& operator=(const TRowRanges&) = delete;

    // Over this many rows touched in one update the hidden lists are rebuilt from the ranges.
    int RebuildThreshold = 100;

    // Update-state flags of the grid (queued kind, rebuild pending).
    bool Contracting = false;
    bool Expanding = false;
    bool RebuildAll = false;

    // ---- hierarchy ----
    bool HasChildren(int index) const;
    bool IsContracted(int index, quint16 group) const;
    bool HasRanges() const { return !byFirst_.empty(); }
    int RangeCount() const { return int(byFirst_.size()); }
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
    // Height of the hidden rows above pixel Y (raw coordinates).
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
    // Rebuilds of the hidden lists so far (the row-by-row path leaves it alone).
    int Rebuilds = 0;
    // Every range gone and every row shown, as for an expand of everything.
    void DropAll();
    // Back to no ranges, no requests and no flags (the grid's clear).
    void Reset();

    // The level-wide request lists; the grid queues them inside its own update.
    std::vector<int> ContractLevelRows(qint16 level) const;
    std::vector<int> ExpandLevelParents(qint16 level) const;

    // Hidden tops of one row type (ascending); empty when the type has none.
    std::vector<int> HiddenTops(int typeID) const;

private:
    struct THidden {
        int TypeID;
        THiddenTops Tops;
    };

    TContractRange* NewRange();
    void Recycle(TContractRange* r);
    THidden& HiddenFor(int typeID) const;
    // Takes in the rows added since the last call (all again after the rows were cleared).
    void Sync() const;
    void Hide(int index);
    void Show(int index);
    void ContractParent(int parent, quint16 group, bool recursive, bool requested, int& cursor);
    void InsertRange(TContractRange* r);
    void RemoveMarked();
    void Rebuild();
    const TContractRange* Enclosing(int index) const;

    struct TLessFirst {
        bool operator()(const TContractRange* a, const TContractRange* b) const { return a->First < b->First; }
    };
    struct TLessLevel {
        bool operator()(const TContractRange* a, const TContractRange* b) const
        {
            return a->Level != b->Level ? a->Level < b->Level : a->First < b->First;
        }
    };
    // Parent, then group; the first row keeps several runs of one group apart.
    struct TLessParent {
        bool operator()(const TContractRange* a, const TContractRange* b) const
        {
            if (a->Parent != b->Parent)
                return a->Parent < b->Parent;
            if (a->Group != b->Group)
                return a->Group < b->Group;
            return a->First < b->First;
        }
    };
    using TByParent = std::set<TContractRange*, TLessParent>;
    TByParent::const_iterator FirstOfParent(int index, quint16 group) const;

    const IRowSource& rows_;
    // The three orders of the ranges; ordered sets keep every lookup and change logarithmic.
    std::set<TContractRange*, TLessFirst> byFirst_;
    std::set<TContractRange*, TLessLevel> byLevel_;
    TByParent byParent_;
    std::vector<TContractRange*> marked_; // being expanded away
    std::vector<std::unique_ptr<TContractRange>> arena_;
    std::vector<TContractRange*> free_;
    mutable std::vector<THidden> hidden_; // sorted by TypeID
    mutable int synced_ = 0;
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
