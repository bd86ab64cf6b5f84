/*
 * Holds the seven buttons of the Shortlist header, six for sorting and one for removing all, and
 * overrides ShareWidth to fit them.
 */
#pragma once
// Column header of the Shortlist.

#include "uiGridCells.h"

class TfmeShortlistHeader : public TColumnHeader {
    Q_OBJECT
public:
    explicit TfmeShortlistHeader(QWidget* parent = nullptr);

    TStateButton* bnPlays;
    TStateButton* bnEvent;
    TStateButton* bnHome;
    TStateButton* bnAway;
    TStateButton* bnBet;
    TStateButton* bnOdds;
    TStateButton* bnRemoveAll;

protected:
    void ShareWidth() override;
};
