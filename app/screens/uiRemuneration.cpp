/*
 * Fills the frame with one embedded browser and brings the owner's scroll commands, the frame's
 * wheel events and the browser's own wheel callback down to the same two fixed steps. Showing the
 * frame first tells the owner which surrounding controls to show or hide, then navigates. An
 * address that fails the web page test, or a navigation that fails, ends on the blank page.
 */
#include "uiRemuneration.h"

#include "uqzOLEControl.h"
#include "uqzPanel.h"

#include <QWheelEvent>

namespace {
constexpr int DesignWidth = 392;
constexpr int DesignHeight = 339;
const QUrl BlankPage(QStringLiteral("about:blank"));
}  // namespace

TfmeRemuneration::TfmeRemuneration(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                                   TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TClientScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    auto request = std::make_unique<TRemuneration>(ProxyNotify());
    // The typed pointer has to be taken before the move, which leaves the local empty; it stays
    // valid only while Request holds this object.
    remuneration_ = request.get();
    Request = std::move(request);

    setObjectName(QStringLiteral("fmeRemuneration"));
    resize(DesignWidth, DesignHeight);
    SetControlColour(this, 0xFFFFFF);

    pnlControl = new TBufferPanel(this);
    pnlControl->setObjectName(QStringLiteral("pnlControl"));
    pnlControl->setFixedHeight(1);
    pnlControl->SetBorderOuter(fsFlat);
    pnlControl->SetBorderSides(sdBottom);
    SetColourRole(pnlControl, crWindow);
    pnlControl->SetColor(0xFFFFFF);
    SetAlign(pnlControl, alBottom);

    wbPrizes = CreateEmbeddedBrowser(this);
    wbPrizes->setObjectName(QStringLiteral("wbPrizes"));
    SetHelpKeyword(wbPrizes, QStringLiteral("Remuneration News"));
    SetAlign(wbPrizes, alClient);
    wbPrizes->OnNavigateError = [this](const QUrl&) { wbPrizesNavigateError(); };
    wbPrizes->OnContextMenu = [this] { wbPrizesShowContextMenu(); };
    wbPrizes->OnWheel = [this](int Delta) { Wheel(Delta); };
    wbPrizes->OnBeforeNavigate = [](const QUrl& Url) { return IsPageUrl(Url); };
    Realign(this);

    ThemeControls();
}

TfmeRemuneration::~TfmeRemuneration() = default;

bool TfmeRemuneration::IsPageUrl(const QUrl& Url)
{
    return IsWebPage(Url);
}

void TfmeRemuneration::ShowFrame()
{
    TClientScreen::ShowFrame();
    Fire(OwnerEvent, this, TOwnerCode::ScrollShown);
    Fire(OwnerEvent, this, TOwnerCode::CloseHidden);
    Fire(OwnerEvent, this, TOwnerCode::GridHidden);
    const QUrl page(Remuneration().PrizesURL);
    wbPrizes->Navigate(IsPageUrl(page) ? page : BlankPage);
}

void TfmeRemuneration::HideFrame()
{
    TClientScreen::HideFrame();
    // Only the scroll controls are taken back here; the close and grid states set by ShowFrame are
    // left as they are.
    Fire(OwnerEvent, this, TOwnerCode::ScrollHidden);
}

void TfmeRemuneration::Command(int Code)
{
    switch (Code) {
    case TCommandCode::ScrollBack:
        ScrollPrior();
        break;
    case TCommandCode::ScrollForward:
        ScrollNext();
        break;
    default:
        break;   // the refresh tick leaves the page as it is
    }
}

void TfmeRemuneration::ScrollPrior()
{
    wbPrizes->ScrollBy(-ScrollStep);
}

void TfmeRemuneration::ScrollNext()
{
    wbPrizes->ScrollBy(ScrollStep);
}

void TfmeRemuneration::Wheel(int Delta)
{
    // Only the sign counts: 120 and 240 both scroll by -14, while -120 and also 0 scroll by 14.
    if (Delta > 0)
        ScrollPrior();
    else
        ScrollNext();
}

void TfmeRemuneration::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // A purely sideways turn has y of 0, so its x is used instead: (120, 0) scrolls up.
    Wheel(delta.y() != 0 ? delta.y() : delta.x());
    event->accept();
}

void TfmeRemuneration::wbPrizesNavigateError()
{
    wbPrizes->Navigate(BlankPage);
}

void TfmeRemuneration::wbPrizesShowContextMenu()
{
    // The browser is passed as the sender, not the frame, because the help keyword was set on it.
    Fire(OwnerEvent, wbPrizes, TOwnerCode::Help);
}
