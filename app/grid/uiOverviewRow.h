#pragma once
// A row of the Overview list (a bet of the current period) and the row shape it shares with
// the History list.

#include "uiGridCells.h"

// Played, home, away, the two results, stake and return; the Overview adds its outcome strip
// and remove button.
class TResultRow : public TGridFrame {
    Q_OBJECT
public:
    void ShowContracted(quint16 Group) override { Arrows.ShowContracted(Group); }
    void ShowExpanded(quint16 Group) override { Arrows.ShowExpanded(Group); }

    TGridCell* pnlPlayed;
    QLabel* lblPlayed;
    TGridCell* pnlHome;
    QLabel* lblHome;
    TGridCell* pnlAway;
    QLabel* lblAway;
    TGridCell* pnlResultHome;
    TGridCell* pnlResultAway;
    TGridCell* pnlStake;
    TGridCell* pnlReturn;
    TTeamArrows Arrows;
    TGridPicture*& imgHomeUp = Arrows.HomeUp;
    TGridPicture*& imgHomeDown = Arrows.HomeDown;
    TGridPicture*& imgAwayUp = Arrows.AwayUp;
    TGridPicture*& imgAwayDown = Arrows.AwayDown;

protected:
    // Builds the cells from the right end inwards (Right first), then from the left.
    TResultRow(QWidget* parent, const QString& screen, int stakeWidth, int returnWidth, QWidget* right);
    void ShareWidth() override;
    QWidget* right_;
};

class TfmeOverviewRow : public TResultRow {
    Q_OBJECT
public:
    explicit TfmeOverviewRow(QWidget* parent = nullptr);

    TGridCell* pnlOutcome;
    TStateButton* bnRemove;

private:
    TfmeOverviewRow(QWidget* parent, TStateButton* remove);
};
