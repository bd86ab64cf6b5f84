/*
 * Runs the area a logged-in member works in: a menu on the left, funds and metrics on the right,
 * and in the centre one screen at a time from a set that shares a panel and a grid. Menu clicks
 * choose the screen, and the screens answer through AreaEvent, which handles what concerns the
 * area and passes the rest to the owner. The server flags decide which menu groups exist. When a
 * server that is needed goes down, LeaveMemberArea tells the owner and throws EAbort, so code
 * after a menu build may not run. The leftCount_ counter lets ShowFrame notice such a departure
 * even when the exception was caught on the way.
 */
#include "uiMember.h"

#include "uiAnalysis.h"
#include "uiFavourites.h"
#include "uiFinalized.h"
#include "uiGrid.h"
#include "uiGridFooter.h"
#include "uiGridHeader.h"
#include "uiHistory.h"
#include "uiMemberDetails.h"
#include "uiMenuCaption.h"
#include "uiMenuOption.h"
#include "uiOverview.h"
#include "uiPictures.h"
#include "uiRemuneration.h"
#include "uiSearch.h"
#include "uiShortlist.h"
#include "uqzGroupBar.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzSettings.h"
#include "uqzStateButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>

namespace {

// Wraps the constructor of T in a function of one common type, so CreateScreens can build every
// screen from a table. T must accept exactly these six arguments.
template <class T>
TfmeMember::TScreenFactory Make()
{
    return [](QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
              TOwnerEvent OwnerEvent) -> TClientScreen* {
        return new T(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent));
    };
}

bool Up(quint8 server)
{
    return ClientSettings().IsServerUp(server);
}

// The role, when one is given, marks the panel for recolouring later; with crNone it has only the
// fixed colour.
TBufferPanel* Panel(QWidget* parent, TAlign align, int width, int height, TColour colour, int role = crNone)
{
    auto* p = new TBufferPanel(parent);
    p->SetBorderOuter(fsNone);
    p->resize(width, height);
    p->SetColor(colour);
    if (role != crNone)
        SetColourRole(p, role);
    SetAlign(p, align);
    return p;
}

// The fixed height of 16 is what the heights of the funds and metrics panels are calculated from.
QLabel* Label(QWidget* parent, const QString& text, bool bold = false)
{
    auto* l = new TLabel(text, parent);
    l->setFixedHeight(16);
    l->setContentsMargins(6, 0, 0, 0);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    SetAlign(l, alTop);
    return l;
}

// Starts hidden. The current screen brings the buttons up with the CloseShown and ScrollShown
// events.
TStateButton* TitleButton(QWidget* parent, const QString& caption, const QString& keyword)
{
    auto* b = new TStateButton(parent);
    b->resize(19, 17);
    b->SetCaption(caption);
    QFont font = b->Label()->font();
    font.setBold(true);
    b->Label()->setFont(font);
    b->DisplayDefault().SetBorderStyle(fsFlat);
    SetHelpKeyword(b, keyword);
    b->hide();
    return b;
}

// What each menu entry is: its caption, whether it is a server caption, and its screen.
struct TEntryDef {
    const char* text;
    bool caption;
    // Not a click target when the entry is a caption: ScreenOfEntry then returns null.
    TMemberScreen screen;
};
// Indexed by the value of TMenuEntry, so the rows must stay in the order of that enumeration.
constexpr TEntryDef EntryDefs[MenuEntryCount] = {
    {"Analysis", false, TMemberScreen::Analysis},
    {"Details", false, TMemberScreen::Details},
    {"Favourites", false, TMemberScreen::Favourites},
    {"Finalized", false, TMemberScreen::Finalized},
    {"History", false, TMemberScreen::History},
    {"Overview", false, TMemberScreen::Overview},
    {"Performance", true, TMemberScreen::Analysis},
    {"Profile", true, TMemberScreen::Overview},
    {"Remuneration", false, TMemberScreen::Remuneration},
    {"Search", false, TMemberScreen::Search},
    {"Shortlist", false, TMemberScreen::Shortlist},
    {"Trade", true, TMemberScreen::Favourites},
};

QString EntryText(TMenuEntry e)
{
    return QString::fromLatin1(EntryDefs[int(e)].text);
}

}  // namespace

std::array<TfmeMember::TScreenFactory, MemberScreenCount>& TfmeMember::ScreenFactories()
{
    // Built on the first call and returned by reference, so an entry can be exchanged before an
    // area is constructed. A change has no effect on screens that exist already.
    static std::array<TScreenFactory, MemberScreenCount> factories = [] {
        std::array<TScreenFactory, MemberScreenCount> f{};
        f[size_t(TMemberScreen::Remuneration)] = Make<TfmeRemuneration>();
        f[size_t(TMemberScreen::Details)] = Make<TfmeMemberDetails>();
        f[size_t(TMemberScreen::Analysis)] = Make<TfmeAnalysis>();
        f[size_t(TMemberScreen::Overview)] = Make<TfmeOverview>();
        f[size_t(TMemberScreen::Favourites)] = Make<TfmeFavourites>();
        f[size_t(TMemberScreen::Search)] = Make<TfmeSearch>();
        f[size_t(TMemberScreen::Shortlist)] = Make<TfmeShortlist>();
        f[size_t(TMemberScreen::Finalized)] = Make<TfmeFinalized>();
        f[size_t(TMemberScreen::History)] = Make<TfmeHistory>();
        return f;
    }();
    return factories;
}

TfmeMember::TfmeMember(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent)
    : TClientArea(AOwner, Parent, Align, std::move(OwnerEvent))
{
    // -1 stands for an entry that is not in the menu.
    menuIndexes_.fill(-1);
    BuildControls();

    // The grid has to exist before CreateScreens, which hands it to each screen.
    Grid = new TfmeGrid(this, this, alClient);
    Grid->gdMain->SetOuterHeader(new TfmeGridHeader);
    Grid->gdMain->SetFooter(new TfmeGridFooter);
    Grid->hide();

    Request = std::make_unique<TMember>([this](TProxy*, int Code) { AreaEvent(this, Code); });
    SetHelpKeyword(imgZVK, ProductName);

    CreateScreens();
    ThemeControls();
}

TfmeMember::~TfmeMember()
{
    // The screens go first: their closing may still reach this area.
    for (TClientScreen*& s : screens_) {
        delete s;
        // The loop variable is a reference, so this clears the slot itself, and events from the
        // closing of later screens do not find a deleted one there.
        s = nullptr;
    }
}

void TfmeMember::BuildControls()
{
    setObjectName(QStringLiteral("fmeMember"));
    resize(661, 477);

    // The widths add up to the area's 661: 120 on each side and 421 in the centre. Of the height
    // of 477, 361 go to this panel and 116 remain for the grid.
    pnlMember = Panel(this, alTop, width(), 361, 0xC1A283, crPrimary);
    pnlLeft = Panel(pnlMember, alLeft, 120, 361, 0xC1A283, crPrimary);
    menuScreens = new TVirtualGroupBar(pnlLeft);
    menuScreens->SetColor(ToQColor(0xC1A283));
    SetAlign(menuScreens, alClient);
    menuScreens->CaptionFrameClass = TVirtualGroupBar::FrameClass<TMenuCaption>();
    menuScreens->OptionFrameClass = TVirtualGroupBar::FrameClass<TMenuOption>();
    menuScreens->OnOptionClick = [this](TVirtualGroupBar*, int ItemIndex) {
        Guarded([&] { MenuOptionClick(ItemIndex); });
    };
    menuScreens->OnRightClick = [this](TVirtualGroupBar*, int ItemIndex) { MenuRightClick(ItemIndex); };

    pnlRight = Panel(pnlMember, alRight, 120, 361, 0xC1A283, crPrimary);
    pnlIcon = Panel(pnlRight, alTop, 120, 119, 0xFFFFFF, crWindow);
    imgZVK = new TImage(pnlIcon);
    // The logo is drawn wide; it is shrunk to the column and centred in the square.
    const QPixmap wide = ProductLogo(QSize(334, 136), ProductName)
                             .scaled(QSize(115, 115), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A logo of 334 by 136 shrinks to 115 by about 46, which leaves 2 pixels at the left and about
    // 36 above it.
    QPixmap logo(119, 119);
    logo.fill(Qt::white);
    {
        // The block ends the painter before the pixmap is handed on; a pixmap should not be copied
        // while it is being painted on.
        QPainter p(&logo);
        p.drawPixmap((119 - wide.width()) / 2, (119 - wide.height()) / 2, wide);
    }
    imgZVK->SetPicture(logo);
    imgZVK->resize(119, 119);
    WatchHelp(imgZVK);
    // Watched without the MemberHelp mark: a right click beside the logo asks about the current
    // screen, one on the logo about the product.
    pnlIcon->installEventFilter(this);

    // 56 high: a heading and two lines of 16, and 8 spare.
    pnlCurrency = Panel(pnlRight, alTop, 120, 8 + 3 * 16, 0xC1A283, crPrimary);
    SetHelpKeyword(pnlCurrency, QStringLiteral("Funds"));
    lblCurrency = Label(pnlCurrency, QStringLiteral("Funds"), true);
    SetHelpKeyword(lblCurrency, QStringLiteral("Funds"));
    lblThisWeek = Label(pnlCurrency, QString());
    SetHelpKeyword(lblThisWeek, QStringLiteral("Funds This Week"));
    lblNextWeek = Label(pnlCurrency, QString());
    SetHelpKeyword(lblNextWeek, QStringLiteral("Funds Next Week"));

    // 104 high: a heading and five values of 16, and 8 spare.
    pnlMetrics = Panel(pnlRight, alTop, 120, 8 + 6 * 16, 0xC1A283, crPrimary);
    SetHelpKeyword(pnlMetrics, QStringLiteral("Metrics"));
    lblMetrics = Label(pnlMetrics, QStringLiteral("Metrics"), true);
    SetHelpKeyword(lblMetrics, QStringLiteral("Metrics"));
    const std::pair<QLabel**, const char*> metrics[] = {
        {&lblPercentile, "Metric Percentile"}, {&lblMargin, "Metric Margin"},     {&lblProfit, "Metric Profit"},
        {&lblHitRate, "Metric Hit Rate"},     {&lblMeanOdds, "Metric Mean Odds"},
    };
    for (const auto& m : metrics) {
        *m.first = Label(pnlMetrics, QString());
        SetHelpKeyword(*m.first, QString::fromLatin1(m.second));
    }

    pnlServerTime = Panel(pnlRight, alBottom, 120, 22, 0xC1A283, crPrimary);
    SetHelpKeyword(pnlServerTime, QStringLiteral("Server Time"));
    lblServerTime = new TLabel(pnlServerTime);
    lblServerTime->setAlignment(Qt::AlignCenter);
    SetAlign(lblServerTime, alClient);
    SetHelpKeyword(lblServerTime, QStringLiteral("Server Time"));

    for (QWidget* w : {static_cast<QWidget*>(pnlCurrency), static_cast<QWidget*>(lblCurrency),
                       static_cast<QWidget*>(lblThisWeek), static_cast<QWidget*>(lblNextWeek),
                       static_cast<QWidget*>(pnlMetrics), static_cast<QWidget*>(lblMetrics),
                       static_cast<QWidget*>(lblPercentile), static_cast<QWidget*>(lblMargin),
                       static_cast<QWidget*>(lblProfit), static_cast<QWidget*>(lblHitRate),
                       static_cast<QWidget*>(lblMeanOdds), static_cast<QWidget*>(pnlServerTime),
                       static_cast<QWidget*>(lblServerTime)})
        WatchHelp(w);

    pnlCentre = Panel(pnlMember, alClient, 421, 361, 0xFFFFFF, crWindow);
    pnlTitle = Panel(pnlCentre, alTop, 421, 22, 0xF1FCFE, crTertiary);
    pnlTitle->SetBorderOuter(fsFlat);
    pnlTitle->SetBorderSides(sdBottom);
    lblTitle = new TLabel(pnlTitle);
    lblTitle->setAlignment(Qt::AlignCenter);
    // Lets the mouse through to pnlTitle, which fills the same space and whose filter answers the
    // right click.
    lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    SetAlign(lblTitle, alClient);
    pnlTitle->installEventFilter(this);

    bnClose = TitleButton(pnlTitle, QStringLiteral("X"), QStringLiteral("Screen Close Button"));
    bnScrollPrior = TitleButton(pnlTitle, QStringLiteral("<"), QStringLiteral("Scroll Buttons"));
    bnScrollNext = TitleButton(pnlTitle, QStringLiteral(" >"), QStringLiteral("Scroll Buttons"));
    for (TStateButton* b : {bnScrollPrior, bnScrollNext}) {
        // A held arrow keeps scrolling, which is why the scroll commands hang on OnClick and only
        // the help on OnMouseUp.
        b->SetRepeatInitial(200);
        b->SetRepeatDelay(50);
    }
    bnClose->OnMouseUp = [this](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        if (b == Qt::LeftButton) {
            // The screen decides what closing means. The button is not hidden here but by the
            // CloseHidden event.
            if (TBaseScreen* screen = CurrentScreen())
                screen->Command(TCommandCode::CloseDetail);
        } else if (b == Qt::RightButton) {
            Help(s);
        }
    };
    bnScrollPrior->OnClick = [this](QObject*) {
        if (TBaseScreen* screen = CurrentScreen())
            screen->Command(TCommandCode::ScrollBack);
    };
    bnScrollNext->OnClick = [this](QObject*) {
        if (TBaseScreen* screen = CurrentScreen())
            screen->Command(TCommandCode::ScrollForward);
    };
    for (TStateButton* b : {bnScrollPrior, bnScrollNext})
        b->OnMouseUp = [this](QObject* s, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::RightButton)
                Help(s);
        };

    pnlScreen = Panel(pnlCentre, alClient, 421, 339, 0xFFFFFF, crWindow);
    // The alignment gives pnlTitle its width, which PlaceTitleButtons then reads.
    Realign(this);
    PlaceTitleButtons();
}

void TfmeMember::CreateScreens()
{
    TOwnerEvent event = [this](QObject* Sender, int Code) { AreaEvent(Sender, Code); };
    const auto& factories = ScreenFactories();
    for (int i = 0; i < MemberScreenCount; ++i) {
        // A screen without a factory is left out and the others keep their places in the array.
        if (!factories[size_t(i)])
            continue;
        TClientScreen* s = factories[size_t(i)](this, pnlScreen, alClient, Master.get(), Grid, event);
        // Screens are built hidden; the area shows one at a time.
        s->hide();
        screens_[size_t(i)] = s;
    }
}

void TfmeMember::PlaceTitleButtons()
{
    // The bottom border takes one pixel, so a 17 high button in the 22 high title gets (22 - 1 -
    // 17) / 2 = 2. The arrows then start at 2 and 22.
    const int top = (pnlTitle->height() - 1 - bnClose->height()) / 2;
    bnClose->move(pnlTitle->width() - bnClose->width() - 2, top);
    bnScrollPrior->move(2, top);
    bnScrollNext->move(2 + bnScrollPrior->width() + 1, top);
}

void TfmeMember::WatchHelp(QWidget* Control)
{
    Control->installEventFilter(this);
    Control->setProperty("MemberHelp", true);
}

void TfmeMember::Help(QObject* Control)
{
    Fire(OwnerEvent, Control, TOwnerCode::Help);
}

// The topic depends on the screen showing at the moment, so it is put together at each click, in
// the form MenuHelpKeyword uses: a title of Search gives "Search Screen".
void TfmeMember::ScreenHelp(QWidget* Control)
{
    QString title;
    if (auto* screen = qobject_cast<TZVKScreen*>(CurrentScreen()))
        screen->GetTitle(title);
    SetHelpKeyword(Control, title + QStringLiteral(" Screen"));
    Help(Control);
}

bool TfmeMember::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // Tested ahead of the mark, since these two panels have no fixed topic.
            if (watched == pnlTitle || watched == pnlIcon) {
                ScreenHelp(static_cast<QWidget*>(watched));
                return true;
            }
            if (watched->property("MemberHelp").toBool()) {
                Help(watched);
                return true;   // not again for the panel underneath
            }
        }
        break;
    case QEvent::Resize:
        if (watched == pnlTitle)
            PlaceTitleButtons();
        break;
    default:
        break;
    }
    return TClientArea::eventFilter(watched, event);
}

// ---- new-member mode ----

void TfmeMember::SetNewMember(bool Value)
{
    // The details screen holds the only copy of the flag. Without that screen the call has no
    // effect and NewMember() is false.
    if (auto* details = qobject_cast<TfmeMemberDetails*>(Screen(TMemberScreen::Details)))
        details->NewMember = Value;
}

bool TfmeMember::NewMember() const
{
    auto* details = qobject_cast<TfmeMemberDetails*>(Screen(TMemberScreen::Details));
    return details && details->NewMember;
}

// ---- showing and hiding ----

void TfmeMember::ShowMetricsPanels(bool Show)
{
    pnlMetrics->setVisible(Show);
    pnlCurrency->setVisible(Show);
    pnlServerTime->setVisible(Show);
}

void TfmeMember::ShowFrame()
{
    // Real flags differ from -1, so the first ServerSetChanged after this builds the menu even
    // when the servers are the same as last time.
    lastServerFlags_ = -1;
    // The count rises whenever the area is left. A difference afterwards shows that this happened
    // inside a call which itself returned normally.
    const int left = leftCount_;
    // The opening reply's 120 builds the menu, and may leave the area already.
    TClientArea::ShowFrame();
    // Thrown again so that the caller stops too, instead of carrying on with an area that was
    // already left.
    if (leftCount_ != left)
        throw EAbort();
    // A member without an account yet gets the details screen alone: no log-out button, no metrics
    // and no choice of a first screen.
    if (NewMember()) {
        SetScreen(Screen(TMemberScreen::Details));
        ShowMetricsPanels(false);
        return;
    }
    Fire(OwnerEvent, this, TOwnerCode::ShowLogout);
    ShowMetricsPanels(true);
    ChooseFirstScreen();
    // ChooseFirstScreen reports by the count and does not throw, so a plain return is enough here.
    if (leftCount_ != left)
        return;
    // Needs the finished menu, because the folding is applied by menu index.
    RestoreMenuState();
    Refresh();
}

void TfmeMember::HideFrame()
{
    if (TBaseScreen* screen = CurrentScreen()) {
        // The area lets go of the screen first and hides it through the local pointer, so the
        // screen is no longer the current one while it closes.
        ForgetScreen();
        screen->HideFrame();
    }
    // Copies the folding into the request before the base class hides the frame, so that whatever
    // is sent from then on carries the latest state.
    SaveMenuState();
    bnClose->hide();
    TClientArea::HideFrame();
}

void TfmeMember::SetTitle(const QString& Title)
{
    lblTitle->setText(Title);
    Grid->ScreenTitle = Title;
}

// Takes the first server that is up, in the order Profile, Trade, Performance. With Profile down
// and Trade up the member starts on Favourites. With none up the owner is told and no screen is
// set.
void TfmeMember::ChooseFirstScreen()
{
    TClientScreen* first = nullptr;
    if (Up(TServer::Profile))
        first = Screen(TMemberScreen::Overview);
    else if (Up(TServer::Trade))
        first = Screen(TMemberScreen::Favourites);
    else if (Up(TServer::Performance))
        first = Screen(TMemberScreen::Analysis);
    else {
        ++leftCount_;
        Fire(OwnerEvent, this, TOwnerCode::NoServerLeft);
        return;
    }
    SetScreen(first);
}

// ---- owner events ----

void TfmeMember::AreaEvent(QObject* Sender, int Code)
{
    switch (Code) {
    case TOwnerCode::Help:
    case TOwnerCode::StatusMessage:
    case TOwnerCode::MiniMode:
    case TOwnerCode::SessionEjected:
        // The original sender goes along, not this area, because the help topic or the status text
        // is stored on it.
        Fire(OwnerEvent, Sender, Code);
        break;
    case TOwnerCode::CloseShown:
        bnClose->show();
        break;
    case TOwnerCode::CloseHidden:
        bnClose->hide();
        break;
    case TOwnerCode::GridShown:
        Grid->ApplyButtonColours();
        Grid->show();
        Realign(this);
        break;
    case TOwnerCode::GridHidden:
        // The member panel keeps its place and height; only the list below it goes.
        Grid->hide();
        break;
    case TOwnerCode::Freeze:
        // Each Freeze needs its Unfreeze, as the two are separate events and nothing here pairs
        // them.
        LockFrame(true);
        break;
    case TOwnerCode::Unfreeze:
        LockFrame(false);
        break;
    case TOwnerCode::RefreshFunds:
        RunRequest([&] {
            // Fetches the full metrics but redraws the two funds lines only.
            MemberRequest().GetMetrics();
            ShowFunds();
        });
        break;
    case TOwnerCode::AccountCreated:
        AccountCreated();
        break;
    case TOwnerCode::ServerSetChanged:
        ServerSetChanged();
        break;
    case TOwnerCode::ScrollShown:
        bnScrollPrior->show();
        bnScrollNext->show();
        break;
    case TOwnerCode::ScrollHidden:
        bnScrollPrior->hide();
        bnScrollNext->hide();
        break;
    default:
        break;
    }
}

// ---- the menu ----

void TfmeMember::ServerSetChanged()
{
    const int flags = ClientSettings().GetSettings().ServerFlags;
    // The event may come with unchanged flags. Building again would clear the menu for nothing.
    if (flags == lastServerFlags_)
        return;
    // Stored before the checks below, which may throw; the same flags arriving again then do not
    // make the area leave a second time.
    lastServerFlags_ = flags;
    if (!Up(TServer::Primary))
        LeaveMemberArea();
    if (NewMember())
        BuildNewMemberMenu();
    else
        BuildScreenMenu();
}

// Opens an update that the caller must end. Both builders set a scope guard straight afterwards,
// so the update also ends when LeaveMemberArea throws.
void TfmeMember::ClearMenu()
{
    menuCount_ = 0;
    menuIndexes_.fill(-1);
    menuScreens->BeginUpdate();
    menuScreens->Clear();
}

void TfmeMember::AddMenuItem(TMenuEntry Entry, bool Caption, const QString& Text)
{
    if (Caption)
        menuScreens->AddCaption(Text);
    else
        menuScreens->AddOption(Text);
    // Captions count as well. With all servers up Profile is 0, Overview 1, Trade 4 and
    // Performance 9; with Trade down Performance moves up to 4. An index therefore holds only
    // until the next build.
    menuIndexes_[size_t(Entry)] = menuCount_++;
}

bool TfmeMember::IsCurrent(std::initializer_list<TMemberScreen> Screens) const
{
    TBaseScreen* current = CurrentScreen();
    if (!current)
        return false;
    for (TMemberScreen s : Screens)
        if (Screen(s) == current)
            return true;
    return false;
}

void TfmeMember::BuildScreenMenu()
{
    ClearMenu();
    const auto end = qScopeGuard([&] { menuScreens->EndUpdate(); });
    using E = TMenuEntry;
    using S = TMemberScreen;
    const struct {
        E caption;
        quint8 server;
        std::initializer_list<E> options;
        std::initializer_list<S> screens;
    } groups[] = {
        {E::Profile, TServer::Profile, {E::Overview, E::History, E::Details}, {S::Overview, S::History, S::Details}},
        {E::Trade,
         TServer::Trade,
         {E::Favourites, E::Search, E::Shortlist, E::Finalized},
         {S::Favourites, S::Search, S::Shortlist, S::Finalized}},
        {E::Performance, TServer::Performance, {E::Analysis, E::Remuneration}, {S::Analysis, S::Remuneration}},
    };
    // A group whose server is down is dropped. If the current screen belongs to it, the whole area
    // is left, because that screen has nothing to talk to any more.
    for (const auto& g : groups) {
        if (Up(g.server)) {
            AddMenuItem(g.caption, true, EntryText(g.caption));
            for (E option : g.options)
                AddMenuItem(option, false, EntryText(option));
        } else if (IsCurrent(g.screens)) {
            LeaveMemberArea();
        }
    }
}

void TfmeMember::BuildNewMemberMenu()
{
    ClearMenu();
    const auto end = qScopeGuard([&] { menuScreens->EndUpdate(); });
    // This check throws before an entry is added, since the details screen needs the Profile
    // server.
    if (!Up(TServer::Profile))
        LeaveMemberArea();
    AddMenuItem(TMenuEntry::Profile, true, EntryText(TMenuEntry::Profile));
    AddMenuItem(TMenuEntry::Details, false, EntryText(TMenuEntry::Details));
}

// Does not return: it ends with EAbort, so callers need no code for the case after it.
void TfmeMember::LeaveMemberArea()
{
    // The owner may destroy the screen while it handles the event. The guarded pointer is then
    // null and the flag is not touched.
    QPointer<TZVKScreen> screen(qobject_cast<TZVKScreen*>(CurrentScreen()));
    if (screen)
        screen->SkipClose = true;   // its server is gone: no closing request
    // Raised before the event, so the count is right even if the owner's handler throws.
    ++leftCount_;
    {
        const auto clear = qScopeGuard([&] {
            if (screen)
                screen->SkipClose = false;
        });
        Fire(OwnerEvent, this, TOwnerCode::NoServerLeft);
    }
    throw EAbort();
}

// Searches by position, since an entry's index changes with the servers. The result means
// something only when Found is set to true.
TMenuEntry TfmeMember::EntryAt(int ItemIndex, bool* Found) const
{
    // Entries that are not in the menu hold -1, so without the test for 0 or more an index of -1
    // would match one of them.
    for (int e = 0; e < MenuEntryCount; ++e)
        if (menuIndexes_[size_t(e)] == ItemIndex && ItemIndex >= 0) {
            *Found = true;
            return TMenuEntry(e);
        }
    *Found = false;
    return TMenuEntry::Analysis;
}

TClientScreen* TfmeMember::ScreenOfEntry(TMenuEntry Entry) const
{
    const TEntryDef& d = EntryDefs[int(Entry)];
    return d.caption ? nullptr : Screen(d.screen);
}

// Gives "Trade Server" for a caption and "Search Screen" for an option, and no keyword for a click
// outside the items.
QString TfmeMember::MenuHelpKeyword(int ItemIndex) const
{
    bool found = false;
    const TMenuEntry e = EntryAt(ItemIndex, &found);
    if (!found)
        return QString();
    return EntryText(e) + (EntryDefs[int(e)].caption ? QStringLiteral(" Server") : QStringLiteral(" Screen"));
}

void TfmeMember::MenuOptionClick(int ItemIndex)
{
    // The account has to be created first, so the menu is for show until AccountCreated clears the
    // mode.
    if (NewMember())
        return;
    bool found = false;
    const TMenuEntry e = EntryAt(ItemIndex, &found);
    if (found)
        SetScreen(ScreenOfEntry(e));
}

void TfmeMember::MenuRightClick(int ItemIndex)
{
    SetHelpKeyword(menuScreens, MenuHelpKeyword(ItemIndex));
    Help(menuScreens);
}

namespace {
// Where the server keeps each group's folded state.
const std::pair<TMenuEntry, quint8 TMember::*> MenuGroupStates[] = {
    {TMenuEntry::Profile, &TMember::ProfileContracted},
    {TMenuEntry::Trade, &TMember::TradeContracted},
    {TMenuEntry::Performance, &TMember::PerformanceContracted},
};
}  // namespace

// A group that is not in the menu is skipped and keeps the value the request holds, so a server
// that is down for a while does not lose its setting.
void TfmeMember::SaveMenuState()
{
    for (const auto& g : MenuGroupStates)
        if (const int index = MenuIndex(g.first); index >= 0)
            MemberRequest().*g.second = menuScreens->IsContracted(index, 0) ? 1 : 0;
}

// Only folds: a group stored as 0 is left as the menu built it.
void TfmeMember::RestoreMenuState()
{
    for (const auto& g : MenuGroupStates)
        if (const int index = MenuIndex(g.first); index >= 0 && MemberRequest().*g.second != 0)
            menuScreens->Contract(index, 0, false);
}

// ---- funds and metrics ----

void TfmeMember::RefreshMetrics()
{
    TFrameUpdate lock(this);
    // Only the keep-alive pass asks the server. Other callers redraw the values the request
    // already holds.
    if (InKeepAlive)
        MemberRequest().GetMetrics();
    ShowServerTime();
    ShowFunds();
    ShowMetrics();
}

void TfmeMember::ShowServerTime()
{
    lblServerTime->setText(MemberRequest().ServerTime);
}

void TfmeMember::ShowFunds()
{
    const TMember& m = MemberRequest();
    // The fraction is cut off, not rounded: 99.99 shows as 99, so the display does not promise
    // more than there is.
    lblThisWeek->setText(QStringLiteral("This Week: ") + QString::number(qint64(std::trunc(m.FundsThisWeek))));
    lblNextWeek->setText(QStringLiteral("Next Week: ") + QString::number(qint64(std::trunc(m.FundsNextWeek))));
}

void TfmeMember::ShowMetrics()
{
    const TMember& m = MemberRequest();
    lblHitRate->setText(QStringLiteral("Hit Rate: ") + QString::number(m.HitRate, 'f', 2) + QStringLiteral("%"));
    lblMeanOdds->setText(QStringLiteral("Mean Odds: ") + QString::number(m.MeanOdds, 'f', 2));
    lblPercentile->setText(QStringLiteral("Percentile: ") + QString::number(m.Percentile));
    lblMargin->setText(QStringLiteral("Margin: ") + QString::number(m.Margin, 'f', 2));
    // Rounded to the nearest whole number, unlike the funds: 12.6 shows as 13.
    lblProfit->setText(QStringLiteral("Profit: ") + QString::number(qRound64(m.Profit)));
}

void TfmeMember::AccountCreated()
{
    // First of all, because the menu and the refresh that follow must see an ordinary member.
    SetNewMember(false);
    // Makes RefreshMetrics fetch fresh figures when the refresh reaches it. The guard takes the
    // flag back even if the request throws.
    InKeepAlive = true;
    {
        const auto clear = qScopeGuard([&] { InKeepAlive = false; });
        RunRequest([&] { Refresh(); });
    }
    // Called directly, since the server flags have not changed and ServerSetChanged would return
    // without building.
    BuildScreenMenu();
    ShowMetricsPanels(true);
    Fire(OwnerEvent, this, TOwnerCode::ShowLogout);
    SetButtonColours(0xD3D3D0, 0xD3D3D0, 0xC0C0C0, 0xE7E7E7);
    SetHelpKeyword(this, QStringLiteral("Your account was created successfully."));
    // A context of 0 makes the status bar hold the text without blinking; a negative one would
    // blink.
    SetHelpContext(this, 0);
    Fire(OwnerEvent, this, TOwnerCode::StatusMessage);
}
