#pragma once
// The image-state button of every form, its looks, and the watchdog that puts buttons the
// cursor has left back into their default look.

#include "uqzPanel.h"
#include "uqzWidgets.h"

#include <QList>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class TEventTimer;
class THoverNet;

// The look of one button state. Every change calls OnChange; setting a value it already has
// calls nothing, except Image, which is always copied and always reported.
class TDefaultSet {
public:
    TDefaultSet();
    virtual ~TDefaultSet() = default;
    TDefaultSet(const TDefaultSet&) = delete;
    TDefaultSet& operator=(const TDefaultSet&) = delete;

    TColour BorderColor() const { return borderColor_; }
    void SetBorderColor(TColour value);
    TFrameStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFrameStyle value);
    TColour Color() const { return color_; }
    void SetColor(TColour value);
    const QPixmap& Image() const { return image_; }
    void SetImage(const QPixmap& value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

    // Copies Color, BorderColor, BorderStyle and Image (not Transparent), then reports.
    virtual void Assign(const TDefaultSet& source);

    std::function<void()> OnChange;

protected:
    void Changed();

private:
    TColour borderColor_ = 0x808080;
    TFrameStyle borderStyle_ = fsNone;
    TColour color_;
    QPixmap image_;
    bool transparent_ = false;
};

// A state's look that the state uses only when Active; otherwise the default look stands.
class TDisplaySet : public TDefaultSet {
public:
    bool Active() const { return active_; }
    void SetActive(bool value);
    // Copies only from another TDisplaySet (Active first); anything else raises EConvertError.
    void Assign(const TDefaultSet& source) override;

private:
    bool active_ = false;
};

class TStateButton : public QWidget {
    Q_OBJECT
public:
    enum : quint8 { stDefault = 0, stDisabled = 1, stHover = 2, stDown = 3 };

    explicit TStateButton(QWidget* parent = nullptr);
    ~TStateButton() override;

    quint8 State() const { return state_; }
    // The one way the state changes.
    void SetState(quint8 New);
    // Raises "Invalid button state" for a state outside 0 to 3.
    void ApplyLook();
    // Fires OnClick in the down state; with Post, also schedules the next repeat.
    void Click(bool Post);

    // The button's own enabled flag (not QWidget's isEnabled/setEnabled, which would stop
    // all input): False puts it in the disabled state, True back in the default state.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);

    TSides BorderSides() const;
    void SetBorderSides(TSides sides);
    QString Caption() const;
    void SetCaption(const QString& text);
    // The label's font; setting copies the typeface, height, pitch, size and style, and the
    // text colour.
    TFont Font() const;
    void SetFont(const TFont& font);

    TDefaultSet& DisplayDefault() { return displayDefault_; }
    TDisplaySet& DisplayDisabled() { return displayDisabled_; }
    TDisplaySet& DisplayDown() { return displayDown_; }
    TDisplaySet& DisplayHover() { return displayHover_; }
    void SetDisplayDefault(const TDefaultSet& set) { displayDefault_.Assign(set); }
    void SetDisplayDisabled(const TDisplaySet& set) { displayDisabled_.Assign(set); }
    void SetDisplayDown(const TDisplaySet& set) { displayDown_.Assign(set); }
    void SetDisplayHover(const TDisplaySet& set) { displayHover_.Assign(set); }

    THoverNet* HoverNet() const { return hoverNet_; }
    void SetHoverNet(THoverNet* net) { hoverNet_ = net; }
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }

    // Auto-repeat period in ms (0: none) and the wait before the first repeat (below 1: the
    // period).
    int RepeatDelay() const { return repeatDelay_; }
    void SetRepeatDelay(int ms) { repeatDelay_ = ms; }
    int RepeatInitial() const { return repeatInitial_; }
    void SetRepeatInitial(int ms) { repeatInitial_ = ms; }

    quint32 LastMouseUp() const { return lastMouseUp_; }
    int ClickSerial() const { return clickSerial_; }

    // Copies Enabled, BorderSides and the looks (disabled, default, hover, down).
    void Assign(const TStateButton& source);

    // The inner parts (face, picture, label) and the label itself, for the forms that style it.
    TFlatPanel* Face() const { return face_; }
    QLabel* Label() const { return label_; }

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnStateChange;

    void FaceMouseEnter();
    void FaceMouseLeave();
    void PartMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void PartMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void PartMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

    // Milliseconds after a release during which a mouse move does not turn hover on.
    static constexpr int HoverGuard = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RepeatTick();

    quint8 state_ = stDefault;
    bool enabled_ = true;
    TDefaultSet displayDefault_;
    TDisplaySet displayDisabled_;
    TDisplaySet displayDown_;
    TDisplaySet displayHover_;
    QPointer<THoverNet> hoverNet_;
    QPointer<QMenu> popupMenu_;
    int repeatDelay_ = 0;
    int repeatInitial_ = 0;
    quint32 lastMouseUp_ = 0;
    int clickSerial_ = 0;

    // The pending repeat: which press it belongs to, when it was scheduled, and how long it
    // waits (-1: RepeatDelay as it stands when it comes due).
    struct TRepeat {
        int serial = 0;
        quint32 stamp = 0;
        int wait = -1;
    } repeat_;
    QTimer* repeatTimer_;

    TFlatPanel* face_;
    TImage* image_;
    QLabel* label_;
};

// Checks, every Interval ms while any button is hovered, where the cursor is, and puts every
// hovered button that the cursor has left back into its default state.
class THoverNet : public QObject {
    Q_OBJECT
public:
    explicit THoverNet(QObject* owner = nullptr);
    ~THoverNet() override;

    void Add(TStateButton* button);
    void Remove(TStateButton* button);
    void Check();

    int Interval() const;
    void SetInterval(int ms);
    TEventTimer* Timer() const { return timer_; }
    // The buttons now watched (destroyed ones already left out).
    QList<TStateButton*> Buttons() const;

private:
    QList<QPointer<TStateButton>> buttons_;
    TEventTimer* timer_;
};
