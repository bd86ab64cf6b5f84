/*
 * Runs a frame whose content area shares the main window with a help panel that slides open on the
 * right. A right click picks a keyword, ToggleHelp opens the panel, swaps its page or closes it,
 * and one ramp timer changes the window width step by step. When the opening ramp ends, a browser
 * is created and the keyword, turned into an address under helpPath_, is loaded. helpBusy_ is held
 * from the accepted request until the page completes, the guard timer runs out or the closing ramp
 * ends, and requests arriving meanwhile are dropped.
 */
#include "uqzBase.h"

#include "uqzArea.h"
#include "uqzForm.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"
#include "uqzTimer.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

// ---- help keywords and page titles ----

void SetHelpKeyword(QObject* control, const QString& keyword)
{
    control->setProperty("HelpKeyword", keyword);
}

QString HelpKeyword(const QObject* control)
{
    return control ? control->property("HelpKeyword").toString() : QString();
}

namespace {
const QUrl AboutBlank(QStringLiteral("about:blank"));

// Query and fragment are not compared, so about:blank#top counts as blank too.
bool IsBlank(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0 &&
           url.path().compare(QLatin1String("blank"), Qt::CaseInsensitive) == 0;
}
}

// Reverses HelpPageUrl: an address ending in /Close%20Help.htm gives "Close%20Help.htm", then
// "Close%20Help" without its last four characters, then "   Close Help". A blank page has an empty
// title.
QString HelpPageTitle(const QUrl& Url)
{
    if (IsBlank(Url))
        return QString();
    const QString text = Url.toString(QUrl::FullyEncoded);
    // Without a slash lastIndexOf gives -1, so the whole text is taken from position 0.
    QString name = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    name.chop(4);
    static const QRegularExpression blank(QStringLiteral("%20"), QRegularExpression::CaseInsensitiveOption);
    name.replace(blank, QStringLiteral(" "));
    // The keyword travels fully percent-encoded; show it as it was asked for.
    return QStringLiteral("   ") + QUrl::fromPercentEncoding(name.toUtf8());
}

// ---- the frame ----

namespace {
// The size is used for width and height alike. With crNone no colour role is set, for a panel that
// gets a fixed colour from its caller.
TBufferPanel* Panel(QWidget* parent, TAlign align, int size, int role)
{
    auto* p = new TBufferPanel(parent);
    p->SetBorderOuter(fsNone);
    p->SetDoubleBuffered(true);
    p->resize(size, size);
    if (role != crNone)
        SetColourRole(p, role);
    SetAlign(p, align);
    return p;
}

QLabel* Caption(QWidget* panel, const QString& text, Qt::Alignment alignment)
{
    auto* label = new TLabel(text, panel);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Clicks on the text go to the panel underneath, whose mouse releases the frame filters, so
    // the caption acts as part of its panel.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    SetAlign(label, alClient);
    return label;
}

// The keyword stored here is what a right click on the button later looks up through HelpHandler.
TStateButton* HelpButton(QWidget* parent, const QString& caption, const QString& keyword)
{
    auto* b = new TStateButton(parent);
    b->resize(19, 17);
    b->SetCaption(caption);
    TFont font = b->Font();
    font.Face.setBold(true);
    font.Color = 0x464646;
    b->SetFont(font);
    b->DisplayDefault().SetColor(0xC0C0C0);
    b->DisplayDown().SetColor(0xADADAD);
    b->DisplayHover().SetColor(0xD3D3D3);
    for (TDefaultSet* set : {static_cast<TDefaultSet*>(&b->DisplayDefault()), static_cast<TDefaultSet*>(&b->DisplayDown()),
                             static_cast<TDefaultSet*>(&b->DisplayHover())}) {
        set->SetBorderStyle(fsFlat);
        set->SetTransparent(true);
    }
    b->DisplayDown().SetActive(true);
    b->DisplayHover().SetActive(true);
    SetHelpKeyword(b, keyword);
    return b;
}

// Draws a left-to-right gradient ten pixels wide, with a darker line one pixel wide on the left as
// the panel's edge.
QPixmap HelpEdge()
{
    QPixmap pm(10, 64);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 10, 0);
    g.setColorAt(0, QColor(0x93, 0xA6, 0xB9));
    g.setColorAt(1, QColor(0xE4, 0xEA, 0xF0));
    p.fillRect(pm.rect(), g);
    p.fillRect(0, 0, 1, 64, QColor(0x67, 0x7D, 0x93));
    return pm;
}
}

TfmeBase::TfmeBase(QObject* AOwner, QWidget* Parent, TAlign Align) : TBaseFrame(AOwner, Parent, Align)
{
    SetColourRole(this, crPrimary);
    SetControlColour(this, 0xFFFFFF);

    pnlArea = Panel(this, alClient, 10, crPrimary);
    pnlHelp = Panel(this, alRight, 0, crWindow);
    // Zero width is the closed state: the content area fills the frame until OpenHelp swaps the
    // alignments.
    pnlHelp->resize(0, height());

    imgHelp = new TSkinImage(pnlHelp, alLeft, 10, TSkinImage::dmNone, true);
    imgHelp->SetPicture(HelpEdge());
    pnlHelpBase = Panel(pnlHelp, alClient, 10, crWindow);
    pnlHelpBase->SetBorderOuter(fsFlat);
    pnlHelpBase->SetBorderSides(0);

    pnlTitle = Panel(pnlHelpBase, alTop, 22, crTertiary);
    pnlTitle->SetColor(0xF1FCFE);
    pnlTitle->SetBorderOuter(fsFlat);
    pnlTitle->SetBorderSides(sdBottom);
    lblTitle = Caption(pnlTitle, QStringLiteral("Help"), Qt::AlignHCenter);
    SetHelpKeyword(pnlTitle, QStringLiteral("Help"));
    bnCloseHelp = HelpButton(pnlTitle, QStringLiteral("X"), QStringLiteral("Close Help"));
    bnCloseHelp->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        bnCloseHelpMouseUp(s, b, m, x, y);
    };

    pnlHelpTree = Panel(pnlHelpBase, alTop, 0, crSecondary);
    pnlHelpTree->resize(pnlHelpTree->width(), 0);

    pnlHelpTitle = Panel(pnlHelpBase, alTop, 20, crNone);
    pnlHelpTitle->SetColor(0xFFFFFF);
    lblHelpTitle = Caption(pnlHelpTitle, QString(), Qt::AlignLeft);
    SetHelpKeyword(pnlHelpTitle, QStringLiteral("Help"));
    bnBrowserPrior = HelpButton(pnlHelpTitle, QStringLiteral("<"), QStringLiteral("Help Scroll Buttons"));
    bnBrowserNext = HelpButton(pnlHelpTitle, QStringLiteral(" >"), QStringLiteral("Help Scroll Buttons"));
    for (TStateButton* b : {bnBrowserPrior, bnBrowserNext}) {
        b->SetRepeatInitial(200);
        b->SetRepeatDelay(50);
        // HelpHandler ignores other buttons than the right one, so a left click just scrolls
        // through OnClick.
        b->OnMouseUp = [this](QObject* s, Qt::MouseButton bn, Qt::KeyboardModifiers m, int x, int y) {
            HelpHandler(s, bn, m, x, y);
        };
    }
    bnBrowserPrior->OnClick = [this](QObject*) { bnBrowserPriorClick(); };
    bnBrowserNext->OnClick = [this](QObject*) { bnBrowserNextClick(); };

    pnlBrowser = Panel(pnlHelpBase, alClient, 10, crWindow);

    // Installed after the three small buttons exist, because a resize of a title panel moves them
    // at once.
    for (QWidget* w : {static_cast<QWidget*>(pnlTitle), static_cast<QWidget*>(pnlHelpTitle),
                       static_cast<QWidget*>(pnlBrowser)})
        w->installEventFilter(this);

    timerHelp = new TRampTimer(this);
    timerHelp->SetInterval(20);
    timerHelp->SetThreadSafety(true);

    // ShowHelpPage starts the guard and SetBusy(false) stops it, so a timeout belongs to the page
    // request that still holds the flag.
    busyGuard_ = new QTimer(this);
    busyGuard_->setSingleShot(true);
    connect(busyGuard_, &QTimer::timeout, this, [this] {
        // A page that never completes must not keep the panel from taking requests.
        if (helpBusy_ && !timerHelp->Enabled())
            SetBusy(false);
    });

    ClearPanel();
    PlaceTitleButtons();
}

TfmeBase::~TfmeBase()
{
    // The ramp handlers use the panels and the window, so the timer stops before anything is taken
    // down.
    timerHelp->SetEnabled(false);
    FreeBrowser();
}

// Releases on the two title panels become help requests and are consumed whichever button was
// used. Resizes are acted on and then passed on: a new browser height can change whether scrolling
// is needed, and a new title width moves the buttons.
bool TfmeBase::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched == pnlTitle || watched == pnlHelpTitle) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint p = me->position().toPoint();
            HelpHandler(watched, me->button(), me->modifiers(), p.x(), p.y());
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == pnlBrowser)
            UpdateScrollButtons();
        else
            PlaceTitleButtons();
        break;
    default:
        break;
    }
    return TBaseFrame::eventFilter(watched, event);
}

void TfmeBase::PlaceTitleButtons()
{
    // Buttons are 19 by 17 and keep 2 pixels from the right edge. In a title 200 wide the next
    // button stands at 179 and the prior one at 159, one pixel apart.
    bnCloseHelp->move(pnlTitle->width() - 19 - 2, (pnlTitle->height() - 17) / 2);
    bnBrowserNext->move(pnlHelpTitle->width() - 19 - 2, (pnlHelpTitle->height() - 17) / 2);
    bnBrowserPrior->move(bnBrowserNext->x() - 19 - 1, bnBrowserNext->y());
}

void TfmeBase::Notify(int Code)
{
    Fire(OnOwnerEvent, static_cast<QObject*>(this), Code);
}

void TfmeBase::HideFrame()
{
    // Hides the current area, not the frame itself; nothing happens before the first SetArea.
    if (TBaseArea* area = currentArea_)
        area->HideFrame();
}

void TfmeBase::ApplyColourScheme()
{
    SetButtonColours(0xD3D3D0, 0xD3D3D0, 0xC0C0C0, 0xE7E7E7);
    ApplyRoleColours({{crWindow, 0xFFFFFF}, {crField, 0xEADFD5}, {crPrimary, 0xC1A283}, {crSecondary, 0xE7E7E7},
                      {crTertiary, 0xF1FCFE}});
}

// ---- areas ----

void TfmeBase::SetArea(TBaseArea* Area)
{
    if (!Area || Area == currentArea_)
        return;
    TFrameUpdate lock(this);   // released also when a step raises
    if (TBaseArea* old = currentArea_)
        old->HideFrame();
    // Set before ShowFrame, so code that runs while the area is being shown already finds it as
    // the current one.
    currentArea_ = Area;
    Area->ShowFrame();
    Area->raise();
    ApplyColourScheme();
}

// ---- help requests ----

void TfmeBase::SetBusy(bool On)
{
    // Clearing the flag also stops the guard; otherwise an old timeout could release the flag of a
    // later request.
    helpBusy_ = On;
    if (!On)
        busyGuard_->stop();
}

// An open panel asked to show again loads another page without a new ramp. Opening and closing
// return while their ramp is still running, so the flag stays set here and is cleared by a later
// step, or at once if a step raises.
void TfmeBase::ToggleHelp(bool Show)
{
    if (helpBusy_)
        return;
    // Closing a closed panel would report a close that never opened.
    if (!Show && !helpVisible_)
        return;
    SetBusy(true);
    try {
        if (helpVisible_ && Show)
            ShowHelpPage();
        else if (Show)
            OpenHelp();
        else
            CloseHelp();
    } catch (...) {
        SetBusy(false);
        throw;
    }
    // Says what was asked for, not that the ramp has ended; the busy flag keeps requests out in
    // between. A step that raises leaves the old value.
    helpVisible_ = Show;
}

void TfmeBase::HelpHandler(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int)
{
    // A dropped request must not change the page that the request under way shows.
    if (Button != Qt::RightButton || helpBusy_)
        return;
    // A chart series names its help page by its title.
    if (Sender && Sender->inherits("QAbstractSeries"))
        helpKeyword_ = Sender->property("name").toString();
    else
        helpKeyword_ = HelpKeyword(Sender);
    // A sender without a keyword leaves it empty, which ends as a blank page rather than a refused
    // request.
    ToggleHelp(true);
}

void TfmeBase::bnCloseHelpMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (Button == Qt::LeftButton)
        ToggleHelp(false);
    else if (Button == Qt::RightButton)
        HelpHandler(Sender, Button, Shift, X, Y);
}

void TfmeBase::ClearPanel()
{
    // The buttons hidden here return separately: the close button when the opening ramp ends, the
    // scroll buttons when a loaded page proves taller than its view.
    lblHelpTitle->setText(QStringLiteral(" "));
    bnCloseHelp->hide();
    bnBrowserPrior->hide();
    bnBrowserNext->hide();
}

void TfmeBase::SetMainWidth(int Width)
{
    QWidget* win = MainWindow();
    if (win->width() != Width)
        win->resize(Width, win->height());
}

// ---- opening ----

void TfmeBase::OpenHelp()
{
    Notify(heOpening);
    // The area now keeps its width at the left and the help panel fills the rest, so what the
    // window gains goes to the panel.
    SetAlign(pnlArea, alLeft);
    SetAlign(pnlHelp, alClient);
    ClearPanel();

    QWidget* win = MainWindow();
    const QRect wa = WorkArea(win);
    const int w = win->width() + HelpWidth;
    // Makes room before growing. If HelpWidth were 300, a window 1200 wide at 800 in a work area
    // of 1920 from 0 would end at 2300, so it moves to 420. One that cannot fit at all goes to the
    // left edge.
    if (w > wa.width())
        win->move(wa.left(), win->y());
    else if (win->x() - wa.left() + w > wa.width())
        win->move(wa.left() + wa.width() - w, win->y());

    savedAreaWidth_ = 0;
    areaShrink_ = 0;
    // Opening and closing share this timer, so each sets both handlers anew before enabling it.
    timerHelp->OnTimer = [this](TEventTimer*) { OpenHelpTick(); };
    timerHelp->OnRamped = [this](TEventTimer*) { OpenHelpDone(); };
    // The first half of the panel width appears in one jump: from 1000 with a HelpWidth of 300 the
    // ramp runs from 1150 to 1300.
    timerHelp->SetRampFrom(win->width() + HelpWidth / 2);
    timerHelp->SetRampTo(win->width() + HelpWidth);
    timerHelp->SetRampRate(0.2);
    timerHelp->SetEnabled(true);
}

// With a work area of 1280, an area of 1100 and a requested Width of 1400, the window stops at
// 1280 and the area shrinks by 120 to 980. The area's width is saved once, at the first step that
// does not fit; subtracting from the already reduced width would count the loss again at each
// tick.
void TfmeBase::OpenHelpWidth(int Width)
{
    QWidget* win = MainWindow();
    const int waWidth = WorkArea(win).width();
    if (Width <= waWidth) {
        SetMainWidth(Width);
        return;
    }
    // The content area gives up the width the window cannot take.
    if (savedAreaWidth_ < 1)
        savedAreaWidth_ = pnlArea->width();
    SetMainWidth(waWidth);
    pnlArea->resize(std::max(0, savedAreaWidth_ - (Width - waWidth)), pnlArea->height());
}

void TfmeBase::OpenHelpTick()
{
    OpenHelpWidth(timerHelp->Position());
    // Paints at once instead of waiting for the event loop, so each step is seen.
    MainWindow()->repaint();
}

void TfmeBase::OpenHelpDone()
{
    // The easing stops a few pixels short.
    OpenHelpWidth(timerHelp->RampTo());
    // Measured from the real width, so the floor at zero is accounted for. CloseHelp needs this
    // figure, 120 in the example of OpenHelpWidth.
    if (savedAreaWidth_ >= 1)
        areaShrink_ = savedAreaWidth_ - pnlArea->width();
    Notify(heOpen);
    bnCloseHelp->show();
    // The browser must exist before ShowHelpPage, which without one releases the busy flag and
    // loads nothing.
    CreateBrowser();
    savedAreaWidth_ = 0;
    ShowHelpPage();
}

// ---- closing ----

void TfmeBase::CloseHelp()
{
    Notify(heClosing);
    // The shrinking window resizes pnlBrowser, which calls UpdateScrollButtons; with no loaded
    // page and no browser that returns early and the scroll buttons stay hidden.
    pageLoaded_ = false;
    ClearPanel();
    FreeBrowser();

    // Back to the width before the panel opened: what the panel took, and what the content
    // area gave up when the window reached the edge of the work area.
    const int from = MainWindow()->width();
    timerHelp->OnTimer = [this](TEventTimer*) { CloseHelpTick(); };
    timerHelp->OnRamped = [this](TEventTimer*) { CloseHelpDone(); };
    timerHelp->SetRampFrom(from);
    // With a window of 1280, a panel of 300 and an area that gave up 120, the target is 1280 - 300
    // + 120 = 1100, the width before opening.
    timerHelp->SetRampTo(from - pnlHelp->width() + areaShrink_);
    timerHelp->SetRampRate(1.1);
    timerHelp->SetEnabled(true);
}

void TfmeBase::CloseHelpTick()
{
    SetMainWidth(timerHelp->Position());
    MainWindow()->repaint();
}

void TfmeBase::CloseHelpDone()
{
    // Takes the exact target first, as the last tick may stop short. The alignments swap back
    // after the window has its final width, and the flag is released last, so a new request finds
    // the closed layout complete.
    SetMainWidth(timerHelp->RampTo());
    Notify(heClosed);
    SetAlign(pnlHelp, alRight);
    SetAlign(pnlArea, alClient);
    pnlHelp->resize(0, pnlHelp->height());
    areaShrink_ = 0;
    SetBusy(false);
}

// ---- the browser ----

void TfmeBase::FreeBrowser()
{
    // The member is cleared first, so code that runs during the teardown sees no browser. The
    // handlers capture this frame and are removed before the browser is hidden, detached and
    // deleted.
    TEmbeddedWB* b = helpBrowser_;
    helpBrowser_ = nullptr;
    if (!b)
        return;
    b->OnDocumentComplete = nullptr;
    b->OnNavigateError = nullptr;
    b->OnBeforeNavigate = nullptr;
    b->OnClickCancelled = nullptr;
    b->OnNewWindow = nullptr;
    b->OnContextMenu = nullptr;
    b->OnWheel = nullptr;
    b->hide();
    b->setParent(nullptr);
    delete b;
}

void TfmeBase::CreateBrowser()
{
    // Frees an earlier browser, so at most one exists. The panel owns the new one as a child, but
    // FreeBrowser deletes it explicitly.
    FreeBrowser();
    TEmbeddedWB* b = nullptr;
    try {
        b = CreateEmbeddedBrowser(pnlBrowser);
    } catch (...) {
        b = nullptr;   // the panel stays open without a page
    }
    if (!b)
        return;
    helpBrowser_ = b;
    // A failed page falls back to the blank one with the flag still held; the blank page's
    // completion releases it. If the blank page itself fails, the flag is released here, which
    // prevents an endless retry.
    b->OnNavigateError = [this](const QUrl& url) {
        if (IsBlank(url) || !helpBrowser_)
            SetBusy(false);   // nothing left to fall back to
        else
            Navigate(AboutBlank);
    };
    // pageLoaded_ has to be set before UpdateScrollButtons, which does nothing without it.
    b->OnDocumentComplete = [this](const QUrl&) {
        pageLoaded_ = true;
        if (helpBrowser_)
            helpBrowser_->ActivateDocument();
        UpdateScrollButtons();
        SetBusy(false);
    };
    // A refused address returns before the title is touched, so the title still fits the page on
    // show.
    b->OnBeforeNavigate = [this](const QUrl& url) {
        if (!IsHelpUrl(url))
            return false;
        lblHelpTitle->setText(HelpPageTitle(url));
        return true;
    };
    b->OnNewWindow = [] {};
    // A context menu request inside the page counts as a right click on the browser and asks for
    // the page of its own keyword.
    b->OnContextMenu = [this] { HelpHandler(helpBrowser_, Qt::RightButton, Qt::NoModifier, 0, 0); };
    // The sign of delta alone counts: each wheel event moves by one ScrollStep, like a button
    // click.
    b->OnWheel = [this](int delta) {
        if (delta > 0)
            bnBrowserPriorClick();
        else
            bnBrowserNextClick();
    };
    SetHelpKeyword(b, QStringLiteral("Help"));
    if (b->parentWidget() != pnlBrowser)
        b->setParent(pnlBrowser);
    SetAlign(b, alClient);
    b->show();
}

QUrl TfmeBase::HelpPageUrl(const QString& Keyword) const
{
    if (Keyword.isEmpty())
        return AboutBlank;
    // "Close Help" becomes Close%20Help.htm. A slash in a keyword is encoded as %2F, so the
    // keyword stays one file name. helpPath_ is joined as it stands and must therefore end with a
    // slash.
    return QUrl(helpPath_ + QString::fromLatin1(QUrl::toPercentEncoding(Keyword + QStringLiteral(".htm"))));
}

// Accepts blank pages and addresses with the scheme, host and port of helpPath_. On a host the
// path is not compared; without a host the address must lie in the help folder.
bool TfmeBase::IsHelpUrl(const QUrl& Url) const
{
    if (IsBlank(Url))
        return true;
    const QUrl base(helpPath_);
    if (!base.isValid() || base.isRelative() || !Url.isValid() || Url.isRelative())
        return false;
    if (Url.scheme().compare(base.scheme(), Qt::CaseInsensitive) != 0 ||
        Url.host().compare(base.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (base.isLocalFile() || base.host().isEmpty()) {
        // Local files have no origin of their own: keep to the help folder.
        const QString folder = base.adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFilename).path();
        // Dot segments are resolved first: with the folder /help/pages/, the path
        // /help/pages/../x.htm becomes /help/x.htm and is refused. The folder keeps its final
        // slash, so /help/pages2/ does not match.
        return Url.adjusted(QUrl::NormalizePathSegments).path().startsWith(folder);
    }
    // An address without a port equals one that names the default, so https on 443 matches https
    // with none.
    const int defaultPort = base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return Url.port(defaultPort) == base.port(defaultPort);
}

void TfmeBase::ShowHelpPage()
{
    // Shows the keyword right away, before the browser reports the page.
    lblHelpTitle->setText(QStringLiteral("   ") + helpKeyword_);
    if (!helpBrowser_) {
        SetBusy(false);
        return;
    }
    QUrl url = HelpPageUrl(helpKeyword_);
    if (!IsHelpUrl(url))
        url = AboutBlank;   // as a failed navigation would end
    // Started before navigating, so that a completion arriving during the call can still stop it.
    busyGuard_->start(helpTimeout_);
    Navigate(url);
}

void TfmeBase::Navigate(const QUrl& Url)
{
    // The browser does not ask before showing a blank page, so its title is set here.
    if (IsBlank(Url))
        lblHelpTitle->setText(HelpPageTitle(Url));
    // Needs an existing browser; both callers check helpBrowser_ first.
    helpBrowser_->Navigate(Url);
}

// ---- scrolling ----

void TfmeBase::bnBrowserPriorClick()
{
    // Shared by the button and the wheel; without a browser nothing happens.
    if (helpBrowser_)
        helpBrowser_->ScrollBy(-ScrollStep);
}

void TfmeBase::bnBrowserNextClick()
{
    if (helpBrowser_)
        helpBrowser_->ScrollBy(ScrollStep);
}

void TfmeBase::UpdateScrollButtons()
{
    if (!helpBrowser_ || !pageLoaded_)
        return;
    QPointer<TfmeBase> self(this);
    // The answer may arrive after the frame is gone or the panel has closed, so the callback holds
    // a guarded pointer and checks the state again.
    helpBrowser_->QueryScroll([self](int clientHeight, int scrollHeight) {
        if (!self || !self->helpBrowser_ || !self->pageLoaded_)
            return;
        // Equal heights hide the buttons: a page of 400 in a view of 400 has nothing to scroll,
        // one of 900 does.
        const bool show = clientHeight < scrollHeight;
        self->bnBrowserPrior->setVisible(show);
        self->bnBrowserNext->setVisible(show);
    });
}
