/*
 * Builds the captions of the Search list: a fixed Plays column at the left, the three odds columns
 * at the right, and Event, Home and Away sharing the space between. The right-hand buttons are
 * made from the outside in, so they read 1, x, 2.
 */
#include "uiSearchHeader.h"

TfmeSearchHeader::TfmeSearchHeader(QWidget* parent) : TColumnHeader(parent)
{
    resize(632, height());
    bnLose = AddButton(40, alRight, QStringLiteral("2"), GridEvent::SortLose, QStringLiteral("Search Caption 2"));
    bnDraw = AddButton(40, alRight, QStringLiteral("x"), GridEvent::SortDraw, QStringLiteral("Search Caption X"));
    bnWin = AddButton(40, alRight, QStringLiteral("1"), GridEvent::SortWin, QStringLiteral("Search Caption 1"));
    // Covers two controls of a TfmeSearchRow, the examine button of 20 and the plays cell of 100.
    bnPlays = AddButton(120, alLeft, QStringLiteral("Plays"), GridEvent::SortPlayed, QStringLiteral("Search Caption Plays"));
    bnEvent = AddButton(0, alLeft, QStringLiteral("Event"), GridEvent::SortEvent, QStringLiteral("Search Caption Event"));
    bnHome = AddButton(0, alLeft, QStringLiteral("Home"), GridEvent::SortHome, QStringLiteral("Search Caption Home"));
    bnAway = AddButton(0, alLeft, QStringLiteral("Away"), GridEvent::SortAway, QStringLiteral("Search Caption Away"));
}

void TfmeSearchHeader::ShareWidth()
{
    // Of 632, 120 + 3 * 40 = 240 is fixed and 392 is shared.
    const int fixed = bnPlays->width() + bnWin->width() + bnDraw->width() + bnLose->width();
    const TThirds t = SplitThree(qMax(0, width() - fixed));
    bnEvent->resize(t.First, bnEvent->height());
    bnHome->resize(t.Second, bnHome->height());
    bnAway->resize(t.Last, bnAway->height());
    Realign(this);
}
