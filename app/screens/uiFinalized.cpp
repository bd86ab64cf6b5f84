/*
 * Shows a finalized bet together with a bookmaker's advert, which is either an HTML document in an
 * embedded browser or a JPEG in a label. ShowAdvert picks the kind when a bet's detail arrives
 * outside a refresh; an HTML advert stays at zero size until DocumentComplete gives it its room.
 * HtmlAdvertShown and the width of pnlCreative carry that state between the browser's callbacks
 * and the click handling. Navigation is held to the advert's own document, the blank page and the
 * configured advert servers, and a member's click that leads elsewhere is opened outside.
 */
#include "uiFinalized.h"

#include "uiDiscovery.h"
#include "uiFinalizedHeader.h"
#include "uiGrid.h"
#include "uqzConfig.h"
#include "uqzOLEControl.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {
const QUrl BlankPage(QStringLiteral("about:blank"));

// An advert-server pattern is a host name, with a port and the start of a path where it has
// them; a web address is on that server when its own host, port and path say so, whatever the
// rest of its text holds.
bool OnAdvertServer(const QUrl& Url, const QByteArray& Pattern)
{
    // An empty pattern matches nothing, so a server that is not configured lets no address
    // through.
    if (Pattern.isEmpty() || !IsWebUrl(Url))
        return false;
    // The scheme is added only so that QUrl can split the pattern into host, port and path; it is
    // not compared, so http and https addresses can both match.
    const QUrl server(QStringLiteral("http://") + QString::fromUtf8(Pattern), QUrl::StrictMode);
    if (!server.isValid() || server.host().isEmpty() ||
        Url.host().compare(server.host(), Qt::CaseInsensitive) != 0)
        return false;
    // An address without a port counts as 443 for https and 80 otherwise, so a pattern with port
    // 443 matches a plain https address but not a plain http one. A pattern without a port accepts
    // any port.
    const int defaultPort = Url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    if (server.port() != -1 && Url.port(defaultPort) != server.port())
        return false;
    // Dot segments are resolved before the comparison: /ban/../x becomes /x and does not pass for
    // a pattern path of /ban. An empty pattern path accepts every path.
    return Url.adjusted(QUrl::NormalizePathSegments).path().startsWith(server.path());
}
}

TfmeFinalized::TfmeFinalized(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                             TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TfmeBetScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    Request = std::make_unique<TFinalized>(ProxyNotify());
    // A typed view of the object Request owns; replacing Request would leave it dangling.
    finalized_ = static_cast<TFinalized*>(Request.get());
    BuildShared(QStringLiteral("Finalized Chart"), QStringLiteral("Finalized At Series"));
    Head->pnlChart->setObjectName(QStringLiteral("pnlOdds"));
    Head->OnBookmakerClick = [this](int line) { Guarded([&] { ReportAdvert(line); }); };

    pnlAdvert = new TBufferPanel(pnlBet);
    pnlAdvert->setObjectName(QStringLiteral("pnlAdvert"));
    pnlAdvert->SetBorderOuter(fsNone);
    SetColourRole(pnlAdvert, crSecondary);
    pnlAdvert->SetColor(NoAdvertColour);
    SetAlign(pnlAdvert, alClient);
    pnlAdvert->installEventFilter(this);
    imgAdvert = new TLabel(pnlAdvert);
    imgAdvert->setObjectName(QStringLiteral("imgAdvert"));
    imgAdvert->setAlignment(Qt::AlignCenter);
    imgAdvert->setCursor(Qt::PointingHandCursor);
    SetAlign(imgAdvert, alClient);
    SetHelpKeyword(imgAdvert, QStringLiteral("Bookmaker Logo"));
    imgAdvert->installEventFilter(this);
    WatchHelp(imgAdvert);

    pnlCreative = new QWidget(pnlAdvert);
    pnlCreative->setObjectName(QStringLiteral("pnlCreative"));
    // Zero width also means that no HTML advert is on show: ClickAdvertPanel reads it to tell the
    // two kinds apart.
    pnlCreative->resize(0, 0);
    wbCreative = CreateEmbeddedBrowser(pnlCreative);
    wbCreative->setObjectName(QStringLiteral("wbCreative"));
    SetHelpKeyword(wbCreative, QStringLiteral("Bookmaker Logo"));
    // The advert stays on its servers; a link of the member's own click that leaves them opens
    // outside, and whatever else would leave them (a frame, a redirect, a script) goes nowhere.
    wbCreative->OnBeforeNavigate = [this](const QUrl& url) { return !IsOutsideLink(url); };
    wbCreative->OnClickCancelled = [this](const QUrl& url) { OpenOutside(url.toString()); };
    wbCreative->OnDocumentComplete = [this](const QUrl&) { DocumentComplete(); };
    wbCreative->OnNavigateError = [this](const QUrl&) { NavigateError(); };
    // The browser never shows its own menu: a right click there is help on the advert.
    wbCreative->OnContextMenu = [this] { Help(wbCreative); };
    ThemeControls();
}

// The browser is a child widget and is deleted by the base classes, after this class's own members
// are gone. Without its callbacks it can no longer call into the half-destroyed screen.
TfmeFinalized::~TfmeFinalized()
{
    wbCreative->OnBeforeNavigate = nullptr;
    wbCreative->OnClickCancelled = nullptr;
    wbCreative->OnDocumentComplete = nullptr;
    wbCreative->OnNavigateError = nullptr;
    wbCreative->OnContextMenu = nullptr;
}

QString TfmeFinalized::EmptyFinalizedText()
{
    return QStringLiteral("You have no bets finalized.\r\n\r\nYou can finalize bets in the Shortlist screen.");
}

QString TfmeFinalized::SelectHintText()
{
    return QStringLiteral("To examine a bet you have finalized,\r\nclick the associated row in the grid below.");
}

int TfmeFinalized::GridModeOf() const
{
    return GridMode::Finalized;
}

int TfmeFinalized::RowTypeOf() const
{
    return GridRowType::Finalized;
}

qint32 TfmeFinalized::DiscoveryKind() const
{
    return DiscoveryRecordKind::Finalized;
}

// Has to accept exactly the type that NewHeader makes; the two change together.
bool TfmeFinalized::IsOwnHeader(TVirtualFrame* Header) const
{
    return qobject_cast<TfmeFinalizedHeader*>(Header) != nullptr;
}

TVirtualFrame* TfmeFinalized::NewHeader()
{
    return new TfmeFinalizedHeader;
}

void TfmeFinalized::ShowFrame()
{
    TfmeBetScreen::ShowFrame();
    BlankAdvert();
}

TBetMark TfmeFinalized::MarkOf() const
{
    return {finalized_->FinalizedAt, finalized_->OddsTaken};
}

// Tells the request whether the member asked for the detail (1) or a refresh did (0).
// ShowBetDetail makes the same distinction and leaves the advert in place on a refresh.
void TfmeFinalized::BeforeDetail()
{
    finalized_->UserRequest = InRefresh ? 0 : 1;
}

// The old detail is dropped first and the list is refreshed last, for every code. ResultSilent
// suppresses only the message.
void TfmeFinalized::BetDetailFailed(int Code)
{
    ResetDetail();
    if (Code == ResultFundsChanged)
        Fire(OwnerEvent, static_cast<QObject*>(this), TOwnerCode::RefreshFunds);
    if (Code != ResultSilent)
        ShowMessageForCode(Code);
    RefreshList();
}

void TfmeFinalized::ShowBetDetail()
{
    TfmeBetScreen::ShowBetDetail();
    if (!InRefresh)
        ShowAdvert();
    pnlBet->show();
    lblHint->hide();
}

// HTML wins when the request has both kinds. In either branch the colour is read before anything
// on the screen changes, so if that fails the previous advert stays whole.
void TfmeFinalized::ShowAdvert()
{
    const TFinalized& f = *finalized_;
    if (!f.AdvertHTML.isEmpty()) {
        const TColour colour = ColourFromText(f.AdvertColour);
        ClearAdvert();
        PlaceCreative(0, 0);
        pnlAdvert->SetColor(colour);
        // DocumentComplete gives the advert its size only while pnlBet is visible and
        // HtmlAdvertShown is set, so both are arranged before Navigate.
        pnlBet->show();
        // The creative is the document itself, never a page that would be fetched.
        AdvertDocument = QUrl(QStringLiteral("data:text/html;charset=utf-8;base64,") +
                              QString::fromLatin1(f.AdvertHTML.toUtf8().toBase64()));
        HtmlAdvertShown = true;
        wbCreative->Navigate(AdvertDocument);
    } else if (!f.AdvertPicture.isEmpty()) {
        const TColour colour = ColourFromText(f.AdvertColour);
        QPixmap picture;
        // Decoding comes before any change, so a bad picture raises EInvalidGraphic with the
        // previous advert still in place.
        if (!picture.loadFromData(f.AdvertPicture, "JPEG"))
            throw EInvalidGraphic(QStringLiteral("JPEG error: the picture could not be decoded"));
        HtmlAdvertShown = false;
        PlaceCreative(0, 0);
        wbCreative->Navigate(BlankPage);
        imgAdvert->setPixmap(picture);
        pnlAdvert->SetColor(colour);
    } else {
        ClearAdvert();
    }
}

void TfmeFinalized::ClearAdvert()
{
    HtmlAdvertShown = false;
    pnlAdvert->SetColor(NoAdvertColour);
    imgAdvert->clear();
}

void TfmeFinalized::BlankAdvert()
{
    wbCreative->Navigate(BlankPage);
}

void TfmeFinalized::PlaceCreative(int Width, int Height)
{
    // Centres the creative: 234 by 60 in a panel of 300 by 100 lands at (33, 20). One wider than
    // the panel gets a negative x and is cut off equally on both sides.
    pnlCreative->setGeometry(pnlAdvert->width() / 2 - Width / 2, pnlAdvert->height() / 2 - Height / 2, Width, Height);
}

void TfmeFinalized::DocumentComplete()
{
    // Only an HTML advert takes its room; the blank page behind a picture stays at nothing.
    if (pnlBet->isVisible() && HtmlAdvertShown)
        PlaceCreative(finalized_->AdvertWidth, finalized_->AdvertHeight);
}

void TfmeFinalized::NavigateError()
{
    pnlAdvert->SetColor(0xFFFFFF);
    // Cleared before the blank page is loaded, or that page's completion would give the failed
    // advert its room again.
    HtmlAdvertShown = false;
    PlaceCreative(0, 0);
    wbCreative->Navigate(BlankPage);
}

bool TfmeFinalized::IsOutsideLink(const QUrl& Url) const
{
    // Until the first HTML advert AdvertDocument is empty; the isEmpty test keeps an empty address
    // from counting as the advert itself.
    if (Url == BlankPage || (!AdvertDocument.isEmpty() && Url == AdvertDocument))
        return false;
    for (const QByteArray& pattern : {Config::AdvertServer1(), Config::AdvertServer2()})
        if (OnAdvertServer(Url, pattern))
            return false;
    return true;
}

// Line picks the same entry from the header's IDs and addresses. The click is reported before the
// page opens, so an exception from the report leaves the page unopened.
void TfmeFinalized::ReportAdvert(int Line)
{
    TFinalized& f = *finalized_;
    f.AdvertID = Head->BookmakerIDs[size_t(Line)];
    RunRequest([&] { f.ReportAdvertClick(); });
    OpenOutside(Head->BookmakerURLs[size_t(Line)]);
}

void TfmeFinalized::ClickAdvertPanel()
{
    if (pnlCreative->width() < 1)
        ReportAdvert(0);
    else
        ClickIntoAdvert();
}

void TfmeFinalized::ClickIntoAdvert()
{
    // A click delivered to the browser's own widget at the advert's corner: the advert's link
    // there then goes through the navigation rule like any click of the member's.
    const QPoint at(10, 10);
    // childAt gives null when no child lies at that point, and the browser itself then takes the
    // click. A focus proxy is preferred because a web view may leave its input to an inner widget.
    QWidget* target = wbCreative->childAt(at);
    if (!target)
        target = wbCreative;
    if (target->focusProxy())
        target = target->focusProxy();
    const QPointF local = target->mapFrom(wbCreative, at);
    const QPointF global = wbCreative->mapToGlobal(at);
    // buttons() describes the state after the event, so the press carries the left button and the
    // release none. sendEvent delivers at once and does not take ownership, so the events can live
    // on the stack.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void TfmeFinalized::resizeEvent(QResizeEvent* event)
{
    TfmeBetScreen::resizeEvent(event);
    AdvertResized();
}

void TfmeFinalized::AdvertResized()
{
    // Keeps the creative's size and only centres it again. The browser is as large as the whole
    // advert panel, and pnlCreative, its parent, shows just the top left part of it that fits the
    // advert's size.
    PlaceCreative(pnlCreative->width(), pnlCreative->height());
    wbCreative->setGeometry(0, 0, pnlAdvert->width(), pnlAdvert->height());
}

bool TfmeFinalized::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == imgAdvert && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Guarded([&] { ClickAdvertPanel(); });
        // The click is used up here; a resize of pnlAdvert, below, is only observed and still goes
        // on to the base class.
        return true;
    }
    if (watched == pnlAdvert && event->type() == QEvent::Resize)
        AdvertResized();
    return TfmeBetScreen::eventFilter(watched, event);
}
