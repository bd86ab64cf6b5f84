/*
 * Builds and runs the entry area, which opens the session, shows the news and the state of the
 * five servers, and takes the member through login, join or upgrade. Codes from the request object
 * and commands from the owning frame meet in AreaEvent, which refreshes icons, news or login
 * panel, or passes the code up through OwnerEvent. The controls are built before the session
 * opens, because its connect event already drives the news browser. A successful login or an
 * accepted join ends in an owner event, on which the client frame switches to the member area.
 */
#include "uiEntry.h"

#include "ucProtocol01.h"
#include "uiPictures.h"
#include "uiTerms.h"
#include "uqzClientGate.h"
#include "uqzConfig.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzSettings.h"
#include "uqzStateButton.h"
#include "uqzTerminate.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QWheelEvent>

#include <cstdlib>

// ---- the upgrade bar ----

TUpgradeBar::TUpgradeBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void TUpgradeBar::SetTotalParts(qint64 total)
{
    // A negative total becomes 0, which SetPartsComplete takes as "size not known" and answers
    // with an empty bar instead of dividing by it.
    total_ = qMax<qint64>(total, 0);
    setValue(0);
    // repaint draws at once, without waiting for the event loop, so the bar moves even while the
    // caller keeps the main thread busy.
    repaint();
}

void TUpgradeBar::SetPartsComplete(qint64 complete)
{
    // Kept in per cent: a download may be larger than an int counts.
    setValue(total_ > 0 ? int(qBound<qint64>(qint64(0), complete * 100 / total_, qint64(100))) : 0);
    repaint();
}

void TUpgradeBar::SetPercent(int percent)
{
    setValue(qBound(0, percent, 100));
    repaint();
}

// Rounds down, so the last segment lights at 100 per cent and not before: 99 per cent still leaves
// at least one dark.
int TUpgradeBar::LitSegments() const
{
    return value() * Segments / 100;
}

void TUpgradeBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(0x1E, 0x2A, 0x36));
    const int gap = 2;
    // The step is fractional, so no rounding error adds up along the row. One gap is taken off the
    // width first, which leaves the same margin of 2 after the last segment as before the first.
    const qreal step = qreal(r.width() - gap) / Segments;
    const int lit = LitSegments();
    for (int i = 0; i < Segments; ++i) {
        const QRectF segment(gap + i * step, gap, step - gap, r.height() - 2 * gap);
        p.fillRect(segment, i < lit ? QColor(0x3D, 0xD6, 0x6A) : QColor(0x2C, 0x3D, 0x4D));
    }
}

// ---- the entry area ----

namespace {
TBufferPanel* Panel(QWidget* parent, TAlign align, int width, int height)
{
    auto* p = new TBufferPanel(parent);
    p->SetBorderOuter(fsNone);
    p->resize(width, height);
    SetAlign(p, align);
    return p;
}

TStateButton* Button(QWidget* parent, const QString& caption, int width, int height, const QString& keyword)
{
    auto* b = new TStateButton(parent);
    b->SetCaption(caption);
    b->resize(width, height);
    b->DisplayDefault().SetBorderStyle(fsFlat);
    SetHelpKeyword(b, keyword);
    return b;
}

QLabel* Label(QWidget* parent, const QString& caption, int x, int y)
{
    auto* l = new TLabel(caption, parent);
    l->move(x, y);
    l->adjustSize();
    return l;
}

bool Up(quint8 server)
{
    return ClientSettings().IsServerUp(server);
}
}  // namespace

TfmeEntry::TfmeEntry(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent)
    : TClientArea(AOwner, Parent, Align, std::move(OwnerEvent))
{
    // Must come before the session is opened: the connect event navigates wbNews, which exists
    // from here on. An opening that fails raises out of the constructor, and then the destructor
    // does not run and sends no closing request.
    BuildControls();
    ThemeControls();

    // The session: its 119 sends the news browser to the session's page.
    TProxy::OpenOrAbort(*Master);

    const TClientSettings settings = ClientSettings().GetSettings();
    QString name = settings.SavedMemberName;
    // Characters 0 to 32 off both ends, as the saved name travels padded.
    while (!name.isEmpty() && name.front().unicode() <= 32)
        name.remove(0, 1);
    while (!name.isEmpty() && name.back().unicode() <= 32)
        name.chop(1);
    edMemberName->setText(name);

    // With no upgrade on offer the bar's panel shrinks to height 0, and the realign gives its 29
    // pixels to the news.
    pnlUpgrade->setFixedHeight(settings.UpgradeOffered != 0 ? 29 : 0);
    Realign(pnlScreen);

    Request = std::make_unique<TEntry>([this](TProxy*, int Code) { AreaEvent(this, Code); });
    SetHelpKeyword(imgZVK, ProductName);
    // BuildControls leaves the login panel at y 0, which counts as shown. Without this call
    // SlideLoginIn would return at once and the panel would stand there whatever the servers'
    // state.
    HideLoginPanel();
    installEventFilter(this);   // the wheel anywhere over the area scrolls the news
}

TfmeEntry::~TfmeEntry()
{
    // After a fatal stop no closing request is sent. Otherwise whatever the request raises is held
    // here, since an exception leaving a destructor ends the program.
    if (!Terminating.load()) {
        try {
            RunRequest([&] { TProxy::CloseOrAbort(*Master); });
        } catch (...) {
            // The session ends with the program whether the server heard of it or not.
        }
    }
    // The request's callback calls AreaEvent on this object, so it is released here, while the
    // area is still whole.
    Request.reset();
}

void TfmeEntry::BuildControls()
{
    resize(661, 477);
    pnlMember = Panel(this, alClient, width(), height());
    SetColourRole(pnlMember, crPrimary);
    SetControlColour(pnlMember, 0xC1A283);

    pnlLeft = Panel(pnlMember, alLeft, 120, height());
    SetColourRole(pnlLeft, crPrimary);
    SetControlColour(pnlLeft, 0xC1A283);
    pnlRight = Panel(pnlMember, alRight, 120, height());
    SetColourRole(pnlRight, crPrimary);
    SetControlColour(pnlRight, 0xC1A283);

    // The login panel slides in from above: it is placed by hand, not aligned.
    pnlMemberLogin = Panel(pnlLeft, alNone, 119, 144);
    pnlMemberLogin->move(0, 0);
    SetColourRole(pnlMemberLogin, crSecondary);
    SetControlColour(pnlMemberLogin, 0xE7E7E7);
    pnlMemberLogin->SetBorderOuter(fsFlat);
    pnlMemberLogin->SetBorderSides(sdRight | sdBottom);
    SetHelpKeyword(pnlMemberLogin, QStringLiteral("Member Login"));
    lblMemberLogin = Label(pnlMemberLogin, QStringLiteral("Member Login"), 8, 6);
    QFont bold = lblMemberLogin->font();
    bold.setBold(true);
    lblMemberLogin->setFont(bold);
    lblMemberLogin->adjustSize();
    SetHelpKeyword(lblMemberLogin, QStringLiteral("Member Login"));
    lblMemberName = Label(pnlMemberLogin, QStringLiteral("User Name"), 8, 26);
    SetHelpKeyword(lblMemberName, QStringLiteral("User Name Field"));
    edMemberName = new QLineEdit(pnlMemberLogin);
    edMemberName->setGeometry(8, 40, 102, 20);
    SetHelpKeyword(edMemberName, QStringLiteral("User Name Field"));
    lblMemberPassword = Label(pnlMemberLogin, QStringLiteral("Password"), 8, 64);
    SetHelpKeyword(lblMemberPassword, QStringLiteral("Password Field"));
    edMemberPassword = new QLineEdit(pnlMemberLogin);
    edMemberPassword->setGeometry(8, 78, 102, 20);
    edMemberPassword->setEchoMode(QLineEdit::Password);
    SetHelpKeyword(edMemberPassword, QStringLiteral("Password Field"));
    bnMemberJoin = Button(pnlMemberLogin, QStringLiteral("Join"), 48, 22, QStringLiteral("Member Join Button"));
    bnMemberJoin->move(8, 110);
    bnMemberLogin = Button(pnlMemberLogin, QStringLiteral("Login"), 48, 22, QStringLiteral("Member Login Button"));
    bnMemberLogin->move(62, 110);

    // Enter in the name moves on to the password; Enter in the password logs in.
    connect(edMemberName, &QLineEdit::returnPressed, this, [this] { edMemberPassword->setFocus(); });
    // A login that fails on its way (the member area's opening refused) ends there.
    connect(edMemberPassword, &QLineEdit::returnPressed, this,
            [this] { Guarded([&] { RunRequest([&] { EntryLogin(); }); }); });
    bnMemberLogin->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton)
            Guarded([&] { RunRequest([&] { EntryLogin(); }); });
        else if (b == Qt::RightButton)
            Help(s);
    };
    bnMemberJoin->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        // Unlike the login, the join is not put under the timing bracket as a whole: EntryJoin
        // brackets its terms request itself, and the time the terms dialog stays open is not
        // counted.
        if (b == Qt::LeftButton)
            Guarded([&] { EntryJoin(); });
        else if (b == Qt::RightButton)
            Help(s);
    };

    // The five servers, in a row below the login panel.
    const int iconTop = 152, iconLeft = 6, iconStep = 23;
    // Each row holds the addresses of two image members, so the loop below can create the pictures
    // and store them in the right fields.
    const struct {
        TImage** on;
        TImage** off;
        QChar letter;
        const char* hint;
        const char* name;
    } servers[] = {
        {&imgConnxnOn, &imgConnxnOff, u'C', "Primary", "Primary Server"},
        {&imgProfileOn, &imgProfileOff, u'P', "Profile Server", "Profile Server"},
        {&imgTradeOn, &imgTradeOff, u'T', "Trade Server", "Trade Server"},
        {&imgPerformanceOn, &imgPerformanceOff, u'F', "Performance Server", "Performance Server"},
        {&imgResearchOn, &imgResearchOff, u'R', "Research Server", "Research Server"},
    };
    int left = iconLeft;
    for (const auto& s : servers) {
        const QString hint = QString::fromLatin1(s.hint), name = QString::fromLatin1(s.name);
        *s.on = ServerImage(pnlLeft, s.letter, true, hint, QStringLiteral("Online ") + name);
        *s.off = ServerImage(pnlLeft, s.letter, false, hint, QStringLiteral("Offline ") + name);
        (*s.on)->move(left, iconTop);
        (*s.off)->move(left, iconTop);
        (*s.on)->hide();
        // The icons stand at x 6, 29, 52, 75 and 98; the last, 16 wide, ends at 114, inside the
        // 120 of the left panel. A sixth would not fit.
        left += iconStep;
    }

    // The centre column: logo, news and the upgrade bar.
    pnlScreen = Panel(pnlMember, alClient, 421, height());
    SetControlColour(pnlScreen, 0xFFFFFF);
    pnlUpper = Panel(pnlScreen, alTop, 421, 152);
    SetControlColour(pnlUpper, 0xFFFFFF);
    pnlIcon = Panel(pnlUpper, alNone, 334, 136);
    SetControlColour(pnlIcon, 0xFFFFFF);
    pnlIcon->move(43, 8);
    imgZVK = new TImage(pnlIcon);
    imgZVK->SetPicture(ProductLogo(QSize(334, 136), ProductName));
    imgZVK->resize(334, 136);
    WatchHelp(imgZVK);

    bnBrowserPrior = Button(pnlUpper, QStringLiteral("<"), 19, 17, QStringLiteral("News Scroll Buttons"));
    bnBrowserNext = Button(pnlUpper, QStringLiteral(" >"), 19, 17, QStringLiteral("News Scroll Buttons"));
    for (TStateButton* b : {bnBrowserPrior, bnBrowserNext}) {
        b->SetRepeatInitial(200);
        b->SetRepeatDelay(50);
        // Hidden until UpdateNewsScrollButtons finds a page taller than its view.
        b->hide();
        b->OnMouseUp = [this](QObject* s, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::RightButton)
                Help(s);
        };
    }
    bnBrowserPrior->OnClick = [this](QObject*) { wbNews->ScrollBy(-NewsStep); };
    bnBrowserNext->OnClick = [this](QObject*) { wbNews->ScrollBy(NewsStep); };

    pnlUpgrade = Panel(pnlScreen, alBottom, 421, 29);
    SetControlColour(pnlUpgrade, 0xFFFFFF);
    bnUpgrade = Button(pnlUpgrade, QStringLiteral("Upgrade"), 72, 22, QStringLiteral("Upgrade Button"));
    bnUpgrade->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton)
            EntryUpgrade();
        else if (b == Qt::RightButton)
            Help(s);
    };

    // Behind the news: seen only while an upgrade runs.
    lblUpgrading = new TLabel(QStringLiteral("Please wait while your system is upgraded."), pnlScreen);
    lblUpgrading->adjustSize();
    pbUpgrade = new TUpgradeBar(pnlScreen);
    pbUpgrade->resize(353, 16);
    SetHelpKeyword(pbUpgrade, QStringLiteral("Upgrade Button"));
    WatchHelp(pbUpgrade);

    // Created after the upgrade label and bar, so it is stacked above them; hiding it in
    // EntryUpgrade is what uncovers them. Creating it earlier would leave them lying over the
    // news.
    pnlBrowser = Panel(pnlScreen, alClient, 421, 200);
    SetControlColour(pnlBrowser, 0xFFFFFF);
    SetHelpKeyword(pnlBrowser, QStringLiteral("News"));
    bevBrowserLeft = Panel(pnlBrowser, alLeft, 12, 200);
    SetControlColour(bevBrowserLeft, 0xFFFFFF);
    bevBrowserRight = Panel(pnlBrowser, alRight, 12, 200);
    SetControlColour(bevBrowserRight, 0xFFFFFF);
    wbNews = CreateEmbeddedBrowser(pnlBrowser);
    SetAlign(wbNews, alClient);
    SetHelpKeyword(wbNews, QStringLiteral("News"));
    // The page is measured by timerScroll, 250 ms after it is complete, and not here; each
    // completed page starts that timer again.
    wbNews->OnDocumentComplete = [this](const QUrl&) { timerScroll->SetEnabled(true); };
    // A failed page is replaced by a blank one. The test for the blank page itself keeps a failure
    // there from navigating to it again and again.
    wbNews->OnNavigateError = [this](const QUrl& url) {
        if (url != QUrl(QStringLiteral("about:blank")))
            wbNews->Navigate(QUrl(QStringLiteral("about:blank")));
    };
    // The news page and every page it goes to are web pages, as the server's address must be.
    wbNews->OnBeforeNavigate = [](const QUrl& url) { return IsWebPage(url); };
    wbNews->OnContextMenu = [this] { Help(wbNews); };
    wbNews->OnWheel = [this](int delta) { ScrollNews(delta); };

    // The Join and Login buttons are left out because their own OnMouseUp already asks for help on
    // a right click.
    for (QWidget* w : {static_cast<QWidget*>(pnlMemberLogin), static_cast<QWidget*>(lblMemberLogin),
                       static_cast<QWidget*>(lblMemberName), static_cast<QWidget*>(edMemberName),
                       static_cast<QWidget*>(lblMemberPassword), static_cast<QWidget*>(edMemberPassword)})
        WatchHelp(w);
    // These two are watched for their resizes and do not carry the help mark. The filter goes on
    // once the controls that PlaceControls moves exist, since a resize of pnlScreen calls it
    // straight away.
    pnlScreen->installEventFilter(this);
    pnlBrowser->installEventFilter(this);

    rampLogin = new TRampTimer(this);
    rampLogin->SetInterval(10);
    rampLogin->SetRampFrom(0);
    // The ramp counts tenths of a pixel, and its end must stay ten times the panel's height of
    // 144. Position 0 puts the panel at y -144, 720 at -72 and 1440 at 0; a new height needs a new
    // end here.
    rampLogin->SetRampTo(1440);
    rampLogin->SetRampRate(0.1);
    rampLogin->OnTimer = [this](TEventTimer*) {
        pnlMemberLogin->move(pnlMemberLogin->x(), rampLogin->Position() / 10 - pnlMemberLogin->height());
    };
    rampLogin->OnRamped = [this](TEventTimer*) { LoginSlid(); };

    timerStartup = new TEventTimer(this);
    // Just a starting value: UpdateLoginPanel sets the interval to the time still left before it
    // enables the timer.
    timerStartup->SetInterval(StartupDelay);
    timerStartup->SetSingleRun(true);
    timerStartup->OnTimer = [this](TEventTimer*) { UpdateLoginPanel(); };

    timerScroll = new TEventTimer(this);
    timerScroll->SetInterval(250);
    timerScroll->SetSingleRun(true);
    timerScroll->OnTimer = [this](TEventTimer*) {
        UpdateNewsScrollButtons();
        // From now on a resize of the news panel measures the page again; before the first page is
        // there, the event filter leaves it alone.
        NewsReady = true;
    };

    // The order matters: PlaceControls works from the panel widths that the realign has just set.
    Realign(this);
    PlaceControls();
}

TImage* TfmeEntry::ServerImage(QWidget* Parent, QChar Letter, bool Online, const QString& Hint, const QString& Keyword)
{
    auto* image = new TImage(Parent);
    image->SetPicture(ServerIcon(Letter, Online));
    image->resize(16, 16);
    image->setToolTip(Hint);
    SetHelpKeyword(image, Keyword);
    WatchHelp(image);
    return image;
}

void TfmeEntry::WatchHelp(QWidget* Control)
{
    Control->installEventFilter(this);
    // The mark tells help controls from the others this filter watches, such as pnlScreen, whose
    // right clicks must pass through.
    Control->setProperty("EntryHelp", true);
}

void TfmeEntry::Help(QObject* Control)
{
    // The control goes out as the sender in place of the area, because the client frame hands the
    // sender to its help handler.
    Fire(OwnerEvent, Control, TOwnerCode::Help);
}

bool TfmeEntry::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched->property("EntryHelp").toBool()
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            Help(watched);
            return true;   // not again for the panel underneath
        }
        break;
    case QEvent::Wheel:
        // Limited to the area itself: Qt passes a wheel event that a child ignores on to its
        // parent, so one turn over a panel arrives here and scrolls once.
        if (watched == this) {
            ScrollNews(static_cast<QWheelEvent*>(event)->angleDelta().y());
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == pnlScreen)
            PlaceControls();
        else if (watched == pnlBrowser && NewsReady)
            UpdateNewsScrollButtons();
        break;
    default:
        break;
    }
    return TClientArea::eventFilter(watched, event);
}

// Places what is not aligned, from the current width of pnlScreen. At 421 wide the logo lands at
// 210 - 167 = 43, the progress bar is 353 wide with 34 free on either side, and the scroll buttons
// stand at x 369 and 390.
void TfmeEntry::PlaceControls()
{
    const int w = pnlScreen->width();
    pnlIcon->move(w / 2 - pnlIcon->width() / 2, pnlIcon->y());
    // Never below 0, should the column become narrower than the two margins together.
    pbUpgrade->resize(qMax(0, w - 68), pbUpgrade->height());
    pbUpgrade->move(34, pnlUpper->height() + 60);
    lblUpgrading->move(34, pbUpgrade->y() - lblUpgrading->height() - 8);
    bnBrowserNext->move(w - 12 - bnBrowserNext->width(), pnlUpper->height() - bnBrowserNext->height() - 2);
    bnBrowserPrior->move(bnBrowserNext->x() - 2 - bnBrowserPrior->width(), bnBrowserNext->y());
    bnUpgrade->move(qMax(0, pnlUpgrade->width() - 12 - bnUpgrade->width()), 4);
}

// ---- virtual operations ----

void TfmeEntry::HideFrame()
{
    TClientArea::HideFrame();
    // Only LoginSlid brings the button back, and that needs the panel to have been hidden and to
    // slide in anew. Coming back to a panel that stayed in view therefore shows no Join button.
    bnMemberJoin->hide();
}

void TfmeEntry::ShowFrame()
{
    TClientArea::ShowFrame();
    // EntryActivated sets this flag. With it set, each return to this area has the logout hidden
    // by the owner and the password wiped, while the member name stays for the next login.
    if (LoginEnabled) {
        Fire(OwnerEvent, this, TOwnerCode::HideLogout);
        edMemberPassword->clear();
        edMemberName->setFocus();
    }
}

void TfmeEntry::Command(int Code)
{
    AreaEvent(this, Code);
}

// Takes owner events and commands alike, since Command passes its code straight in, so the two
// sets of codes must not overlap in the cases below. A code without a case is dropped here. Codes
// passed up keep their sender, which tells the owner whose help or message is meant.
void TfmeEntry::AreaEvent(QObject* Sender, int Code)
{
    switch (Code) {
    case TOwnerCode::Help:
    case TOwnerCode::StatusMessage:
    case TOwnerCode::MiniMode:
        Fire(OwnerEvent, Sender, Code);
        break;
    case TOwnerCode::Freeze:
        LockFrame(true);
        break;
    case TOwnerCode::Unfreeze:
        LockFrame(false);
        break;
    // The client frame sends this command after it has switched to this area, both for a logout
    // and for a session the server ended.
    case TCommandCode::Logout:
        RunRequest([&] { Master->Logout(); });
        break;
    case TOwnerCode::SessionConnected: {
        const QUrl news(ClientSettings().GetSettings().NewsURL);
        // An address that is not a web address, an empty one included, gives a blank page.
        wbNews->Navigate(IsWebUrl(news) ? news : QUrl(QStringLiteral("about:blank")));
        break;
    }
    // A change of servers can also take the login panel away again, so both displays are brought
    // up to date together.
    case TOwnerCode::ServerSetChanged:
        UpdateServerIcons();
        UpdateLoginPanel();
        break;
    case TCommandCode::Activated:
        EntryActivated();
        break;
    default:
        break;
    }
}

void TfmeEntry::Refresh()
{
    EntryRequest().Ping();
}

// ---- servers and the login panel ----

void TfmeEntry::EntryActivated()
{
    // Flag and stamp are set before the ping, because a server change reported while it runs
    // reaches UpdateLoginPanel, which reads both.
    LoginEnabled = true;
    ActivatedStamp = TickCount();
    RunRequest([&] { EntryRequest().Ping(); });
}

void TfmeEntry::UpdateServerIcons()
{
    // Without the primary server every icon shows offline, even for a server that is itself
    // reported up.
    const bool primary = Up(TServer::Primary);
    const std::pair<TImage*, bool> on[] = {
        {imgConnxnOn, primary},
        {imgTradeOn, primary && Up(TServer::Trade)},
        {imgProfileOn, primary && Up(TServer::Profile)},
        {imgPerformanceOn, primary && Up(TServer::Performance)},
        {imgResearchOn, primary && Up(TServer::Research)},
    };
    // Must keep the order of the table above: the loop pairs the two by index, and a swapped entry
    // would show one server's state on another's icon.
    TImage* const off[] = {imgConnxnOff, imgTradeOff, imgProfileOff, imgPerformanceOff, imgResearchOff};
    for (int i = 0; i < 5; ++i) {
        on[i].first->setVisible(on[i].second);
        off[i]->setVisible(!on[i].second);
    }
}

// Decides between sliding the login panel in and hiding it, but not before StartupDelay has passed
// since activation. Until then it sets the single-run timer for the time left and returns; the
// timer calls it again, and a call that comes early just waits for the new remainder.
void TfmeEntry::UpdateLoginPanel()
{
    // The cast to 32 bits keeps the difference right when the tick counter wraps: from 0xFFFFFFF0
    // to 0x10 is 32 ticks. Past 2^31 ticks the difference turns negative; its absolute value keeps
    // that from passing for a time shorter than the delay.
    const qint64 since = std::llabs(qint64(qint32(TickCount() - ActivatedStamp)));
    if (since < StartupDelay) {
        const int wait = int(StartupDelay - since);
        timerStartup->SetInterval(wait);
        if (wait > 0)
            timerStartup->SetEnabled(true);
        return;
    }
    // The primary server is needed and at least one of trade, profile and performance with it.
    // Primary and research alone keep the panel hidden.
    const bool allowed = LoginEnabled && Up(TServer::Primary)
                         && (Up(TServer::Trade) || Up(TServer::Profile) || Up(TServer::Performance));
    if (allowed)
        SlideLoginIn();
    else
        HideLoginPanel();
}

bool TfmeEntry::LoginPanelShown() const
{
    // The position is the state: y -144 is hidden, -143 already counts as shown. Code that moves
    // the panel by hand changes this answer too.
    return pnlMemberLogin->y() > -pnlMemberLogin->height();
}

QList<QWidget*> TfmeEntry::LoginControls() const
{
    // These are hidden while the panel is out of view, so the keyboard cannot reach them there,
    // and LoginSlid shows them once it has arrived. A control added to the panel belongs in this
    // list.
    return {lblMemberLogin, lblMemberPassword, edMemberPassword, lblMemberName,
            edMemberName,   bnMemberLogin,     bnMemberJoin};
}

void TfmeEntry::SlideLoginIn()
{
    // Both tests are needed: a slide that has just begun still has the panel at its hidden
    // position, and only the running ramp shows that it is on its way.
    if (LoginPanelShown() || rampLogin->Enabled())
        return;
    rampLogin->SetEnabled(true);
}

void TfmeEntry::LoginSlid()
{
    // Sets the final place outright, whatever position the last tick of the ramp left.
    pnlMemberLogin->move(pnlMemberLogin->x(), 0);
    for (QWidget* w : LoginControls())
        if (w != bnMemberJoin)
            w->show();
    // Compares the setting as saved, not the name field. The constructor trims a saved single
    // space to nothing, so the field could not tell it from an empty setting, which does not show
    // the button.
    bnMemberJoin->setVisible(ClientSettings().GetSettings().SavedMemberName == QStringLiteral(" "));
    if (!edMemberName->text().isEmpty())
        edMemberPassword->setFocus();
    else
        edMemberName->setFocus();
}

void TfmeEntry::HideLoginPanel()
{
    // A slide under way stops, even before the panel has come into view.
    rampLogin->SetEnabled(false);
    if (!LoginPanelShown())
        return;
    for (QWidget* w : LoginControls())
        w->hide();
    pnlMemberLogin->move(pnlMemberLogin->x(), -pnlMemberLogin->height());
}

// ---- login and join ----

bool TfmeEntry::EnsureSession()
{
    // Reopens the session only if it has ended. When the opening returns false, login and join
    // stop there without a message of their own.
    return !ClientGate().SessionEnded() || Master->Open();
}

void TfmeEntry::EntryLogin()
{
    if (!EnsureSession())
        return;
    const TClientSettings settings = ClientSettings().GetSettings();
    Master->MemberName = edMemberName->text();
    Master->Password = edMemberPassword->text();
    Master->PublicIP = settings.PublicIP;
    Master->CPUSpeed = settings.CPUSpeed;
    Master->IPInfo = settings.IPInfo;
    Master->Login();
    // The password has travelled: it does not stay in memory longer than the edit keeps it.
    Master->Password.clear();
    // Copied at once, since the request for the error text runs through the same Master object.
    const qint32 result = Master->Result;
    if (result == TProxyResult::OK)
        Fire(OwnerEvent, this, TOwnerCode::LoggedIn);
    else
        ShowLoginError(result);
}

void TfmeEntry::ShowLoginError(qint32 Code)
{
    // For these two codes both fields are emptied and the name gets the focus. After any other
    // refusal the entries stay, so the member can try again without typing.
    if (Code == TResultCode::UnknownMember || Code == TResultCode::WrongPassword) {
        edMemberName->clear();
        edMemberPassword->clear();
        edMemberName->setFocus();
    }
    Master->MessageCode = Code;
    Master->MessageText.clear();   // not the text of an earlier code when this one's is refused
    RunRequest([&] { Master->GetMessageText(); });
    // If the text could not be had either, the refusal passes without a message box.
    if (!Master->MessageText.isEmpty())
        ShowMessage(Master->MessageText);
}

void TfmeEntry::EntryJoin()
{
    if (!EnsureSession())
        return;
    RunRequest([&] { Master->GetTerms(); });
    if (Master->Result != TProxyResult::OK) {
        ShowMessageForCode(Master->Result);
        return;
    }
    // No login is sent here: on this event the client frame marks the member area for a new member
    // and switches to it.
    if (ShowTerms())
        Fire(OwnerEvent, this, TOwnerCode::Joined);
}

bool TfmeEntry::ShowTerms()
{
    // With no text, or a size below 1, there is nothing to show and the terms count as accepted,
    // so the join goes on.
    if (Master->TermsText.isEmpty() || Master->TermsWidth < 1 || Master->TermsHeight < 1)
        return true;
    // The form has no parent that would delete it, so the pointer owns it.
    std::unique_ptr<TfrmTerms> terms(
        new TfrmTerms(nullptr, Master->TermsWidth, Master->TermsHeight, Master->TermsText));
    // Closing with OK is not enough, the box must be ticked as well. It is read before the reset
    // below, because it goes with the form.
    const bool accepted = terms->ShowModal() == TfrmTerms::mrOk && terms->cbTerms->isChecked();
    terms.reset();
    if (accepted) {
        // Handles the waiting events, repaints among them, now that the form is gone and before
        // the caller switches areas. The sleep after it blocks the main thread for 100 ms.
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
    return accepted;
}

// ---- news ----

void TfmeEntry::UpdateNewsScrollButtons()
{
    // The answer comes through a callback that may run later, so it holds guarded pointers to the
    // buttons, which turn null when a button is deleted, and does not capture the area.
    QPointer<TStateButton> prior(bnBrowserPrior), next(bnBrowserNext);
    wbNews->QueryScroll([prior, next](int ClientHeight, int ScrollHeight) {
        // A page exactly as tall as its view needs no buttons: 200 in 200 hides them, 201 in 200
        // shows them.
        const bool scrolls = ClientHeight < ScrollHeight;
        if (prior)
            prior->setVisible(scrolls);
        if (next)
            next->setVisible(scrolls);
    });
}

void TfmeEntry::ScrollNews(int Delta)
{
    // Just the sign counts, one step for each event: 120, the wheel turned up, scrolls back by
    // NewsStep, while -120 and also 0 scroll forward.
    wbNews->ScrollBy(Delta < 1 ? NewsStep : -NewsStep);
}

// ---- upgrade ----

QByteArray TfmeEntry::UpgradeBaseURL()
{
    // The leading :: picks the global function; without it this method would call itself without
    // end.
    return ::UpgradeBaseURL().toUtf8();
}

// Runs the upgrade within the click itself and returns when Execute does. If Execute returns
// normally, the news stays hidden and the bar stays in view; the catch below is the one place that
// brings the news back.
void TfmeEntry::EntryUpgrade()
{
    TUpgrade upgrade;
    upgrade.BaseURL = UpgradeBaseURL();
    upgrade.ProgramPath = UpgradeProgramPath;
    upgrade.ProcessID = UpgradeProcessID;
    // The news gives way to the progress bar.
    pnlBrowser->hide();
    // Draws the area now, since Execute begins before control returns to the event loop.
    repaint();
    upgrade.Progress = pbUpgrade;
    try {
        upgrade.Execute();
    } catch (const Exception& e) {
        // The program stays as it was: the news comes back and the member is told why.
        pbUpgrade->SetPercent(0);
        pnlBrowser->show();
        ShowMessage(e.Message());
    }
}
