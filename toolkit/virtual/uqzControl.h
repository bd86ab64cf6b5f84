#pragma once
// The virtual control: any number of rows shown through a handful of row frames. Items are
// small records kept by the control; frames are made by the owner on demand, pooled per row
// type and bound to an item only while that item is on screen.

#include "uqzRedraw.h"
#include "uqzWidgets.h"
#include "uqzvFrame.h"

#include <QFrame>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QLineEdit;
class QPainter;
class QPrinter;
class QScrollBar;

enum TScrollbarType { sbNone, sbAsNeeded, sbAlways };
enum TScrollType { stNormal, stSelection };

// Border styles of the control's inner and outer border.
enum class TFrameStyleEx {
    fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp,
    fsStatus, fsPopup, fsFlatBold, fsFlatRounded
};
// Pixels a border of the style takes on each side; raises "Invalid BorderStyle" for a value
// outside the styles.
int VirtualBorderWidth(TFrameStyleEx style);

// Scroll codes, as a scroll bar reports them.
enum TScrollCode {
    scLineUp = 0, scLineDown = 1, scPageUp = 2, scPageDown = 3, scPosition = 4, scTrack = 5,
    scTop = 6, scBottom = 7, scEndScroll = 8
};

// Directions of Navigate (4 and 5 are accepted and do nothing).
namespace VirtualNavigate {
constexpr int Up = 0;
constexpr int Down = 1;
constexpr int PageUp = 2;
constexpr int PageDown = 3;
constexpr int Home = 6;
constexpr int End = 7;
}

// UpdateState flags; the grid uses the upper ones.
enum TVirtualStateFlag : quint16 {
    vsAdding = 1 << 0,
    vsUpdating = 1 << 1,
    vsFrameCreated = 1 << 2,
    vsResizing = 1 << 3,
    vsRebindAll = 1 << 4,
    vsExpanding = 1 << 5,
    vsContracting = 1 << 6,
    vsRebuildAll = 1 << 7,
    vsReloading = 1 << 8,
};
using TVirtualState = quint16;

// One row. Only the control changes Frame; the other fields are fixed when the row is added.
struct TVirtualItem {
    qint32 TypeID = 0;
    TVirtualFrame* Frame = nullptr;
    void* Data = nullptr;
    qint32 Top = 0;
    qint16 Level = 0;
    quint16 Group = 0;
};

// One row type in use: its frame pool (creation order), row height and item count.
struct TFrameData {
    qint32 TypeID = 0;
    std::vector<TVirtualFrame*> Frames;
    qint32 Height = 0;
    qint32 ItemCount = 0;
    // Tops of the hidden rows of the type; made and dropped by the grid's hooks only.
    std::unique_ptr<std::vector<qint32>> Hidden;
};

// The panel that holds the row frames; it only reports its resizing.
class TBasePanel : public QWidget {
    Q_OBJECT
public:
    explicit TBasePanel(QWidget* parent = nullptr);
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class TCustomVirtualControl : public QFrame {
    Q_OBJECT
public:
    using TCreateFrameEvent = std::function<void(TCustomVirtualControl* Sender, TVirtualFrame*& Frame)>;
    using TVirtualEvent = std::function<void(TCustomVirtualControl* Sender, TVirtualItem Item)>;
    using TAllowEvent = std::function<void(TCustomVirtualControl* Sender, int NewIndex, bool& Allow)>;
    using TNotifyEvent = std::function<void(TCustomVirtualControl* Sender)>;
    using TFrameEvent =
        std::function<void(TCustomVirtualControl* Sender, TVirtualItem Item, int ItemIndex, int EventID)>;
    using TKeyEvent = std::function<void(TCustomVirtualControl* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(TCustomVirtualControl* Sender, QChar& Key)>;
    using TMouseWheelEvent = std::function<void(TCustomVirtualControl* Sender, bool WheelUp)>;
    using TIterateCallback = std::function<void(TVirtualItem& Item, int Index, void* Data, bool& Stop)>;
    using TFrameIterateCallback = std::function<void(TVirtualFrame* Frame, void* Data, bool& Stop)>;

    // Width of the vertical scroll bar.
    static constexpr int ScrollbarWidth = 17;

    explicit TCustomVirtualControl(QWidget* parent = nullptr);
    ~TCustomVirtualControl() override;

    // ---- events (assigned by the owner) ----
    TCreateFrameEvent OnCreateFrame;
    TVirtualEvent OnLoadFrame, OnLoadSelected, OnReleaseData, OnResetFrame, OnShowFrame, OnUnloadFrame;
    TAllowEvent OnBeforeSelected;
    TNotifyEvent OnAfterSelected, OnFocus, OnShowScrollbar;
    TFrameEvent OnFrameEvent;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;

    // ---- virtual operations ----
    virtual void Add(void* Data);
    virtual void AddItem(qint32 TypeID, qint16 Level, quint16 Group, void* Data);
    virtual void ResetState();
    virtual void CalcVisible();
    virtual void IterateRange(const TIterateCallback& Callback, void* Data, int First, int Last, bool Forward);
    virtual void ScrollTo(int Index);
    virtual void SetUniformHeights(bool Value);
    virtual int PageCount();
    virtual int PixelToRelative(int Y);
    virtual TVirtualItem& GetItem(int Index);
    virtual int ScrollMax();
    virtual int PageSize();
    virtual int ScrollPosition();
    // True when row Index is shown; otherwise moves Index to the last hidden row of the run in
    // the direction of travel.
    virtual bool ItemVisible(int& Index, bool Forward);
    virtual int MaxTopIndex();
    virtual int TopToScrollPos(int Top);
    virtual int SpareRows();
    virtual int Count();
    virtual int LastIndex();
    virtual void BeginUpdate();
    virtual void Clear();
    virtual void EndUpdate();
    virtual void Iterate(const TIterateCallback& Callback, void* Data, int First, int Last, bool Forward);
    virtual void IterateFrames(const TFrameIterateCallback& Callback, void* Data);
    virtual void IterateVisible(const TIterateCallback& Callback, void* Data, bool Forward);
    // Prints the rows as shown, one picture on one page of the default printer.
    virtual void PrintList(const QMargins& Margins);
    virtual void Reload();
    virtual void Navigate(int Direction);
    virtual bool IsItemOnScreen(int Index);
    virtual int IndexOfFrame(TVirtualFrame* Frame);

    // The same print on a printer of the caller's choosing.
    void PrintList(const QMargins& Margins, QPrinter& Printer);
    // Draws the printed area's picture into Painter from (0, 0), scaled by the two factors; with
    // a Page given (its size from that corner), fitted into it as PrintTarget says.
    void RenderList(QPainter& Painter, const QMargins& Margins, int FactorX, int FactorY, const QSize& Page = {});
    // The rows as shown in the printed area, pixel for pixel.
    QImage CaptureList(const QMargins& Margins);
    // The part of the container that PrintList prints, in container coordinates.
    QRect PrintArea(const QMargins& Margins) const;
    // Printer dots per screen pixel: the integer quotient, never below 1.
    static int PrintFactor(int PrinterDpi, int ScreenDpi);
    // Where a picture of Picture pixels lands on a page whose printable part is Page dots, from
    // its corner: scaled by the whole factors while that fits, else as large as fits with its
    // proportions kept, so that no column falls off the page.
    static QRect PrintTarget(const QSize& Picture, int FactorX, int FactorY, const QSize& Page);
    // The name the print job carries; none when empty.
    QString PrintJobName;

    // ---- plain operations and properties ----
    int ItemCount() const { return int(FItems.size()); }
    int VisibleCount();
    void LockPaint(bool Lock);
    int PaintLockCount() const { return FPaintLock.Count(); }

    int Selected() const { return FSelected; }
    void SetSelected(int NewIndex);
    int TopIndex() const { return FTopIndex; }
    int Capacity() const { return FCapacity; }
    int VisibleRows() const { return FVisibleRows; }
    int CurrentScrollPos() const { return FScrollPos; }
    bool UniformHeights() const { return FUniformHeights; }
    bool ScrollNeeded() const { return FScrollNeeded; }
    TVirtualState UpdateState() const { return FUpdateState; }
    int FrameCounter() const { return FFrameCounter; }
    int TypeCount() const { return int(FTypes.size()); }
    const TFrameData& FrameData(int Index) const { return *FTypes.at(Index); }

    TScrollbarType Scrollbar() const { return FScrollbar; }
    void SetScrollbar(TScrollbarType Value);
    TScrollType ScrollType() const { return FScrollType; }
    void SetScrollType(TScrollType Value) { FScrollType = Value; }
    TFrameStyleEx BorderInner() const { return FBorderInner; }
    void SetBorderInner(TFrameStyleEx Value);
    TFrameStyleEx BorderOuter() const { return FBorderOuter; }
    void SetBorderOuter(TFrameStyleEx Value);
    bool TabStop() const;
    void SetTabStop(bool Value);
    // The control's place in the Tab order among the controls beside it; its hidden edit is
    // what takes the keyboard.
    int TabOrder() const { return ::TabOrder(this); }
    void SetTabOrder(int Value) { ::SetTabOrder(this, Value); }
    QColor Color() const;
    void SetColor(const QColor& Value);

    // The parts, for owners that place things beside them and for tests.
    QWidget* Container() const { return FContainer; }
    TBasePanel* ClientPanel() const { return FClientPanel; }
    QScrollBar* ScrollbarControl() const { return FScrollbarControl; }
    QLineEdit* HiddenEdit() const { return FEdit; }
    // Keeps frames that are out of the visible set; never shown.
    QWidget* FrameHolder() const { return FHolder; }

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    // ---- overridable steps (each Do step fires its On event when assigned) ----
    virtual void DoAfterSelected();
    virtual void BeforeClear();
    virtual void DoneFrameData(int Index);
    virtual void DoCreateFrame(TVirtualFrame*& Frame);
    virtual void FrameEventHandler(TVirtualFrame* Sender, int EventID);
    virtual void DoFrameEvent(TVirtualItem& Item, int ItemIndex, int EventID);
    virtual void ReleaseScrolledOut();
    virtual void DoLoadFrame(TVirtualItem& Item);
    virtual void DoResetFrame(TVirtualItem& Item);
    virtual void DoShowFrame(TVirtualItem& Item);
    virtual void DoUnloadFrame(TVirtualItem& Item);
    virtual void DoReleaseData(TVirtualItem& Item);
    virtual void DoLoadSelected();
    virtual void InitFrameData(TFrameData& FrameData);
    virtual void DoScroll(int ScrollCode, int& ScrollPos);
    virtual bool DoBeforeSelected(int NewIndex);
    virtual TVirtualFrame* CreateFrame(qint32 TypeID);
    // The layout of rows of differing heights; the uniform control has none.
    virtual void LayOutVariable() {}
    // The top row from which the rows down to Index fill the screen, Index the last of them.
    virtual int TopShowingLast(int Index);

    // ---- machinery for derived lists ----
    // Places the container, the scroll bar and the client panel; the grid adds its fixed frames.
    virtual void ArrangeParts();
    bool CanLayOut() const;
    void LayOut();
    void BindUniformWindow();
    void UpdateScrollbar();
    // Sets the bar's position without reporting it back as a scroll.
    void SyncScrollbar();
    void ClientResized();
    int FrameWidth() const;
    int BorderWidth() const;
    TFrameData* FindFrameData(qint32 TypeID) const;
    TFrameData& EnsureFrameData(qint32 TypeID);
    TVirtualFrame* NewFrame(TFrameData& FrameData);
    TVirtualFrame* AcquireFrame(qint32 TypeID);
    void ReleaseVisibleItems(int Low, int High);
    void DetachFrames(int Low, int High);
    bool FrameAttached(const TVirtualFrame* Frame) const;
    void AttachFrame(TVirtualFrame* Frame);
    void DetachFrame(TVirtualFrame* Frame);
    void Include(TVirtualState Flags) { FUpdateState |= Flags; }
    void Exclude(TVirtualState Flags) { FUpdateState &= TVirtualState(~Flags); }
    bool Has(TVirtualState Flags) const { return (FUpdateState & Flags) != 0; }
    // Index when that row is shown, else the nearest shown row beyond it in the direction of
    // travel; -1 when there is none (Index outside the rows included).
    int ShownFrom(int Index, bool Forward);

    // Key, character and wheel input arriving at the hidden edit.
    void EditKeyDown(QKeyEvent* Event);
    void EditKeyUp(QKeyEvent* Event);
    bool EditWheel(QWheelEvent* Event);
    bool HasKeyFocus() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // ---- state ----
    std::vector<std::unique_ptr<TFrameData>> FTypes;  // sorted by TypeID
    std::vector<TVirtualItem> FItems;                 // row order, so also sorted by Top
    std::vector<int> Window;                          // item indexes bound to frames, slot 0 first
    int FTopIndex = 0;
    int FPrevTopIndex = 0;
    int FScrollPos = 0;
    int FCapacity = 0;
    int FVisibleRows = 0;
    int FSelected = -1;
    qint32 FRunningTop = 0;
    bool FUniformHeights = true;
    bool FScrollNeeded = false;
    int FFrameCounter = 0;
    TVirtualState FUpdateState = 0;
    TRedrawLock FPaintLock;
    TScrollbarType FScrollbar = sbNone;
    TScrollType FScrollType = stNormal;
    TFrameStyleEx FBorderInner = TFrameStyleEx::fsNone;
    TFrameStyleEx FBorderOuter = TFrameStyleEx::fsFlat;

private:
    friend class TVirtualHiddenEdit;
    // Every row's release step, from the last row to the first; the rows are gone after.
    void ReleaseItems();
    // The control's rows go while it is still whole: when a widget above it starts to go.
    void WatchAncestors();
    void AncestorGoing(QObject* Gone);
    void ScrollbarAction(int Action);
    void ScrollbarReleased();
    void FireShowScrollbar();
    void FireItemEvent(const TVirtualEvent& Event, const TVirtualItem& Item);
    void NavUp();
    void NavDown();
    void NavPageUp();
    void NavPageDown();
    void NavHome();
    void NavEnd();

    QWidget* FContainer = nullptr;
    TBasePanel* FClientPanel = nullptr;
    QScrollBar* FScrollbarControl = nullptr;
    QLineEdit* FEdit = nullptr;
    QWidget* FHolder = nullptr;
    // Set once the control is going (its own end or a widget above it going): it lays out
    // nothing and calls out to no event any more, but the rows' release.
    bool FDestroying = false;
    std::vector<QMetaObject::Connection> FAncestorWatch;
};

// The control as screens place it.
class TVirtualControl final : public TCustomVirtualControl {
    Q_OBJECT
public:
    explicit TVirtualControl(QWidget* parent = nullptr) : TCustomVirtualControl(parent) {}
};
