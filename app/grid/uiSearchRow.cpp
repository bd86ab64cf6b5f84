/*
 * Builds a row with an examine button, four text cells and three odds buttons, and fits the event
 * and team cells to the width. The examine button comes from a helper that the Shortlist row calls
 * too. Cells, frame and controls are registered with TGridFrame, which handles their mouse events.
 */
#include "uiSearchRow.h"

#include <QLabel>

namespace {
constexpr int CellRules = TGridFrame::mkSelect | TGridFrame::mkDouble | TGridFrame::mkHelp;

// The caption starts empty; only the event tag and the help keyword tell the three odds buttons
// apart.
TStateButton* NewOddsButton(TGridFrame* frame, int tag, const QString& help)
{
    auto* b = NewButton(frame, 40, alRight, QString(), false, tag, help, GridColours::OddsPlain, 0xADADAD, 0xE8E8E8);
    frame->WatchButton(b, true);
    return b;
}
}

TStateButton* NewExamineButton(TGridFrame* frame)
{
    auto* b = NewButton(frame, 20, alLeft, QString(), true, GridEvent::Examine, QStringLiteral("Odds Discovery"),
                        0xF0F0F0, 0xADADAD, 0xD3D3D3);
    // All three states get the same picture, so that it stays in place while the button is hovered
    // over or pressed.
    b->DisplayDefault().SetImage(GridPictures::Examine());
    b->DisplayDown().SetImage(GridPictures::Examine());
    b->DisplayHover().SetImage(GridPictures::Examine());
    frame->WatchButton(b, true);
    return b;
}

TfmeSearchRow::TfmeSearchRow(QWidget* parent) : TGridFrame(parent)
{
    resize(632, height());
    // The frame carries the same tag as its cells and is watched for double clicks below, so one
    // between the cells counts as well.
    SetEventTag(this, GridEvent::CellDoubleClick);
    // Made before the other left-aligned controls, so that it leads the row.
    bnExamine = NewExamineButton(this);
    pnlPlays = NewCell(this, this, 100, alLeft, true, GridEvent::CellDoubleClick, QStringLiteral("Search Row Plays"), CellRules);
    pnlEvent = NewCell(this, this, 150, alLeft, true, GridEvent::CellDoubleClick, QStringLiteral("Search Row Event"), CellRules);
    pnlHome = NewCell(this, this, 150, alLeft, true, GridEvent::CellDoubleClick, QStringLiteral("Search Row Home"), CellRules);
    pnlAway = NewCell(this, this, 150, alLeft, true, GridEvent::CellDoubleClick, QStringLiteral("Search Row Away"), CellRules);
    // Right-aligned controls stack inwards: the last one made stands leftmost.
    bnLose = NewOddsButton(this, GridEvent::Lose, QStringLiteral("Search Row 2"));
    bnDraw = NewOddsButton(this, GridEvent::Draw, QStringLiteral("Search Row X"));
    bnWin = NewOddsButton(this, GridEvent::Win, QStringLiteral("Search Row 1"));
    lblPlays = pnlPlays->Label();
    lblEvent = pnlEvent->Label();
    lblHome = pnlHome->Label();
    lblAway = pnlAway->Label();
    Arrows.Create(this, pnlHome, pnlAway, mkFireUp | mkHelp);
    Watch(this, mkDouble);
}

void TfmeSearchRow::ShareWidth()
{
    // The fixed part must equal that of TfmeSearchHeader or the columns drift from their captions:
    // 20 + 100 + 3 * 40 = 240 in both.
    const int fixed = bnExamine->width() + pnlPlays->width() + bnWin->width() + bnDraw->width() + bnLose->width();
    const TThirds t = SplitThree(qMax(0, width() - fixed));
    pnlEvent->resize(t.First, pnlEvent->height());
    pnlHome->resize(t.Second, pnlHome->height());
    pnlAway->resize(t.Last, pnlAway->height());
    Realign(this);
}
