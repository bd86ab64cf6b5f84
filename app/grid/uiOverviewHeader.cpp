/*
 * Builds the captions of the Overview list: six sort buttons and a remove-all button at the right
 * end. ShareWidth divides what the fixed columns leave among Home, Away and Result, using the same
 * fixed widths as TfmeOverviewRow.
 */
#include "uiOverviewHeader.h"

TfmeOverviewHeader::TfmeOverviewHeader(QWidget* parent) : TColumnHeader(parent)
{
    resize(633, height());
    // Right-aligned buttons stack inwards, so this one is made first to stand at the outer edge,
    // above the remove buttons of the rows.
    bnRemoveAll = AddButton(20, alRight, QStringLiteral("X"), GridEvent::RemoveAll,
                            QStringLiteral("Overview Caption Remove"), true);
    bnReturn = AddButton(49, alRight, QStringLiteral("Return"), GridEvent::SortReturn, QStringLiteral("Overview Caption Return"));
    bnStake = AddButton(50, alRight, QStringLiteral("Stake"), GridEvent::SortStake, QStringLiteral("Overview Caption Stake"));
    bnPlayed = AddButton(120, alLeft, QStringLiteral("Played"), GridEvent::SortPlayed, QStringLiteral("Overview Caption Played"));
    bnHome = AddButton(0, alLeft, QStringLiteral("Home"), GridEvent::SortHome, QStringLiteral("Overview Caption Home"));
    bnAway = AddButton(0, alLeft, QStringLiteral("Away"), GridEvent::SortAway, QStringLiteral("Overview Caption Away"));
    bnResult = AddButton(0, alLeft, QStringLiteral("Result"), GridEvent::SortResult, QStringLiteral("Overview Caption Result"));
}

void TfmeOverviewHeader::ShareWidth()
{
    // At a width of 633, 120 + 20 + 50 + 49 = 239 is fixed and 394 is shared out.
    const int fixed = bnPlayed->width() + bnRemoveAll->width() + bnStake->width() + bnReturn->width();
    const TThirds t = SplitThree(qMax(0, width() - fixed));
    bnHome->resize(t.First, bnHome->height());
    bnAway->resize(t.Second, bnAway->height());
    bnResult->resize(t.Last, bnResult->height());
    Realign(this);
}
