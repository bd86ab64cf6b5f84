/*
 * Builds the six sort buttons of the History list's captions and shares the free width among Home,
 * Away and Result. Stake and Return are as wide here as in TfmeHistoryRow, so each caption stands
 * over its cells.
 */
#include "uiHistoryHeader.h"

TfmeHistoryHeader::TfmeHistoryHeader(QWidget* parent) : TColumnHeader(parent)
{
    resize(632, height());
    bnReturn = AddButton(60, alRight, QStringLiteral("Return"), GridEvent::SortReturn, QStringLiteral("History Caption Return"));
    bnStake = AddButton(59, alRight, QStringLiteral("Stake"), GridEvent::SortStake, QStringLiteral("History Caption Stake"));
    bnPlayed = AddButton(120, alLeft, QStringLiteral("Played"), GridEvent::SortPlayed, QStringLiteral("History Caption Played"));
    bnHome = AddButton(0, alLeft, QStringLiteral("Home"), GridEvent::SortHome, QStringLiteral("History Caption Home"));
    bnAway = AddButton(0, alLeft, QStringLiteral("Away"), GridEvent::SortAway, QStringLiteral("History Caption Away"));
    bnResult = AddButton(0, alLeft, QStringLiteral("Result"), GridEvent::SortResult, QStringLiteral("History Caption Result"));
}

void TfmeHistoryHeader::ShareWidth()
{
    // At a width of 632 the fixed columns take 120 + 59 + 60 = 239, which leaves 393 for the three
    // others.
    const int fixed = bnPlayed->width() + bnStake->width() + bnReturn->width();
    const TThirds t = SplitThree(qMax(0, width() - fixed));
    bnHome->resize(t.First, bnHome->height());
    bnAway->resize(t.Second, bnAway->height());
    bnResult->resize(t.Last, bnResult->height());
    Realign(this);
}
