/*
 * Runs a button made of a face panel with a picture and a label on it. Mouse events on the face
 * come in through eventFilter and go to the FaceMouse and PartMouse methods, which change the
 * state through SetState; that applies the look of the new state and fires OnStateChange. A left
 * press clicks at once and can start a repeat chain, polled by a timer until the release.
 * THoverNet watches hovered buttons and resets those that the cursor has left. Handlers can
 * destroy the button, so methods that go on after an event check a QPointer first.
 */
#include "uqzStateButton.h"

#include "uqzGlobals.h"
#include "uqzPlainText.h"
#include "uqzTimer.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <cstdlib>

// ---- looks ----

TDefaultSet::TDefaultSet() : color_(SystemButtonFace()) {}

// TStateButton binds OnChange to ApplyLook, so a change to a look shows without a further call.
void TDefaultSet::Changed()
{
    if (OnChange)
        OnChange();
}

void TDefaultSet::SetBorderColor(TColour value)
{
    if (value == borderColor_)
        return;
    borderColor_ = value;
    Changed();
}

void TDefaultSet::SetBorderStyle(TFrameStyle value)
{
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    Changed();
}

void TDefaultSet::SetColor(TColour value)
{
    if (value == color_)
        return;
    color_ = value;
    Changed();
}

void TDefaultSet::SetImage(const QPixmap& value)
{
    // Unlike the other setters this one makes no comparison, so setting the same picture still
    // notifies.
    image_ = value;
    Changed();
}

void TDefaultSet::SetTransparent(bool value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    Changed();
}

void TDefaultSet::Assign(const TDefaultSet& source)
{
    // Each setter notifies by itself, so one Assign can apply the look several times. Transparent
    // keeps the target's own value.
    SetColor(source.Color());
    SetBorderColor(source.BorderColor());
    SetBorderStyle(source.BorderStyle());
    SetImage(source.Image());
    Changed();
}

void TDisplaySet::SetActive(bool value)
{
    if (value == active_)
        return;
    active_ = value;
    Changed();
}

void TDisplaySet::Assign(const TDefaultSet& source)
{
    // The source comes as the base type, and only a TDisplaySet has an Active flag to copy. The
    // check stands before the first change, so a refused source leaves this set as it was.
    const auto* set = dynamic_cast<const TDisplaySet*>(&source);
    if (!set)
        throw EConvertError(QStringLiteral("Cannot assign a TDefaultSet to a TDisplaySet"));
    SetActive(set->Active());
    TDefaultSet::Assign(source);
}

// ---- the button ----

TStateButton::TStateButton(QWidget* parent) : QWidget(parent)
{
    resize(72, 22);

    face_ = new TFlatPanel(this);
    face_->SetFlatColorAdjustment(0);
    face_->SetDoubleBuffered(true);
    face_->SetBorderOuter(fsNone);
    // Without tracking, moves would arrive only while a mouse button is held, and PartMouseMove
    // could not start the hover state.
    face_->setMouseTracking(true);
    SetAlign(face_, alClient);
    face_->installEventFilter(this);

    // The picture and the label pass the mouse through to the face, which stands for all
    // three parts; they fill the face inside its border, so its coordinates less the border
    // are theirs.
    image_ = new TImage(face_);
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    SetAlign(image_, alClient);
    label_ = new TLabel(face_);
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setAlignment(Qt::AlignCenter);
    SetAlign(label_, alClient);

    repeatTimer_ = new QTimer(this);
    repeatTimer_->setTimerType(Qt::PreciseTimer);
    // The timer only polls; RepeatTick measures the real delay by the tick count.
    repeatTimer_->setInterval(1);
    connect(repeatTimer_, &QTimer::timeout, this, [this] { RepeatTick(); });

    // Bound after the parts are built, because ApplyLook uses image_ and face_ directly.
    for (TDefaultSet* set : {static_cast<TDefaultSet*>(&displayDefault_), static_cast<TDefaultSet*>(&displayDisabled_),
                             static_cast<TDefaultSet*>(&displayDown_), static_cast<TDefaultSet*>(&displayHover_)})
        set->OnChange = [this] { ApplyLook(); };
    ApplyLook();
}

TStateButton::~TStateButton()
{
    // The net would otherwise keep checking a button that is gone.
    if (hoverNet_)
        hoverNet_->Remove(this);
}

void TStateButton::SetState(quint8 New)
{
    if (New == state_)
        return;
    // Runs while state_ still holds the old value, so that leaving and entering hover can be told
    // apart. The net thus holds a button just for the time it is hovered.
    if (hoverNet_) {
        if (state_ == stHover)
            hoverNet_->Remove(this);
        else if (New == stHover)
            hoverNet_->Add(this);
    }
    state_ = New;
    ApplyLook();
    // Comes last, when state and look already agree, because the handler may destroy the button or
    // set another state.
    Fire(OnStateChange, this);
}

void TStateButton::ApplyLook()
{
    const TDefaultSet* set = nullptr;
    const TDisplaySet* display = nullptr;
    switch (state_) {
    case stDefault: set = &displayDefault_; break;
    case stDisabled: display = &displayDisabled_; break;
    case stHover: display = &displayHover_; break;
    case stDown: display = &displayDown_; break;
    default: throw Exception(QStringLiteral("Invalid button state"));
    }
    // A look that is not active falls back to the default one: in stHover with an inactive hover
    // look, the button stays drawn as in stDefault.
    if (display)
        set = display->Active() ? static_cast<const TDefaultSet*>(display) : &displayDefault_;
    image_->SetTransparent(set->Transparent());
    image_->SetPicture(set->Image());
    face_->SetFlatColor(set->BorderColor());
    face_->SetBorderOuter(set->BorderStyle());
    face_->SetColor(set->Color());
}

void TStateButton::SetEnabled(bool value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    // Enabling goes to stDefault even with the cursor over the button; the next move can light it
    // up. Disabling during a press leaves stDown, which makes Click end a running repeat chain.
    SetState(value ? stDefault : stDisabled);
}

TSides TStateButton::BorderSides() const
{
    return face_->BorderSides();
}

void TStateButton::SetBorderSides(TSides sides)
{
    face_->SetBorderSides(sides);
}

QString TStateButton::Caption() const
{
    return label_->text();
}

void TStateButton::SetCaption(const QString& text)
{
    label_->setText(text);
}

TFont TStateButton::Font() const
{
    return TFont{label_->font(), FromQColor(label_->palette().color(QPalette::WindowText))};
}

void TStateButton::SetFont(const TFont& font)
{
    // A QFont carries no colour, so the colour goes into the label's palette, where Font() reads
    // it back.
    label_->setFont(font.Face);
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, ToQColor(font.Color));
    label_->setPalette(pal);
}

void TStateButton::Assign(const TStateButton& source)
{
    // Copies the enabled state, border sides and looks; caption, font and handlers stay the
    // button's own.
    SetEnabled(source.enabled_);
    SetBorderSides(source.BorderSides());
    displayDisabled_.Assign(source.displayDisabled_);
    displayDefault_.Assign(source.displayDefault_);
    displayHover_.Assign(source.displayHover_);
    displayDown_.Assign(source.displayDown_);
}

// ---- mouse ----

void TStateButton::FaceMouseEnter()
{
    // Hover starts only from stDefault, so a cursor that enters a pressed or disabled button
    // changes nothing.
    if (state_ != stDefault)
        return;
    QPointer<TStateButton> self(this);
    SetState(stHover);
    if (self)
        Fire(OnMouseEnter, this);
}

void TStateButton::FaceMouseLeave()
{
    if (state_ != stHover)
        return;
    QPointer<TStateButton> self(this);
    SetState(stDefault);
    if (self)
        Fire(OnMouseLeave, this);
}

void TStateButton::PartMouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    // The second way into hover, for a button that returned to stDefault with the cursor already
    // over it, where no new Enter event comes.
    if (state_ != stDefault)
        return;
    // Right after a release the cursor still stands where the click was; a screen that the
    // click opened would otherwise light the button up again at once.
    if (std::llabs(qint64(TickCount()) - qint64(lastMouseUp_)) < HoverGuard)
        return;
    QPointer<TStateButton> self(this);
    SetState(stHover);
    if (self)
        Fire(OnMouseMove, this, Shift, X, Y);
}

void TStateButton::PartMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (state_ == stDisabled)
        return;
    QPointer<TStateButton> self(this);
    // The state has to be stDown before Click, which does nothing in another state. An OnMouseDown
    // handler that changes the state, for instance by disabling the button, thereby cancels the
    // click.
    if (Button == Qt::LeftButton)
        SetState(stDown);
    if (self)
        Fire(OnMouseDown, this, Button, Shift, X, Y);
    if (!self || Button != Qt::LeftButton)
        return;
    Click(false);
    if (!self || repeatDelay_ <= 0)
        return;
    // The repeat start: the first repeat comes RepeatInitial (or RepeatDelay) ms after the
    // press, unless the button is released first.
    repeat_ = {clickSerial_, TickCount(), repeatInitial_ > 0 ? repeatInitial_ : repeatDelay_};
    // With RepeatInitial 400 and RepeatDelay 50 the first repeat comes after 400 ms and the later
    // ones at least 50 ms apart. The stamp is taken after OnClick returns, so time spent in that
    // handler does not count.
    repeatTimer_->start();
}

void TStateButton::PartMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (state_ == stDisabled)
        return;
    QPointer<TStateButton> self(this);
    if (Button == Qt::LeftButton) {
        SetState(stDefault);
        if (!self)
            return;
        lastMouseUp_ = TickCount();
        // A repeat armed under the old number no longer matches and stops at its next tick, even
        // if a new press has begun by then.
        ++clickSerial_;
    }
    // A release outside still ends the press above, but fires no OnMouseUp. In a button 72 wide, X
    // from 0 to 71 counts as inside.
    if (X >= 0 && X < width() && Y >= 0 && Y < height())
        Fire(OnMouseUp, this, Button, Shift, X, Y);
}

// Post tells the callers apart: the press passes false and arms the first repeat itself, while
// RepeatTick passes true to have the next one armed here.
void TStateButton::Click(bool Post)
{
    if (state_ != stDown) {
        repeatTimer_->stop();   // ends a repeat chain
        return;
    }
    QPointer<TStateButton> self(this);
    Fire(OnClick, this);   // the handler may destroy the button
    if (!self || !Post)
        return;
    // A wait of -1 makes RepeatTick read repeatDelay_ at each poll, so a delay changed during the
    // press takes effect at once.
    repeat_ = {clickSerial_, TickCount(), -1};
    repeatTimer_->start();
}

// Stands for the posted repeat message: polled on the event loop, so other controls keep
// working (and a release ends the chain) while the button is held.
void TStateButton::RepeatTick()
{
    if (repeatDelay_ <= 0 || repeat_.serial != clickSerial_) {
        repeatTimer_->stop();
        return;
    }
    // The absolute difference means that a tick count that starts again from a low value ends the
    // wait early instead of holding it up.
    const int wait = repeat_.wait >= 0 ? repeat_.wait : repeatDelay_;
    if (std::llabs(qint64(TickCount()) - qint64(repeat_.stamp)) < wait)
        return;
    // Stopped before the click, so that a handler that runs its own event loop, such as a modal
    // dialog, gets no further repeats meanwhile.
    repeatTimer_->stop();
    Click(true);
}

bool TStateButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != face_)
        return QWidget::eventFilter(watched, event);
    // Read for each event, since the border can differ from state to state. With a two-pixel
    // border, a press at (10, 5) on the face is reported as (8, 3).
    const QPoint inner = face_->contentsRect().topLeft();
    switch (event->type()) {
    case QEvent::Enter:
        FaceMouseEnter();
        return false;
    case QEvent::Leave:
        FaceMouseLeave();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {   // the second press of a double click is a press too
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint() - inner;
        PartMouseDown(me->button(), me->modifiers(), p.x(), p.y());
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint() - inner;
        PartMouseMove(me->modifiers(), p.x(), p.y());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint() - inner;
        PartMouseUp(me->button(), me->modifiers(), p.x(), p.y());
        return true;
    }
    default:
        return false;
    }
}

void TStateButton::contextMenuEvent(QContextMenuEvent* event)
{
    if (popupMenu_ && !popupMenu_->actions().isEmpty())
        popupMenu_->popup(event->globalPos());
    // Accepted even without a menu, so that the request does not go on to the parent widget.
    event->accept();
}

// ---- the watchdog ----

THoverNet::THoverNet(QObject* owner) : QObject(owner), timer_(new TEventTimer(this))
{
    // One run for each switching on; Check switches the timer on again at its end while buttons
    // are left.
    timer_->SetSingleRun(true);
    timer_->SetInterval(500);
    timer_->OnTimer = [this](TEventTimer*) { Check(); };
}

THoverNet::~THoverNet()
{
    timer_->SetEnabled(false);
}

void THoverNet::Add(TStateButton* button)
{
    if (!buttons_.contains(button))
        buttons_.append(button);
    // A running timer is left alone, so a cursor that moves over many buttons cannot keep putting
    // the check off.
    if (!timer_->Enabled())
        timer_->SetEnabled(true);
}

void THoverNet::Remove(TStateButton* button)
{
    buttons_.removeAll(button);
}

QList<TStateButton*> THoverNet::Buttons() const
{
    QList<TStateButton*> list;
    for (const QPointer<TStateButton>& b : buttons_)
        if (b)
            list.append(b);
    return list;
}

int THoverNet::Interval() const
{
    return timer_->Interval();
}

void THoverNet::SetInterval(int ms)
{
    timer_->SetInterval(ms);
}

// Catches buttons that stay in stHover after the cursor has gone, when no Leave event has reset
// them.
void THoverNet::Check()
{
    QPointer<THoverNet> self(this);
    const QPoint cursor = CursorPos();
    // A snapshot: state-change handlers may add, remove or destroy buttons meanwhile.
    const QList<QPointer<TStateButton>> snapshot = buttons_;
    for (auto it = snapshot.crbegin(); it != snapshot.crend() && self; ++it) {
        TStateButton* button = *it;
        if (!button) {
            buttons_.removeAll(*it);
            continue;
        }
        // An earlier handler in this loop may have taken the button off the list after the
        // snapshot was made.
        if (!buttons_.contains(button))
            continue;
        if (button->State() == TStateButton::stHover) {
            // The right and bottom edges are exclusive: for a button 72 wide at global x = 100, a
            // cursor at 172 maps to 72 and is outside.
            const QPoint p = button->mapFromGlobal(cursor);
            if (p.x() >= 0 && p.x() < button->width() && p.y() >= 0 && p.y() < button->height())
                continue;
            button->SetState(TStateButton::stDefault);   // leaves the list by itself
            Remove(button);                              // in case it joined another net meanwhile
        } else {
            Remove(button);
        }
    }
    if (!self)
        return;
    // Entries of destroyed buttons go first, or they would keep the timer running with nothing to
    // check.
    buttons_.removeAll(QPointer<TStateButton>());
    timer_->SetEnabled(!buttons_.isEmpty());
}
