#pragma once
// The club-details sub-row under a row of the grid: six facts, the club logo and the sponsor
// logo of the home or the away team.

#include "uiGridCells.h"

class TfmeTeamRow : public TGridFrame {
    Q_OBJECT
public:
    explicit TfmeTeamRow(QWidget* parent = nullptr);

    // The club id of the sub-row, set by the grid.
    QString TeamID;

    // Splits "Label: value" texts into the six caption and value pairs; a text without ": "
    // leaves its pair as it was.
    void LoadDetails(const QList<QByteArray>& details);
    // No logos, on the panels' own colour: the sub-row is about to show another club's.
    void ClearLogos();

    TFlatPanel* pnlBase;
    TFlatPanel* pnlInfo;
    QLabel* capFounded;
    QLabel* capManager;
    QLabel* capStadium;
    QLabel* capCapacity;
    QLabel* capSponsor1;
    QLabel* capSponsor2;
    QLabel* lblFounded;
    QLabel* lblManager;
    QLabel* lblStadium;
    QLabel* lblCapacity;
    QLabel* lblSponsor1;
    QLabel* lblSponsor2;
    TFlatPanel* pnlTeamLogo;
    TGridPicture* imgTeamLogo;
    TFlatPanel* pnlTeamRight;
    TFlatPanel* pnlSponsorLogo;
    TGridPicture* imgSponsorLogo;
    TFlatPanel* pnlSponsorRight;

protected:
    void ShareWidth() override;
};
