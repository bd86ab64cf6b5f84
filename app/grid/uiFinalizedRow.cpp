/*
 * Assembles one list row from cells, pictures and an examine button, and gives the cells their
 * mouse rules. Clicks on them are then handled by the event filter of TGridFrame. The width
 * arithmetic follows that of TfmeFinalizedHeader, so a change in one needs the same change in the
 * other.
 */
#include "uiFinalizedRow.h"

#include "uiSearchRow.h"

#include <QLabel>

namespace {
constexpr int CellRules = TGridFrame::mkSelect | TGridFrame::mkDouble | TGridFrame::mkHelp;
constexpr Qt::Alignment Centre = Qt::AlignCenter;
}

TfmeFinalizedRow::TfmeFinalizedRow(QWidget* parent) : TGridFrame(parent)
{
    resize(632, height());
    const int tag = GridEvent::CellDoubleClick;
    bnExamine = NewExamineButton(this);
    pnlPlays = NewCell(this, this, 100, alLeft, true, tag, QStringLiteral("Finalized Row Plays"), CellRules);
    pnlHome = NewCell(this, this, 120, alLeft, true, tag, QStringLiteral("Finalized Row Home"), CellRules);
    pnlAway = NewCell(this, this, 120, alLeft, true, tag, QStringLiteral("Finalized Row Away"), CellRules);
    // The closed cell asks no help itself; its picture does.
    pnlClosed = NewCell(this, this, 40, alLeft, true, tag, QStringLiteral("Finalized Row Closed"),
                        mkSelect | mkDouble, Centre);
    pnlBet1 = NewCell(this, this, 20, alLeft, true, tag, QStringLiteral("Finalized Row Bet"), CellRules, Centre);
    pnlBet2 = NewCell(this, this, 20, alLeft, true, tag, QStringLiteral("Finalized Row Bet"), CellRules, Centre);
    // crWindow in the tag's place sets a colour role and no event tag, which suits a cell that
    // selects the row but fires nothing.
    pnlMovement = NewCell(this, this, 20, alLeft, false, crWindow, QString(), mkSelect);
    pnlStake = NewCell(this, this, 59, alLeft, true, tag, QStringLiteral("Finalized Row Stake"), CellRules, Centre);
    pnlOdds = NewCell(this, this, 60, alLeft, true, tag, QStringLiteral("Finalized Row Odds"), CellRules, Centre);
    // While shown, this picture fills pnlClosed and takes the clicks in its place, so it needs a
    // tag and rules of its own.
    imgClosed = NewPicture(pnlClosed, GridPictures::Closed(), tag, QStringLiteral("Finalized Row Closed"));
    SetAlign(imgClosed, alClient);
    Watch(imgClosed, CellRules);
    imgClosed->hide();
    lblPlays = pnlPlays->Label();
    lblHome = pnlHome->Label();
    lblAway = pnlAway->Label();
    Arrows.Create(this, pnlHome, pnlAway, mkSelectFireUp | mkHelp);
    Movement.Create(this, pnlMovement, QStringLiteral("Finalized Row Movement"));
}

void TfmeFinalizedRow::ShareWidth()
{
    // Columns line up with the captions only while bnExamine and pnlPlays together are as wide as
    // the header's 120 pixel Plays button.
    const int fixed = bnExamine->width() + pnlPlays->width() + pnlStake->width() + pnlOdds->width();
    const int W = qMax(0, width() - fixed);
    const int T = W / 3;
    const int R = T + W % 3;
    // H equals the header's Bet width and is shared by three cells. With W = 400, T is 133, R is
    // 134, Closed gets 67 and H is 67, split into 22, 22 and 23.
    const int H = R - R / 2;
    pnlHome->resize(T, pnlHome->height());
    pnlAway->resize(T, pnlAway->height());
    pnlClosed->resize(R / 2, pnlClosed->height());
    pnlBet1->resize(H / 3, pnlBet1->height());
    pnlBet2->resize(H / 3, pnlBet2->height());
    pnlMovement->resize(H / 3 + H % 3, pnlMovement->height());
    Realign(this);
}
