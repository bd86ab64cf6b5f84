/*
 * Builds the cells of a settled or current bet row and divides the row's width among them.
 * TResultRow makes the common cells and takes an optional control for the right end;
 * TfmeOverviewRow hands it a remove button and then adds the outcome strip.
 */
#include "uiOverviewRow.h"

#include <QLabel>

namespace {
constexpr int CellRules = TGridFrame::mkSelect | TGridFrame::mkHelp;
constexpr Qt::Alignment Centre = Qt::AlignCenter;
}

TResultRow::TResultRow(QWidget* parent, const QString& screen, int stakeWidth, int returnWidth, QWidget* right)
    : TGridFrame(parent), right_(right)
{
    // The screen name prefixes every help keyword, so "Overview" gives "Overview Row Return".
    const QString row = screen + QStringLiteral(" Row ");
    // The control arrives without this row as its parent. Qt hides a widget when its parent
    // changes, hence the show, and aligning it before the return cell keeps it outermost.
    if (right_) {
        right_->setParent(this);
        right_->show();
        SetAlign(right_, alRight);
    }
    pnlReturn = NewCell(this, this, returnWidth, alRight, true, crWindow, row + "Return", CellRules, Centre);
    pnlStake = NewCell(this, this, stakeWidth, alRight, true, crWindow, row + "Stake", CellRules, Centre);
    pnlPlayed = NewCell(this, this, 120, alLeft, true, crWindow, row + "Played", CellRules);
    pnlHome = NewCell(this, this, 150, alLeft, true, crWindow, row + "Home", CellRules);
    pnlAway = NewCell(this, this, 150, alLeft, true, crWindow, row + "Away", CellRules);
    pnlResultHome = NewCell(this, this, 20, alLeft, true, crWindow, row + "Home Result", CellRules, Centre);
    pnlResultAway = NewCell(this, this, 20, alLeft, true, crWindow, row + "Away Result", CellRules, Centre);
    lblPlayed = pnlPlayed->Label();
    lblHome = pnlHome->Label();
    lblAway = pnlAway->Label();
    Arrows.Create(this, pnlHome, pnlAway, mkFireUp | mkHelp);
}

void TResultRow::ShareWidth()
{
    // Null for History rows, where nothing stands right of the return cell.
    const int fixed = pnlPlayed->width() + pnlStake->width() + pnlReturn->width() + (right_ ? right_->width() : 0);
    const int W = qMax(0, width() - fixed);
    const int T = W / 3;
    // The two result cells share the last third plus the remainder. A width of 633 leaves 394:
    // home and away get 131 each, R is 132 and each result 66. With 393 left, R is 131 and the
    // results get 66 and 65.
    const int R = T + W % 3;
    pnlHome->resize(T, pnlHome->height());
    pnlAway->resize(T, pnlAway->height());
    pnlResultHome->resize(R - R / 2, pnlResultHome->height());
    pnlResultAway->resize(R / 2, pnlResultAway->height());
    Realign(this);
}

// The base class needs the button before any member of this class is set, so it is made here and
// passed through the private constructor, which also keeps it in bnRemove.
TfmeOverviewRow::TfmeOverviewRow(QWidget* parent)
    : TfmeOverviewRow(parent, NewButton(nullptr, 20, alRight, QStringLiteral("X"), true, GridEvent::Remove,
                                        QStringLiteral("Overview Row Remove"), 0xF0F0F0, 0xADADAD, 0xD3D3D3))
{
}

TfmeOverviewRow::TfmeOverviewRow(QWidget* parent, TStateButton* remove)
    : TResultRow(parent, QStringLiteral("Overview"), 50, 49, remove), bnRemove(remove)
{
    resize(633, height());
    // The outcome strip sits inside the return cell, on its right.
    pnlOutcome = NewCell(this, pnlReturn, 4, alRight, false, crNone, QStringLiteral("Overview Row Outcome"), CellRules);
    pnlOutcome->SetBorderOuter(fsNone);
    pnlOutcome->SetColor(GridColours::OutcomeOther);
    WatchButton(bnRemove, false);
    // A press on the frame itself (between cells) selects the row too.
    Watch(this, mkSelect);
}
