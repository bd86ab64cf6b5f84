/*
 * Builds the captions of the Shortlist: Plays at the left, Bet, Odds and remove-all at the right,
 * and Event, Home and Away sharing the space between. The fixed widths add up to those of
 * TfmeShortlistRow, which keeps captions and cells in line.
 */
#include "uiShortlistHeader.h"

TfmeShortlistHeader::TfmeShortlistHeader(QWidget* parent) : TColumnHeader(parent)
{
    resize(633, height());
    bnRemoveAll = AddButton(20, alRight, QStringLiteral("X"), GridEvent::RemoveAll,
                            QStringLiteral("Shortlist Caption Remove"), true);
    bnOdds = AddButton(40, alRight, QStringLiteral("Odds"), GridEvent::SortOdds, QStringLiteral("Shortlist Caption Odds"));
    // One caption spans three cells of a row, the two bet cells and the movement cell, each 20
    // wide.
    bnBet = AddButton(60, alRight, QStringLiteral("Bet"), GridEvent::SortBet, QStringLiteral("Shortlist Caption Bet"));
    bnPlays = AddButton(120, alLeft, QStringLiteral("Plays"), GridEvent::SortPlayed, QStringLiteral("Shortlist Caption Plays"));
    bnEvent = AddButton(0, alLeft, QStringLiteral("Event"), GridEvent::SortEvent, QStringLiteral("Shortlist Caption Event"));
    bnHome = AddButton(0, alLeft, QStringLiteral("Home"), GridEvent::SortHome, QStringLiteral("Shortlist Caption Home"));
    bnAway = AddButton(0, alLeft, QStringLiteral("Away"), GridEvent::SortAway, QStringLiteral("Shortlist Caption Away"));
}

void TfmeShortlistHeader::ShareWidth()
{
    // At 633 this is 120 + 60 + 40 + 20 = 240, leaving 393 to share.
    const int fixed = bnPlays->width() + bnBet->width() + bnOdds->width() + bnRemoveAll->width();
    const TThirds t = SplitThree(qMax(0, width() - fixed));
    bnEvent->resize(t.First, bnEvent->height());
    bnHome->resize(t.Second, bnHome->height());
    bnAway->resize(t.Last, bnAway->height());
    Realign(this);
}
