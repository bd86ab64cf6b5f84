/*
 * Hosts one client frame in the skinned window and reacts to the owner events the frame sends
 * back. The constructor builds the controls and timers first and the frame last, because the
 * frame's events move the buttons, change the minimum width and set the status text. A status
 * message passes through three timers: a ramp up, then a blink or a hold, then a ramp down, with
 * StatusKind carrying the choice between them. Keys reach the form through an application-wide
 * filter before any control sees them. Right clicks on the skin and the buttons become help
 * requests to the frame.
 */
#include "uiMain.h"

#include "uHTMLHint.h"
#include "uZVKCodes.h"
#include "uiBase.h"
#include "uiPictures.h"
#include "uqzColours.h"
#include "uqzConfig.h"
#include "uqzEnvironment.h"
#include "uqzOLEControl.h"
#include "uqzPlainText.h"
#include "uqzSettings.h"
#include "uqzStateButton.h"
#include "uqzTimer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPointer>

#include <cmath>

// The code that uses these three hooks tests them first, so an empty function switches its step
// off instead of throwing.
std::function<bool(const QUrl&)> TfrmMain::UrlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
std::function<bool()> TfrmMain::DeveloperTest = [] { return TEnvironment::IsDeveloperWorkgroup(); };
std::function<void(QDialog*)> TfrmMain::RunModal = [](QDialog* dialog) { dialog->exec(); };

namespace {

constexpr int ButtonWidth = 72;
constexpr int ButtonHeight = 22;
constexpr int ButtonBottom = 8;

// The buttons' pictures: a rounded face in the skin's blues.
QPixmap ButtonFace(const QColor& top, const QColor& bottom)
{
    // A new pixmap has undefined content. The fill gives the four corners outside the rounding a
    // defined colour.
    QPixmap pm(ButtonWidth, ButtonHeight);
    pm.fill(QColor(0x67, 0x7D, 0x93));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, ButtonHeight);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(0x3C, 0x4A, 0x59), 1));
    p.setBrush(g);
    // The one pixel pen is centred on the path, so the half pixel offset puts the outline on whole
    // pixels: from column 0 to column 71 at a width of 72.
    p.drawRoundedRect(QRectF(0.5, 0.5, ButtonWidth - 1, ButtonHeight - 1), 5, 5);
    return pm;
}

QPixmap ProgramIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3C, 0x4A, 0x59), 1));
    p.setBrush(QColor(0xE8, 0xB0, 0x3A));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("K"));
    return pm;
}

TStateButton* MainButton(QWidget* parent, const QString& caption, const QString& keyword)
{
    auto* b = new TStateButton(parent);
    b->resize(ButtonWidth, ButtonHeight);
    b->SetCaption(caption);
    QPalette pal = b->Label()->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    b->Label()->setPalette(pal);
    b->DisplayDefault().SetImage(ButtonFace(QColor(0x7E, 0x93, 0xA9), QColor(0x55, 0x69, 0x7E)));
    b->DisplayDown().SetImage(ButtonFace(QColor(0x4F, 0x62, 0x76), QColor(0x3C, 0x4A, 0x59)));
    b->DisplayHover().SetImage(ButtonFace(QColor(0x9D, 0xB1, 0xC5), QColor(0x67, 0x7D, 0x93)));
    b->DisplayDown().SetActive(true);
    b->DisplayHover().SetActive(true);
    SetHelpKeyword(b, keyword);
    return b;
}

}  // namespace

// The form's key preview: every key meant for a control of the form passes the form first.
class TKeyPreview : public QObject {
public:
    // The form is the parent and deletes this object, whose destructor takes the filter off the
    // application again.
    explicit TKeyPreview(TfrmMain* form) : QObject(form), form_(form) { qApp->installEventFilter(this); }
    ~TKeyPreview() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Once per key: for the widget the key goes to, not again for its parents.
        QWidget* focus = QApplication::focusWidget();
        // With a focus widget only that widget's events count; without one the key goes to the
        // window itself. Keys typed in another window, such as the colour dialog, are left alone.
        if (!w || w->window() != form_ || (focus ? w != focus : w != form_))
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        if (type == QEvent::KeyPress)
            return form_->FormKeyDown(ke->key(), ke->modifiers());
        // The access code's keys are the form's alone: no shortcut takes them on the way down
        // and no control sees them come up.
        if (!TfrmMain::IsCodeKey(ke->key(), ke->modifiers()))
            return false;
        // Qt sends ShortcutOverride ahead of the key press. Accepting it makes the key arrive as
        // an ordinary KeyPress, which is where FormKeyDown collects it.
        ke->accept();
        return true;
    }

private:
    TfrmMain* form_;
};

TfrmMain::TfrmMain(QWidget* parent) : TZVKForm(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    resize(DesignClient);
    setMinimumSize(DesignMinimum);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    BuildControls();
    BindHelp();
    HintHandler = new THTMLHint(this);
    new TKeyPreview(this);
    // An exception must not leave the constructor: the destructor would then not run, and the
    // timers and a frame already made would miss their ordered shutdown.
    try {
        FormCreate();
    } catch (...) {
        // As the message loop would: dropped. The program entry sees that the form has no
        // client frame, or that a fatal stop was called, and frees it.
    }
}

TfrmMain::~TfrmMain()
{
    // The timers stop first, so no tick works on the status label during the teardown.
    for (TEventTimer* t : {static_cast<TEventTimer*>(timerStatus), timerClear, timerBlink})
        t->SetEnabled(false);
    // The client frame closes its session while the form is still whole.
    delete ClientFrame;
    ClientFrame = nullptr;
}

void TfrmMain::BuildControls()
{
    bnHelp = MainButton(this, QStringLiteral("Help"), QStringLiteral("Help Button"));
    bnSite = MainButton(this, QStringLiteral("Website"), QStringLiteral("Website Button"));
    bnLogout = MainButton(this, QStringLiteral("Log out"), QStringLiteral("Logout Button"));
    bnLogout->hide();

    lblStatus = new TLabel(pnlStatus);
    lblStatus->setAttribute(Qt::WA_TranslucentBackground);
    lblStatus->setGeometry(16, 10, 374, 14);
    SetHelpKeyword(lblStatus, QStringLiteral("Status Bar"));
    SetStatusColour(TStatusBar::FadeColour);

    imgIcon = new TImage(pnlBar);
    imgIcon->SetPicture(ProgramIcon());
    imgIcon->setGeometry(26, 7, 16, 16);
    SetHelpKeyword(imgIcon, QStringLiteral("Client Caption"));
    // The icon covers 26 to 42, so the caption starts at 48 and leaves a gap of 6.
    lblCaption->move(48, lblCaption->y());

    timerStatus = new TRampTimer(this);
    timerStatus->SetInterval(TStatusBar::FadeInterval);
    timerStatus->SetThreadSafety(true);
    timerStatus->OnTimer = [this](TEventTimer*) { timerStatusTimer(); };
    timerStatus->OnRamped = [this](TEventTimer*) { timerStatusRamped(); };
    timerClear = new TEventTimer(this);
    timerClear->SetInterval(TStatusBar::HoldTime);
    timerClear->SetResolution(100);
    timerClear->SetSingleRun(true);
    timerClear->OnTimer = [this](TEventTimer*) { timerClearTimer(); };
    timerBlink = new TEventTimer(this);
    timerBlink->SetInterval(TStatusBar::BlinkInterval);
    timerBlink->SetResolution(100);
    timerBlink->OnTimer = [this](TEventTimer*) { timerBlinkTimer(); };

    bnHelp->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (!ClientFrame)
            return;
        if (b == Qt::LeftButton) {
            if (ClientFrame->HelpVisible()) {
                ClientFrame->ToggleHelp(false);
            } else {
                // The form itself is the sender here, so the topic is written on it just before
                // each request.
                SetHelpKeyword(this, QStringLiteral("Getting Help"));
                ClientFrame->SendEvent(this, TOwnerCode::Help);
            }
        } else if (b == Qt::RightButton) {
            Help(s);
        }
    };
    bnLogout->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton) {
            if (ClientFrame)
                ClientFrame->SendEvent(this, TOwnerCode::Logout);
        } else if (b == Qt::RightButton) {
            Help(s);
        }
    };
    bnSite->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton) {
            EnterMiniMode();
            const QUrl url(QString::fromUtf8(Config::WebSite()));
            if (IsWebUrl(url) && UrlOpener)
                UrlOpener(url);
        } else if (b == Qt::RightButton) {
            Help(s);
        }
    };
    // The caption buttons keep the skin's left-button actions and give help on the right.
    for (TStateButton* b : {bnMinimize, bnMaximize, bnClose}) {
        // The skin's handler is copied before it is replaced and captured by value. Reading
        // b->OnMouseUp inside the new handler would make it call itself.
        const TMouseEvent inherited = b->OnMouseUp;
        b->OnMouseUp = [this, inherited](QObject* s, Qt::MouseButton button, Qt::KeyboardModifiers m, int x, int y) {
            if (button == Qt::RightButton)
                Help(s);
            else if (inherited)
                inherited(s, button, m, x, y);
        };
    }
    SetHelpKeyword(bnMinimize, QStringLiteral("Minimize Button"));
    SetHelpKeyword(bnMaximize, QStringLiteral("Maximize Button"));
    SetHelpKeyword(bnClose, QStringLiteral("Close Button"));
    // Uses the default distances from the header. At a width of 669 the lefts are 564 for Help,
    // 487 for Website and 410 for Log out.
    PlaceButtons();
}

// Gives the skin's own parts their help topics. The MainHelp property marks them, so that
// eventFilter can tell them from other objects that the base class may watch.
void TfrmMain::BindHelp()
{
    const struct {
        const char* keyword;
        std::initializer_list<QWidget*> controls;
    } table[] = {
        {"Client Header", {imgTop, imgTopLeft, imgBarLeft, imgLeftRepeat, imgRightRepeat}},
        {"Client Caption", {imgCaptionLeft, imgCaptionRepeat, imgCaptionRight, lblCaption}},
        {"Horizontal Resizer", {imgTopRight, imgBarRight, imgRight}},
        {"Vertical Resizer", {imgBottom, imgBottomLeft}},
        {"Resizing Handle", {imgStatusRight, imgHandle, imgBottomRight, imgBelowHandle}},
        {"Status Bar", {imgStatus, lblStatus}},
        {"", {imgStatusLeft}},
    };
    for (const auto& row : table)
        for (QWidget* w : row.controls) {
            SetHelpKeyword(w, QString::fromLatin1(row.keyword));
            w->setProperty("MainHelp", true);
            w->installEventFilter(this);
        }
}

void TfrmMain::Help(QObject* Control)
{
    if (ClientFrame)
        ClientFrame->SendEvent(Control, TOwnerCode::Help);
}

// ---- creation ----

void TfrmMain::FormCreate()
{
    TZVKForm::FormCreate();
    CreateClientFrame();
    BringSkinToFront();
    lblCaption->setText(ProductName);
    // The task bar and the window list name the window after the program, not its design.
    setWindowTitle(ProductName);
}

void TfrmMain::CreateClientFrame()
{
    auto* frame = new TfmeClientBase(this);
    ClientFrame = frame;
    frame->ShowFrame();
    // Set after ShowFrame, so what the frame would report through this callback while it is first
    // shown does not reach MainFormEvent.
    frame->OnOwnerEvent = [this](QObject* Sender, int Code) { MainFormEvent(Sender, Code); };
    // Read now: the login reply has filled it.
    frame->SetHelpPath(ClientSettings().GetSettings().HelpURL);
    frame->pnlHelp->resize(0, frame->pnlHelp->height());
    SetAlign(frame, alClient);
    // Qt hides a widget when its parent changes, so show() has to come after this.
    frame->setParent(this);
    frame->show();
    Realign(this);
}

void TfrmMain::BringControlsToFront()
{
    // The base class raises its own parts first; what is raised after them ends on top.
    TZVKForm::BringControlsToFront();
    lblStatus->raise();
    bnLogout->raise();
    bnSite->raise();
    bnHelp->raise();
}

// Takes the larger of the base class's minimum and the design's in each direction, so 500 by 500
// becomes 669 by 500. Mini mode is exempt. A pending width from the help panel is applied last, so
// a recalculation while the panel is open does not lose it.
void TfrmMain::ApplyMinConstraints()
{
    TZVKForm::ApplyMinConstraints();
    if (!MiniMode())
        setMinimumSize(minimumSize().expandedTo(DesignMinimum));
    if (PendingMinWidth > 0)
        setMinimumWidth(PendingMinWidth);
}

// ---- buttons and their anchors ----

void TfrmMain::PlaceButtons()
{
    const int top = height() - ButtonBottom - ButtonHeight;
    if (anchoredRight_) {
        bnHelp->move(width() - helpRight_ - ButtonWidth, top);
        bnSite->move(width() - siteRight_ - ButtonWidth, top);
        bnLogout->move(width() - logoutRight_ - ButtonWidth, top);
        // The text fills what the right distance leaves: with a panel 661 wide, 661 - 271 - 16
        // gives 374, the width set in BuildControls.
        lblStatus->resize(qMax(0, pnlStatus->width() - statusRight_ - lblStatus->x()), lblStatus->height());
    } else {
        for (TStateButton* b : {bnHelp, bnSite, bnLogout})
            b->move(b->x(), top);
    }
}

// Measures only on the change from free to anchored. A second call with true keeps the stored
// distances, and false merely stops PlaceButtons from moving the buttons sideways.
void TfrmMain::AnchorButtons(bool Right)
{
    if (Right && !anchoredRight_) {
        // Anchoring keeps the distances the controls have now.
        helpRight_ = width() - bnHelp->x() - ButtonWidth;
        siteRight_ = width() - bnSite->x() - ButtonWidth;
        logoutRight_ = width() - bnLogout->x() - ButtonWidth;
        statusRight_ = pnlStatus->width() - lblStatus->x() - lblStatus->width();
    }
    anchoredRight_ = Right;
}

void TfrmMain::resizeEvent(QResizeEvent* event)
{
    TZVKForm::resizeEvent(event);
    // Has to come before PlaceButtons, which reads the width of the status panel.
    Realign(this);
    PlaceButtons();
}

// ---- events of the client frame ----

void TfrmMain::MainFormEvent(QObject* Sender, int Code)
{
    switch (Code) {
    case TOwnerCode::HelpOpening: {
        PendingMinWidth = width() + 250;
        const int wa = WorkArea(this).width();
        // The panel needs 250 more pixels, and 50 are kept spare. A window 669 wide asks for 919
        // on a work area of 1920. On one of 900 it asks for 850, and the buttons move to 348, 425
        // and 502, still 77 apart.
        if (wa < width() + 300) {
            PendingMinWidth = wa - 50;
            bnLogout->move(wa - 552, bnLogout->y());
            bnSite->move(wa - 475, bnSite->y());
            bnHelp->move(wa - 398, bnHelp->y());
        }
        // From here the buttons keep their lefts while the window widens for the panel. HelpClosed
        // anchors them again from wherever they then stand.
        AnchorButtons(false);
        break;
    }
    case TOwnerCode::HelpOpen:
        setMinimumWidth(PendingMinWidth);
        break;
    case TOwnerCode::HelpClosing:
        // Cleared before the recalculation, which would otherwise put the wide minimum back.
        PendingMinWidth = 0;
        ApplyMinConstraints();
        break;
    case TOwnerCode::HelpClosed:
        AnchorButtons(true);
        break;
    case TOwnerCode::StatusMessage:
        ShowStatusMessage(Sender);
        break;
    case TOwnerCode::MiniMode:
        EnterMiniMode();
        break;
    case TOwnerCode::HideLogout:
        bnLogout->hide();
        break;
    case TOwnerCode::ShowLogout:
        bnLogout->show();
        break;
    default:
        break;
    }
}

// ---- the status bar ----

void TfrmMain::SetStatusColour(TColour Colour)
{
    QPalette pal = lblStatus->palette();
    pal.setColor(QPalette::WindowText, ToQColor(Colour));
    lblStatus->setPalette(pal);
}

TColour TfrmMain::StatusColour() const
{
    return FromQColor(lblStatus->palette().color(QPalette::WindowText));
}

// Only the lightness moves; hue and saturation stay those of the fade colour. Position 250 lies a
// quarter of the way to the text colour's lightness.
TColour TfrmMain::FadeColourAt(int Position)
{
    const THLS from = RGBToHLS(ColourToRGB(TStatusBar::FadeColour));
    const THLS to = RGBToHLS(ColourToRGB(TStatusBar::TextColour));
    THLS hls = from;
    hls.L = from.L + int(std::lround(Position / 1000.0 * (to.L - from.L)));
    const TRGB rgb = HLSToRGB(hls);
    return RGBToColour(rgb.R, rgb.G, rgb.B);
}

void TfrmMain::ShowStatusMessage(QObject* Sender)
{
    // A new message may arrive in any phase of the last one. All three timers stop, so that an old
    // blink or fade-out cannot act on the new text.
    timerBlink->SetEnabled(false);
    timerClear->SetEnabled(false);
    timerStatus->SetEnabled(false);
    lblStatus->show();
    SetStatusColour(TStatusBar::FadeColour);
    // The sender carries the text as its help keyword and the kind as its help context. A negative
    // kind blinks.
    lblStatus->setText(HelpKeyword(Sender));
    StatusKind = HelpContext(Sender);
    // Both are used up here, or a later help request on the same sender would find the message as
    // its topic.
    if (Sender) {
        SetHelpKeyword(Sender, QString());
        SetHelpContext(Sender, 0);
    }
    timerStatus->SetRampTo(1000);
    timerStatus->SetRampFrom(0);
    timerStatus->SetRampRate(1.2);
    timerStatus->SetEnabled(true);
}

void TfrmMain::timerStatusTimer()
{
    SetStatusColour(FadeColourAt(timerStatus->Position()));
}

void TfrmMain::timerStatusRamped()
{
    // One timer does both fades, and its target tells which has ended: 1000 after the fade-in, 0
    // after the fade-out.
    if (timerStatus->RampTo() == 1000) {
        SetStatusColour(TStatusBar::TextColour);
        if (StatusKind < 0)
            timerBlink->SetEnabled(true);
        else
            timerClear->SetEnabled(true);
        // From now on StatusKind counts the blinks, so it has to start at 0 whatever the kind was.
        StatusKind = 0;
    } else {
        SetStatusColour(TStatusBar::FadeColour);
        lblStatus->clear();
    }
}

// Odd ticks hide the text and even ticks show it. After 6 ticks of 300 ms it stands visible and
// the hold begins. BlinkTicks must stay even, or the text would be hidden for the whole hold.
void TfrmMain::timerBlinkTimer()
{
    ++StatusKind;
    lblStatus->setVisible(StatusKind % 2 == 0);
    if (StatusKind == TStatusBar::BlinkTicks) {
        timerBlink->SetEnabled(false);
        timerClear->SetEnabled(true);
    }
}

void TfrmMain::timerClearTimer()
{
    timerStatus->SetRampTo(0);
    timerStatus->SetRampFrom(1000);
    timerStatus->SetRampRate(0.05);
    timerStatus->SetEnabled(true);
}

// ---- keys, activation and closing ----

bool TfrmMain::IsCodeKey(int Key, Qt::KeyboardModifiers Shift)
{
    // Qt's codes for digits and capital letters equal their ASCII values, so U is 85. The range
    // also takes in the signs from 58 to 64.
    return (Shift & Qt::ControlModifier) && (Shift & Qt::ShiftModifier) && Key >= 48 && Key <= 90;
}

bool TfrmMain::FormKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    // Starts the code afresh but returns false, so the focused control still gets its Escape.
    if (Key == Qt::Key_Escape) {
        KeyBuffer.clear();
        return false;
    }
    if (!IsCodeKey(Key, Shift))
        return false;
    // Whether or not the code opens anything here, the key is part of it: an edit with the
    // focus would take Ctrl+Shift+U as delete-line.
    KeyBuffer += QChar(Key);
    // The whole buffer is compared, not its end. After a wrong key the code matches only once
    // Escape has emptied the buffer.
    if (DeveloperTest && DeveloperTest() && KeyBuffer == QString::fromUtf8(Config::ColourDialogCode())) {
        ShowColourDialog();
        KeyBuffer.clear();
    }
    return true;
}

void TfrmMain::ShowColourDialog()
{
    auto* dialog = new TfrmColours(this);
    // The modal dialog runs its own event loop, in which the frame may be destroyed; the guarded
    // pointer then turns null and the colour change is dropped.
    QPointer<TfmeClientBase> frame(ClientFrame);
    dialog->OnColourChange = [frame](int Role, TColour Colour) {
        if (frame)
            frame->ApplyRoleColour(Role, Colour);
    };
    if (RunModal)
        RunModal(dialog);
    delete dialog;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->property("MainHelp").toBool() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        Help(watched);
        return true;
    }
    return TZVKForm::eventFilter(watched, event);
}

void TfrmMain::changeEvent(QEvent* event)
{
    TZVKForm::changeEvent(event);
    // The same event comes when the window loses activation, hence the test for being active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ClientFrame)
        ClientFrame->SendEvent(this, TOwnerCode::Activated);
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (ClientFrame) {
        // The inner block ends the lock before the base class handles the close.
        TFrameUpdate lock(ClientFrame);
        ClientFrame->HideFrame();
    }
    TZVKForm::closeEvent(event);
}
