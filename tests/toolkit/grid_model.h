#pragma once
// A brute-force model of grid rows with contracted runs, and a plain row store, for the
// row-bookkeeping tests and the grid widget tests.

#include "uqzRowModel.h"

#include <algorithm>
#include <map>
#include <random>
#include <vector>

struct TPlainRow {
    int TypeID = 0;
    int Top = 0;
    qint16 Level = 0;
    quint16 Group = 0;
};

// Rows in a vector, heights per type.
class TPlainRows : public IRowSource {
public:
    std::vector<TPlainRow> Rows;
    std::map<int, int> Heights;
    int RunningTop = 0;

    void Add(int typeID, qint16 level, quint16 group)
    {
        Rows.push_back(TPlainRow{typeID, RunningTop, level, group});
        RunningTop += Heights.at(typeID);
    }
    int RowCount() const override { return int(Rows.size()); }
    int RowTypeID(int i) const override { return Rows[size_t(i)].TypeID; }
    int RowTop(int i) const override { return Rows[size_t(i)].Top; }
    qint16 RowLevel(int i) const override { return Rows[size_t(i)].Level; }
    quint16 RowGroup(int i) const override { return Rows[size_t(i)].Group; }
    int TypeHeight(int typeID) const override { return Heights.at(typeID); }
};

// The model keeps the set of ranges by first row and derives everything else by brute force,
// from the tree itself rather than from the walks of the real bookkeeping.
class TGridModel {
public:
    struct Range {
        int Parent, First, Last;
        quint16 Group;
        qint16 Level;
        bool operator==(const Range&) const = default;
    };

    explicit TGridModel(const IRowSource& rows) : rows_(rows) {}

    std::map<int, Range> Ranges; // by First; changed through the operations below only

    void Clear()
    {
        Ranges.clear();
        ++version_;
    }

    int N() const { return rows_.RowCount(); }
    int Height(int i) const { return rows_.TypeHeight(rows_.RowTypeID(i)); }

    int SubtreeEnd(int p) const
    {
        int e = p + 1;
        while (e < N() && rows_.RowLevel(e) > rows_.RowLevel(p))
            ++e;
        return e;
    }

    bool Hidden(int i) const
    {
        Refresh();
        return hidden_[size_t(i)];
    }

    std::vector<int> Visible() const
    {
        std::vector<int> out;
        for (int i = 0; i < N(); ++i)
            if (!Hidden(i))
                out.push_back(i);
        return out;
    }

    bool HasChildren(int p) const { return p + 1 < N() && rows_.RowLevel(p + 1) > rows_.RowLevel(p); }

    void Contract(int p, quint16 group, bool recursive)
    {
        AddRuns(p, group, recursive);
        ++version_;
    }

    void Expand(int p, quint16 group, bool recursive)
    {
        std::vector<Range> gone;
        for (const auto& [first, r] : Ranges)
            if (r.Parent == p && (group == 0 || r.Group == group))
                gone.push_back(r);
        ++version_;
        for (const Range& r : gone) {
            Ranges.erase(r.First);
            if (recursive)
                for (auto it = Ranges.begin(); it != Ranges.end();)
                    it = it->first >= r.First && it->first <= r.Last ? Ranges.erase(it) : std::next(it);
        }
    }

    void ContractLevel(qint16 level, quint16 group, bool recursive)
    {
        std::vector<int> parents;
        for (int i = 0; i + 1 < N(); ++i)
            if (rows_.RowLevel(i) == level && HasChildren(i))
                parents.push_back(i);
        for (int p : parents)
            Contract(p, group, recursive);
    }

    void ExpandLevel(qint16 level, quint16 group, bool recursive)
    {
        if (recursive && level <= 0 && group == 0) {
            Ranges.clear();
            ++version_;
            return;
        }
        std::vector<int> parents;
        for (const auto& [first, r] : Ranges)
            if (r.Level == level + 1 && (parents.empty() || parents.back() != r.Parent))
                parents.push_back(r.Parent);
        for (int p : parents)
            Expand(p, group, recursive);
    }

    bool IsContracted(int p, quint16 group) const
    {
        for (const auto& [first, r] : Ranges)
            if (r.Parent == p && (group == 0 || r.Group == group))
                return true;
        return false;
    }

    // Scroll position of a row: the heights of the visible rows before it.
    int ScrollPosOf(int i) const
    {
        Refresh();
        return pos_[size_t(i)];
    }

    // Height of the hidden rows above raw pixel Y, a row that Y cuts with its part above Y.
    qint64 HiddenHeightAbove(int y) const
    {
        qint64 s = 0;
        for (int i = 0; i < N(); ++i)
            if (Hidden(i) && rows_.RowTop(i) < y)
                s += std::min<qint64>(Height(i), qint64(y) - rows_.RowTop(i));
        return s;
    }

    qint64 VisibleHeight() const
    {
        qint64 s = 0;
        for (int i : Visible())
            s += Height(i);
        return s;
    }

    int LastVisible() const
    {
        const auto v = Visible();
        return v.empty() ? -1 : v.back();
    }

    // The first row of the last full page, -1 when not even the last row fits.
    int LastPageRow(int clientHeight) const
    {
        const auto v = Visible();
        int total = 0, row = -1;
        for (auto it = v.rbegin(); it != v.rend(); ++it) {
            total += Height(*it);
            if (total > clientHeight)
                break;
            row = *it;
        }
        return row;
    }

    void Capacity(int topIndex, int clientHeight, int& capacity, int& visibleRows) const
    {
        capacity = 0;
        visibleRows = 0;
        int total = 0;
        for (int i : Visible()) {
            if (i < topIndex)
                continue;
            total += Height(i);
            if (total > clientHeight) {
                if (capacity > 0)
                    visibleRows = i - topIndex;
                return;
            }
            ++capacity;
        }
        if (capacity > 0)
            visibleRows = LastVisible() - topIndex + 1;
    }

    int IndexAtScrollPos(int y, bool roundUp) const
    {
        const auto v = Visible();
        for (int i : v)
            if (ScrollPosOf(i) == y)
                return i;
        if (roundUp) {
            for (int i : v)
                if (ScrollPosOf(i) > y)
                    return i;
            return v.empty() ? 0 : v.back();
        }
        int best = 0;
        for (int i : v)
            if (ScrollPosOf(i) < y)
                best = i;
        return best;
    }

private:
    void AddRuns(int p, quint16 group, bool recursive)
    {
        const qint16 level = qint16(rows_.RowLevel(p) + 1);
        const int end = SubtreeEnd(p);
        std::vector<int> children;
        for (int i = p + 1; i < end; ++i)
            if (rows_.RowLevel(i) == level)
                children.push_back(i);
        size_t k = 0;
        while (k < children.size()) {
            size_t j = k;
            const quint16 g = rows_.RowGroup(children[k]);
            while (j + 1 < children.size() && rows_.RowGroup(children[j + 1]) == g)
                ++j;
            if (GroupMatches(group, g)) {
                const Range r{p, children[k], SubtreeEnd(children[j]) - 1, g, level};
                Ranges.emplace(r.First, r);
                if (recursive)
                    for (int i = r.First; i <= r.Last; ++i)
                        if (HasChildren(i))
                            AddRuns(i, 0, true);
            }
            k = j + 1;
        }
    }

    // Hidden flags and scroll positions, recomputed from the ranges when they changed.
    void Refresh() const
    {
        if (version_ == cached_ && int(hidden_.size()) == N())
            return;
        cached_ = version_;
        hidden_.assign(size_t(N()), false);
        for (const auto& [first, r] : Ranges)
            for (int i = r.First; i <= r.Last; ++i)
                hidden_[size_t(i)] = true;
        pos_.assign(size_t(N()), 0);
        int s = 0;
        for (int i = 0; i < N(); ++i) {
            pos_[size_t(i)] = s;
            if (!hidden_[size_t(i)])
                s += Height(i);
        }
    }

    const IRowSource& rows_;
    int version_ = 0; // of the ranges
    mutable int cached_ = -1;
    mutable std::vector<bool> hidden_;
    mutable std::vector<int> pos_;
};

// A random row tree: events at level 0 with home (1) and away (2) children at level 1, some with
// nested level-2 rows, the odd child in a group above 255, and row types by level.
inline void RandomGridRows(TPlainRows& rows, std::mt19937& rng, int events)
{
    rows.Heights = {{1, 30}, {2, 20}, {3, 15}, {4, 25}};
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int e = 0; e < events; ++e) {
        rows.Add(pick(4) == 0 ? 4 : 1, 0, 0);
        for (quint16 side : {quint16(1), quint16(2)}) {
            const int kids = pick(4);
            for (int k = 0; k < kids; ++k) {
                const quint16 g = pick(10) == 0 ? quint16(300) : side;
                rows.Add(2, 1, g);
                const int grand = pick(3) == 0 ? 1 + pick(3) : 0;
                for (int q = 0; q < grand; ++q)
                    rows.Add(3, 2, quint16(1 + pick(2)));
            }
        }
    }
}
