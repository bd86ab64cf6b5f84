/*
 * Lets the member examine a shortlisted bet, then finalize it with fair odds and a stake, or
 * remove it. The base class shows the grid and the bet's detail; this class adds the finalize
 * panel and supplies the shortlist's own codes, header and chart mark. Removing and finalizing
 * follow one path: fill the shared TShortlist request, call it, test its Result, and only on
 * success reset the detail and reload the list.
 */
#include "uiShortlist.h"

#include "uiDiscovery.h"
#include "uiGrid.h"
#include "uiScreenParts.h"
#include "uiShortlistHeader.h"
#include "uqzPanel.h"
#include "uqzPlainText.h"
#include "uqzStateButton.h"

#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>

#include <cmath>

namespace {
constexpr int FieldMaximum = 1000;
}

TfmeShortlist::TfmeShortlist(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                             TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TfmeBetScreen(AOwner, Parent, Align, MessageRequest, Grid, std::move(OwnerEvent))
{
    Request = std::make_unique<TShortlist>(ProxyNotify());
    // A typed pointer to the object that Request owns. It must not be deleted, and replacing
    // Request would leave it dangling.
    shortlist_ = static_cast<TShortlist*>(Request.get());
    BuildShared(QStringLiteral("Shortlist Chart"), QStringLiteral("Shortlisted At Series"));
    Head->OnBookmakerClick = [this](int line) { Guarded([&] { ReportBookmaker(line); }); };

    pnlFinalize = new TBufferPanel(pnlBet);
    pnlFinalize->setObjectName(QStringLiteral("pnlFinalize"));
    pnlFinalize->SetBorderOuter(fsNone);
    SetColourRole(pnlFinalize, crSecondary);
    SetAlign(pnlFinalize, alClient);
    SetHelpKeyword(pnlFinalize, QStringLiteral("Finalize Panel"));
    // The labels are watched like the edits, so a right-click on a caption asks for help on its
    // field.
    auto label = [this](const QString& name, const QString& text, const QString& help) {
        auto* l = new TLabel(text, pnlFinalize);
        l->setObjectName(name);
        SetHelpKeyword(l, help);
        WatchHelp(l);
        return l;
    };
    lblFinalize = label(QStringLiteral("lblFinalize"), QStringLiteral("Finalize"), QStringLiteral("Finalize Panel"));
    QFont bold = lblFinalize->font();
    bold.setBold(true);
    lblFinalize->setFont(bold);
    lblFairOdds = label(QStringLiteral("lblFairOdds"), QStringLiteral("Fair Odds"), QStringLiteral("Fair Odds Field"));
    lblStake = label(QStringLiteral("lblStake"), QStringLiteral("Stake"), QStringLiteral("Stake Field"));

    // Numbers only, "." for the decimals whatever the desktop's language; the fair odds show
    // as the Search odds bounds do.
    edFairOdds = new TOddsEdit(pnlFinalize);
    edFairOdds->setObjectName(QStringLiteral("edFairOdds"));
    edFairOdds->setRange(0, FieldMaximum);
    edStake = new QSpinBox(pnlFinalize);
    edStake->setObjectName(QStringLiteral("edStake"));
    edStake->setLocale(QLocale::c());
    edStake->setRange(0, FieldMaximum);
    for (QAbstractSpinBox* e : {static_cast<QAbstractSpinBox*>(edFairOdds), static_cast<QAbstractSpinBox*>(edStake)}) {
        e->setButtonSymbols(QAbstractSpinBox::NoButtons);
        e->setAlignment(Qt::AlignRight);
        // Text that is no valid value when editing ends turns into the nearest valid one, not back
        // into the previous value.
        e->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        SetColourRole(e, crField);
        // Brings the edits' key presses to eventFilter, which gives Enter its meaning here.
        e->installEventFilter(this);
        WatchHelp(e);
    }
    SetHelpKeyword(edFairOdds, QStringLiteral("Fair Odds Field"));
    SetHelpKeyword(edStake, QStringLiteral("Stake Field"));
    bnFinalize = NewBetButton(pnlFinalize, QStringLiteral("bnFinalize"), QStringLiteral("Finalize"),
                              QStringLiteral("Finalize Button"));
    bnFinalize->OnMouseUp = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            Guarded([&] { FinalizeBet(); });
        else if (button == Qt::RightButton)
            Help(bnFinalize);
    };
    WatchHelp(pnlFinalize);

    lblFinalize->setGeometry(12, 6, 120, 18);
    lblFairOdds->setGeometry(12, 34, 70, 18);
    edFairOdds->setGeometry(86, 32, 70, 21);
    lblStake->setGeometry(12, 62, 70, 18);
    edStake->setGeometry(86, 60, 70, 21);
    bnFinalize->setGeometry(86, 90, 70, 23);
    ThemeControls();
}

TfmeShortlist::~TfmeShortlist() = default;

QString TfmeShortlist::EmptyShortlistText()
{
    return QStringLiteral("Your shortlist is empty.\r\n\r\nYou can shortlist bets on the Favourites or Search screen "
                          "by clicking on an Odds button next to the match you are interested in.");
}

QString TfmeShortlist::SelectHintText()
{
    return QStringLiteral("To examine or finalize a bet you have shortlisted,\r\nclick the associated row in the grid below.");
}

int TfmeShortlist::GridModeOf() const
{
    return GridMode::Shortlist;
}

int TfmeShortlist::RowTypeOf() const
{
    return GridRowType::Shortlist;
}

qint32 TfmeShortlist::DiscoveryKind() const
{
    return DiscoveryRecordKind::Shortlist;
}

// Goes by the header's type, so NewHeader must create that same type. A null header gives false.
bool TfmeShortlist::IsOwnHeader(TVirtualFrame* Header) const
{
    return qobject_cast<TfmeShortlistHeader*>(Header) != nullptr;
}

TVirtualFrame* TfmeShortlist::NewHeader()
{
    return new TfmeShortlistHeader;
}

TBetMark TfmeShortlist::MarkOf() const
{
    // Filled by position: the time comes first, then the odds, as TBetMark takes them.
    return {shortlist_->ShortlistedAt, shortlist_->OddsShortlisted};
}

void TfmeShortlist::ShowBetDetail()
{
    // A timed refresh keeps what the member typed.
    if (!InRefresh) {
        // A newly chosen bet starts from zero, so that odds and stake typed for the bet before it
        // cannot be finalized with this one.
        edFairOdds->setValue(0);
        edStake->setValue(0);
    }
    TfmeBetScreen::ShowBetDetail();
    // The bet panel and the hint take turns: once a detail is shown, the hint to select a row
    // goes.
    pnlBet->show();
    lblHint->hide();
}

bool TfmeShortlist::ScreenGridEvent(QObject*, int Code)
{
    if (Code != GridCallback::Remove && Code != GridCallback::RemoveAll)
        return false;
    // Both codes lead to the same call; the grid's RecordID alone says what is removed. The event
    // counts as handled even if the server refuses.
    RunRequest([&] { RemoveBet(); });
    return true;
}

void TfmeShortlist::RemoveBet()
{
    TShortlist& s = *shortlist_;
    s.RemoveBetID = Grid->RecordID;
    s.RemoveBet();
    if (s.Result != TProxyResult::OK) {
        // After a refusal the grid and the open detail stay as they were.
        ShowMessageForCode(s.Result);
        return;
    }
    // The detail goes only if its bet may be gone. With bet 12 open, removing 15 leaves it alone;
    // removing 12, or an ID of 0, resets it.
    if (s.RemoveBetID < 1 || s.RemoveBetID == s.DetailBetID)
        ResetDetail();
    RefreshList();
}

void TfmeShortlist::FinalizeBet()
{
    RunRequest([&] {
        TShortlist& s = *shortlist_;
        // Enter or a click can arrive while an edit still holds text that has not been
        // interpreted. This brings value() into line with the text before it is read below.
        edFairOdds->interpretText();
        edStake->interpretText();
        s.FairOdds = edFairOdds->value();
        s.Stake = qint32(std::lround(double(edStake->value())));
        s.FinalizeBet();
        // On failure the detail and the typed values stay, so the member can correct them and try
        // again.
        if (s.Result != TProxyResult::OK) {
            ShowMessageForCode(s.Result);
            return;
        }
        // Sent only after success, so that the funds shown elsewhere are fetched again once the
        // bet has gone through.
        Fire(OwnerEvent, static_cast<QObject*>(this), TOwnerCode::RefreshFunds);
        ResetDetail();
        RefreshList();
        // A status message travels in its sender: the help keyword is the text and the help
        // context the kind, where 0 does not blink. Both must be set before StatusMessage is
        // fired, and they replace whatever keyword the screen had.
        SetHelpContext(this, 0);
        SetHelpKeyword(this, QStringLiteral("The bet has been finalized."));
        Fire(OwnerEvent, static_cast<QObject*>(this), TOwnerCode::StatusMessage);
    });
}

void TfmeShortlist::ReportBookmaker(int Line)
{
    TShortlist& s = *shortlist_;
    // Line indexes two parallel lists of the header, IDs here and addresses below, and must be a
    // valid index in both.
    s.BookmakerID = Head->BookmakerIDs[size_t(Line)];
    RunRequest([&] { s.ReportBookmakerClick(); });
    // Result is not looked at, so the bookmaker's page opens even when the server answers the
    // report with an error code.
    OpenOutside(Head->BookmakerURLs[size_t(Line)]);
}

bool TfmeShortlist::eventFilter(QObject* watched, QEvent* event)
{
    // Enter walks through the panel: from the fair odds to the stake, and from the stake to
    // finalizing. Both the main and the keypad key count.
    if ((watched == edFairOdds || watched == edStake) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edFairOdds)
                edStake->setFocus();
            else
                Guarded([&] { FinalizeBet(); });
            // The key press ends here, so neither the edit nor the base class handles it as well.
            return true;
        }
    }
    return TfmeBetScreen::eventFilter(watched, event);
}
