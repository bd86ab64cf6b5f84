/*
 * Gives the History list's column header its six sort buttons, created in the constructor and
 * fitted to the width by ShareWidth.
 */
#pragma once
// Column header of the History list.

#include "uiGridCells.h"

class TfmeHistoryHeader : public TColumnHeader {
    Q_OBJECT
public:
    explicit TfmeHistoryHeader(QWidget* parent = nullptr);

    TStateButton* bnPlayed;
    TStateButton* bnHome;
    TStateButton* bnAway;
    TStateButton* bnResult;
    TStateButton* bnStake;
    TStateButton* bnReturn;

protected:
    void ShareWidth() override;
};
