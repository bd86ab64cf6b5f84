#pragma once
// A row of the Search and Favourites lists: an event with its odds of "1", "X" and "2".

#include "uiGridCells.h"

class TfmeSearchRow : public TGridFrame {
    Q_OBJECT
public:
    explicit TfmeSearchRow(QWidget* parent = nullptr);

    void ShowContracted(quint16 Group) override { Arrows.ShowContracted(Group); }
    void ShowExpanded(quint16 Group) override { Arrows.ShowExpanded(Group); }

    TStateButton* bnExamine;
    TGridCell* pnlPlays;
    QLabel* lblPlays;
    TGridCell* pnlEvent;
    QLabel* lblEvent;
    TGridCell* pnlHome;
    QLabel* lblHome;
    TGridCell* pnlAway;
    QLabel* lblAway;
    TStateButton* bnWin;
    TStateButton* bnDraw;
    TStateButton* bnLose;
    TTeamArrows Arrows;
    TGridPicture*& imgHomeUp = Arrows.HomeUp;
    TGridPicture*& imgHomeDown = Arrows.HomeDown;
    TGridPicture*& imgAwayUp = Arrows.AwayUp;
    TGridPicture*& imgAwayDown = Arrows.AwayDown;

protected:
    void ShareWidth() override;
};

// The Odds Discovery button that leads the Search, Shortlist and Finalized rows.
TStateButton* NewExamineButton(TGridFrame* frame);
