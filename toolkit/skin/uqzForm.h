#pragma once
// The borderless skinned window: it draws its own frame from pictures and does by itself what
// a system frame would do (move by the title bar, resize by the right and bottom edges and
// the corner, maximise to the work area, minimise, close) plus a mini-bar mode, in which the
// window shrinks to a small always-on-top bar at the bottom left of the work area.

#include "uqzPanel.h"
#include "uqzWidgets.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class TStateButton;

// ---- work area ----
// The work area (screen less panels and task bars) of the screen a window is on, in global
// coordinates. Positions inside it are taken from its own origin, which need not be (0, 0):
// a panel at the left or top, or a second screen, moves it.
QRect WorkArea(const QWidget* window);
// Replaces the work area for tests (an empty function restores the screen's).
void SetWorkAreaSource(std::function<QRect(const QWidget*)> source);

// A window that places itself needs an X11 session: under Wayland a client cannot place its
// own window. Called by the program entry before the application object exists; asks for the
// xcb platform (Wayland as the fallback) unless a platform was chosen by QT_QPA_PLATFORM or
// a -platform argument.
void PreferX11Platform(int argc, char** argv);

// ---- skin picture ----
// One piece of the skin: a picture drawn at its top left or stretched over the control, and
// the drag mode that a press on it starts.
class TSkinImage : public QWidget {
    Q_OBJECT
public:
    enum : int { dmNone = 0, dmMove = 1, dmRight = 4, dmBottom = 5, dmCorner = 9 };

    TSkinImage(QWidget* parent, TAlign align, int size, int dragMode, bool stretch = false);

    const QPixmap& Picture() const { return picture_; }
    void SetPicture(const QPixmap& picture);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    int DragMode() const { return dragMode_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    bool stretch_;
    int dragMode_;
};

// ---- the window base ----
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    void EnterMiniMode();
    void LeaveMiniMode();
    void SetMiniMode(bool On);
    void Maximize();
    void Restore();
    // Set by Maximize, cleared by Restore: placing the window on the work area ends the
    // platform's own maximised state.
    bool Maximized() const { return maximized_; }
    // Brings the frame and the caption buttons in front of the owner's content, and the
    // descendant's own status controls in front of the status panel.
    void BringSkinToFront();

    // The drag handlers, by the names the skin's events are bound to. Cursor positions are
    // global (screen) coordinates.
    void imgRightRepeatMouseDown(QObject* Sender, Qt::MouseButton Button, const QPoint& Cursor);
    void imgStatusRightMouseDown(QObject* Sender, Qt::MouseButton Button, const QPoint& Cursor);
    void pnlStatusMouseMove(const QPoint& Cursor);
    void pnlStatusMouseUp(Qt::MouseButton Button);
    void imgRightRepeatDblClick();
    void lblCaptionDblClick();
    void bnMaximizeMouseUp(Qt::MouseButton Button);
    void bnMinimizeMouseUp(Qt::MouseButton Button);
    void bnCloseMouseUp(Qt::MouseButton Button);

    bool MiniMode() const { return miniMode_; }
    QRect SavedBounds() const { return savedBounds_; }
    quint32 LastToggle() const { return lastToggle_; }
    int DragMode() const { return dragMode_; }
    QPoint LastCursor() const { return lastCursor_; }
    int DeltaX() const { return deltaX_; }
    int DeltaY() const { return deltaY_; }

    // The skin. Every panel and picture belongs to the form.
    TBufferPanel *pnlTop, *pnlBar, *pnlLeft, *pnlRight, *pnlStatus, *pnlBottom;
    TSkinImage *imgTopLeft, *imgTop, *imgTopRight;
    TSkinImage *imgBarLeft, *imgLeftRepeat, *imgCaptionLeft, *imgCaptionRepeat, *imgCaptionRight,
        *imgRightRepeat, *imgBarRight;
    TSkinImage *imgLeft, *imgRight;
    TSkinImage *imgStatusLeft, *imgStatus, *imgStatusRight;
    TSkinImage *imgBottomLeft, *imgBottom, *imgBottomRight;
    QLabel* lblCaption;
    TStateButton *bnMinimize, *bnMaximize, *bnClose;

protected:
    virtual void UpdateCursors();
    virtual void ApplyMaxConstraints() = 0;
    virtual void ApplyMinConstraints() = 0;
    virtual void BringControlsToFront() = 0;

    // Asks everything under the uncovered strip (global coordinates) to repaint at once. The
    // window system exposes other programs' windows by itself; the client's own windows are
    // repainted here.
    virtual void RepaintStrip(const QRect& Strip);

    // Where the caption buttons stand: their top, the gap between them and the distance of
    // the last one from the right edge.
    void SetCaptionButtonPlace(int Top, int Gap, int Right);
    // Binds a picture's mouse to the drag start with (Guarded) or without the double-click
    // guard, and its double click to the maximise button or the mini-bar toggle.
    enum TDblClick { dcNone, dcMaximize, dcMiniMode };
    void BindPicture(QWidget* Picture, bool Guarded, TDblClick DblClick);
    void BindStatusPicture(QWidget* Picture);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TSkinImage* AddPicture(QWidget* panel, TAlign align, int size, int dragMode, bool stretch);
    void StartDrag(QObject* Sender, const QPoint& Cursor);
    void PlaceCaptionButtons();
    void SetStaysOnTop(bool on);

    // The minimum in force, the design one until the descendant applies its limits.
    int MinWidth() const { return minimumWidth(); }
    int MinHeight() const { return minimumHeight(); }

    bool miniMode_ = false;
    bool maximized_ = false;
    QRect savedBounds_;
    QRect normalBounds_;   // the bounds before Maximize, given back by Restore
    bool barFromMaximized_ = false;   // the mini-bar was entered from the maximised window
    quint32 lastToggle_ = 0;
    bool toggled_ = false;
    int dragMode_ = 0;
    bool dragging_ = false;
    QPoint lastCursor_;
    int deltaX_ = 0;
    int deltaY_ = 0;
    int buttonTop_ = 3, buttonGap_ = 5, buttonRight_ = 14;
};
