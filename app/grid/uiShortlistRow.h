#pragma once
// A row of the Shortlist: a bet the member has picked, with its odds movement.

#include "uiGridCells.h"

// The five odds-movement pictures of a movement cell; exactly one shows once a row is loaded.
struct TMovementPictures {
    TGridPicture* UpGood = nullptr;
    TGridPicture* No = nullptr;
    TGridPicture* DownGood = nullptr;
    TGridPicture* DownBad = nullptr;
    TGridPicture* UpBad = nullptr;
    void Create(TGridFrame* frame, TGridCell* cell, const QString& help);
    // Shows the picture of a movement from -2 to 2; any other value changes nothing.
    void Show(int movement);
};

class TfmeShortlistRow : public TGridFrame {
    Q_OBJECT
public:
    explicit TfmeShortlistRow(QWidget* parent = nullptr);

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
    TGridCell* pnlBet1;
    TGridCell* pnlBet2;
    TGridCell* pnlMovement;
    TGridCell* pnlOdds;
    TStateButton* bnRemove;
    TTeamArrows Arrows;
    TMovementPictures Movement;
    TGridPicture*& imgHomeUp = Arrows.HomeUp;
    TGridPicture*& imgHomeDown = Arrows.HomeDown;
    TGridPicture*& imgAwayUp = Arrows.AwayUp;
    TGridPicture*& imgAwayDown = Arrows.AwayDown;
    TGridPicture*& imgMoveUpGood = Movement.UpGood;
    TGridPicture*& imgMoveNo = Movement.No;
    TGridPicture*& imgMoveDownGood = Movement.DownGood;
    TGridPicture*& imgMoveDownBad = Movement.DownBad;
    TGridPicture*& imgMoveUpBad = Movement.UpBad;

protected:
    void ShareWidth() override;
};
