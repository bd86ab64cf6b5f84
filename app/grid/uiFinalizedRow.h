/*
 * Declares the row frame, whose cells, labels and pictures are public fields filled in the
 * constructor.
 */
#pragma once
// A row of the Finalized list: a bet placed with fair odds and a stake.

#include "uiShortlistRow.h"

class TfmeFinalizedRow : public TGridFrame {
    Q_OBJECT
public:
    explicit TfmeFinalizedRow(QWidget* parent = nullptr);

    // The grid calls one of these two for each team group whenever it loads the frame; Arrows then
    // picks the picture to show.
    void ShowContracted(quint16 Group) override { Arrows.ShowContracted(Group); }
    void ShowExpanded(quint16 Group) override { Arrows.ShowExpanded(Group); }

    TStateButton* bnExamine;
    TGridCell* pnlPlays;
    QLabel* lblPlays;
    TGridCell* pnlHome;
    QLabel* lblHome;
    TGridCell* pnlAway;
    QLabel* lblAway;
    TGridCell* pnlClosed;
    TGridPicture* imgClosed;
    TGridCell* pnlBet1;
    TGridCell* pnlBet2;
    TGridCell* pnlMovement;
    TGridCell* pnlStake;
    TGridCell* pnlOdds;
    TTeamArrows Arrows;
    TMovementPictures Movement;
    // These references name the pointer fields inside Arrows and Movement, so they see what Create
    // stores later. They must stay declared after both structs, because members are initialised in
    // declaration order.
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
