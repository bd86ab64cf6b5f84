/*
 * Shows tool tips in a window of its own, as plain text or HTML, in place of Qt's. A filter on the
 * application follows the mouse: MouseAt finds the control with a tip and starts a timer, which
 * shows the hint and is then started again to hide it. One timer serves both waits, with due_
 * telling which is running. Clicks, keys, the wheel and leaving a window cancel the hint.
 */
#include "uHTMLHint.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>

#include <cmath>

namespace {

// The hint stands this far below the mouse, clear of the cursor.
constexpr int CursorHeight = 20;
// The plain rectangle's frame.
constexpr int Frame = 1;

THintTimings Timings = DefaultHintTimings;

}  // namespace

THintTimings ApplicationHintTimings()
{
    return Timings;
}

void SetApplicationHintTimings(const THintTimings& Value)
{
    Timings = Value;
}

// ---- the window ----

THintWindow::THintWindow() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("HintWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(8);
    setFont(arial);
    document_.setDocumentMargin(0);
    document_.setDefaultFont(arial);
    // Qt applies this sheet only to HTML set afterwards, so it has to be in place before SetHint.
    document_.setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(QColor(LinkColour).name()));
}

QColor THintWindow::TextColour() const
{
    return QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipText);
}

QColor THintWindow::BackColour() const
{
    return QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
}

void THintWindow::SetHint(const QString& Text)
{
    hint_ = Text;
    html_ = Qt::mightBeRichText(Text);
    if (html_)
        document_.setHtml(Text);
    else
        document_.setPlainText(Text);
    // No width limit: the lines are as long as the text makes them.
    document_.setTextWidth(-1);
    // Rounded up so that no text is cut, plus the frame on both sides: 120.3 by 13 becomes 123 by
    // 15.
    const QSizeF size = document_.size();
    resize(int(std::ceil(size.width())) + 2 * Frame, int(std::ceil(size.height())) + 2 * Frame);
    update();
}

void THintWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), BackColour());
    p.setPen(TextColour());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.translate(Frame, Frame);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, TextColour());
    context.palette.setColor(QPalette::Link, QColor(LinkColour));
    document_.documentLayout()->draw(&p, context);
}

// ---- the handler ----

THTMLHint::THTMLHint(QObject* Owner) : QObject(Owner), window_(new THintWindow), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &THTMLHint::TimerExpired);
    qApp->installEventFilter(this);
}

THTMLHint::~THTMLHint()
{
    qApp->removeEventFilter(this);
    // The window has no parent, so it is deleted here; the timer is a child of this object and
    // goes with it.
    delete window_;
}

bool THTMLHint::Showing() const
{
    return window_->isVisible();
}

// Climbs from the widget under the point to the first one with a tip, so a bare label on a panel
// with a tip gives the panel. The search ends at the window, whose own tip still counts.
QWidget* THTMLHint::HintControlAt(const QPoint& Global, QObject* Receiver)
{
    QWidget* w = QApplication::widgetAt(Global);
    if (!w)
        w = qobject_cast<QWidget*>(Receiver);
    for (; w; w = w->parentWidget()) {
        if (!w->toolTip().isEmpty())
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool THTMLHint::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (widget && widget->window() != window_ && mouse->buttons() == Qt::NoButton)
            MouseAt(mouse->globalPosition().toPoint());
        break;
    }
    case QEvent::ToolTip: {
        // Controls with a hint have it from this handler, not from Qt's tool tip.
        const auto* help = static_cast<QHelpEvent*>(event);
        if (qobject_cast<QWidget*>(watched) && HintControlAt(help->globalPos(), watched))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        CancelHint();
        break;
    case QEvent::Leave:
        // The mouse left a window of the application.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow() && widget != window_)
            CancelHint();
        break;
    default:
        break;
    }
    return false;
}

void THTMLHint::MouseAt(const QPoint& Global)
{
    cursor_ = Global;
    QWidget* control = HintControlAt(Global, nullptr);
    if (!control) {
        CancelHint();
        return;
    }
    // Moves within one control do not restart the timer; only cursor_ follows, so the hint appears
    // at the latest position.
    if (control == control_)
        return;
    // The next control's hint follows sooner while one is up.
    const THintTimings t = ApplicationHintTimings();
    control_ = control;
    // This replaces a pending hide, so the old hint stays up until the new one takes its place.
    StartTimer(active_ ? t.ShortPause : t.Pause, TDue::Show);
}

void THTMLHint::StartTimer(int Milliseconds, TDue Due)
{
    due_ = Due;
    timer_->start(std::max(0, Milliseconds));
}

void THTMLHint::TimerExpired()
{
    if (due_ == TDue::Hide) {
        HideHint();
        return;
    }
    if (control_ && control_->isVisible())
        ActivateHint();
    else
        CancelHint();
}

void THTMLHint::ActivateHint()
{
    window_->SetHint(control_->toolTip());
    QPoint at = cursor_ + QPoint(0, CursorHeight);
    if (const QScreen* screen = QGuiApplication::screenAt(cursor_)) {
        // With a room of 1920 by 1080 from (0, 0), a 300 by 30 hint for a mouse at (1800, 1070)
        // moves left to 1919 - 300 = 1619 and, as 1120 is past 1079, goes above the mouse to 1040.
        const QRect room = screen->availableGeometry();
        if (at.x() + window_->width() > room.right())
            at.setX(std::max(room.left(), room.right() - window_->width()));
        if (at.y() + window_->height() > room.bottom())
            at.setY(cursor_.y() - window_->height());
    }
    window_->move(at);
    window_->show();
    window_->update();
    active_ = true;
    StartTimer(ApplicationHintTimings().HidePause, TDue::Hide);
}

// control_ and active_ stay, so a hint whose time ran out does not come back while the mouse
// remains on that control.
void THTMLHint::HideHint()
{
    window_->hide();
}

// Forgets the control as well, so the next move over it starts again with the full pause.
void THTMLHint::CancelHint()
{
    timer_->stop();
    HideHint();
    control_ = nullptr;
    active_ = false;
}
