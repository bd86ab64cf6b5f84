#pragma once
// The toolkit's small layer over Qt Widgets: colour values, colour roles, the class library's
// child alignment, and the clock and cursor that the timing and hover rules read (both can be
// replaced, so that those rules are testable).

#include "uqzGlobals.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <functional>


// ---- colours ----
// A colour is a 24-bit value $00BBGGRR: red in the low byte, blue in the third.
using TColour = quint32;

QColor ToQColor(TColour colour);
TColour FromQColor(const QColor& colour);
// The platform's button-face colour, the default background of a state button's looks.
TColour SystemButtonFace();

// A font as the forms' controls carry it: the typeface with its height, pitch and style, and
// the colour of the text drawn in it.
struct TFont {
    QFont Face;
    TColour Color = 0;
};

// ---- colour roles ----
// The role a control's background colour plays in the scheme. It is a property of its own
// (never a general-purpose tag), so that recolouring by role touches only controls that
// really carry one.
enum TColourRole : int {
    crNone = -1,
    crButtonDefault = 0,
    crButtonDisabled = 1,
    crButtonDown = 2,
    crButtonHover = 3,
    crWindow = 4,
    crField = 5,
    crPrimary = 6,
    crSecondary = 7,
    crTertiary = 8,
};
constexpr int ColourRoleCount = 9;

// The scheme's colour of a role and the caption the colour dialog offers it under.
TColour SchemeColour(int role);
QString RoleCaption(int role);

void SetColourRole(QWidget* control, int role);
int ColourRole(const QWidget* control);   // crNone when the control carries no role

// A control's background colour; setting it makes the control fill its background.
void SetControlColour(QWidget* control, TColour colour);
TColour ControlColour(const QWidget* control);

// ---- alignment ----
// Aligned children of a widget share its contents rectangle as the class library does it:
// first every alTop child (each below the previous), then alBottom (each above the previous),
// then alLeft, alRight, and alClient takes what is left; children of the same kind go in the
// order they became children. Hidden children take no room. An aligned child keeps its own
// height (top, bottom) or width (left, right).
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// May be called before the widget has its parent: it is placed as soon as it gets one.
void SetAlign(QWidget* control, TAlign align);
TAlign Align(const QWidget* control);
// Places the aligned children of parent now.
void Realign(QWidget* parent);

// The class library's own Visible flag: set unless the widget was explicitly hidden,
// whatever its ancestors are.
bool VisibleFlag(const QWidget* control);

// ---- tab order ----
// A control's place in the order Tab goes through the controls beside it (its parent's
// children that take the keyboard, themselves or inside), from 0; -1 when it takes none.
int TabOrder(const QWidget* control);
// Moves the control to that place (clamped); the others keep their order around it.
void SetTabOrder(QWidget* control, int order);

// ---- clock and cursor ----
// Milliseconds of a steady clock, wrapping at 32 bits like the system tick count.
quint32 TickCount();
// Replaces the clock (an empty function restores the real one).
void SetTickSource(std::function<quint32()> source);

// The mouse cursor in global (screen) coordinates.
QPoint CursorPos();
void SetCursorSource(std::function<QPoint()> source);

// ---- notifications ----
// Mouse coordinates are those of the control that got the mouse.
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent =
    std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;

// Runs what an event handler does as the message loop would: a failure it raises (a request
// that could not be made, a screen that could not open) ends that action only. It never
// unwinds through Qt's delivery of the event, which does not clean up after it.
template <class F>
void Guarded(F&& Action)
{
    try {
        Action();
    } catch (const Exception&) {
    }
}

// Calls a handler when it is set, through a copy: the handler may destroy its own holder.
template <class F, class... A>
void Fire(const F& handler, A&&... args)
{
    if (handler) {
        const F copy = handler;
        copy(std::forward<A>(args)...);
    }
}

// ---- picture control ----
// Shows its picture unscaled from the top left corner. A transparent picture leaves out the
// pixels of its bottom-left pixel's colour, as the class library's transparent bitmaps do.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    const QPixmap& Picture() const { return picture_; }
    void SetPicture(const QPixmap& picture);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Prepare();
    QPixmap picture_;
    QPixmap shown_;
    bool transparent_ = false;
};
