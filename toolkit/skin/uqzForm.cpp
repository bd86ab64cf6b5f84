/*
 * Builds a borderless window out of picture strips and does the work of a title bar and border
 * itself: moving, resizing, maximising and shrinking to a mini-bar. BindPicture and
 * BindStatusPicture store on a widget what a press or double click there means; eventFilter reads
 * that, starts the drag and feeds later moves and the release to it. Maximising and mini mode
 * share the saved bounds and barFromMaximized_, so the order of steps in those methods matters.
 * Derived forms supply size limits and further cursors through virtual methods.
 */
#include "uqzForm.h"

#include "uqzPainter.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cstring>

// ---- work area ----

namespace {
// Held in a function so that it is constructed on first use, even during static initialisation.
// Empty means that the screen is asked.
std::function<QRect(const QWidget*)>& WorkAreaSource()
{
    static std::function<QRect(const QWidget*)> source;
    return source;
}

const char* const BindProperty = "kestranoSkinBind";       // 1 guarded drag, 2 status drag
const char* const DblClickProperty = "kestranoSkinDblClick";
}

// Tries the installed source, then the window's screen, then the primary one. With no screen at
// all the result is an invalid rectangle, which callers have to expect.
QRect WorkArea(const QWidget* window)
{
    if (WorkAreaSource())
        return WorkAreaSource()(window);
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void SetWorkAreaSource(std::function<QRect(const QWidget*)> source)
{
    WorkAreaSource() = std::move(source);
}

// Has to run before the application object is created, since Qt reads the variable there. A
// platform chosen in the environment or on the command line wins.
void PreferX11Platform(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i)
        if (argv[i] && (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
                        std::strncmp(argv[i], "-platform=", 10) == 0))
            return;
    // Qt tries the list in order. Wayland does not let a client place its own top-level windows,
    // which dragging and the mini-bar here do.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

// ---- skin picture ----

TSkinImage::TSkinImage(QWidget* parent, TAlign align, int size, int dragMode, bool stretch)
    : QWidget(parent), stretch_(stretch), dragMode_(dragMode)
{
    resize(size, size);
    SetAlign(this, align);
}

void TSkinImage::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void TSkinImage::SetStretch(bool on)
{
    stretch_ = on;
    update();
}

void TSkinImage::paintEvent(QPaintEvent*)
{
    // Without a picture nothing is painted and the parent shows through.
    if (picture_.isNull())
        return;
    QPainter p(this);
    if (stretch_)
        p.drawPixmap(rect(), picture_);
    else
        p.drawPixmap(0, 0, picture_);
}

// ---- the window base ----

TMainForm::TMainForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Main Form"));
    SetControlColour(this, SystemButtonFace());
    resize(366, 352);
    const QRect wa = WorkArea(this);
    // Centres the window: 366 by 352 in a work area of 1920 by 1040 at 0, 0 lands at 777, 344.
    if (wa.isValid())
        move(wa.left() + (wa.width() - width()) / 2, wa.top() + (wa.height() - height()) / 2);

    auto panel = [this](TAlign align, int size) {
        auto* p = new TBufferPanel(this);
        p->SetBorderOuter(fsNone);
        p->SetDoubleBuffered(true);
        p->resize(size, size);
        SetAlign(p, align);
        return p;
    };
    // Aligned children of one kind are stacked in the order they join: the bottom-most first.
    pnlTop = panel(alTop, 3);
    pnlBar = panel(alTop, 32);
    pnlBottom = panel(alBottom, 4);
    pnlStatus = panel(alBottom, 14);
    pnlLeft = panel(alLeft, 10);
    pnlRight = panel(alRight, 10);

    using I = TSkinImage;
    imgTopLeft = AddPicture(pnlTop, alLeft, 10, I::dmMove, false);
    imgTopRight = AddPicture(pnlTop, alRight, 10, I::dmRight, false);
    imgTop = AddPicture(pnlTop, alClient, 10, I::dmMove, true);

    imgBarLeft = AddPicture(pnlBar, alLeft, 10, I::dmMove, false);
    imgLeftRepeat = AddPicture(pnlBar, alLeft, 10, I::dmMove, true);
    imgCaptionLeft = AddPicture(pnlBar, alLeft, 10, I::dmMove, false);
    imgCaptionRepeat = AddPicture(pnlBar, alLeft, 182, I::dmMove, true);
    imgCaptionRight = AddPicture(pnlBar, alLeft, 10, I::dmMove, false);
    imgBarRight = AddPicture(pnlBar, alRight, 10, I::dmRight, false);
    imgRightRepeat = AddPicture(pnlBar, alClient, 10, I::dmMove, true);
    imgRightRepeat->setMinimumWidth(10);
    imgLeftRepeat->setMinimumWidth(10);

    lblCaption = new TLabel(QStringLiteral("Form Caption"), pnlBar);
    // A label has no DragMode(), so DragModeOf finds its mode in this property.
    lblCaption->setProperty("kestranoDragMode", int(I::dmMove));
    lblCaption->setAttribute(Qt::WA_TranslucentBackground);
    lblCaption->setGeometry(30, 0, 182, 32);
    lblCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    imgLeft = AddPicture(pnlLeft, alClient, 10, I::dmNone, true);
    imgRight = AddPicture(pnlRight, alClient, 10, I::dmRight, true);

    imgStatusLeft = AddPicture(pnlStatus, alLeft, 10, I::dmNone, false);
    imgStatusRight = AddPicture(pnlStatus, alRight, 10, I::dmCorner, false);
    imgStatus = AddPicture(pnlStatus, alClient, 10, I::dmBottom, true);

    imgBottomLeft = AddPicture(pnlBottom, alLeft, 10, I::dmBottom, false);
    imgBottomRight = AddPicture(pnlBottom, alRight, 10, I::dmCorner, false);
    imgBottom = AddPicture(pnlBottom, alClient, 10, I::dmBottom, true);

    for (QWidget* w : {static_cast<QWidget*>(imgTopLeft), static_cast<QWidget*>(imgTop), static_cast<QWidget*>(imgTopRight),
                       static_cast<QWidget*>(imgBarRight), static_cast<QWidget*>(imgLeft), static_cast<QWidget*>(imgRight),
                       static_cast<QWidget*>(imgBottomLeft), static_cast<QWidget*>(imgBottom),
                       static_cast<QWidget*>(imgBottomRight)})
        BindPicture(w, true, dcNone);
    for (QWidget* w : {static_cast<QWidget*>(imgBarLeft), static_cast<QWidget*>(imgLeftRepeat),
                       static_cast<QWidget*>(imgRightRepeat)})
        BindPicture(w, true, dcMaximize);
    // Bound a second time to add the double click. The drag kind stays the same, and Qt does not
    // call a filter twice for being installed twice.
    BindPicture(imgTop, true, dcMaximize);
    BindPicture(imgTopLeft, true, dcMaximize);
    for (QWidget* w : {static_cast<QWidget*>(imgCaptionLeft), static_cast<QWidget*>(imgCaptionRepeat),
                       static_cast<QWidget*>(imgCaptionRight), static_cast<QWidget*>(lblCaption)})
        BindPicture(w, true, dcMiniMode);
    BindStatusPicture(imgStatusLeft);
    BindStatusPicture(imgStatusRight);
    // A press on the status strip itself starts nothing, but moves and releases over the
    // strip and the bar still end up in the drag.
    pnlStatus->installEventFilter(this);
    pnlBar->installEventFilter(this);
    imgStatus->installEventFilter(this);

    auto button = [this](const QString& name) {
        // A child of the form, not of the bar: PlaceCaptionButtons works in window coordinates,
        // and BringSkinToFront has to raise the buttons above the panels.
        auto* b = new TStateButton(this);
        b->setObjectName(name);
        b->resize(24, 22);
        return b;
    };
    bnMinimize = button(QStringLiteral("bnMinimize"));
    bnMaximize = button(QStringLiteral("bnMaximize"));
    bnClose = button(QStringLiteral("bnClose"));
    bnMinimize->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { bnMinimizeMouseUp(b); };
    bnMaximize->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { bnMaximizeMouseUp(b); };
    bnClose->OnMouseUp = [this](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { bnCloseMouseUp(b); };
    PlaceCaptionButtons();
    UpdateCursors();
}

TMainForm::~TMainForm() = default;

TSkinImage* TMainForm::AddPicture(QWidget* panel, TAlign align, int size, int dragMode, bool stretch)
{
    return new TSkinImage(panel, align, size, dragMode, stretch);
}

// Guarded pictures refuse a drag just after a mini-mode toggle, the others do not. dcNone leaves
// an earlier double-click setting in place, so binding again can add one but not remove it.
void TMainForm::BindPicture(QWidget* Picture, bool Guarded, TDblClick DblClick)
{
    Picture->setProperty(BindProperty, Guarded ? 1 : 2);
    if (DblClick != dcNone)
        Picture->setProperty(DblClickProperty, int(DblClick));
    Picture->installEventFilter(this);
}

void TMainForm::BindStatusPicture(QWidget* Picture)
{
    BindPicture(Picture, false, dcNone);
}

void TMainForm::SetCaptionButtonPlace(int Top, int Gap, int Right)
{
    buttonTop_ = Top;
    buttonGap_ = Gap;
    buttonRight_ = Right;
    PlaceCaptionButtons();
}

void TMainForm::PlaceCaptionButtons()
{
    // Works from the right edge inwards. At width 300 with a right margin of 20, a gap of 3 and
    // buttons 24 wide, close stands at 256, maximise at 229 and minimise at 202.
    int x = width() - buttonRight_;
    for (TStateButton* b : {bnClose, bnMaximize, bnMinimize}) {
        x -= b->width();
        b->move(x, buttonTop_);
        x -= buttonGap_;
    }
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceCaptionButtons();
}

namespace {
int DragModeOf(const QObject* o)
{
    if (auto* img = qobject_cast<const TSkinImage*>(o))
        return img->DragMode();
    // An object without the property gives 0.
    return o->property("kestranoDragMode").toInt();
}
}

// Sees the mouse events of the bound widgets before they do. A press on a bound widget is
// swallowed whatever the button; a widget watched without a binding, such as pnlBar, keeps its
// presses.
bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Global, because the window moves under the cursor during a drag and local positions
        // would shift with it.
        const QPoint cursor = me->globalPosition().toPoint();
        // The class library's order for the second click: the double click, then the press.
        if (event->type() == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
            const int dbl = watched->property(DblClickProperty).toInt();
            if (dbl == dcMaximize)
                imgRightRepeatDblClick();
            else if (dbl == dcMiniMode)
                lblCaptionDblClick();
        }
        // Qt sends a double click in place of the second press, so the press handling has to run
        // for it too.
        const int bind = watched->property(BindProperty).toInt();
        if (bind == 1)
            imgRightRepeatMouseDown(watched, me->button(), cursor);
        else if (bind == 2)
            imgStatusRightMouseDown(watched, me->button(), cursor);
        return bind != 0;
    }
    case QEvent::MouseMove:
        // Tests the drag and not the sender, so any watched widget can carry it on.
        if (dragging_) {
            pnlStatusMouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (dragging_) {
            pnlStatusMouseUp(static_cast<QMouseEvent*>(event)->button());
            return true;
        }
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ---- drag ----

void TMainForm::StartDrag(QObject* Sender, const QPoint& Cursor)
{
    // The moves are measured from this point.
    lastCursor_ = Cursor;
    // The widget pressed keeps the mouse until the release (Qt's implicit grab), and its
    // moves and release are routed here.
    dragging_ = true;
    dragMode_ = DragModeOf(Sender);
}

void TMainForm::imgRightRepeatMouseDown(QObject* Sender, Qt::MouseButton Button, const QPoint& Cursor)
{
    if (Button != Qt::LeftButton)
        return;
    // The second click of a caption double click must not start a drag of the toggled window.
    if (toggled_) {
        const quint32 since = TickCount() - lastToggle_;
        // Unsigned differences wrap, so the smaller one is the distance even across an overflow: a
        // toggle at 4294967290 and a press at 10 are 16 apart. It also copes with a count that
        // steps back, as from 1000 to 900, where back is 100.
        const quint32 back = lastToggle_ - TickCount();
        if (std::min(since, back) < 500)
            return;
    }
    StartDrag(Sender, Cursor);
}

void TMainForm::imgStatusRightMouseDown(QObject* Sender, Qt::MouseButton Button, const QPoint& Cursor)
{
    if (Button != Qt::LeftButton)
        return;
    StartDrag(Sender, Cursor);
}

// Applies the distance since the anchor to the geometry, then moves the anchor. Windows of this
// application that come out from under the form are repainted at once.
void TMainForm::pnlStatusMouseMove(const QPoint& Cursor)
{
    if (Maximized())
        return;
    deltaX_ = Cursor.x() - lastCursor_.x();
    deltaY_ = Cursor.y() - lastCursor_.y();
    const QRect old = geometry();
    if (dragMode_ == TSkinImage::dmMove) {
        move(old.left() + deltaX_, old.top() + deltaY_);
        const QRect now = geometry();
        // The strip is what the window has just left. Going 5 to the left from x 100 at width 300
        // frees 395 to 400, right of the new position.
        if (deltaX_ < 0)
            RepaintStrip(QRect(now.left() + now.width(), now.top(), -deltaX_, now.height()));
        else if (deltaX_ > 0)
            RepaintStrip(QRect(now.left() - deltaX_, now.top(), deltaX_, now.height()));
        if (deltaY_ < 0)
            RepaintStrip(QRect(now.left(), now.top() + now.height(), now.width(), -deltaY_));
        else if (deltaY_ > 0)
            RepaintStrip(QRect(now.left(), now.top() - deltaY_, now.width(), deltaY_));
        lastCursor_ = Cursor;
    } else {
        // The anchor stays pinned at the minimum size while the cursor is dragged past it, so
        // that the resize resumes only when the cursor comes back to the edge.
        lastCursor_.setX(old.width() + deltaX_ < MinWidth() ? old.left() + MinWidth() : Cursor.x());
        // Take top 100, height 450, minimum 433 and the cursor going from the bottom edge at 550
        // to 520: 420 is too low, so the anchor becomes 533. Back at 540 the delta is 7 and the
        // height 440, with the edge under the cursor again.
        lastCursor_.setY(old.height() + deltaY_ >= MinHeight() ? Cursor.y() : old.top() + MinHeight());
        // Qt holds resize to the minimum and maximum size, so the deltas need no clamping here.
        // Any other mode changes nothing.
        switch (dragMode_) {
        case TSkinImage::dmRight:
            resize(old.width() + deltaX_, old.height());
            break;
        case TSkinImage::dmBottom:
            resize(old.width(), old.height() + deltaY_);
            break;
        case TSkinImage::dmCorner:
            resize(old.width() + deltaX_, old.height() + deltaY_);
            break;
        default:
            break;
        }
        const QRect now = geometry();
        // Only shrinking uncovers anything, and only on a side that this mode moves.
        const bool right = deltaX_ < 0 && (dragMode_ == TSkinImage::dmRight || dragMode_ == TSkinImage::dmCorner);
        const bool bottom = deltaY_ < 0 && (dragMode_ == TSkinImage::dmBottom || dragMode_ == TSkinImage::dmCorner);
        if (right)
            RepaintStrip(QRect(now.left() + now.width(), now.top(), -deltaX_, now.height()));
        if (bottom)
            RepaintStrip(QRect(now.left(), now.top() + now.height(), now.width(), -deltaY_));
    }
    update();
}

void TMainForm::pnlStatusMouseUp(Qt::MouseButton Button)
{
    // Releasing another button during a drag does not end it.
    if (Button != Qt::LeftButton)
        return;
    dragging_ = false;
    dragMode_ = 0;
}

void TMainForm::RepaintStrip(const QRect& Strip)
{
    if (Strip.isEmpty())
        return;
    // Reaches the top-level windows of this process alone. repaint draws immediately, where update
    // would wait for the event loop.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        const QRect part = Strip.intersected(w->frameGeometry());
        if (!part.isEmpty())
            w->repaint(QRect(w->mapFromGlobal(part.topLeft()), part.size()));
    }
}

// ---- window state ----

void TMainForm::Maximize()
{
    // Keeps the bounds Restore returns to. A second call, or one from LeaveMiniMode for a window
    // that was maximised before, must not replace them with the maximised size.
    if (!maximized_ && !barFromMaximized_)
        normalBounds_ = geometry();
    maximized_ = true;
    Painter().Lock(this);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    Painter().Unlock();
    // Set explicitly, since the work area may come from an installed source and differ from the
    // screen's.
    setGeometry(WorkArea(this));
}

void TMainForm::Restore()
{
    maximized_ = false;
    Painter().Lock(this);
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    Painter().Unlock();
    // Invalid until the window has been maximised once; the geometry then stays as it is.
    if (normalBounds_.isValid() && geometry() != normalBounds_)
        setGeometry(normalBounds_);
}

void TMainForm::bnMaximizeMouseUp(Qt::MouseButton Button)
{
    if (Button != Qt::LeftButton)
        return;
    // From the mini-bar the click leads back to the window as it was, which may itself be
    // maximised.
    if (Maximized()) {
        Restore();
    } else if (miniMode_) {
        LeaveMiniMode();
        // Recorded because this may be the double click on the bar, whose press handling follows
        // directly and must not start a drag.
        lastToggle_ = TickCount();
        toggled_ = true;
    } else {
        Maximize();
    }
}

void TMainForm::imgRightRepeatDblClick()
{
    bnMaximizeMouseUp(Qt::LeftButton);
}

void TMainForm::lblCaptionDblClick()
{
    // A maximised window is restored by the double click instead of shrinking to the bar.
    if (Maximized()) {
        bnMaximizeMouseUp(Qt::LeftButton);
        return;
    }
    SetMiniMode(!miniMode_);
    lastToggle_ = TickCount();
    toggled_ = true;
}

void TMainForm::bnMinimizeMouseUp(Qt::MouseButton Button)
{
    if (Button == Qt::LeftButton)
        showMinimized();
}

void TMainForm::bnCloseMouseUp(Qt::MouseButton Button)
{
    if (Button == Qt::LeftButton)
        close();
}

// ---- mini-bar mode ----

void TMainForm::SetStaysOnTop(bool on)
{
    // Returning early spares a shown window from being hidden and shown again for nothing.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    // Read beforehand, because after the flag changes the window counts as hidden.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);   // hides a shown window
    if (shown)
        show();
}

void TMainForm::SetMiniMode(bool On)
{
    if (On)
        EnterMiniMode();
    else
        LeaveMiniMode();
}

void TMainForm::EnterMiniMode()
{
    if (miniMode_)
        return;
    // Set before the limits and cursors are applied, as they depend on the mode. The early return
    // above keeps a second call from saving the bar's own bounds.
    miniMode_ = true;
    savedBounds_ = geometry();
    // The bar is a normal window: a maximised one would take the next maximise click as a
    // restore and ignore drags. Leaving the bar maximises it again.
    barFromMaximized_ = maximized_;
    if (maximized_) {
        maximized_ = false;
        Painter().Lock(this);
        setWindowState(windowState() & ~Qt::WindowMaximized);
        Painter().Unlock();
    }
    // The minimum first, so that the window may shrink below the normal one.
    ApplyMinConstraints();
    SetStaysOnTop(true);
    const QRect wa = WorkArea(this);
    // Puts the bar at the bottom left of the work area: with a height of 1040 from 0 and a minimum
    // of 43, its top is at 997.
    setGeometry(wa.left(), wa.top() + wa.height() - MinHeight(), MinWidth(), MinHeight());
    ApplyMaxConstraints();
    UpdateCursors();
    update();
}

void TMainForm::LeaveMiniMode()
{
    if (!miniMode_)
        return;
    miniMode_ = false;
    // The maximum first, so that the window may grow above the mini-bar's.
    ApplyMaxConstraints();
    SetStaysOnTop(false);
    setGeometry(savedBounds_);
    // The minimum comes last: raised earlier, it would make Qt enlarge the bar before the saved
    // bounds are back.
    ApplyMinConstraints();
    UpdateCursors();
    if (barFromMaximized_) {
        Maximize();   // keeps the bounds from before the window was maximised
        // Cleared after Maximize, which reads it to leave normalBounds_ alone.
        barFromMaximized_ = false;
    }
    update();
}

// The base constructor reaches this version alone, so a derived form that adds grips has to call
// its own override again. In mini mode the widgets fall back to their parent's cursor.
void TMainForm::UpdateCursors()
{
    auto set = [this](QWidget* w, Qt::CursorShape shape) {
        if (miniMode_)
            w->unsetCursor();
        else
            w->setCursor(shape);
    };
    set(imgBottom, Qt::SizeVerCursor);
    set(imgBottomLeft, Qt::SizeVerCursor);
    set(imgBottomRight, Qt::SizeFDiagCursor);
    set(imgStatusRight, Qt::SizeFDiagCursor);
    set(imgBarRight, Qt::SizeHorCursor);
    set(imgTopRight, Qt::SizeHorCursor);
    set(imgRight, Qt::SizeHorCursor);
}

// The last one raised lies on top, so the order here is the stacking order: a derived form's
// controls end up above the status and bottom panels but below the bar, and the caption buttons
// above everything.
void TMainForm::BringSkinToFront()
{
    pnlStatus->raise();
    pnlBottom->raise();
    BringControlsToFront();
    pnlBar->raise();
    pnlTop->raise();
    bnMinimize->raise();
    bnMaximize->raise();
    bnClose->raise();
}
