/*
 * Builds a Shortlist row and the set of pictures that shows its odds movement. The row makes its
 * cells first, then lets TMovementPictures stack five pictures in the movement cell; Show later
 * makes one of them visible. ShareWidth fits the event and team cells to the width.
 */
#include "uiShortlistRow.h"

#include "uiSearchRow.h"

#include <QLabel>

namespace {
constexpr int CellRules = TGridFrame::mkSelect | TGridFrame::mkDouble | TGridFrame::mkHelp;
constexpr Qt::Alignment Centre = Qt::AlignCenter;
}

// Every picture fills the whole cell and starts hidden, so the cell stays blank until the first
// Show.
void TMovementPictures::Create(TGridFrame* frame, TGridCell* cell, const QString& help)
{
    UpGood = NewPicture(cell, GridPictures::MoveUpGood(), GridEvent::CellDoubleClick, help);
    No = NewPicture(cell, GridPictures::MoveNo(), GridEvent::CellDoubleClick, help);
    DownGood = NewPicture(cell, GridPictures::MoveDownGood(), GridEvent::CellDoubleClick, help);
    DownBad = NewPicture(cell, GridPictures::MoveDownBad(), GridEvent::CellDoubleClick, help);
    UpBad = NewPicture(cell, GridPictures::MoveUpBad(), GridEvent::CellDoubleClick, help);
    for (TGridPicture* p : {UpGood, No, DownGood, DownBad, UpBad}) {
        SetAlign(p, alClient);
        frame->Watch(p, CellRules);
        p->hide();
    }
}

void TMovementPictures::Show(int movement)
{
    // Ordered by movement, so that movement + 2 is the index: -2 gives DownGood, 0 gives No and 1
    // gives UpBad. Create must have run, as the pointers are null before it.
    TGridPicture* const order[] = {DownGood, DownBad, No, UpBad, UpGood};
    // Without this check a value such as 3 would match no index and hide all five pictures.
    if (movement < -2 || movement > 2)
        return;
    for (int i = 0; i < 5; ++i)
        order[i]->setVisible(i == movement + 2);
}

TfmeShortlistRow::TfmeShortlistRow(QWidget* parent) : TGridFrame(parent)
{
    resize(633, height());
    const int tag = GridEvent::CellDoubleClick;
    bnExamine = NewExamineButton(this);
    pnlPlays = NewCell(this, this, 100, alLeft, true, tag, QStringLiteral("Shortlist Row Plays"), CellRules);
    pnlEvent = NewCell(this, this, 150, alLeft, true, tag, QStringLiteral("Shortlist Row Event"), CellRules);
    pnlHome = NewCell(this, this, 150, alLeft, true, tag, QStringLiteral("Shortlist Row Home"), CellRules);
    pnlAway = NewCell(this, this, 150, alLeft, true, tag, QStringLiteral("Shortlist Row Away"), CellRules);
    // From here to the odds the cells are left-aligned, so they follow the away cell in the order
    // they are made. Only the remove button is held to the right edge.
    pnlBet1 = NewCell(this, this, 20, alLeft, true, tag, QStringLiteral("Shortlist Row Bet"), CellRules, Centre);
    pnlBet2 = NewCell(this, this, 20, alLeft, true, tag, QStringLiteral("Shortlist Row Bet"), CellRules, Centre);
    // The movement cell itself has no help and no double click; its pictures do.
    pnlMovement = NewCell(this, this, 20, alLeft, false, crWindow, QString(), mkSelect);
    pnlOdds = NewCell(this, this, 40, alLeft, true, tag, QStringLiteral("Shortlist Row Odds"), CellRules, Centre);
    bnRemove = NewButton(this, 20, alRight, QStringLiteral("X"), true, GridEvent::Remove,
                         QStringLiteral("Shortlist Row Remove"), 0xF0F0F0, 0xADADAD, 0xD3D3D3);
    WatchButton(bnRemove, true);
    lblPlays = pnlPlays->Label();
    lblEvent = pnlEvent->Label();
    lblHome = pnlHome->Label();
    lblAway = pnlAway->Label();
    Arrows.Create(this, pnlHome, pnlAway, mkSelectFireUp | mkHelp);
    // Needs pnlMovement, in which the pictures are placed.
    Movement.Create(this, pnlMovement, QStringLiteral("Shortlist Row Movement"));
}

void TfmeShortlistRow::ShareWidth()
{
    // The sum is 20 + 100 + 20 + 40 + 20 + 20 + 20 = 240, the same as in TfmeShortlistHeader. A
    // new fixed cell must be added here too, or the three shared cells would take its room.
    const int fixed = bnExamine->width() + pnlPlays->width() + bnRemove->width() + pnlOdds->width() +
                      pnlMovement->width() + pnlBet1->width() + pnlBet2->width();
    const TThirds t = SplitThree(qMax(0, width() - fixed));
    pnlEvent->resize(t.First, pnlEvent->height());
    pnlHome->resize(t.Second, pnlHome->height());
    pnlAway->resize(t.Last, pnlAway->height());
    Realign(this);
}
