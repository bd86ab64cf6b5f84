#include "uqzRowModel.h"

#include "uqzGlobals.h"

#include <algorithm>
#include <bit>
#include <ranges>

namespace {
constexpr quint64 Bit(size_t i) { return quint64(1) << (i & 63); }
int LowBit(int i) { return i & -i; }
}

// ---------------------------------------------------------------------------------------------
// row sets

void TRowBits::Grow(int i)
{
    const size_t had = levels_.empty() ? 0 : levels_[0].size();
    std::vector<quint64> leaves = levels_.empty() ? std::vector<quint64>() : std::move(levels_[0]);
    leaves.resize(std::max(size_t(i) / 64 + 1, had * 2), 0);
    levels_.clear();
    levels_.push_back(std::move(leaves));
    while (levels_.back().size() > 1) {
        const std::vector<quint64>& below = levels_.back();
        std::vector<quint64> up((below.size() + 63) / 64, 0);
        for (size_t w = 0; w < below.size(); ++w)
            if (below[w])
                up[w / 64] |= Bit(w);
        levels_.push_back(std::move(up));
    }
}

bool TRowBits::Contains(int i) const
{
    if (i < 0 || levels_.empty() || size_t(i) / 64 >= levels_[0].size())
        return false;
    return (levels_[0][size_t(i) / 64] & Bit(size_t(i))) != 0;
}

bool TRowBits::Insert(int i)
{
    if (i < 0)
        return false;
    if (levels_.empty() || size_t(i) / 64 >= levels_[0].size())
        Grow(i);
    size_t idx = size_t(i);
    quint64& leaf = levels_[0][idx / 64];
    if (leaf & Bit(idx))
        return false;
    bool wasEmpty = leaf == 0;
    leaf |= Bit(idx);
    ++count_;
    for (size_t k = 1; wasEmpty && k < levels_.size(); ++k) {
        idx /= 64;
        quint64& word = levels_[k][idx / 64];
        wasEmpty = word == 0;
        word |= Bit(idx);
    }
    return true;
}

bool TRowBits::Erase(int i)
{
    if (!Contains(i))
        return false;
    size_t idx = size_t(i);
    quint64& leaf = levels_[0][idx / 64];
    leaf &= ~Bit(idx);
    --count_;
    bool nowEmpty = leaf == 0;
    for (size_t k = 1; nowEmpty && k < levels_.size(); ++k) {
        idx /= 64;
        quint64& word = levels_[k][idx / 64];
        word &= ~Bit(idx);
        nowEmpty = word == 0;
    }
    return true;
}

int TRowBits::Next(int i) const
{
    if (levels_.empty() || count_ == 0)
        return -1;
    size_t idx = size_t(std::max(i, 0));
    size_t k = 0;
    // Up while the rest of the word is empty; the next word of a level is the next bit above.
    for (;;) {
        const size_t w = idx / 64;
        if (w >= levels_[k].size())
            return -1;
        const quint64 word = levels_[k][w] & (~quint64(0) << (idx & 63));
        if (word) {
            idx = w * 64 + size_t(std::countr_zero(word));
            break;
        }
        if (++k == levels_.size())
            return -1;
        idx = w + 1;
    }
    while (k > 0) {
        --k;
        idx = idx * 64 + size_t(std::countr_zero(levels_[k][idx]));
    }
    return int(idx);
}

int TRowBits::Prev(int i) const
{
    if (levels_.empty() || count_ == 0 || i < 0)
        return -1;
    size_t idx = std::min(size_t(i), levels_[0].size() * 64 - 1);
    size_t k = 0;
    for (;;) {
        const size_t w = idx / 64;
        const size_t b = idx & 63;
        const quint64 mask = b == 63 ? ~quint64(0) : (Bit(b + 1) - 1);
        const quint64 word = levels_[k][w] & mask;
        if (word) {
            idx = w * 64 + size_t(63 - std::countl_zero(word));
            break;
        }
        if (w == 0 || ++k == levels_.size())
            return -1;
        idx = w - 1;
    }
    while (k > 0) {
        --k;
        idx = idx * 64 + size_t(63 - std::countl_zero(levels_[k][idx]));
    }
    return int(idx);
}

void TRowBits::Clear()
{
    if (count_ == 0)
        return;
    for (std::vector<quint64>& level : levels_)
        std::fill(level.begin(), level.end(), 0);
    count_ = 0;
}

// ---------------------------------------------------------------------------------------------
// rows and hidden heights

void TRowRanges::ClearRows() const
{
    row_.clear();
    type_.clear();
    hidden_.clear();
    codes_.clear();
    codeBits_ = 2;
    block_.assign(1, TNode{});
    types_.clear();
    synced_ = 0;
    nextTop_ = 0;
    hiddenTotal_ = 0;
    coded_ = true;
    topsFollow_ = true;
}

void TRowRanges::Sync() const
{
    const int n = rows_.RowCount();
    if (n < synced_)
        ClearRows();
    if (n > synced_) {
        const int blocks = (n + BlockRows - 1) >> BlockShift;
        const int had = int(block_.size()) - 1;
        row_.reserve(size_t(n));
        type_.reserve(size_t(n));
        hidden_.resize(size_t(blocks), 0);
        codes_.resize((size_t(n) * size_t(codeBits_) + 63) / 64, 0);
        block_.resize(size_t(blocks) + 1);
        int lastID = 0;
        size_t lastType = types_.size();
        for (int i = synced_; i < n; ++i) {
            const int id = rows_.RowTypeID(i);
            if (lastType >= types_.size() || id != lastID) {
                lastType = 0;
                while (lastType < types_.size() && types_[lastType].TypeID != id)
                    ++lastType;
                if (lastType == types_.size()) {
                    if (types_.size() > 0xFFFF)
                        throw Exception(QStringLiteral("Too many row types"));
                    types_.push_back(TType{id, rows_.TypeHeight(id), 0});
                    // One type more than the codes hold: wider codes, or none past the widest.
                    if (coded_ && types_.size() > size_t(1) << codeBits_) {
                        if (codeBits_ < MaxCodeBits) {
                            codeBits_ = MaxCodeBits;
                            codes_.assign((size_t(n) * size_t(codeBits_) + 63) / 64, 0);
                            for (int k = 0; k < i; ++k)
                                SetCode(k, type_[size_t(k)]);
                        }
                        coded_ = types_.size() <= size_t(1) << codeBits_;
                    }
                }
                lastID = id;
            }
            const int top = rows_.RowTop(i);
            if (i > 0 && topsFollow_)
                topsFollow_ = top == nextTop_;
            nextTop_ = qint64(top) + types_[lastType].Height;
            row_.push_back(TRow{rows_.RowLevel(i), rows_.RowGroup(i)});
            type_.push_back(quint16(lastType));
            if (coded_)
                SetCode(i, int(lastType));
            if ((i & (BlockRows - 1)) == 0)
                block_[size_t(i) >> BlockShift].Top = top;
        }
        for (int b = had; b < blocks; ++b) {
            // The node ending at a new block covers earlier blocks too (the new block's own
            // rows are shown); while nothing is hidden that is nothing.
            const int node = b + 1;
            block_[size_t(node)].Sum =
                hiddenTotal_ == 0 ? 0 : qint32(BlocksBefore(node - 1) - BlocksBefore(node - LowBit(node)));
        }
        synced_ = n;
    }
    // A type whose rows changed height since: the sums follow, and the tops no longer do.
    bool changed = false;
    for (TType& t : types_) {
        const int h = rows_.TypeHeight(t.TypeID);
        if (h != t.Height) {
            t.Height = h;
            changed = true;
        }
    }
    if (changed) {
        topsFollow_ = false;
        BuildSums();
    }
}

void TRowRanges::SetCode(int index, int type) const
{
    const size_t bit = size_t(index) * size_t(codeBits_);
    codes_[bit / 64] |= quint64(type) << (bit % 64);
}

void TRowRanges::BuildSums() const
{
    const int blocks = int(block_.size()) - 1;
    for (TType& t : types_)
        t.Hidden = 0;
    hiddenTotal_ = 0;
    for (TNode& node : block_)
        node.Sum = 0;
    for (int b = 0; b < blocks; ++b)
        for (quint64 w = hidden_[size_t(b)]; w; w &= w - 1) {
            TType& t = types_[size_t(TypeAt((b << BlockShift) + std::countr_zero(w)))];
            ++t.Hidden;
            ++hiddenTotal_;
            block_[size_t(b) + 1].Sum += t.Height;
        }
    // Linear: every node hands its total on to the node above it.
    for (int m = 1; m <= blocks; ++m) {
        const int up = m + LowBit(m);
        if (up <= blocks)
            block_[size_t(up)].Sum += block_[size_t(m)].Sum;
    }
}

qint64 TRowRanges::BlocksBefore(int b) const
{
    qint64 s = 0;
    for (int m = b; m > 0; m -= LowBit(m))
        s += block_[size_t(m)].Sum;
    return s;
}

qint64 TRowRanges::SumBefore(int index) const
{
    if (hiddenTotal_ == 0)
        return 0;
    const int b = index >> BlockShift;
    qint64 s = BlocksBefore(b);
    for (quint64 w = hidden_[size_t(b)] & (Bit(size_t(index)) - 1); w; w &= w - 1)
        s += RowHeight((b << BlockShift) + std::countr_zero(w));
    return s;
}

void TRowRanges::AddSum(int index, int delta)
{
    const int blocks = int(block_.size()) - 1;
    for (int m = (index >> BlockShift) + 1; m <= blocks; m += LowBit(m))
        block_[size_t(m)].Sum += delta;
}

void TRowRanges::Hide(int index)
{
    quint64& word = hidden_[size_t(index) >> BlockShift];
    if (word & Bit(size_t(index)))
        return;
    word |= Bit(size_t(index));
    TType& t = types_[size_t(TypeAt(index))];
    ++t.Hidden;
    ++hiddenTotal_;
    AddSum(index, t.Height);
}

void TRowRanges::Show(int index)
{
    quint64& word = hidden_[size_t(index) >> BlockShift];
    if (!(word & Bit(size_t(index))))
        return;
    word &= ~Bit(size_t(index));
    TType& t = types_[size_t(TypeAt(index))];
    --t.Hidden;
    --hiddenTotal_;
    AddSum(index, -t.Height);
}

void TRowRanges::HideRun(int first, int last)
{
    // Flags only, a word at a time; the sums are built afterwards.
    while (first <= last) {
        const int bit = first & (BlockRows - 1);
        const int count = std::min(BlockRows - bit, last - first + 1);
        const quint64 mask = count == 64 ? ~quint64(0) : ((quint64(1) << count) - 1) << bit;
        hidden_[size_t(first) >> BlockShift] |= mask;
        first += count;
    }
}

qint64 TRowRanges::HiddenHeightAbove(int y) const
{
    Sync();
    if (hiddenTotal_ == 0 || block_[0].Top >= y)
        return 0;
    // One descent to the last block that starts above Y, summing the blocks before it; then its
    // rows whose top is above Y, the last of them only with its part above Y.
    int b = 0;
    qint64 sum = 0;
    DescendBlocks(b, sum, [y](const TNode& node, qint64) { return node.Top < y; });
    const int base = b << BlockShift;
    const int end = std::min(synced_, base + BlockRows);
    const quint64 flags = hidden_[size_t(b)];
    if (BlocksSuffice()) {
        qint64 top = block_[size_t(b)].Top;
        for (int k = base; k < end && top < y; ++k) {
            const int h = RowHeight(k);
            if ((flags >> (k - base)) & 1)
                sum += std::min<qint64>(h, y - top);
            top += h;
        }
        return sum;
    }
    int k = base;
    for (; k < end && rows_.RowTop(k) < y; ++k)
        if ((flags >> (k - base)) & 1)
            sum += RowHeight(k);
    // Of each type, the last hidden row above Y counts only with its part above Y. Only rows
    // that start less than the tallest row above Y can reach past it; while tops follow the
    // heights that is the last row alone.
    int tallest = 0;
    for (const TType& t : types_)
        tallest = std::max(tallest, t.Height);
    seen_.assign(types_.size(), 0);
    for (int i = k - 1; i >= 0; --i) {
        const int top = rows_.RowTop(i);
        if (qint64(top) + tallest <= y)
            break;
        const int type = TypeAt(i);
        if (!Hidden(i) || seen_[size_t(type)])
            continue;
        seen_[size_t(type)] = 1;
        const qint64 over = qint64(top) + types_[size_t(type)].Height - y;
        if (over > 0)
            sum -= over;
        if (topsFollow_)
            break;
    }
    return sum;
}

int TRowRanges::HiddenCount() const
{
    Sync();
    return hiddenTotal_;
}

qint64 TRowRanges::HiddenHeight() const
{
    Sync();
    qint64 sum = 0;
    for (const TType& t : types_)
        sum += qint64(t.Hidden) * t.Height;
    return sum;
}

std::vector<int> TRowRanges::HiddenTops(int typeID) const
{
    Sync();
    std::vector<int> out;
    for (int i = 0; i < synced_; ++i)
        if (Hidden(i) && types_[size_t(TypeAt(i))].TypeID == typeID)
            out.push_back(rows_.RowTop(i));
    return out;
}

int TRowRanges::IndexAtScrollPos(int y, bool roundUp) const
{
    Sync();
    const int n = synced_;
    if (n == 0)
        return 0;
    // A row's scroll position is its top less the hidden height before it; positions never
    // decrease along the rows, a hidden row sharing the position of the visible row after its
    // run. Find the first row whose position is not below Y: a Fenwick descent to the last
    // block that starts below Y, then a walk through that block.
    int lo = 0;
    qint64 top = block_[0].Top;
    qint64 before = 0;
    // Where the tops no longer follow the heights, positions come from the hidden height above
    // each top, found by bisection.
    auto position = [this](int i) { return qint64(TopToScrollPos(rows_.RowTop(i))); };
    if (!topsFollow_) {
        lo = *std::ranges::partition_point(std::views::iota(0, n), [&](int i) { return position(i) < y; });
        if (lo < n) {
            top = position(lo);
            before = 0;
        }
    } else if (top < y) {
        int b = 0;
        DescendBlocks(b, before, [y](const TNode& node, qint64 sum) { return qint64(node.Top) - sum < y; });
        const int base = b << BlockShift;
        const int end = std::min(n, base + BlockRows);
        const quint64 flags = hidden_[size_t(b)];
        const bool compact = BlocksSuffice();
        lo = base;
        top = block_[size_t(b)].Top;
        while (lo < end && top - before < y) {
            const int h = RowHeight(lo);
            if ((flags >> (lo - base)) & 1)
                before += h;
            ++lo;
            top = compact || lo == n ? top + h : rows_.RowTop(lo);
        }
    }
    // While no request is half done the hidden flags stand for the ranges: the visible row after
    // or before a hidden run is found among them, close by, without the ranges.
    const bool settled = Settled();
    int v = lo;
    if (v < n && Hidden(v)) {
        const int next = settled ? ShownFrom(v, true) : -2;
        if (next >= -1) {
            v = next < 0 ? n : next;
        } else {
            int i = v;
            if (!ItemVisible(i, true))
                v = i + 1;
        }
    }
    // Past a hidden run the position stays that of Lo.
    if (v < n && (v == lo || (settled && topsFollow_) ? top - before : position(v)) == y)
        return v;
    if (roundUp)
        return v < n ? v : std::max(0, LastVisibleIndex());
    int j = v - 1;
    if (j >= 0 && Hidden(j)) {
        const int shown = settled ? ShownFrom(j, false) : -2;
        if (shown >= -1) {
            j = shown;
        } else if (!ItemVisible(j, false)) {
            --j;
        }
    }
    return std::max(0, j);
}

int TRowRanges::ShownFrom(int index, bool forward) const
{
    // A few words either way; a longer run is left to the ranges.
    constexpr int Words = 16;
    const int n = synced_;
    size_t w = size_t(index) >> BlockShift;
    const size_t words = hidden_.size();
    for (int k = 0; k < Words; ++k) {
        quint64 shown = ~hidden_[w];
        if (k == 0)
            shown &= forward ? ~(Bit(size_t(index)) - 1) : (Bit(size_t(index)) | (Bit(size_t(index)) - 1));
        if (shown) {
            const int i = int(w << BlockShift) + (forward ? std::countr_zero(shown) : 63 - std::countl_zero(shown));
            return forward && i >= n ? -1 : i;
        }
        if (forward ? ++w == words : w-- == 0)
            return -1;
    }
    return -2;
}

// ---------------------------------------------------------------------------------------------
// hierarchy

bool TRowRanges::HasChildren(int index) const
{
    return index >= 0 && index < rows_.RowCount() - 1 && rows_.RowLevel(index + 1) > rows_.RowLevel(index);
}

bool TRowRanges::IsContracted(int index, quint16 group) const
{
    Sync();
    bool found = false;
    ForRangesOf(index, [&](int id) {
        found = group == 0 || Range(id).Group == group;
        return !found;
    });
    return found;
}

std::vector<TContractRange> TRowRanges::Ranges() const
{
    std::vector<TContractRange> out;
    out.reserve(size_t(firsts_.Count()));
    ForEachRange([&](int id) { out.push_back(Range(id)); });
    return out;
}

// ---------------------------------------------------------------------------------------------
// visibility

const TContractRange* TRowRanges::Enclosing(int index) const
{
    // Levels from the outside in, so the outermost enclosing range answers. Ranges of one level
    // never overlap: the one with the greatest first row not above Index is the only candidate.
    for (const TLevelFirsts& level : levels_) {
        const int f = level.Firsts.Prev(index);
        if (f < 0)
            continue;
        const TContractRange& r = Range(RangeAt(f));
        if (index <= r.Last)
            return &r;
    }
    return nullptr;
}

bool TRowRanges::ItemVisible(int& index, bool forward) const
{
    const int n = rows_.RowCount();
    if (index < 0 || index >= n)
        throw Exception(QStringLiteral("Invalid ItemIndex in ItemVisible"));
    if (firsts_.Count() == 0)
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
    if (last < 0 || firsts_.Count() == 0)
        return last;
    int i = last;
    if (!ItemVisible(i, false))
        return i - 1;
    return last;
}

// ---------------------------------------------------------------------------------------------
// range records and their orders

int TRowRanges::NewRange(int first)
{
    if (ordered_ && first <= lastFirst_)
        ordered_ = false;
    if (ordered_)
        lastFirst_ = first;
    if (!ordered_ && !free_.empty()) {
        const int id = free_.back();
        free_.pop_back();
        --unused_;
        pool_[size_t(id)] = TContractRange{};
        return id;
    }
    pool_.emplace_back();
    return int(pool_.size()) - 1;
}

void TRowRanges::Retire(int id)
{
    pool_[size_t(id)].Parent = -1;
    ++unused_;
    if (!ordered_)
        free_.push_back(id);
}

void TRowRanges::Repack()
{
    std::vector<TContractRange> kept;
    kept.reserve(size_t(firsts_.Count()));
    ForEachRange([&](int id) {
        slot_[size_t(pool_[size_t(id)].First)] = int(kept.size());
        kept.push_back(pool_[size_t(id)]);
    });
    pool_.swap(kept);
    free_.clear();
    unused_ = 0;
    ordered_ = true;
    lastFirst_ = pool_.empty() ? -1 : pool_.back().First;
}

TRowBits& TRowRanges::LevelFirsts(qint16 level)
{
    auto it = std::lower_bound(levels_.begin(), levels_.end(), level,
                               [](const TLevelFirsts& l, qint16 v) { return l.Level < v; });
    if (it == levels_.end() || it->Level != level)
        it = levels_.insert(it, TLevelFirsts{level, {}});
    return it->Firsts;
}

const TRowBits* TRowRanges::FindLevelFirsts(qint16 level) const
{
    auto it = std::lower_bound(levels_.begin(), levels_.end(), level,
                               [](const TLevelFirsts& l, qint16 v) { return l.Level < v; });
    return it != levels_.end() && it->Level == level ? &it->Firsts : nullptr;
}

void TRowRanges::InsertRange(int id)
{
    const TContractRange r = Range(id);
    // A range with the same first row is the same run: the one there stays.
    if (!firsts_.Insert(r.First)) {
        Retire(id);
        return;
    }
    if (slot_.size() <= size_t(r.First))
        slot_.resize(std::max(size_t(r.First) + 1, slot_.size() * 2), -1);
    slot_[size_t(r.First)] = id;
    LevelFirsts(r.Level).Insert(r.First);
}

void TRowRanges::EraseRange(int id)
{
    // A row's slot is read only while a range starts there, so it needs no clearing.
    const TContractRange& r = Range(id);
    if (r.Parent < 0)
        return; // noted twice
    firsts_.Erase(r.First);
    LevelFirsts(r.Level).Erase(r.First);
    Retire(id);
}

void TRowRanges::DropAll()
{
    // The records start afresh, so that ranges made in row order lie in row order.
    pool_.clear();
    free_.clear();
    unused_ = 0;
    ordered_ = true;
    lastFirst_ = -1;
    firsts_.Clear();
    for (TLevelFirsts& level : levels_)
        level.Firsts.Clear();
    marked_.clear();
    if (hiddenTotal_ > 0) {
        std::fill(hidden_.begin(), hidden_.end(), 0);
        for (TNode& node : block_)
            node.Sum = 0;
        for (TType& t : types_)
            t.Hidden = 0;
        hiddenTotal_ = 0;
    }
}

void TRowRanges::Reset()
{
    DropAll();
    // The rows themselves may be gone (the control was cleared): take them in afresh.
    ClearRows();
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
    Sync();
    const int n = synced_;
    qint64 total = 0;
    for (const TGridRequest& q : requests) {
        if (q.Index < 0 || q.Index + 1 >= n)
            continue;
        const qint16 p = row_[size_t(q.Index)].Level;
        const qint16 l1 = row_[size_t(q.Index) + 1].Level;
        for (int i = q.Index + 1; i < n && row_[size_t(i)].Level > p; ++i) {
            if (GroupMatches(q.Group, row_[size_t(i)].Group) && (q.Recursive || row_[size_t(i)].Level == l1)) {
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
    const int n = synced_;
    const qint16 p = row_[size_t(parent)].Level;
    for (;;) {
        // The next direct child of the requested group.
        while (cursor < n) {
            const qint16 level = row_[size_t(cursor)].Level;
            if (level <= p)
                return;
            if (level == p + 1 && GroupMatches(group, row_[size_t(cursor)].Group))
                break;
            ++cursor;
        }
        if (cursor >= n)
            return;
        const quint16 g = row_[size_t(cursor)].Group;
        // By id: nested contracts below may add records and move the pool.
        int range = -1;
        if (requested || recursive) {
            range = NewRange(cursor);
            TContractRange& r = Range(range);
            r.Parent = parent;
            r.First = cursor;
            r.Group = g;
            r.Level = row_[size_t(cursor)].Level;
        }
        bool groupChange = false;
        while (cursor < n) {
            if (row_[size_t(cursor)].Level <= p)
                break;
            if (row_[size_t(cursor)].Group != g) {
                groupChange = true;
                break;
            }
            if (!RebuildAll)
                Hide(cursor);
            if (cursor + 1 < n && row_[size_t(cursor) + 1].Level > row_[size_t(cursor)].Level) {
                const int nested = cursor;
                ++cursor;
                ContractParent(nested, 0, recursive, false, cursor);
            } else {
                ++cursor;
            }
        }
        if (range >= 0) {
            Range(range).Last = cursor - 1;
            InsertRange(range);
        }
        if (!groupChange)
            return;
    }
}

void TRowRanges::BeginRequest(int index)
{
    Sync();
    // A rebuild already due needs no look at the row, only the check of its index.
    if (RebuildAll) {
        if (index < 0 || index >= synced_) {
            int probe = index;
            ItemVisible(probe, true); // raises the invalid index
        }
    } else if (IsHidden(index)) {
        RebuildAll = true;
    }
}

void TRowRanges::PerformContract(int index, quint16 group, bool recursive)
{
    BeginRequest(index);
    int cursor = index + 1;
    ContractParent(index, group, recursive, true, cursor);
}

void TRowRanges::PerformExpand(int index, quint16 group, bool recursive)
{
    BeginRequest(index);
    // After the last range a range at the very end stands in.
    TContractRange sentinel;
    sentinel.First = sentinel.Last = INT_MAX;
    ForRangesOf(index, [&](int id) {
        TContractRange& r = Range(id);
        if ((group != 0 && r.Group != group) || r.Last < 0)
            return true;
        int cursor = r.First;
        const int end = r.Last;
        r.Last = -1;
        marked_.push_back(id);
        for (int q = firsts_.Next(r.First + 1); cursor <= end; q = q < 0 ? q : firsts_.Next(q + 1)) {
            TContractRange* nr = q >= 0 ? &Range(RangeAt(q)) : nullptr;
            const TContractRange& next = nr ? *nr : sentinel;
            if (next.Last < 0)
                continue;
            // A range that ends before the cursor lies inside a nested run already kept hidden.
            if (!recursive && next.Last < cursor)
                continue;
            const int stop = std::min(next.First - 1, end);
            if (!RebuildAll)
                for (int row = cursor; row <= stop; ++row)
                    Show(row);
            cursor = std::max(cursor, stop + 1);
            if (cursor <= end) {
                if (recursive) {
                    nr->Last = -1;
                    marked_.push_back(RangeAt(q));
                } else {
                    cursor = next.Last + 1;
                }
            }
        }
        return true;
    });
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
    try {
        if (expanding && RebuildAll) {
            // Past the threshold no row is touched one by one: the ranges to drop are found by
            // parent, without a walk per request.
            size_t valid = 0;
            while (valid < queue.size() && queue[valid].Index >= 0 && queue[valid].Index < rows_.RowCount())
                ++valid;
            MarkExpanded(queue, valid);
            for (size_t k = 0; k < valid; ++k)
                if (performed)
                    performed(queue[k], false);
            if (valid < queue.size()) {
                int bad = queue[valid].Index;
                ItemVisible(bad, true); // raises the invalid index
            }
            queue.clear();
        }
        for (const TGridRequest& q : queue) {
            if (expanding)
                PerformExpand(q.Index, q.Group, q.Recursive);
            else
                PerformContract(q.Index, q.Group, q.Recursive);
            if (performed)
                performed(q, !expanding);
        }
    } catch (...) {
        // What was done stays done, and the hidden rows agree with the ranges.
        Contracting = Expanding = false;
        expanding ? FinishExpand() : FinishContract();
        throw;
    }
    Contracting = Expanding = false;
    if (expanding) {
        FinishExpand();
        return 2;
    }
    FinishContract();
    return 1;
}

void TRowRanges::MarkExpanded(const std::vector<TGridRequest>& queue, size_t count)
{
    Sync();
    std::vector<TGridRequest> requests(queue.begin(), queue.begin() + qint64(count));
    // By parent; requests for one parent stay in queue order, the first that matches decides.
    auto byIndex = [](const TGridRequest& a, const TGridRequest& b) { return a.Index < b.Index; };
    if (!std::is_sorted(requests.begin(), requests.end(), byIndex))
        std::stable_sort(requests.begin(), requests.end(), byIndex);
    std::vector<std::pair<int, int>> spans; // of ranges opened recursively
    // One walk over the ranges in row order: within a level their parents come in row order,
    // so one cursor per level runs through the requests alongside.
    std::vector<std::pair<qint16, size_t>> cursors;
    ForEachRange([&](int id) {
        TContractRange& r = Range(id);
        if (r.Last < 0)
            return;
        auto at = std::find_if(cursors.begin(), cursors.end(), [&](const auto& c) { return c.first == r.Level; });
        if (at == cursors.end())
            at = cursors.insert(cursors.end(), {r.Level, 0});
        size_t& k = at->second;
        while (k < requests.size() && requests[k].Index < r.Parent)
            ++k;
        for (size_t j = k; j < requests.size() && requests[j].Index == r.Parent; ++j)
            if (requests[j].Group == 0 || requests[j].Group == r.Group) {
                if (requests[j].Recursive)
                    spans.emplace_back(r.First, r.Last);
                r.Last = -1;
                marked_.push_back(id);
                break;
            }
    });
    if (spans.empty())
        return;
    // Every range that starts inside a recursively opened one goes too.
    std::sort(spans.begin(), spans.end());
    int from = -1, to = -2;
    auto sweep = [this](int first, int last) {
        for (int f = firsts_.Next(first); f >= 0 && f <= last; f = firsts_.Next(f + 1)) {
            TContractRange& r = Range(RangeAt(f));
            if (r.Last >= 0) {
                r.Last = -1;
                marked_.push_back(RangeAt(f));
            }
        }
    };
    for (const auto& [first, last] : spans) {
        if (first > to) {
            if (from >= 0)
                sweep(from, to);
            from = first;
            to = last;
        } else {
            to = std::max(to, last);
        }
    }
    sweep(from, to);
}

void TRowRanges::RemoveMarked()
{
    for (int id : marked_)
        EraseRange(id);
    marked_.clear();
}

void TRowRanges::Rebuild()
{
    RebuildAll = false;
    ++Rebuilds;
    Sync();
    std::fill(hidden_.begin(), hidden_.end(), 0);
    int outerLast = -1;
    ForEachRange([&](int id) {
        const TContractRange& r = Range(id);
        if (r.Last < 0 || r.First <= outerLast)
            return; // inside the previous top-level range
        outerLast = r.Last;
        HideRun(r.First, r.Last);
    });
    BuildSums();
}

void TRowRanges::FinishContract()
{
    if (RebuildAll)
        Rebuild();
    Tidy();
}

void TRowRanges::FinishExpand()
{
    RemoveMarked();
    if (RebuildAll)
        Rebuild();
    Tidy();
}

void TRowRanges::Tidy()
{
    // When records no longer used outnumber those in use; a rebuild has walked all rows anyway,
    // so it also puts the records back in row order.
    const bool rebuilt = Rebuilds != tidied_;
    tidied_ = Rebuilds;
    if (unused_ > std::max(1024, firsts_.Count()) || (rebuilt && (!ordered_ || unused_ > 0)))
        Repack();
}

std::vector<int> TRowRanges::ContractLevelRows(qint16 level) const
{
    Sync();
    std::vector<int> out;
    const int n = synced_;
    for (int i = 0; i < n - 1; ++i)
        if (row_[size_t(i)].Level == level && row_[size_t(i) + 1].Level > level)
            out.push_back(i);
    return out;
}

std::vector<int> TRowRanges::ExpandLevelParents(qint16 level) const
{
    std::vector<int> out;
    // The ranges one level below, in first-row order: a parent's ranges follow each other.
    if (const TRowBits* firsts = FindLevelFirsts(qint16(level + 1)))
        for (int f = firsts->Next(0); f >= 0; f = firsts->Next(f + 1)) {
            const int parent = Range(RangeAt(f)).Parent;
            if (out.empty() || out.back() != parent)
                out.push_back(parent);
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
constexpr int CodeBottom = 7;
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
    // The bar's range ends one page (of the current top) before the end, and the last page may
    // be shorter: the bottom is the last page whatever the bar says.
    if (code == CodeBottom)
        scrollPos = INT_MAX;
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
