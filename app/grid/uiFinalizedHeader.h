/*
 * Declares a header whose buttons are made in the constructor and sized in ShareWidth, which the
 * base calls after a resize.
 */
#pragma once
// Column header of the Finalized list.

#include "uiGridCells.h"

class TfmeFinalizedHeader : public TColumnHeader {
    Q_OBJECT
public:
    explicit TfmeFinalizedHeader(QWidget* parent = nullptr);

    TStateButton* bnPlays;
    TStateButton* bnHome;
    TStateButton* bnAway;
    TStateButton* bnClosed;
    TStateButton* bnBet;
    TStateButton* bnStake;
    TStateButton* bnOdds;

protected:
    void ShareWidth() override;
};
