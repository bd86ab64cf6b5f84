/*
 * Puts a row hierarchy on top of the variable-height list: contracted rows stay in FItems with
 * their tops unchanged, while FRanges records which are hidden and corrects counts, positions and
 * heights for the geometry overrides. Outside an update, a contract or expand changes FRanges,
 * lays the window out again and then tells the parent row's frame. Inside an update such requests
 * are queued, and EndUpdate performs them with a single relayout. Fixed header and footer frames
 * are placed around the rows and report through the same event handler as the row frames.
 */
#include "uqzGrid.h"

#include "uqzGlobals.h"

#include <QScrollBar>

#include <algorithm>

void ClearVirtualItem(TVirtualItem& Item)
{
    Item = TVirtualItem{};
}

// FRanges gets the grid itself as its row source and reads type, top, level and group through the
// IRowSource overrides.
TCustomVirtualGrid::TCustomVirtualGrid(QWidget* parent) : TCustomVirtualList(parent), FRanges(*this) {}

// Fixed frames are child widgets of the grid or its container, so Qt would delete them with it;
// borrowed ones must be handed back first.
TCustomVirtualGrid::~TCustomVirtualGrid()
{
    for (TFixed& fixed : FFixed)
        ReturnFixed(fixed);
}

int TCustomVirtualGrid::TypeHeight(int typeID) const
{
    const TFrameData* data = FindFrameData(typeID);
    return data ? data->Height : 0;
}

// ---- hierarchy requests ----

bool TCustomVirtualGrid::HasChildren(int Index)
{
    return FRanges.HasChildren(Index);
}

void TCustomVirtualGrid::NotifyParent(int Index, quint16 Group, bool Contracted)
{
    // Only rows in the window have frames; the window runs in row order.
    if (Window.empty() || Index < Window.front() || Index > Window.back() || Index >= ItemCount())
        return;
    // A row between the window's ends can itself be hidden and so have no frame.
    if (TVirtualFrame* frame = FItems[size_t(Index)].Frame)
        Contracted ? frame->ShowContracted(Group) : frame->ShowExpanded(Group);
}

// Inside an update the request only joins the queue. Otherwise the order matters: the ranges
// change first because the relayout reads them, and the notice comes last because the relayout may
// bind the parent row to a different frame.
void TCustomVirtualGrid::Contract(int Index, quint16 Group, bool Recursive)
{
    if (Has(vsUpdating)) {
        FRanges.Queue(true, Index, Group, Recursive);
        Include(vsContracting);
        return;
    }
    FRanges.ContractNow(Index, Group, Recursive);
    AfterContract();
    NotifyParent(Index, Group, true);
}

// Follows the same path as Contract, but AfterExpand has no top row to correct, since opening rows
// cannot hide it.
void TCustomVirtualGrid::Expand(int Index, quint16 Group, bool Recursive)
{
    if (Has(vsUpdating)) {
        FRanges.Queue(false, Index, Group, Recursive);
        Include(vsExpanding);
        return;
    }
    FRanges.ExpandNow(Index, Group, Recursive);
    AfterExpand();
    NotifyParent(Index, Group, false);
}

void TCustomVirtualGrid::ContractLevel(qint16 Level, quint16 Group, bool Recursive)
{
    // The update makes each Contract below queue its request, so a whole level costs one relayout.
    BeginUpdate();
    try {
        for (int row : FRanges.ContractLevelRows(Level))
            Contract(row, Group, Recursive);
    } catch (...) {
        // The update is closed on failure too, which gives the paint lock back and performs the
        // requests queued before the error.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCustomVirtualGrid::ExpandLevel(qint16 Level, quint16 Group, bool Recursive)
{
    BeginUpdate();
    try {
        if (Recursive && Level <= 0 && Group == 0) {
            // This shortcut does not go through Queue, so it must itself refuse to mix with
            // contracts already waiting.
            if (FRanges.Contracting)
                throw Exception(QStringLiteral("Contracts and expands cannot be performed in the same update"));
            // Everything opens: no walk, and the relayout reloads every frame.
            FRanges.DropAll();
            // No request was queued, so this flag is what makes EndUpdate take the batch path and
            // reach AfterExpand.
            FRanges.Expanding = true;
            Include(vsExpanding);
        } else {
            for (int parent : FRanges.ExpandLevelParents(Level))
                Expand(parent, Group, Recursive);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCustomVirtualGrid::EndUpdate()
{
    if (!FRanges.Contracting && !FRanges.Expanding) {
        TCustomVirtualList::EndUpdate();
        return;
    }
    // With vsUpdating already off there is no batch to perform here, only a paint lock to give
    // back.
    if (!Has(vsUpdating)) {
        LockPaint(false);
        return;
    }
    // Cleared before the work starts, so a Contract or Expand called from here on acts at once
    // instead of joining the queue being emptied.
    Exclude(vsUpdating);
    // Releases the paint lock on every way out, after the relayout, so half-finished layouts are
    // not painted.
    struct Unlock {
        TCustomVirtualGrid* g;
        ~Unlock() { g->LockPaint(false); }
    } unlock{this};
    const bool expanding = FRanges.Expanding;
    try {
        FRanges.PerformQueued(
            [this](const TGridRequest& q, bool contract) { NotifyParent(q.Index, q.Group, contract); });
    } catch (...) {
        // A bad request still leaves the screen showing what the bookkeeping holds.
        Exclude(vsContracting | vsExpanding);
        expanding ? AfterExpand() : AfterContract();
        throw;
    }
    Exclude(vsContracting | vsExpanding);
    if (expanding)
        AfterExpand();
    else
        AfterContract();
}

void TCustomVirtualGrid::AfterContract()
{
    if (!CanLayOut())
        return;
    CalcVisible();
    const int maxTop = MaxTopIndex();
    // Fewer shown rows can put the old top row beyond the last position that still fills the
    // window.
    if (maxTop < FTopIndex) {
        FTopIndex = maxTop;
    } else {
        // If the top row is now hidden, ItemVisible moves i to the end of the hidden run, so i + 1
        // is the next shown row. With rows 4 to 7 hidden and the top at 5, i becomes 7 and the top
        // 8, capped at the last visible row and never below 0.
        int i = FTopIndex;
        if (!ItemVisible(i, true))
            FTopIndex = std::min(i + 1, std::max(LastIndex(), 0));
    }
    Relayout();
}

void TCustomVirtualGrid::AfterExpand()
{
    if (!CanLayOut())
        return;
    Relayout();
}

void TCustomVirtualGrid::Relayout()
{
    // Positions above the top row changed: the stored position follows the top row.
    FPrevTopIndex = FTopIndex;
    FScrollPos = ScrollPosition();
    // Held only for this layout; the guard below clears it even when LayOut throws.
    Include(vsRebindAll);
    struct Done {
        TCustomVirtualGrid* g;
        ~Done() { g->Exclude(vsRebindAll); }
    } done{this};
    LayOut();
    UpdateScrollbar();
    // Idle pooled frames are not bound by the layout, so they get the current width here.
    const int width = FrameWidth();
    for (const auto& data : FTypes)
        for (TVirtualFrame* f : data->Frames)
            if (!f->InUse)
                f->resize(width, f->height());
}

// ---- geometry with hidden rows ----

bool TCustomVirtualGrid::ItemVisible(int& Index, bool Forward)
{
    return FRanges.ItemVisible(Index, Forward);
}

int TCustomVirtualGrid::TopToScrollPos(int Top)
{
    return FRanges.TopToScrollPos(Top);
}

int TCustomVirtualGrid::IndexAtPixel(int Y, bool RoundUp)
{
    return FRanges.IndexAtScrollPos(Y, RoundUp);
}

// Adds up the heights of the visited rows whose Top lies before Y. For rows of height 20 at 40, 60
// and 80 and Y = 70, the first two count and the result is 40; a row starting exactly at Y is left
// out.
int TCustomVirtualGrid::PixelToRelative(int Y)
{
    int top = 0;
    IterateVisible(
        [&](TVirtualItem& item, int index, void*, bool& stop) {
            if (item.Top < Y)
                top += RowHeight(index);
            else
                stop = true;
        },
        nullptr, true);
    return top;
}

int TCustomVirtualGrid::IndexOfFrame(TVirtualFrame* Frame)
{
    for (int index : Window)
        if (FItems[size_t(index)].Frame == Frame)
            return index;
    return -1;
}

int TCustomVirtualGrid::Count()
{
    return ItemCount() - FRanges.HiddenCount();
}

int TCustomVirtualGrid::LastIndex()
{
    return FRanges.LastVisibleIndex();
}

// The list's maximum still includes contracted rows, so their height is taken off.
int TCustomVirtualGrid::ScrollMax()
{
    return int(TCustomVirtualList::ScrollMax() - FRanges.HiddenHeight());
}

void TCustomVirtualGrid::BeforeClear()
{
    FRanges.Reset();
    Exclude(vsContracting | vsExpanding | vsRebuildAll);
}

// Drops queued requests and batch flags without performing them; unlike BeforeClear, it does not
// reset the ranges.
void TCustomVirtualGrid::ResetState()
{
    TCustomVirtualList::ResetState();
    FRanges.Requests().clear();
    FRanges.Contracting = FRanges.Expanding = FRanges.RebuildAll = false;
}

// ---- frame events ----

void TCustomVirtualGrid::FrameEventHandler(TVirtualFrame* Sender, int EventID)
{
    // The order must match the slots of FFixed, because place indexes both.
    static const qint32 pseudo[4] = {VirtualFixedFrame::OuterHeader, VirtualFixedFrame::OuterFooter,
                                     VirtualFixedFrame::Header, VirtualFixedFrame::Footer};
    // The test for a null Sender keeps it from matching an empty slot. Fixed frames belong to no
    // row, so handlers see index -1 and a negative type.
    for (int place = 0; place < 4; ++place)
        if (Sender && FFixed[place].Frame == Sender) {
            TVirtualItem item;
            item.TypeID = pseudo[place];
            item.Frame = Sender;
            item.Top = -1;
            item.Level = -1;
            item.Group = 65535;
            DoFrameEvent(item, -1, EventID);
            return;
        }
    // The event is fired after the walk, not inside it, because a handler may contract or expand
    // and so rebind the rows being walked.
    TVirtualItem* found = nullptr;
    int foundIndex = -1;
    IterateVisible(
        [&](TVirtualItem& item, int index, void*, bool& stop) {
            if (item.Frame == Sender) {
                found = &item;
                foundIndex = index;
                stop = true;
            }
        },
        nullptr, true);
    if (found)
        DoFrameEvent(*found, foundIndex, EventID);
}

// ---- fixed frames ----

void TCustomVirtualGrid::ReturnFixed(TFixed& Fixed)
{
    TVirtualFrame* frame = Fixed.Frame;
    Fixed.Frame = nullptr;
    if (!frame)
        return;
    // The callback captures the grid, so a frame that outlives it must not keep it.
    frame->Callback = nullptr;
    if (Fixed.Owner) {
        frame->hide();
        frame->setParent(Fixed.Owner);
    } else {
        // Nobody else holds it: it goes with the grid.
        delete frame;
    }
    Fixed.Owner = nullptr;
}

void TCustomVirtualGrid::SetFixed(int Place, TVirtualFrame* Frame)
{
    LockPaint(true);
    {
        struct Unlock {
            TCustomVirtualGrid* g;
            ~Unlock() { g->LockPaint(false); }
        } unlock{this};
        TFixed& fixed = FFixed[Place];
        // Setting the same frame again must not delete it.
        if (fixed.Frame && fixed.Frame != Frame)
            delete fixed.Frame.data();
        fixed.Frame = nullptr;
        fixed.Owner = nullptr;
        if (Frame) {
            QWidget* owner = Frame->parentWidget();
            // A frame made directly under the grid or its container has no outside parent to
            // return to, so it is recorded as unowned.
            fixed.Owner = (owner == Container() || owner == this) ? nullptr : owner;
            fixed.Frame = Frame;
            ++FFrameCounter;
            Frame->Callback = [this](TVirtualFrame* sender, int id) { FrameEventHandler(sender, id); };
            Frame->setObjectName(QStringLiteral("vh%1").arg(FFrameCounter));
            // The outer header sits above the container, the others inside it. Qt hides a widget
            // when its parent changes, hence the show that follows.
            Frame->setParent(Place == 0 ? static_cast<QWidget*>(this) : Container());
            Frame->show();
        }
    }
    ArrangeParts();
}

void TCustomVirtualGrid::SetOuterHeader(TVirtualFrame* Frame) { SetFixed(0, Frame); }
void TCustomVirtualGrid::SetHeader(TVirtualFrame* Frame) { SetFixed(2, Frame); }
void TCustomVirtualGrid::SetFooter(TVirtualFrame* Frame) { SetFixed(3, Frame); }

// Works from the outside in: borders, outer header, container, then header, footer, scroll bar and
// client panel within the container. Each fixed frame keeps its own height and takes the full
// width.
void TCustomVirtualGrid::ArrangeParts()
{
    const int b = BorderWidth();
    const QRect inner = rect().adjusted(b, b, -b, -b);
    const int outer = FFixed[0].Frame ? FFixed[0].Frame->height() : 0;
    if (FFixed[0].Frame)
        FFixed[0].Frame->setGeometry(inner.x(), inner.y(), inner.width(), outer);
    Container()->setGeometry(inner.adjusted(0, outer, 0, 0));
    const int cw = Container()->width(), ch = Container()->height();
    const int head = FFixed[2].Frame ? FFixed[2].Frame->height() : 0;
    const int foot = FFixed[3].Frame ? FFixed[3].Frame->height() : 0;
    if (FFixed[2].Frame)
        FFixed[2].Frame->setGeometry(0, 0, cw, head);
    if (FFixed[3].Frame)
        FFixed[3].Frame->setGeometry(0, std::max(0, ch - foot), cw, foot);
    // A container 300 high with a header of 20 and a footer of 30 leaves 250 for rows; the floor
    // of 0 covers a container too small for both.
    const int rows = std::max(0, ch - head - foot);
    QScrollBar* bar = ScrollbarControl();
    const int barWidth = bar ? bar->width() : 0;
    if (bar)
        bar->setGeometry(cw - barWidth, head, barWidth, rows);
    // Qt holds back resize events for hidden widgets, so a size change of a panel not visible is
    // reported by hand.
    const QSize old = ClientPanel()->size();
    ClientPanel()->setGeometry(0, head, std::max(0, cw - barWidth), rows);
    if (ClientPanel()->size() != old && !ClientPanel()->isVisible())
        ClientResized();
}
