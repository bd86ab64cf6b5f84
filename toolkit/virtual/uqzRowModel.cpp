#include "uqzRowModel.h"

#include "uqzGlobals.h"

#include <algorithm>

namespace {
TContractRange Probe(qint32 parent, qint32 first, quint16 group, qint16 level)
{
    TContractRange r;
    r.Parent = parent;
    r.First = first;
    r.Group = group;
    r.Level = level;
    return r;
}
}

// ---------------------------------------------------------------------------------------------
// hidden tops of one type

void THiddenTops::AppendRow(int top)
{
    all_.push_back(top);
    hid_.push_back(0);
    // The new node covers a run of earlier rows; its count is theirs.
    const int i = int(all_.size());
    tree_.resize(size_t(i) + 1, 0);
    tree_[size_t(i)] = Prefix(i - 1) - Prefix(i - (i & -i));
}

void THiddenTops::ClearRows()
{
    all_.clear();
    hid_.clear();
    tree_.assign(1, 0);
    count_ = 0;
}

int THiddenTops::OrdinalOf(int top) const
{
    auto it = std::lower_bound(all_.begin(), all_.end(), top);
    return it != all_.end() && *it == top ? int(it - all_.begin()) : -1;
}

void THiddenTops::Add(int ordinal, int delta)
{
    for (size_t i = size_t(ordinal) + 1; i < tree_.size(); i += i & -i)
        tree_[i] += delta;
}

int THiddenTops::Prefix(int n) const
{
    int s = 0;
    for (int i = n; i > 0; i -= i & -i)
        s += tree_[size_t(i)];
    return s;
}

bool THiddenTops::Hide(int top)
{
    const int k = OrdinalOf(top);
    if (k < 0 || hid_[size_t(k)])
        return false;
    hid_[size_t(k)] = 1;
    Add(k, 1);
    ++count_;
    return true;
}

bool THiddenTops::Show(int top)
{
    const int k = OrdinalOf(top);
    if (k < 0 || !hid_[size_t(k)])
        return false;
    hid_[size_t(k)] = 0;
    Add(k, -1);
    --count_;
    return true;
}

void THiddenTops::ShowAll()
{
    if (count_ == 0)
        return;
    std::fill(hid_.begin(), hid_.end(), 0);
    std::fill(tree_.begin(), tree_.end(), 0);
    count_ = 0;
}

void THiddenTops::Recount()
{
    // Linear build: every node passes its total on to its parent.
    std::fill(tree_.begin(), tree_.end(), 0);
    count_ = 0;
    const size_t n = hid_.size();
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += hid_[i - 1];
        count_ += hid_[i - 1];
        const size_t up = i + (i & -i);
        if (up <= n)
            tree_[up] += tree_[i];
    }
}

int THiddenTops::CountBelow(int y) const
{
    if (count_ == 0)
        return 0;
    return Prefix(int(std::lower_bound(all_.begin(), all_.end(), y) - all_.begin()));
}

int THiddenTops::KthTop(int k) const
{
    // Fenwick descent to the smallest prefix holding k hidden rows.
    int pos = 0;
    int step = 1;
    while (step * 2 < int(tree_.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next < int(tree_.size()) && tree_[size_t(next)] < k) {
            pos = next;
            k -= tree_[size_t(next)];
        }
    }
    return all_[size_t(pos)];
}

std::vector<int> THiddenTops::Tops() const
{
    std::vector<int> out;
    for (size_t i = 0; i < all_.size(); ++i)
        if (hid_[i])
            out.push_back(all_[i]);
    return out;
}

// ---------------------------------------------------------------------------------------------
// hierarchy

bool TRowRanges::HasChildren(int index) const
{
    return index >= 0 && index < rows_.RowCount() - 1 && rows_.RowLevel(index + 1) > rows_.RowLevel(index);
}

TRowRanges::TByParent::const_iterator TRowRanges::FirstOfParent(int index, quint16 group) const
{
    TContractRange probe = Probe(index, INT_MIN, group, 0);
    return byParent_.lower_bound(&probe);
}

bool TRowRanges::IsContracted(int index, quint16 group) const
{
    auto it = FirstOfParent(index, group);
    return it != byParent_.end() && (*it)->Parent == index && (group == 0 || (*it)->Group == group);
}

std::vector<TContractRange> TRowRanges::Ranges() const
{
    std::vector<TContractRange> out;
    out.reserve(byFirst_.size());
    for (const TContractRange* r : byFirst_)
        out.push_back(*r);
    return out;
}

// ---------------------------------------------------------------------------------------------
// visibility

const TContractRange* TRowRanges::Enclosing(int index) const
{
    const qint16 lowest = (*byLevel_.begin())->Level;
    const qint16 highest = (*byLevel_.rbegin())->Level;
    // Levels from the outside in, so the outermost enclosing range answers.
    for (int level = lowest; level <= highest; ++level) {
        // The range of that level with the greatest First not above Index.
        TContractRange probe = Probe(0, index, 0, qint16(level));
        auto it = byLevel_.upper_bound(&probe);
        if (it == byLevel_.begin())
            continue;
        const TContractRange* r = *--it;
        if (r->Level == level && r->First <= index && index <= r->Last)
            return r;
    }
    return nullptr;
}

bool TRowRanges::ItemVisible(int& index, bool forward) const
{
    const int n = rows_.RowCount();
    if (index < 0 || index >= n)
        throw Exception(QStringLiteral("Invalid ItemIndex in ItemVisible"));
    if (byLevel_.empty())
        return true;
    const TContractRange* r = Enclosing(index);
    if (!r)
        return true;
    // Adjacent runs are stepped over in a loop, so the index ends on the run's far end.
    for (;;) {
        index = forward ? r->Last : r->First;
        const int next = forward ? index + 1 : index - 1;
        if (next < 0 || next >= n)
            return false;
        r = Enclosing(next);
        if (!r)
            return false;
        index = next;
    }
}

int TRowRanges::LastVisibleIndex() const
{
    int last = rows_.RowCount() - 1;
    if (last < 0 || byFirst_.empty())
        return last;
    int i = last;
    if (!ItemVisible(i, false))
        return i - 1;
    return last;
}

qint64 TRowRanges::HiddenHeightAbove(int y) const
{
    Sync();
    qint64 sum = 0;
    for (const THidden& h : hidden_) {
        const int k = h.Tops.CountBelow(y);
        if (k == 0)
            continue;
        const qint64 height = rows_.TypeHeight(h.TypeID);
        const qint64 partial = qint64(y) - h.Tops.KthTop(k);
        sum += (k - 1) * height + std::min(height, partial);
    }
    return sum;
}

int TRowRanges::HiddenCount() const
{
    Sync();
    int n = 0;
    for (const THidden& h : hidden_)
        n += h.Tops.Count();
    return n;
}

qint64 TRowRanges::HiddenHeight() const
{
    Sync();
    qint64 sum = 0;
    for (const THidden& h : hidden_)
        sum += qint64(h.Tops.Count()) * rows_.TypeHeight(h.TypeID);
    return sum;
}

int TRowRanges::IndexAtScrollPos(int y, bool roundUp) const
{
    const int n = rows_.RowCount();
    if (n == 0)
        return 0;
    // Scroll positions never decrease along the rows: a hidden row shares the position of the
    // visible row after its run.
    int lo = 0, hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (TopToScrollPos(rows_.RowTop(mid)) < y)
            lo = mid + 1;
        else
            hi = mid;
    }
    int v = lo;
    if (v < n) {
        int i = v;
        if (!ItemVisible(i, true))
            v = i + 1;
    }
    if (v < n && TopToScrollPos(rows_.RowTop(v)) == y)
        return v;
    if (roundUp)
        return v < n ? v : std::max(0, LastVisibleIndex());
    int j = v - 1;
    if (j >= 0 && !ItemVisible(j, false))
        --j;
    return std::max(0, j);
}

// ---------------------------------------------------------------------------------------------
// hidden tops

TRowRanges::THidden& TRowRanges::HiddenFor(int typeID) const
{
    auto it = std::lower_bound(hidden_.begin(), hidden_.end(), typeID,
                               [](const THidden& h, int id) { return h.TypeID < id; });
    if (it == hidden_.end() || it->TypeID != typeID) {
        it = hidden_.insert(it, THidden{typeID, {}});
        it->Tops.ClearRows();
    }
    return *it;
}

void TRowRanges::Sync() const
{
    const int n = rows_.RowCount();
    if (n < synced_) {
        for (THidden& h : hidden_)
            h.Tops.ClearRows();
        synced_ = 0;
    }
    for (; synced_ < n; ++synced_)
        HiddenFor(rows_.RowTypeID(synced_)).Tops.AppendRow(rows_.RowTop(synced_));
}

std::vector<int> TRowRanges::HiddenTops(int typeID) const
{
    Sync();
    auto it = std::lower_bound(hidden_.begin(), hidden_.end(), typeID,
                               [](const THidden& h, int id) { return h.TypeID < id; });
    return it != hidden_.end() && it->TypeID == typeID ? it->Tops.Tops() : std::vector<int>{};
}

void TRowRanges::Hide(int index)
{
    HiddenFor(rows_.RowTypeID(index)).Tops.Hide(rows_.RowTop(index));
}

void TRowRanges::Show(int index)
{
    HiddenFor(rows_.RowTypeID(index)).Tops.Show(rows_.RowTop(index));
}

// ---------------------------------------------------------------------------------------------
// range records

TContractRange* TRowRanges::NewRange()
{
    if (!free_.empty()) {
        TContractRange* r = free_.back();
        free_.pop_back();
        *r = TContractRange{};
        return r;
    }
    arena_.push_back(std::make_unique<TContractRange>());
    return arena_.back().get();
}

void TRowRanges::Recycle(TContractRange* r) { free_.push_back(r); }

void TRowRanges::InsertRange(TContractRange* r)
{
    // Level-wide requests come in row order: appending at the end then costs no search.
    auto add = [r](auto& set) {
        if (set.empty() || set.key_comp()(*set.rbegin(), r))
            return set.insert(set.end(), r) != set.end();
        return set.insert(r).second;
    };
    // A range with the same first row is the same run: the one there stays.
    if (byFirst_.count(r) != 0) {
        Recycle(r);
        return;
    }
    add(byFirst_);
    add(byLevel_);
    add(byParent_);
}

void TRowRanges::DropAll()
{
    for (TContractRange* r : byFirst_)
        Recycle(r);
    byFirst_.clear();
    byLevel_.clear();
    byParent_.clear();
    marked_.clear();
    for (THidden& h : hidden_)
        h.Tops.ShowAll();
}

void TRowRanges::Reset()
{
    DropAll();
    // The rows themselves may be gone (the control was cleared): take them in afresh.
    for (THidden& h : hidden_)
        h.Tops.ClearRows();
    synced_ = 0;
    requests_.clear();
    Contracting = Expanding = RebuildAll = false;
}

// ---------------------------------------------------------------------------------------------
// requests

void TRowRanges::Queue(bool contract, int index, quint16 group, bool recursive)
{
    if (contract ? Expanding : Contracting)
        throw Exception(QStringLiteral("Contracts and expands cannot be performed in the same update"));
    (contract ? Contracting : Expanding) = true;
    requests_.push_back(TGridRequest{index, group, recursive});
}

void TRowRanges::CountTouched(const std::vector<TGridRequest>& requests)
{
    const int n = rows_.RowCount();
    qint64 total = 0;
    for (const TGridRequest& q : requests) {
        if (q.Index < 0 || q.Index + 1 >= n)
            continue;
        const qint16 p = rows_.RowLevel(q.Index);
        const qint16 l1 = rows_.RowLevel(q.Index + 1);
        for (int i = q.Index + 1; i < n && rows_.RowLevel(i) > p; ++i) {
            if (GroupMatches(q.Group, rows_.RowGroup(i)) && (q.Recursive || rows_.RowLevel(i) == l1)) {
                if (++total > RebuildThreshold) {
                    RebuildAll = true;
                    return;
                }
            }
        }
    }
}

void TRowRanges::ContractParent(int parent, quint16 group, bool recursive, bool requested, int& cursor)
{
    const int n = rows_.RowCount();
    const qint16 p = rows_.RowLevel(parent);
    for (;;) {
        // The next direct child of the requested group.
        while (cursor < n) {
            const qint16 level = rows_.RowLevel(cursor);
            if (level <= p)
                return;
            if (level == p + 1 && GroupMatches(group, rows_.RowGroup(cursor)))
                break;
            ++cursor;
        }
        if (cursor >= n)
            return;
        const quint16 g = rows_.RowGroup(cursor);
        TContractRange* range = nullptr;
        if (requested || recursive) {
            range = NewRange();
            range->Parent = parent;
            range->First = cursor;
            range->Group = g;
            range->Level = rows_.RowLevel(cursor);
        }
        bool groupChange = false;
        while (cursor < n) {
            if (rows_.RowLevel(cursor) <= p)
                break;
            if (rows_.RowGroup(cursor) != g) {
                groupChange = true;
                break;
            }
            if (!RebuildAll)
                Hide(cursor);
            if (HasChildren(cursor)) {
                const int nested = cursor;
                ++cursor;
                ContractParent(nested, 0, recursive, false, cursor);
            } else {
                ++cursor;
            }
        }
        if (range) {
            range->Last = cursor - 1;
            InsertRange(range);
        }
        if (!groupChange)
            return;
    }
}

void TRowRanges::PerformContract(int index, quint16 group, bool recursive)
{
    if (index < 0 || index >= rows_.RowCount())
        return;
    Sync();
    if (IsHidden(index))
        RebuildAll = true;
    int cursor = index + 1;
    ContractParent(index, group, recursive, true, cursor);
}

void TRowRanges::PerformExpand(int index, quint16 group, bool recursive)
{
    if (index < 0 || index >= rows_.RowCount())
        return;
    Sync();
    if (IsHidden(index))
        RebuildAll = true;
    // After the last range a range at the very end stands in.
    TContractRange sentinel = Probe(0, INT_MAX, 0, 0);
    sentinel.Last = INT_MAX;
    for (auto it = FirstOfParent(index, group);
         it != byParent_.end() && (*it)->Parent == index && (group == 0 || (*it)->Group == group); ++it) {
        TContractRange* r = *it;
        if (r->Last < 0)
            continue;
        auto pos = byFirst_.find(r);
        int cursor = r->First;
        const int end = r->Last;
        r->Last = -1;
        marked_.push_back(r);
        for (auto q = std::next(pos); cursor <= end; q == byFirst_.end() ? q : ++q) {
            TContractRange* nr = q != byFirst_.end() ? *q : nullptr;
            const TContractRange& n = nr ? *nr : sentinel;
            if (n.Last < 0)
                continue;
            // A range that ends before the cursor lies inside a nested run already kept hidden.
            if (!recursive && n.Last < cursor)
                continue;
            const int stop = std::min(n.First - 1, end);
            if (!RebuildAll)
                for (int row = cursor; row <= stop; ++row)
                    Show(row);
            cursor = std::max(cursor, stop + 1);
            if (cursor <= end) {
                if (recursive) {
                    nr->Last = -1;
                    marked_.push_back(nr);
                } else {
                    cursor = n.Last + 1;
                }
            }
        }
    }
}

void TRowRanges::ContractNow(int index, quint16 group, bool recursive)
{
    if (!Contracting)
        CountTouched({TGridRequest{index, group, recursive}});
    PerformContract(index, group, recursive);
    if (!Contracting)
        FinishContract();
}

void TRowRanges::ExpandNow(int index, quint16 group, bool recursive)
{
    if (!Expanding)
        CountTouched({TGridRequest{index, group, recursive}});
    PerformExpand(index, group, recursive);
    if (!Expanding)
        FinishExpand();
}

int TRowRanges::PerformQueued(const std::function<void(const TGridRequest&, bool contract)>& performed)
{
    if (!Contracting && !Expanding)
        return 0;
    std::vector<TGridRequest> queue;
    queue.swap(requests_);
    CountTouched(queue);
    const bool expanding = Expanding;
    for (const TGridRequest& q : queue) {
        if (expanding)
            PerformExpand(q.Index, q.Group, q.Recursive);
        else
            PerformContract(q.Index, q.Group, q.Recursive);
        if (performed)
            performed(q, !expanding);
    }
    Contracting = Expanding = false;
    if (expanding) {
        FinishExpand();
        return 2;
    }
    FinishContract();
    return 1;
}

void TRowRanges::RemoveMarked()
{
    // The orders do not look at Last, so a marked range is still found where it was.
    for (TContractRange* r : marked_) {
        if (byFirst_.erase(r) == 0)
            continue; // noted twice
        byLevel_.erase(r);
        byParent_.erase(r);
        Recycle(r);
    }
    marked_.clear();
}

void TRowRanges::Rebuild()
{
    RebuildAll = false;
    ++Rebuilds;
    Sync();
    for (THidden& h : hidden_)
        h.Tops.ShowAll();
    int outerLast = -1;
    for (const TContractRange* r : byFirst_) {
        if (r->First <= outerLast)
            continue; // inside the previous top-level range
        outerLast = r->Last;
        THidden* last = nullptr;
        for (int row = r->First; row <= r->Last; ++row) {
            const int type = rows_.RowTypeID(row);
            if (!last || last->TypeID != type)
                last = &HiddenFor(type);
            last->Tops.MarkRaw(last->Tops.OrdinalOf(rows_.RowTop(row)));
        }
    }
    for (THidden& h : hidden_)
        h.Tops.Recount();
}

void TRowRanges::FinishContract()
{
    if (RebuildAll)
        Rebuild();
}

void TRowRanges::FinishExpand()
{
    RemoveMarked();
    if (RebuildAll)
        Rebuild();
}

std::vector<int> TRowRanges::ContractLevelRows(qint16 level) const
{
    std::vector<int> out;
    const int n = rows_.RowCount();
    for (int i = 0; i < n - 1; ++i)
        if (rows_.RowLevel(i) == level && HasChildren(i))
            out.push_back(i);
    return out;
}

std::vector<int> TRowRanges::ExpandLevelParents(qint16 level) const
{
    std::vector<int> out;
    const qint16 child = qint16(level + 1);
    TContractRange probe = Probe(0, INT_MIN, 0, child);
    bool first = true;
    int previous = 0;
    for (auto it = byLevel_.lower_bound(&probe); it != byLevel_.end() && (*it)->Level == child; ++it) {
        if (first || (*it)->Parent != previous)
            out.push_back((*it)->Parent);
        previous = (*it)->Parent;
        first = false;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// scrolling arithmetic

namespace RowGeometry {

namespace {
// The scroll codes this step tells apart.
constexpr int CodePageUp = 2;
constexpr int CodePageDown = 3;
constexpr int CodeTrack = 5;
constexpr int CodeEndScroll = 8;
}

void IterateRange(const IRowGeometry& g, int first, int last, bool forward, const std::function<bool(int)>& visit)
{
    first = std::max(first, 0);
    last = std::min(last, g.GeoLastIndex());
    if (first > last)
        return;
    int i = forward ? first : last;
    while (forward ? i <= last : i >= first) {
        if (!g.GeoItemVisible(i, forward)) {
            i += forward ? 1 : -1;
            if (forward ? i > last : i < first)
                return;
        }
        if (!visit(i))
            return;
        i += forward ? 1 : -1;
    }
}

void CalcVisible(const IRowGeometry& g, int topIndex, int& capacity, int& visibleRows)
{
    const int client = g.GeoClientHeight();
    const int last = g.GeoLastIndex();
    int total = 0, fitted = 0, notFit = -1;
    IterateRange(g, topIndex, last, true, [&](int i) {
        const int h = g.GeoRowHeight(i);
        if (total + h > client) {
            notFit = i;
            return false;
        }
        total += h;
        ++fitted;
        return true;
    });
    capacity = fitted;
    if (fitted == 0)
        visibleRows = 0;
    else if (notFit >= 0)
        visibleRows = notFit - topIndex;
    else
        visibleRows = last - topIndex + 1;
}

int PageSize(const IRowGeometry& g, int topIndex)
{
    const int client = g.GeoClientHeight();
    int total = 0;
    IterateRange(g, topIndex, g.GeoLastIndex(), true, [&](int i) {
        const int h = g.GeoRowHeight(i);
        if (total + h > client)
            return false;
        total += h;
        return true;
    });
    return total;
}

int PageCount(const IRowGeometry& g, int topIndex)
{
    const int client = g.GeoClientHeight();
    int total = 0, remembered = -1;
    IterateRange(g, 0, topIndex - 1, false, [&](int i) {
        total += g.GeoRowHeight(i);
        if (total > client)
            return false;
        remembered = i;
        return true;
    });
    return topIndex - remembered;
}

int LastFittingTop(const IRowGeometry& g)
{
    const int client = g.GeoClientHeight();
    int total = 0, top = -1;
    IterateRange(g, 0, g.GeoLastIndex(), false, [&](int i) {
        total += g.GeoRowHeight(i);
        if (total > client)
            return false;
        top = g.GeoRowTop(i);
        return true;
    });
    return top;
}

int Bisect(int count, int y, bool roundUp, const std::function<int(int)>& keyAt)
{
    if (count <= 0)
        return 0;
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (keyAt(mid) < y)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < count && keyAt(lo) == y)
        return lo;
    const int i = roundUp ? lo : lo - 1;
    return std::clamp(i, 0, count - 1);
}

void DoScroll(const IRowGeometry& g, TScrollFields f, int code, int& scrollPos, int pageCount, int visibleRows,
              const std::function<void()>& layout)
{
    const int count = g.GeoItemCount();
    const int last = g.GeoLastIndex();
    if (count <= 0 || last < 0)
        return;
    auto finish = [&] {
        f.ScrollPos = scrollPos;
        f.PrevTopIndex = f.TopIndex;
    };
    auto visibleAtOrAfter = [&](int i) {
        i = std::clamp(i, 0, count - 1);
        int probe = i;
        if (!g.GeoItemVisible(probe, true))
            i = probe + 1 > last ? last : probe + 1;
        return std::min(i, last);
    };
    if (code == CodeEndScroll) {
        int probe = f.TopIndex;
        if (!g.GeoItemVisible(probe, scrollPos > f.ScrollPos))
            f.TopIndex = visibleAtOrAfter(f.Down ? probe + 1 : probe - 1);
        scrollPos = g.GeoTopToScrollPos(g.GeoRowTop(f.TopIndex));
        finish();
        return;
    }
    if (scrollPos == f.ScrollPos)
        return;
    f.Down = scrollPos > f.ScrollPos;
    f.LastPageTop = LastFittingTop(g);
    // With not even one row fitting, every row may come to the top.
    const int limitTop = f.LastPageTop >= 0 ? f.LastPageTop : g.GeoRowTop(last);
    if (g.GeoTopToScrollPos(limitTop) < scrollPos) {
        f.TopIndex = g.GeoIndexOfTop(limitTop);
        scrollPos = g.GeoTopToScrollPos(limitTop);
    } else {
        int top;
        if (code == CodePageUp)
            top = std::max(0, f.TopIndex - pageCount);
        else if (code == CodePageDown)
            top = f.TopIndex + visibleRows;
        else
            top = g.GeoIndexAtPixel(scrollPos, f.Down);
        f.TopIndex = visibleAtOrAfter(top);
        if (code != CodeTrack)
            scrollPos = g.GeoTopToScrollPos(g.GeoRowTop(f.TopIndex));
    }
    if (f.TopIndex != f.PrevTopIndex && layout)
        layout();
    finish();
}

} // namespace RowGeometry
