/*
 * Holds the seven buttons of the Overview header, six for sorting and one for removing all, and
 * overrides ShareWidth to fit them.
 */
#pragma once
// Column header of the Overview list.

#include "uiGridCells.h"

class TfmeOverviewHeader : public TColumnHeader {
    Q_OBJECT
public:
    explicit TfmeOverviewHeader(QWidget* parent = nullptr);

    TStateButton* bnPlayed;
    TStateButton* bnHome;
    TStateButton* bnAway;
    TStateButton* bnResult;
    TStateButton* bnStake;
    TStateButton* bnReturn;
    TStateButton* bnRemoveAll;

protected:
    void ShareWidth() override;
};
