/*
 * Scrolls and lays out rows of different heights. The Geo methods hand the rows to the RowGeometry
 * functions, whose results come back in FTopIndex, FCapacity and FVisibleRows. A scroll request
 * picks the top row in DoScroll; if the top changed, the layout lets surplus frames go, fills
 * Window with the indexes of the rows that fit, then binds and places a frame for each. FCapacity
 * counts shown rows, while FVisibleRows is a span of indexes that includes hidden ones. Both must
 * match FTopIndex before the layout reads them.
 */
#include "uqzList.h"

#include "uqzGlobals.h"

#include <QScrollBar>

#include <algorithm>
#include <map>

TCustomVirtualList::TCustomVirtualList(QWidget* parent) : TCustomVirtualControl(parent)
{
    FUniformHeights = false;
}

void TCustomVirtualList::AddItem(qint32 TypeID, void* Data)
{
    TCustomVirtualControl::AddItem(TypeID, 0, 0, Data);
}

void TCustomVirtualList::DoCreateFrame(qint32 TypeID, TVirtualFrame*& Frame)
{
    if (!OnCreateFrame)
        throw Exception(QStringLiteral("The OnCreateFrame event must be handled."));
    OnCreateFrame(this, TypeID, Frame);
}

TVirtualFrame* TCustomVirtualList::CreateFrame(qint32 TypeID)
{
    // Starts as null so that a handler that leaves the parameter alone is caught by the check
    // below.
    TVirtualFrame* frame = nullptr;
    DoCreateFrame(TypeID, frame);
    if (!frame)
        throw Exception(QStringLiteral("A frame was not created in the OnCreateFrame event."));
    return frame;
}

// ---- geometry ----

int TCustomVirtualList::RowHeight(int Index) const
{
    const TFrameData* data = FindFrameData(FItems[size_t(Index)].TypeID);
    return data ? data->Height : 0;
}

int TCustomVirtualList::IndexOfTop(int Top) const
{
    // Works on raw tops, unlike IndexAtPixel, which the grid overrides to take scroll positions.
    // With tops 0, 20 and 50, Top 50 and Top 30 both give row 2, and a Top past the end is clamped
    // to the last row.
    return RowGeometry::Bisect(ItemCount(), Top, true, [this](int i) { return FItems[size_t(i)].Top; });
}

int TCustomVirtualList::GeoItemCount() const { return ItemCount(); }
// The overridable methods are not const, so the const Geo methods reach them through Self(); that
// way the grid's overrides decide which rows count as visible.
int TCustomVirtualList::GeoLastIndex() const { return Self()->LastIndex(); }
bool TCustomVirtualList::GeoItemVisible(int& index, bool forward) const { return Self()->ItemVisible(index, forward); }
int TCustomVirtualList::GeoRowTop(int index) const { return FItems[size_t(index)].Top; }
// What fits is counted with a row designed without height as one pixel, or such rows would fit
// without end.
int TCustomVirtualList::GeoRowHeight(int index) const { return std::max(RowHeight(index), 1); }
int TCustomVirtualList::GeoTopToScrollPos(int top) const { return Self()->TopToScrollPos(top); }
int TCustomVirtualList::GeoIndexAtPixel(int y, bool roundUp) const { return Self()->IndexAtPixel(y, roundUp); }
int TCustomVirtualList::GeoIndexOfTop(int top) const { return IndexOfTop(top); }
int TCustomVirtualList::GeoClientHeight() const { return ClientPanel()->height(); }

void TCustomVirtualList::CalcVisible()
{
    if (FItems.empty() || FTopIndex >= ItemCount()) {
        FCapacity = 0;
        FVisibleRows = 0;
        return;
    }
    // With a client height of 100 and shown rows of 40 at indexes 0, 4 and 5 (1 to 3 hidden), top
    // 0 gives capacity 2 but a span of 5, the distance to the first row that does not fit.
    RowGeometry::CalcVisible(*this, FTopIndex, FCapacity, FVisibleRows);
}

int TCustomVirtualList::PageSize()
{
    return FItems.empty() ? 0 : RowGeometry::PageSize(*this, FTopIndex);
}

int TCustomVirtualList::ScrollMax()
{
    // Summed in 64 bits by row type, then capped, so a very long list cannot overflow the int
    // result.
    qint64 total = 0;
    for (const auto& data : FTypes)
        total += qint64(data->ItemCount) * data->Height;
    return int(std::min<qint64>(total, INT_MAX));
}

int TCustomVirtualList::ScrollPosition()
{
    return FTopIndex < ItemCount() ? TopToScrollPos(FItems[size_t(FTopIndex)].Top) : 0;
}

int TCustomVirtualList::PageCount()
{
    return RowGeometry::PageCount(*this, FTopIndex);
}

int TCustomVirtualList::TopShowingLast(int Index)
{
    // Rows differ in height and hidden rows take none, so the top is counted back in pixels.
    const int rows = RowGeometry::PageCount(*this, Index + 1);
    // This is the first row of the screen that ends with Index, or -1 if Index itself does not
    // fit. With rows of 40, a height of 100 and Index 5, rows is 2 and the top is 4.
    const int top = Index + 1 - rows;
    // A row taller than the screen is its own top.
    return top < 0 ? Index : top;
}

int TCustomVirtualList::LastFittingTop()
{
    return FItems.empty() ? -1 : RowGeometry::LastFittingTop(*this);
}

int TCustomVirtualList::MaxTopIndex()
{
    const int top = LastFittingTop();
    return top < 0 ? 0 : IndexOfTop(top);
}

int TCustomVirtualList::IndexAtPixel(int Y, bool RoundUp)
{
    return RowGeometry::Bisect(ItemCount(), Y, RoundUp, [this](int i) { return FItems[size_t(i)].Top; });
}

int TCustomVirtualList::SpareRows()
{
    return FCapacity - int(Window.size());
}

void TCustomVirtualList::IterateVisible(const TIterateCallback& Callback, void* Data, bool Forward)
{
    // One row further than the rows that fit: the row cut off at the bottom is included.
    IterateRange(Callback, Data, FTopIndex, FTopIndex + FVisibleRows, Forward);
}

// ---- scrolling ----

void TCustomVirtualList::DoScroll(int ScrollCode, int& ScrollPos)
{
    if (!CanLayOut())
        return;
    CalcVisible();
    // LayOut runs after FTopIndex has moved but before FPrevTopIndex catches up;
    // ReleaseScrolledOut compares the two to learn the direction.
    RowGeometry::DoScroll(*this, TScrollFields{FTopIndex, FPrevTopIndex, FScrollPos, FLastPageTop, FDown},
                          ScrollCode, ScrollPos, PageCount(), FVisibleRows, [this] { LayOut(); });
}

void TCustomVirtualList::ScrollTo(int Index)
{
    if (Count() == 0 || FItems.empty())
        return;
    // LastIndex may be -1, and std::clamp needs an upper bound not below the lower one.
    Index = std::clamp(Index, 0, std::max(LastIndex(), 0));
    // DoScroll rewrites pos to the position it settled on. Near the end that is the last page:
    // with six rows of 40 and a height of 100, ScrollTo(5) makes row 4 the top.
    int pos = TopToScrollPos(FItems[size_t(Index)].Top);
    DoScroll(scPosition, pos);
    SyncScrollbar();
}

// ---- layout ----

void TCustomVirtualList::ReleaseScrolledOut()
{
    // Types of the frames bound now, less those the new screen will use again: what is left
    // over is of no use and goes off the panel.
    std::map<qint32, int> spare;
    // Frames are counted by type because any frame of a type can serve any row of it. If types 1,
    // 1, 2 are bound and the new screen needs 1 and 2, one frame of type 1 is spare.
    for (int index : Window)
        ++spare[FItems[size_t(index)].TypeID];
    if (!Has(vsRebindAll)) {
        IterateRange(
            [&](TVirtualItem& item, int, void*, bool&) {
                auto it = spare.find(item.TypeID);
                if (it != spare.end() && it->second > 0)
                    --it->second;
            },
            nullptr, FTopIndex, FTopIndex + FVisibleRows - 1, true);
    }
    auto drop = [&](int slot) {
        TVirtualItem& item = FItems[size_t(Window[size_t(slot)])];
        auto it = spare.find(item.TypeID);
        if (it == spare.end() || it->second == 0 || !item.Frame)
            return;
        DetachFrame(item.Frame);
        ReleaseVisibleItems(slot, slot);
        --it->second;
    };
    const int n = int(Window.size());
    // Surplus frames are taken first from the end that scrolls away: the bottom slots when moving
    // up, the top slots otherwise. Rows that stay on screen thus tend to keep theirs.
    if (FTopIndex < FPrevTopIndex)
        for (int s = n - 1; s >= 0; --s)
            drop(s);
    else
        for (int s = 0; s < n; ++s)
            drop(s);
    TCustomVirtualControl::ReleaseScrolledOut();
    // Whatever is still bound but no longer on screen lets its frame go (hidden rows between
    // the old and new top make the slot arithmetic above inexact).
    const int first = FTopIndex, last = FTopIndex + FVisibleRows - 1;
    for (int s = n - 1; s >= 0; --s) {
        const int index = Window[size_t(s)];
        if ((index < first || index > last) && FItems[size_t(index)].Frame)
            ReleaseVisibleItems(s, s);
    }
}

void TCustomVirtualList::LayOutVariable()
{
    // The guard unlocks painting even when creating a frame throws.
    LockPaint(true);
    struct Unlock {
        TCustomVirtualList* c;
        ~Unlock() { c->LockPaint(false); }
    } unlock{this};

    ReleaseScrolledOut();
    std::vector<int> slots;
    slots.reserve(size_t(FCapacity));
    IterateRange(
        [&](TVirtualItem&, int index, void*, bool& stop) {
            slots.push_back(index);
            stop = int(slots.size()) >= FCapacity;
        },
        nullptr, FTopIndex, LastIndex(), true);
    // The loop above adds a row before it tests the capacity, so with capacity 0 it still leaves
    // one row to remove.
    if (FCapacity == 0)
        slots.clear();
    Window = slots;
    const bool placing = Has(vsAdding | vsFrameCreated | vsResizing);
    const int width = FrameWidth();
    for (int s = 0; s < int(Window.size()); ++s) {
        TVirtualItem& item = FItems[size_t(Window[size_t(s)])];
        bool isNew = false;
        if (!item.Frame) {
            item.Frame = AcquireFrame(item.TypeID);
            // Reset comes before load, so nothing from the row the frame served before shows
            // through.
            DoResetFrame(item);
            DoLoadFrame(item);
            isNew = true;
        }
        if (Has(vsReloading))
            DoLoadFrame(item);
        TVirtualFrame* frame = item.Frame;
        const int top = PixelToRelative(item.Top);
        const bool attached = FrameAttached(frame);
        // An unattached frame gets its full geometry before it is attached, so it does not appear
        // at an old place; one already on the panel normally just moves.
        if (placing || !attached)
            frame->setGeometry(0, top, width, frame->height());
        else
            frame->move(frame->x(), top);
        if (!attached)
            AttachFrame(frame);
        if (isNew)
            DoShowFrame(item);
    }
    // Tab order follows the slots.
    for (int s = 1; s < int(Window.size()); ++s)
        QWidget::setTabOrder(FItems[size_t(Window[size_t(s - 1)])].Frame, FItems[size_t(Window[size_t(s)])].Frame);
}
