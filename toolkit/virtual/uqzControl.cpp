/*
 * Shows a long list of rows with few widgets: a row is a record in FItems, and only the rows that
 * fit the client panel borrow a frame from a pool kept per row type. AddItem records a row, LayOut
 * works out how many fit and binds them to frames through Window (slot to row index), and
 * UpdateScrollbar matches the bar to the result. Keys, wheel, scroll bar and resizing change
 * FTopIndex or FSelected and then lay out again. Bits in FUpdateState tell the layout what is
 * going on, so they must be set before it runs. Frames and Window slots have to be given back
 * before the rows behind them go.
 */
#include "uqzControl.h"

#include "uqzGlobals.h"
#include "uqzWidgets.h"

#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// ---- helpers ----

int VirtualBorderWidth(TFrameStyleEx style)
{
    switch (style) {
    case TFrameStyleEx::fsNone:
        return 0;
    case TFrameStyleEx::fsFlat:
    case TFrameStyleEx::fsLowered:
    case TFrameStyleEx::fsStatus:
    case TFrameStyleEx::fsPopup:
    case TFrameStyleEx::fsFlatRounded:
        return 1;
    case TFrameStyleEx::fsGroove:
    case TFrameStyleEx::fsBump:
    case TFrameStyleEx::fsButtonDown:
    case TFrameStyleEx::fsRaised:
    case TFrameStyleEx::fsButtonUp:
    case TFrameStyleEx::fsFlatBold:
        return 2;
    }
    // Reached only by a value outside the cases above. The border setters call this function for
    // that throw alone.
    throw Exception(QStringLiteral("Invalid BorderStyle"));
}

namespace {

// Clears a state flag on every way out of a scope.
class TStateFlag {
public:
    TStateFlag(TVirtualState& state, TVirtualState flag) : state_(state), flag_(flag) { state_ |= flag_; }
    // The flag is not counted: of two nested scopes with the same flag, the inner one clears it
    // for both.
    ~TStateFlag() { state_ &= TVirtualState(~flag_); }
    TStateFlag(const TStateFlag&) = delete;
    TStateFlag& operator=(const TStateFlag&) = delete;

private:
    TVirtualState& state_;
    TVirtualState flag_;
};

}  // namespace

// The control's keyboard focus target: keys, characters and wheel turns go to the control,
// and nothing typed ever lands in the edit.
class TVirtualHiddenEdit : public QLineEdit {
public:
    TVirtualHiddenEdit(TCustomVirtualControl* control) : QLineEdit(control), control_(control)
    {
        setFrame(false);
        // Without size it takes no room and gets no clicks, yet as a visible child it can still
        // hold the keyboard focus.
        setFixedSize(0, 0);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { control_->EditKeyDown(event); }
    void keyReleaseEvent(QKeyEvent* event) override { control_->EditKeyUp(event); }
    void wheelEvent(QWheelEvent* event) override
    {
        // EditWheel answers false when the edit lacks the focus. The ignored event then travels up
        // to the parent, as Qt does with wheel events.
        if (!control_->EditWheel(event))
            event->ignore();
    }
    // Accepted without calling the base class, so composed text does not get into the edit either.
    void inputMethodEvent(QInputMethodEvent* event) override { event->accept(); }

private:
    TCustomVirtualControl* control_;
};

// ---- TBasePanel ----

TBasePanel::TBasePanel(QWidget* parent) : QWidget(parent) {}

void TBasePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // May be empty: the control hooks it after making the panel and empties it again in its
    // destructor.
    if (OnResize)
        OnResize();
}

// ---- construction ----

TCustomVirtualControl::TCustomVirtualControl(QWidget* parent) : QFrame(parent), FPaintLock(this)
{
    resize(200, 100);
    // The window colour, as every control with a colour role has it, so that recolouring
    // reaches what is painted.
    SetControlColour(this, 0xFFFFFF);

    FEdit = new TVirtualHiddenEdit(this);
    FEdit->move(0, 0);
    // Focus given to the control lands on the edit, whose handlers call back into EditKeyDown,
    // EditKeyUp and EditWheel.
    setFocusProxy(FEdit);

    // The container fills the space inside the borders and holds the client panel and the scroll
    // bar side by side. Bound frames are children of the client panel.
    FContainer = new QWidget(this);
    FClientPanel = new TBasePanel(FContainer);
    FClientPanel->OnResize = [this] { ClientResized(); };

    // Frames out of the visible set wait here, hidden, instead of becoming windows of their own.
    FHolder = new QWidget(this);
    FHolder->setObjectName(QStringLiteral("FrameHolder"));
    FHolder->hide();

    // There are no rows yet, so a ClientResized started from here stops at CanLayOut.
    ArrangeParts();
    WatchAncestors();
}

TCustomVirtualControl::~TCustomVirtualControl()
{
    // Set before anything is taken apart: the layout and the event calls test it and do nothing
    // from now on. OnReleaseData is the exception, since the rows' data must still be given back.
    FDestroying = true;
    FClientPanel->OnResize = nullptr;
    for (int t = int(FTypes.size()) - 1; t >= 0; --t) {
        DoneFrameData(t);
        auto& frames = FTypes[t]->Frames;
        // Frames are children of the client panel or the holder. Deleting one takes it off its
        // parent, so Qt does not delete it a second time with that parent.
        for (int f = int(frames.size()) - 1; f >= 0; --f)
            delete frames[f];
        frames.clear();
    }
    // Deleted on its own: only this class's release step is left to run.
    ReleaseItems();
}

// Makes one connection for each widget above the control. The old ones are dropped first, since
// the chain has changed when the control gets a new parent.
void TCustomVirtualControl::WatchAncestors()
{
    for (const QMetaObject::Connection& c : FAncestorWatch)
        disconnect(c);
    FAncestorWatch.clear();
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        FAncestorWatch.push_back(connect(w, &QObject::destroyed, this, [this](QObject* gone) { AncestorGoing(gone); }));
}

// Gone is looked up in the present chain of parents, so a watched widget that no longer holds the
// control does not empty it.
void TCustomVirtualControl::AncestorGoing(QObject* Gone)
{
    // A widget announces its end before it deletes its children, so the control is still whole
    // here: its rows go now, through every release step of its class, and the control calls
    // out no more. Of all the widgets above it, the outermost that goes tells it first, while
    // the ones in between are still whole too.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w == Gone) {
            FDestroying = true;
            FSelected = -1;
            // Window holds indices into FItems, so it is emptied before the rows go.
            Window.clear();
            ReleaseItems();
            return;
        }
}

// Unlike Clear, this unloads no frames. It leaves FItems empty, so when the destructor calls it
// after AncestorGoing no row is released twice.
void TCustomVirtualControl::ReleaseItems()
{
    // The frames may be gone already: their items only forget them.
    for (int i = int(FItems.size()) - 1; i >= 0; --i) {
        FItems[i].Frame = nullptr;
        DoReleaseData(FItems[i]);
    }
    FItems.clear();
}

bool TCustomVirtualControl::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        WatchAncestors();
    return QFrame::event(event);
}

// ---- parts and geometry ----

int TCustomVirtualControl::BorderWidth() const
{
    // The two borders lie one inside the other, so their widths add up: fsGroove with fsFlat gives
    // 2 + 1 = 3 pixels on each side.
    return VirtualBorderWidth(FBorderInner) + VirtualBorderWidth(FBorderOuter);
}

void TCustomVirtualControl::ArrangeParts()
{
    // With a control of 200 x 100 and two borders of 1 pixel, b is 2 and the inner area 196 x 96.
    // A bar 16 wide then sits at x = 180 and the client panel gets 180 x 96.
    const int b = BorderWidth();
    const QRect inner = rect().adjusted(b, b, -b, -b);
    FContainer->setGeometry(inner);
    const int barWidth = FScrollbarControl ? FScrollbarControl->width() : 0;
    if (FScrollbarControl)
        FScrollbarControl->setGeometry(inner.width() - barWidth, 0, barWidth, inner.height());
    const QSize old = FClientPanel->size();
    FClientPanel->setGeometry(0, 0, std::max(0, inner.width() - barWidth), std::max(0, inner.height()));
    // A hidden panel gets its resize event only when shown; the rows must follow now.
    if (FClientPanel->size() != old && !FClientPanel->isVisible())
        ClientResized();
}

void TCustomVirtualControl::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    ArrangeParts();
}

void TCustomVirtualControl::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const int outer = VirtualBorderWidth(FBorderOuter);
    const int inner = VirtualBorderWidth(FBorderInner);
    if (outer + inner == 0)
        return;
    QPainter p(this);
    auto ring = [&p](QRect r, int width, const QColor& c) {
        for (int i = 0; i < width; ++i) {
            p.setPen(c);
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the
            // right and bottom edges are pulled in to stay inside r.
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
    };
    const QColor grey(0x80, 0x80, 0x80);
    ring(rect(), outer, grey);
    ring(rect().adjusted(outer, outer, -outer, -outer), inner, grey.lighter(130));
}

void TCustomVirtualControl::SetBorderInner(TFrameStyleEx Value)
{
    // Called for its check only: an invalid style throws here, before the old border is given up.
    VirtualBorderWidth(Value);
    FBorderInner = Value;
    ArrangeParts();
    update();
}

void TCustomVirtualControl::SetBorderOuter(TFrameStyleEx Value)
{
    VirtualBorderWidth(Value);
    FBorderOuter = Value;
    ArrangeParts();
    update();
}

bool TCustomVirtualControl::TabStop() const
{
    return (FEdit->focusPolicy() & Qt::TabFocus) != 0;
}

void TCustomVirtualControl::SetTabStop(bool Value)
{
    // The edit's focus policy is the only place this setting is stored: StrongFocus contains the
    // TabFocus bit that TabStop reads, ClickFocus does not.
    FEdit->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

QColor TCustomVirtualControl::Color() const
{
    return ToQColor(ControlColour(this));
}

void TCustomVirtualControl::SetColor(const QColor& Value)
{
    SetControlColour(this, FromQColor(Value));
}

// The lock is released before the control hides. Once VisibleFlag is false, LockPaint returns at
// once, and the unlocks still to come would no longer reach the lock.
void TCustomVirtualControl::setVisible(bool visible)
{
    // A control about to vanish never keeps itself frozen, however deep the lock was.
    if (!visible && VisibleFlag(this))
        FPaintLock.Release();
    QFrame::setVisible(visible);
}

void TCustomVirtualControl::LockPaint(bool Lock)
{
    // The control's own flag, as the frames have it: a parent hidden meanwhile must not keep
    // a lock from being released.
    if (!VisibleFlag(this))
        return;
    if (Lock)
        FPaintLock.Lock();
    else
        FPaintLock.Unlock();
}

int TCustomVirtualControl::FrameWidth() const
{
    // Worked out from the control's width and the row count, not from the client panel: LayOut
    // runs before UpdateScrollbar, so the bar may not have its new width yet. FCapacity must be up
    // to date, which CalcVisible sees to.
    int w = width() - 2 * BorderWidth();
    auto* self = const_cast<TCustomVirtualControl*>(this);
    if (FScrollbar == sbAlways || (FScrollbar == sbAsNeeded && self->Count() > FCapacity))
        w -= ScrollbarWidth;
    return w;
}

// ---- frame pool ----

TFrameData* TCustomVirtualControl::FindFrameData(qint32 TypeID) const
{
    // FTypes is kept sorted by TypeID. The search stops at the first type not below the wanted
    // one, so the match must still be tested: with types 1 and 5, a search for 3 stops at 5 and
    // gives null.
    auto it = std::lower_bound(FTypes.begin(), FTypes.end(), TypeID,
                               [](const std::unique_ptr<TFrameData>& d, qint32 id) { return d->TypeID < id; });
    return (it != FTypes.end() && (*it)->TypeID == TypeID) ? it->get() : nullptr;
}

TFrameData& TCustomVirtualControl::EnsureFrameData(qint32 TypeID)
{
    if (TFrameData* found = FindFrameData(TypeID))
        return *found;
    // Held by pointer, so a TFrameData reference such as the one AddItem keeps stays valid when
    // later types shift the entries of FTypes.
    auto data = std::make_unique<TFrameData>();
    data->TypeID = TypeID;
    InitFrameData(*data);
    auto it = std::lower_bound(FTypes.begin(), FTypes.end(), TypeID,
                               [](const std::unique_ptr<TFrameData>& d, qint32 id) { return d->TypeID < id; });
    // Kept as a number because the insert makes the iterator invalid.
    const auto at = it - FTypes.begin();
    FTypes.insert(it, std::move(data));
    TFrameData& inserted = *FTypes[at];
    try {
        // The first frame of a type is made at once to learn the type's row height.
        NewFrame(inserted);
    } catch (...) {
        // A type whose first frame fails is taken out again, so it does not stay behind without a
        // height and the next row of that type starts afresh. DoneFrameData runs while the entry
        // still has its index.
        DoneFrameData(int(at));
        FTypes.erase(FTypes.begin() + at);
        throw;
    }
    return *FTypes[at];
}

TVirtualFrame* TCustomVirtualControl::NewFrame(TFrameData& FrameData)
{
    ++FFrameCounter;
    TVirtualFrame* frame = CreateFrame(FrameData.TypeID);
    frame->Callback = [this](TVirtualFrame* sender, int id) { FrameEventHandler(sender, id); };
    frame->setObjectName(QStringLiteral("vf%1").arg(FFrameCounter));
    frame->InUse = false;
    // A new frame waits in the holder until a layout binds it to a row.
    DetachFrame(frame);
    // The flag stays set until the next LayOut has finished, and makes that layout place every
    // frame it binds.
    Include(vsFrameCreated);
    FrameData.Frames.push_back(frame);
    // The type's height is that of its newest frame. CalcVisible divides by it and AddItem adds it
    // up for the rows' tops.
    FrameData.Height = frame->height();
    return frame;
}

TVirtualFrame* TCustomVirtualControl::AcquireFrame(qint32 TypeID)
{
    TFrameData& data = EnsureFrameData(TypeID);
    TVirtualFrame* frame = nullptr;
    // A free frame already on the client panel is preferred, as it needs no change of parent. Next
    // comes any free frame, and a new one is made only when all are in use.
    for (TVirtualFrame* f : data.Frames)
        if (!f->InUse && FrameAttached(f)) {
            frame = f;
            break;
        }
    if (!frame)
        for (TVirtualFrame* f : data.Frames)
            if (!f->InUse) {
                frame = f;
                break;
            }
    if (!frame)
        frame = NewFrame(data);
    // Marked at once, so that the next slot of the same layout cannot be given this frame too.
    frame->InUse = true;
    return frame;
}

bool TCustomVirtualControl::FrameAttached(const TVirtualFrame* Frame) const
{
    return Frame->parentWidget() == FClientPanel;
}

void TCustomVirtualControl::AttachFrame(TVirtualFrame* Frame)
{
    // setParent hides a widget, so the frame has to be shown again afterwards.
    Frame->setParent(FClientPanel);
    Frame->show();
}

void TCustomVirtualControl::DetachFrame(TVirtualFrame* Frame)
{
    // Changes the parent only. InUse and the row's Frame pointer are left for ReleaseVisibleItems
    // to clear.
    if (Frame->parentWidget() != FHolder)
        Frame->setParent(FHolder);
}

void TCustomVirtualControl::ReleaseVisibleItems(int Low, int High)
{
    // Low and High are slots of Window, not row numbers. Both are clamped, so an empty Window or a
    // range outside it releases nothing.
    Low = std::max(Low, 0);
    High = std::min(High, int(Window.size()) - 1);
    for (int s = High; s >= Low; --s) {
        TVirtualItem& item = FItems[Window[s]];
        if (item.Frame) {
            // The unload step runs while the row still has its frame, so a handler can read back
            // what the frame holds. The frame then stays on the client panel, where AcquireFrame
            // looks first.
            DoUnloadFrame(item);
            item.Frame->InUse = false;
            item.Frame = nullptr;
        }
    }
}

void TCustomVirtualControl::DetachFrames(int Low, int High)
{
    // Unlike in ReleaseVisibleItems, a High past the last slot is not clamped: the whole call does
    // nothing.
    if (High >= int(Window.size()))
        return;
    for (int s = std::max(Low, 0); s <= High; ++s)
        if (TVirtualFrame* f = FItems[Window[s]].Frame)
            DetachFrame(f);
}

TVirtualFrame* TCustomVirtualControl::CreateFrame(qint32)
{
    TVirtualFrame* frame = nullptr;
    DoCreateFrame(frame);
    if (!frame)
        throw Exception(QStringLiteral("A frame was not created in the OnCreateFrame event."));
    return frame;
}

void TCustomVirtualControl::DoCreateFrame(TVirtualFrame*& Frame)
{
    if (!OnCreateFrame)
        throw Exception(QStringLiteral("The OnCreateFrame event must be handled."));
    OnCreateFrame(this, Frame);
}

void TCustomVirtualControl::InitFrameData(TFrameData&) {}
void TCustomVirtualControl::DoneFrameData(int) {}

// ---- items ----

void TCustomVirtualControl::Add(void* Data)
{
    AddItem(0, 0, 0, Data);
}

void TCustomVirtualControl::AddItem(qint32 TypeID, qint16 Level, quint16 Group, void* Data)
{
    // Makes a layout started below place its frames and hold back painting until they are bound.
    TStateFlag adding(FUpdateState, vsAdding);
    TFrameData& data = EnsureFrameData(TypeID);
    ++data.ItemCount;
    TVirtualItem item;
    item.TypeID = TypeID;
    // The pointer is kept as given and not deleted by this class. The row is handed to
    // OnReleaseData when the list lets go of it.
    item.Data = Data;
    item.Level = Level;
    item.Group = Group;
    // Tops are running sums of the heights before the row: after rows of 20 and 30 pixels the
    // third row has Top 50.
    item.Top = FRunningTop;
    FRunningTop += data.Height;
    FItems.push_back(item);
    // Between BeginUpdate and EndUpdate rows are only recorded, and EndUpdate lays them out once.
    // Otherwise a layout runs only for a row that fits: with room for five rows, the sixth (index
    // 5) touches only the scroll bar.
    if (!Has(vsUpdating)) {
        if (IsItemOnScreen(ItemCount() - 1))
            LayOut();
        UpdateScrollbar();
    }
}

TVirtualItem& TCustomVirtualControl::GetItem(int Index)
{
    if (Index < 0 || Index >= ItemCount())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[Index];
}

int TCustomVirtualControl::Count() { return ItemCount(); }
int TCustomVirtualControl::LastIndex() { return ItemCount() - 1; }
int TCustomVirtualControl::ScrollMax() { return ItemCount() - 1; }
int TCustomVirtualControl::PageSize() { return FCapacity; }
int TCustomVirtualControl::ScrollPosition() { return FTopIndex; }
int TCustomVirtualControl::PageCount() { return FVisibleRows; }
// The top row that puts the last row at the bottom: with 30 rows and 10 visible, 29 - 10 + 1 = 20.
// An empty list gives 0.
int TCustomVirtualControl::MaxTopIndex() { return LastIndex() - FVisibleRows + 1; }
int TCustomVirtualControl::TopToScrollPos(int Top) { return Top; }
int TCustomVirtualControl::SpareRows() { return 0; }
// Index goes by reference because callers expect, on a false answer, to find it on the far end of
// the hidden run. Here no row is hidden.
bool TCustomVirtualControl::ItemVisible(int&, bool) { return true; }

int TCustomVirtualControl::PixelToRelative(int Y)
{
    // Turns a Y measured from the top of the list into one measured from the first row shown: with
    // rows of 20 pixels and top row 3 (Top 60), 75 becomes 15.
    return FTopIndex < ItemCount() ? Y - FItems[FTopIndex].Top : Y;
}

int TCustomVirtualControl::VisibleCount()
{
    CalcVisible();
    return FCapacity;
}

void TCustomVirtualControl::SetUniformHeights(bool Value)
{
    // Going from variable to uniform heights drops all rows, their data released. The other way
    // round they stay.
    if (!FUniformHeights && Value)
        Clear();
    FUniformHeights = Value;
}

// ---- layout ----

bool TCustomVirtualControl::CanLayOut() const
{
    return !FTypes.empty() && !FItems.empty() && !FDestroying;
}

void TCustomVirtualControl::CalcVisible()
{
    if (FItems.empty()) {
        FCapacity = 0;
    } else {
        // A frame designed without height would fit without end; count it as one pixel.
        const int rowHeight = std::max(FTypes.front()->Height, 1);
        // Counts whole rows by the height of the first type: a panel of 105 pixels with rows of 20
        // takes 5, or 3 when there are just 3 rows. A row exists only after its type was added, so
        // FTypes has a front here.
        FCapacity = std::min(FClientPanel->height() / rowHeight, ItemCount());
    }
    FVisibleRows = FCapacity;
}

bool TCustomVirtualControl::IsItemOnScreen(int Index)
{
    CalcVisible();
    // False for index -1, so callers may pass FSelected without testing for no selection.
    return FTopIndex <= Index && Index < FTopIndex + FVisibleRows;
}

void TCustomVirtualControl::LayOut()
{
    if (!CanLayOut())
        return;
    CalcVisible();
    if (FUniformHeights)
        BindUniformWindow();
    else
        LayOutVariable();
    // The selected look goes on last, over the plain contents the layout has just loaded.
    if (IsItemOnScreen(FSelected))
        DoLoadSelected();
    Exclude(vsFrameCreated);
    // Paints at once instead of waiting for the event loop, unless updates are switched off.
    if (isVisible() && updatesEnabled())
        repaint();
}

void TCustomVirtualControl::BindUniformWindow()
{
    // On a plain scroll the frames on the panel keep their places and are just loaded with other
    // rows. They are moved only when rows were added, a frame was made or the size changed.
    const bool placing = Has(vsAdding | vsFrameCreated | vsResizing);
    const bool lock = Has(vsAdding | vsFrameCreated);
    if (lock)
        LockPaint(true);
    // The unlock sits in a destructor so that a handler that throws while loading a row does not
    // leave the painting locked.
    struct Unlock {
        TCustomVirtualControl* c;
        bool on;
        ~Unlock()
        {
            if (on)
                c->LockPaint(false);
        }
    } unlock{this, lock};

    // Must come before Window is resized, because the frames are found through the old slots.
    ReleaseVisibleItems(0, int(Window.size()) - 1);
    // Near the end fewer rows are left than fit: 30 rows, top row 28 and room for 10 give 2 slots.
    const int slots = std::clamp(std::min(FCapacity, ItemCount() - FTopIndex), 0, ItemCount());
    Window.resize(slots);
    for (int s = 0; s < slots; ++s)
        Window[s] = FTopIndex + s;
    const int width = FrameWidth();
    for (int s = 0; s < slots; ++s) {
        TVirtualItem& item = FItems[Window[s]];
        TVirtualFrame* frame = AcquireFrame(item.TypeID);
        item.Frame = frame;
        // The frame may still carry another row, so it is reset before it is loaded. The show step
        // comes last, when the frame is in place.
        DoResetFrame(item);
        DoLoadFrame(item);
        const bool attached = FrameAttached(frame);
        if (placing || !attached) {
            // The frame's place is the distance between the two tops: with rows of 20 pixels and
            // top row 3, row 5 lies at 100 - 60 = 40.
            frame->setGeometry(0, item.Top - FItems[FTopIndex].Top, width, frame->height());
            if (!attached)
                AttachFrame(frame);
        }
        DoShowFrame(item);
    }
}

void TCustomVirtualControl::ReleaseScrolledOut()
{
    // Works on the Window of the layout before the scroll. With 10 slots, going from top row 5 to
    // 8 frees slots 0 to 2, and from 8 to 5 slots 7 to 9. A move of 10 or more frees them all.
    const int d = FTopIndex - FPrevTopIndex;
    const int n = int(Window.size());
    if (std::abs(d) >= n)
        ReleaseVisibleItems(0, n - 1);
    else if (d < 0)
        ReleaseVisibleItems(n + d + SpareRows(), n - 1);
    else if (d > 0)
        ReleaseVisibleItems(0, d - 1);
}

void TCustomVirtualControl::FireShowScrollbar()
{
    if (OnShowScrollbar && !FDestroying)
        OnShowScrollbar(this);
}

void TCustomVirtualControl::UpdateScrollbar()
{
    if (!CanLayOut())
        return;
    CalcVisible();
    const bool needed = Count() > FCapacity;
    if (needed != FScrollNeeded) {
        // Stored before the event, so a handler that gets back here sees no further change and the
        // event does not repeat.
        FScrollNeeded = needed;
        FireShowScrollbar();
    }
    if (!FScrollbarControl)
        return;
    FScrollbarControl->setEnabled(needed);
    const int barWidth = (needed || FScrollbar == sbAlways) ? ScrollbarWidth : 0;
    if (FScrollbarControl->width() != barWidth) {
        // The width is set before ArrangeParts, which can come back here through ClientResized.
        // That inner call finds the width already right and goes no further.
        FScrollbarControl->setFixedWidth(barWidth);
        ArrangeParts();
    }
    if (needed) {
        const QSignalBlocker block(FScrollbarControl);
        // The bar's range counts positions, so the last page starts at its maximum.
        const int max = ScrollMax();
        // With 30 rows and a page of 10, max is 29 and top is 20, the same as MaxTopIndex.
        const int page = std::max(PageSize(), 1);
        const int top = std::max(0, max - page + 1);
        if (max > FScrollbarControl->pageStep()) {
            FScrollbarControl->setRange(0, top);
            FScrollbarControl->setPageStep(page);
        } else {
            FScrollbarControl->setPageStep(page);
            FScrollbarControl->setRange(0, top);
        }
        // Set after the range, since a slider cuts its value to the range it has at that moment.
        FScrollbarControl->setValue(ScrollPosition());
        FScrollbarControl->setSingleStep(1);
    }
}

void TCustomVirtualControl::SyncScrollbar()
{
    if (!FScrollbarControl)
        return;
    const QSignalBlocker block(FScrollbarControl);
    // Reads the position the list really has, so the bar is also right after a step that DoScroll
    // refused or shortened.
    FScrollbarControl->setValue(ScrollPosition());
}

void TCustomVirtualControl::SetScrollbar(TScrollbarType Value)
{
    FScrollbar = Value;
    if (Value == sbNone) {
        if (FScrollbarControl) {
            delete FScrollbarControl;
            // Cleared before the event and ArrangeParts, both of which would otherwise meet a
            // deleted bar.
            FScrollbarControl = nullptr;
            FScrollNeeded = false;
            FireShowScrollbar();
        }
    } else if (!FScrollbarControl) {
        FScrollbarControl = new QScrollBar(Qt::Vertical, FContainer);
        FScrollbarControl->setEnabled(false);
        // A click on the bar leaves the keyboard focus with the edit.
        FScrollbarControl->setFocusPolicy(Qt::NoFocus);
        // This signal comes when the slider position has moved but the value has not followed yet,
        // so ScrollbarAction can still correct the position.
        connect(FScrollbarControl, &QScrollBar::actionTriggered, this,
                [this](int action) { ScrollbarAction(action); });
        connect(FScrollbarControl, &QScrollBar::sliderReleased, this, [this] { ScrollbarReleased(); });
        FScrollbarControl->show();
    }
    if (FScrollbarControl)
        FScrollbarControl->setFixedWidth(Value == sbAlways ? ScrollbarWidth : 0);
    ArrangeParts();
}

void TCustomVirtualControl::ScrollbarAction(int Action)
{
    int code = scPosition;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd: code = scLineDown; break;
    case QAbstractSlider::SliderSingleStepSub: code = scLineUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = scPageDown; break;
    case QAbstractSlider::SliderPageStepSub: code = scPageUp; break;
    case QAbstractSlider::SliderToMinimum: code = scTop; break;
    case QAbstractSlider::SliderToMaximum: code = scBottom; break;
    case QAbstractSlider::SliderMove: code = scTrack; break;
    default: break;
    }
    // DoScroll takes the position by reference and may lower it to the last full page. The slider
    // is then put back to match.
    int pos = FScrollbarControl->sliderPosition();
    DoScroll(code, pos);
    if (pos != FScrollbarControl->sliderPosition())
        FScrollbarControl->setSliderPosition(pos);
}

void TCustomVirtualControl::ScrollbarReleased()
{
    int pos = FScrollbarControl->sliderPosition();
    DoScroll(scEndScroll, pos);
    if (pos != FScrollbarControl->sliderPosition())
        FScrollbarControl->setSliderPosition(pos);
}

void TCustomVirtualControl::ClientResized()
{
    if (FDestroying)
        return;
    TStateFlag resizing(FUpdateState, vsResizing);
    if (!CanLayOut())
        return;
    CalcVisible();
    // When the panel grows at the end of the list, the top row moves up to fill it: with 30 rows
    // and top row 20, room for 15 instead of 10 makes the top row 15.
    const int maxTop = std::max(MaxTopIndex(), 0);
    if (FTopIndex > maxTop) {
        FTopIndex = maxTop;
        // Keep the stored position in step, or a later scroll to it would be taken as no move.
        FScrollPos = ScrollPosition();
    }
    // Takes the frames of slots that no longer fit off the panel. This must come before the
    // release, which clears the Frame pointers they are found by.
    DetachFrames(FCapacity, int(Window.size()) - 1);
    ReleaseVisibleItems(FCapacity, int(Window.size()) - 1);
    LayOut();
    UpdateScrollbar();
    const int width = FrameWidth();
    // A later scroll may take up a free frame that is still on the panel without setting its
    // geometry, so idle frames get the new width now.
    for (const auto& data : FTypes)
        for (TVirtualFrame* f : data->Frames)
            if (!f->InUse)
                f->resize(width, f->height());
    FPrevTopIndex = FTopIndex;
}

// ---- scrolling ----

void TCustomVirtualControl::DoScroll(int, int& ScrollPos)
{
    // A negative position, an empty list and the position already shown are refused, with
    // ScrollPos left as it was.
    if (ScrollPos < 0 || !CanLayOut() || ScrollPos == FScrollPos)
        return;
    CalcVisible();
    // The caller sees the cut value: with 30 rows and 10 visible, a request for 25 comes back as
    // 20.
    ScrollPos = std::min(ScrollPos, std::max(MaxTopIndex(), 0));
    FTopIndex = ScrollPos;
    LayOut();
    // Moved on only after the layout, so that during it the two indices still tell how far the
    // list was scrolled.
    FPrevTopIndex = FTopIndex;
    FScrollPos = ScrollPos;
}

void TCustomVirtualControl::ScrollTo(int Index)
{
    if (Index < 0)
        Index = 0;
    DoScroll(scPosition, Index);
    if (FScrollbarControl) {
        const QSignalBlocker block(FScrollbarControl);
        FScrollbarControl->setValue(Index);
    }
}

// ---- update brackets, reload, clear ----

void TCustomVirtualControl::BeginUpdate()
{
    LockPaint(true);
    // This is a flag, not a counter: the first EndUpdate ends the update, however many times
    // BeginUpdate was called.
    Include(vsUpdating);
}

void TCustomVirtualControl::EndUpdate()
{
    if (!Has(vsUpdating))
        LockPaint(false);
    Exclude(vsUpdating);
    {
        // Rows may have come or gone since the last layout, and this flag makes the layout set the
        // place of every frame again.
        TStateFlag adding(FUpdateState, vsAdding);
        struct Unlock {
            TCustomVirtualControl* c;
            ~Unlock() { c->LockPaint(false); }
        } unlock{this};
        LayOut();
        UpdateScrollbar();
    }
}

void TCustomVirtualControl::Reload()
{
    TStateFlag reloading(FUpdateState, vsReloading);
    // Loads all shown rows anew, which is how NavUp and NavDown refresh the rows after a change of
    // selection.
    LayOut();
    UpdateScrollbar();
}

void TCustomVirtualControl::ResetState()
{
    FScrollPos = 0;
    FPrevTopIndex = 0;
    FCapacity = 0;
    FVisibleRows = 0;
    FRunningTop = 0;
    FTopIndex = 0;
    FSelected = -1;
    // An update in progress outlives the reset, so Clear may be called between BeginUpdate and
    // EndUpdate. The other flags are dropped.
    FUpdateState = Has(vsUpdating) ? TVirtualState(vsUpdating) : TVirtualState(0);
}

void TCustomVirtualControl::BeforeClear() {}

void TCustomVirtualControl::Clear()
{
    LockPaint(true);
    struct Unlock {
        TCustomVirtualControl* c;
        ~Unlock() { c->LockPaint(false); }
    } unlock{this};

    // Done while the rows still exist, because the old row gets its plain look back. A handler may
    // refuse the change; ResetState removes the selection in any case.
    SetSelected(-1);
    BeforeClear();
    // As in ClientResized, detaching comes first, since the release forgets which frame a row had.
    DetachFrames(0, int(Window.size()) - 1);
    ReleaseVisibleItems(0, int(Window.size()) - 1);
    Window.clear();
    ResetState();
    // Types and their frames stay in the pool for the next filling; just the row counts start
    // again.
    for (const auto& data : FTypes)
        data->ItemCount = 0;
    for (int i = int(FItems.size()) - 1; i >= 0; --i)
        DoReleaseData(FItems[i]);
    FItems.clear();
    FItems.shrink_to_fit();
    if (FScrollbarControl) {
        FScrollbarControl->setEnabled(false);
        if (FScrollbar != sbAlways && FScrollbarControl->width() != 0) {
            FScrollbarControl->setFixedWidth(0);
            ArrangeParts();
        }
    }
}

int TCustomVirtualControl::IndexOfFrame(TVirtualFrame* Frame)
{
    for (int s = 0; s < int(Window.size()); ++s)
        if (FItems[Window[s]].Frame == Frame)
            return FTopIndex + s;
    return -1;
}

// ---- the Do steps ----

void TCustomVirtualControl::FireItemEvent(const TVirtualEvent& Event, const TVirtualItem& Item)
{
    // Once going, nothing is called out but the rows' release (which does not come here).
    if (Event && !FDestroying)
        Event(this, Item);
}

void TCustomVirtualControl::DoAfterSelected()
{
    if (OnAfterSelected && !FDestroying)
        OnAfterSelected(this);
}

void TCustomVirtualControl::DoLoadFrame(TVirtualItem& Item)
{
    FireItemEvent(OnLoadFrame, Item);
}

void TCustomVirtualControl::DoResetFrame(TVirtualItem& Item)
{
    FireItemEvent(OnResetFrame, Item);
}

void TCustomVirtualControl::DoShowFrame(TVirtualItem& Item)
{
    FireItemEvent(OnShowFrame, Item);
}

void TCustomVirtualControl::DoUnloadFrame(TVirtualItem& Item)
{
    FireItemEvent(OnUnloadFrame, Item);
}

void TCustomVirtualControl::DoReleaseData(TVirtualItem& Item)
{
    if (OnReleaseData)
        OnReleaseData(this, Item);
}

void TCustomVirtualControl::DoLoadSelected()
{
    if (OnLoadSelected && !FDestroying && FSelected >= 0 && FSelected < ItemCount())
        OnLoadSelected(this, FItems[FSelected]);
}

bool TCustomVirtualControl::DoBeforeSelected(int NewIndex)
{
    // Without a handler the change is allowed.
    bool allow = true;
    if (OnBeforeSelected && !FDestroying)
        OnBeforeSelected(this, NewIndex, allow);
    return allow;
}

// ---- selection ----

void TCustomVirtualControl::SetSelected(int NewIndex)
{
    // During an update the new rows are not laid out, so only clearing the selection is accepted.
    if (Has(vsUpdating) && NewIndex >= 0)
        throw Exception(QStringLiteral("Selected cannot be set during update."));
    if (!DoBeforeSelected(NewIndex))
        return;
    // The row losing the selection is loaded again as a plain one, while FSelected still names it.
    // A row off the screen has no frame to refresh.
    if (FSelected >= 0 && FSelected < ItemCount() && IsItemOnScreen(FSelected)) {
        TVirtualItem& old = FItems[FSelected];
        DoResetFrame(old);
        DoLoadFrame(old);
    }
    // An index past the end selects the last row: 35 in a list of 30 becomes 29. In an empty list
    // the result is -1.
    FSelected = std::clamp(NewIndex, -1, ItemCount() - 1);
    if (FSelected >= 0) {
        if (IsItemOnScreen(FSelected))
            DoLoadSelected();
        DoAfterSelected();
    }
}

// ---- frame events ----

void TCustomVirtualControl::FrameEventHandler(TVirtualFrame* Sender, int EventID)
{
    if (FDestroying)
        return;
    if (EventID != VirtualFrameEvent::Focus && EventID != VirtualFrameEvent::Select && !OnFrameEvent)
        return;
    // Just the frames bound to rows are searched, so an event from an idle frame in the pool is
    // dropped.
    for (int s = 0; s < int(Window.size()); ++s) {
        TVirtualItem& item = FItems[Window[s]];
        if (item.Frame == Sender) {
            DoFrameEvent(item, Window[s], EventID);
            // Leaves at once, because the handler may have changed Window or the rows.
            return;
        }
    }
}

void TCustomVirtualControl::DoFrameEvent(TVirtualItem& Item, int ItemIndex, int EventID)
{
    switch (EventID) {
    case VirtualFrameEvent::Focus:
        FEdit->setFocus(Qt::OtherFocusReason);
        if (OnFocus)
            OnFocus(this);
        break;
    case VirtualFrameEvent::Select:
        SetSelected(ItemIndex);
        break;
    default:
        if (OnFrameEvent)
            OnFrameEvent(this, Item, ItemIndex, EventID);
        break;
    }
}

// ---- keys and wheel ----

void TCustomVirtualControl::EditKeyDown(QKeyEvent* Event)
{
    int key = Event->key();
    const Qt::KeyboardModifiers shift = Event->modifiers();
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
    const TScrollType saved = FScrollType;
    // With Ctrl held, the keys of a list that normally scrolls move the selection instead, for
    // this one key press.
    if (FScrollType == stNormal && (shift & Qt::ControlModifier))
        FScrollType = stSelection;
    struct Restore {
        TScrollType& t;
        TScrollType v;
        ~Restore() { t = v; }
    } restore{FScrollType, saved};
    if (key == Qt::Key_Escape) {
        SetSelected(-1);
    } else {
        static const std::pair<int, int> keys[] = {
            {Qt::Key_PageUp, VirtualNavigate::PageUp}, {Qt::Key_PageDown, VirtualNavigate::PageDown},
            {Qt::Key_End, VirtualNavigate::End},       {Qt::Key_Home, VirtualNavigate::Home},
            {Qt::Key_Up, VirtualNavigate::Up},         {Qt::Key_Down, VirtualNavigate::Down}};
        for (const auto& [k, direction] : keys)
            if (k == key)
                Navigate(direction);
    }
    // The character of the key reaches the owner but never the edit.
    if (OnKeyPress && !Event->text().isEmpty()) {
        QChar c = Event->text().at(0);
        OnKeyPress(this, c);
    }
    Event->accept();
}

void TCustomVirtualControl::EditKeyUp(QKeyEvent* Event)
{
    int key = Event->key();
    if (OnKeyUp)
        OnKeyUp(this, key, Event->modifiers());
    FEdit->clear();
    Event->accept();
}

bool TCustomVirtualControl::HasKeyFocus() const
{
    // Asks for the window's focus widget rather than hasFocus, so the answer stays true while the
    // window is not the active one.
    return FEdit->window()->focusWidget() == FEdit;
}

bool TCustomVirtualControl::EditWheel(QWheelEvent* Event)
{
    if (!HasKeyFocus())
        return false;
    const int delta = Event->angleDelta().y();
    Event->accept();
    // A sideways turn is no step at all.
    if (delta == 0)
        return true;
    // One event is one step, whatever its size: deltas of 120 and 240 both move by a single row.
    Navigate(delta > 0 ? VirtualNavigate::Up : VirtualNavigate::Down);
    if (OnMouseWheel)
        OnMouseWheel(this, delta > 0);
    return true;
}

void TCustomVirtualControl::wheelEvent(QWheelEvent* event)
{
    // Turns over the rows arrive here, not at the edit that has the focus.
    if (!EditWheel(event))
        QFrame::wheelEvent(event);
}

// ---- navigation ----

void TCustomVirtualControl::Navigate(int Direction)
{
    switch (Direction) {
    case VirtualNavigate::Up: NavUp(); break;
    case VirtualNavigate::Down: NavDown(); break;
    case VirtualNavigate::PageUp: NavPageUp(); break;
    case VirtualNavigate::PageDown: NavPageDown(); break;
    case VirtualNavigate::Home: NavHome(); break;
    case VirtualNavigate::End: NavEnd(); break;
    default: break;
    }
}

int TCustomVirtualControl::ShownFrom(int Index, bool Forward)
{
    // With rows 4 to 6 hidden, going forward from 4 gives 7 and going back from 6 gives 3. Where
    // the list ends before a shown row is found, the answer is -1.
    if (Index < 0 || Index >= ItemCount())
        return -1;
    // A hidden run leaves Index on its far end; the row after it is shown.
    if (!ItemVisible(Index, Forward))
        Index += Forward ? 1 : -1;
    return Index >= 0 && Index < ItemCount() ? Index : -1;
}

int TCustomVirtualControl::TopShowingLast(int Index)
{
    // With 10 rows visible, row 14 comes last when the top row is 5. The result can be negative
    // near the start, which ScrollTo raises to 0.
    return Index - (FVisibleRows - 1);
}

// The selection steps over rows the grid hides: a selected row that is not shown would be no
// selection the member could see.

void TCustomVirtualControl::NavUp()
{
    if (FScrollType == stSelection) {
        const int prior = FSelected > 0 ? ShownFrom(FSelected - 1, false) : -1;
        if (prior >= 0) {
            SetSelected(prior);
            // ScrollTo lays out the rows itself; a selection that stays on the screen needs the
            // Reload instead.
            if (!IsItemOnScreen(FSelected))
                ScrollTo(FSelected);
            else
                Reload();
        }
    } else {
        int pos = FScrollPos - 1;
        DoScroll(scPosition, pos);
        SyncScrollbar();
    }
}

void TCustomVirtualControl::NavDown()
{
    if (FScrollType == stSelection) {
        // With nothing selected FSelected is -1, so the search starts at row 0. Past the last row
        // it gives -1 and the selection stays.
        const int next = ShownFrom(FSelected + 1, true);
        if (next >= 0) {
            SetSelected(next);
            if (!IsItemOnScreen(FSelected))
                ScrollTo(TopShowingLast(FSelected));
            else
                Reload();
        }
    } else {
        int pos = FScrollPos + 1;
        DoScroll(scPosition, pos);
        SyncScrollbar();
    }
}

void TCustomVirtualControl::NavPageUp()
{
    if (FScrollType == stSelection) {
        // With 10 rows visible, a selection at 7 has less than a page above it and goes to the
        // first shown row. From 25 with top row 20, the list scrolls to 10 and row 10 is selected.
        if (FSelected - FVisibleRows < 0) {
            SetSelected(ShownFrom(0, true));
        } else {
            ScrollTo(FTopIndex - PageCount());
            SetSelected(ShownFrom(FTopIndex, true));
        }
        if (!IsItemOnScreen(FSelected))
            ScrollTo(FSelected);
    } else {
        ScrollTo(FTopIndex - FVisibleRows);
    }
}

void TCustomVirtualControl::NavPageDown()
{
    if (FScrollType == stSelection) {
        if (LastIndex() < FSelected + FVisibleRows) {
            SetSelected(LastIndex());
        } else {
            ScrollTo(FTopIndex + FVisibleRows);
            // FTopIndex is read again because ScrollTo may have stopped early at the end. From top
            // row 0 with 10 visible, the list scrolls to 10 and row 19 is selected.
            SetSelected(ShownFrom(FTopIndex + FVisibleRows - 1, false));
        }
        if (!IsItemOnScreen(FSelected))
            ScrollTo(TopShowingLast(FSelected));
    } else {
        ScrollTo(FTopIndex + FVisibleRows);
    }
}

void TCustomVirtualControl::NavHome()
{
    if (FScrollType == stSelection)
        SetSelected(ShownFrom(0, true));
    ScrollTo(0);
}

void TCustomVirtualControl::NavEnd()
{
    if (FScrollType == stSelection)
        SetSelected(LastIndex());
    ScrollTo(MaxTopIndex());
}

// ---- iteration ----

void TCustomVirtualControl::Iterate(const TIterateCallback& Callback, void* Data, int First, int Last, bool Forward)
{
    if (!Callback)
        throw Exception(QStringLiteral("IterateCallback not assigned"));
    Last = std::min(Last, ItemCount() - 1);
    First = std::max(First, 0);
    bool stop = false;
    const int step = Forward ? 1 : -1;
    // Visits hidden rows as well, unlike IterateRange. With the bounds cut to the list, a First
    // above Last makes no call at all.
    for (int i = Forward ? First : Last; i >= First && i <= Last && !stop; i += step)
        Callback(GetItem(i), i, Data, stop);
}

void TCustomVirtualControl::IterateRange(const TIterateCallback& Callback, void* Data, int First, int Last,
                                         bool Forward)
{
    if (!Callback)
        throw Exception(QStringLiteral("IterateCallback not assigned"));
    First = std::max(First, 0);
    Last = std::min(Last, LastIndex());
    bool stop = false;
    const int step = Forward ? 1 : -1;
    for (int i = Forward ? First : Last; i >= First && i <= Last; i += step) {
        // A hidden run leaves i on its far end; the row after it is the next visible one.
        if (!ItemVisible(i, Forward)) {
            // With rows 3 to 5 hidden, going forward, i arrives at 3, is left on 5 and steps to 6,
            // which gets the call. If that step leaves the range, the loop ends.
            i += step;
            if (i < First || i > Last)
                break;
        }
        Callback(GetItem(i), i, Data, stop);
        if (stop)
            break;
    }
}

void TCustomVirtualControl::IterateVisible(const TIterateCallback& Callback, void* Data, bool Forward)
{
    IterateRange(Callback, Data, FTopIndex, FTopIndex + FVisibleRows - 1, Forward);
}

void TCustomVirtualControl::IterateFrames(const TFrameIterateCallback& Callback, void* Data)
{
    if (!Callback)
        throw Exception(QStringLiteral("IterateCallback not assigned"));
    bool stop = false;
    // Goes through the whole pool, idle frames included, so the callback must not assume that a
    // frame shows a row.
    for (const auto& data : FTypes)
        for (TVirtualFrame* f : data->Frames) {
            Callback(f, Data, stop);
            if (stop)
                return;
        }
}

// ---- printing ----

int TCustomVirtualControl::PrintFactor(int PrinterDpi, int ScreenDpi)
{
    if (ScreenDpi <= 0)
        return 1;
    // A printer coarser than the screen still prints the picture, at its own size.
    return std::max(PrinterDpi / ScreenDpi, 1);
}

QRect TCustomVirtualControl::PrintArea(const QMargins& Margins) const
{
    const int bar = FScrollbarControl ? FScrollbarControl->width() : 0;
    // The margins and the scroll bar are left out of the picture: a container of 196 x 96 with
    // margins of 10 and a bar of 16 gives 160 x 76, starting at (10, 10).
    const int w = FContainer->width() - Margins.left() - Margins.right() - bar;
    const int h = FContainer->height() - Margins.top() - Margins.bottom();
    return QRect(Margins.left(), Margins.top(), std::max(w, 0), std::max(h, 0));
}

QRect TCustomVirtualControl::PrintTarget(const QSize& Picture, int FactorX, int FactorY, const QSize& Page)
{
    // A picture of 1000 x 400 at factor 6 is 6000 x 2400. On a page of 4800 x 6800 it shrinks to
    // 4800 x 1920, keeping its shape.
    const QSize scaled(Picture.width() * FactorX, Picture.height() * FactorY);
    if (Page.isEmpty() || (scaled.width() <= Page.width() && scaled.height() <= Page.height()))
        return QRect(QPoint(0, 0), scaled);
    // A maximised list is wider than the page at the whole factor: rather than lose its
    // right-hand columns off the page, the picture shrinks to fit it.
    return QRect(QPoint(0, 0), scaled.scaled(Page, Qt::KeepAspectRatio));
}

QImage TCustomVirtualControl::CaptureList(const QMargins& Margins)
{
    const QRect area = PrintArea(Margins);
    if (area.isEmpty())
        return {};
    // The control's own drawing of the rows, not a copy of the screen, so that nothing lying
    // over the control gets printed with it.
    const qreal ratio = devicePixelRatioF();
    // Made in device pixels and then given the screen's ratio, so the rows keep the full detail of
    // a scaled display while the painter works in widget coordinates.
    QImage picture(area.size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The region's top left corner is drawn at (0, 0), so the margins take no room in the picture.
    FContainer->render(&painter, QPoint(0, 0), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return picture;
}

void TCustomVirtualControl::RenderList(QPainter& Painter, const QMargins& Margins, int FactorX, int FactorY,
                                       const QSize& Page)
{
    const QImage picture = CaptureList(Margins);
    if (picture.isNull())
        return;
    // Uses the size in widget coordinates, so a scaled display adds detail but does not make the
    // print larger.
    const QRect target = PrintTarget(picture.deviceIndependentSize().toSize(), FactorX, FactorY, Page);
    Painter.save();
    // Kept lossless: a printed list is text and thin rules, which JPEG would blur.
    Painter.setRenderHint(QPainter::LosslessImageRendering);
    Painter.drawImage(target, picture);
    Painter.restore();
}

void TCustomVirtualControl::PrintList(const QMargins& Margins, QPrinter& Printer)
{
    if (!PrintJobName.isEmpty())
        Printer.setDocName(PrintJobName);
    // Whole factors only: 600 dpi on a 96 dpi screen gives 6, and 72 dpi gives 0, which
    // PrintFactor raises to 1.
    const int fx = PrintFactor(Printer.logicalDpiX(), logicalDpiX());
    const int fy = PrintFactor(Printer.logicalDpiY(), logicalDpiY());
    QPainter painter;
    if (!painter.begin(&Printer))
        throw Exception(QStringLiteral("The printer could not be started."));
    try {
        // The painter starts at the corner of the page's printable part, which is the printer's size.
        RenderList(painter, Margins, fx, fy, QSize(Printer.width(), Printer.height()));
    } catch (...) {
        // Ends the print job before the failure is passed on to the caller, who owns the printer.
        painter.end();
        throw;
    }
    painter.end();
}

void TCustomVirtualControl::PrintList(const QMargins& Margins)
{
    QPrinter printer(QPrinter::HighResolution);
    PrintList(Margins, printer);
}
