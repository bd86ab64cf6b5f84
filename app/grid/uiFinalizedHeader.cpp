/*
 * Builds seven sort buttons and divides the free width among four of them again after each resize.
 */
#include "uiFinalizedHeader.h"

TfmeFinalizedHeader::TfmeFinalizedHeader(QWidget* parent) : TColumnHeader(parent)
{
    // Qt holds back the resize event of a widget that is not yet visible, so ShareWidth first
    // reads the buttons after all seven exist.
    resize(632, height());
    bnOdds = AddButton(60, alRight, QStringLiteral("Odds"), GridEvent::SortOdds, QStringLiteral("Finalized Caption Odds"));
    bnStake = AddButton(59, alRight, QStringLiteral("Stake"), GridEvent::SortStake, QStringLiteral("Finalized Caption Stake"));
    bnPlays = AddButton(120, alLeft, QStringLiteral("Plays"), GridEvent::SortPlayed, QStringLiteral("Finalized Caption Plays"));
    bnHome = AddButton(0, alLeft, QStringLiteral("Home"), GridEvent::SortHome, QStringLiteral("Finalized Caption Home"));
    bnAway = AddButton(0, alLeft, QStringLiteral("Away"), GridEvent::SortAway, QStringLiteral("Finalized Caption Away"));
    bnClosed = AddButton(0, alLeft, QStringLiteral("Closed"), GridEvent::SortClosed, QStringLiteral("Finalized Caption Closed"));
    bnBet = AddButton(0, alLeft, QStringLiteral("Bet"), GridEvent::SortBet, QStringLiteral("Finalized Caption Bet"));
}

void TfmeFinalizedHeader::ShareWidth()
{
    const int fixed = bnPlays->width() + bnStake->width() + bnOdds->width();
    const int W = qMax(0, width() - fixed);
    // Home and Away take a third each; Closed and Bet halve the last third, which also gets the
    // remainder. At 632 wide, 632 - 239 leaves 393, giving 131, 131, 65 and 66.
    const int T = W / 3;
    const int R = T + W % 3;
    bnHome->resize(T, bnHome->height());
    bnAway->resize(T, bnAway->height());
    bnClosed->resize(R / 2, bnClosed->height());
    bnBet->resize(R - R / 2, bnBet->height());
    Realign(this);
}
