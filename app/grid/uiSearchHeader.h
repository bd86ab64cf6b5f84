#pragma once
// Column header of the Search and Favourites lists.

#include "uiGridCells.h"

class TfmeSearchHeader : public TColumnHeader {
    Q_OBJECT
public:
    explicit TfmeSearchHeader(QWidget* parent = nullptr);

    TStateButton* bnPlays;
    TStateButton* bnEvent;
    TStateButton* bnHome;
    TStateButton* bnAway;
    TStateButton* bnWin;
    TStateButton* bnDraw;
    TStateButton* bnLose;

protected:
    void ShareWidth() override;
};
