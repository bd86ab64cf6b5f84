/*
 * Lays out a club's details in three panels side by side: six caption and value pairs, the team
 * logo and the sponsor logo. The constructor builds the controls, LoadDetails fills the texts,
 * ClearLogos empties the pictures, and ShareWidth places the panels whenever the width is to be
 * divided.
 */
#include "uiTeamRow.h"

#include "uqzPlainText.h"

#include <QLabel>

namespace {
constexpr TColour LogoBackground = 0x5C7B02;

TFlatPanel* NewPanel(QWidget* parent, TColour colour)
{
    auto* p = new TFlatPanel(parent);
    p->SetBorderOuter(fsNone);
    p->SetColor(colour);
    return p;
}
}

TfmeTeamRow::TfmeTeamRow(QWidget* parent) : TGridFrame(parent, 113)
{
    resize(633, 113);
    pnlBase = NewPanel(this, GridColours::Cell);
    SetAlign(pnlBase, alClient);
    pnlInfo = NewPanel(pnlBase, GridColours::Cell);
    // Pointers to the member pointers let one loop create all twelve labels. The order is that of
    // the texts LoadDetails receives, so both pairs of arrays must stay in step.
    QLabel** caps[] = {&capFounded, &capManager, &capStadium, &capCapacity, &capSponsor1, &capSponsor2};
    QLabel** values[] = {&lblFounded, &lblManager, &lblStadium, &lblCapacity, &lblSponsor1, &lblSponsor2};
    // Lines are 16 apart: the first starts at 8 and the last at 8 + 16 * 5 = 88, ending at 103
    // within the height of 113.
    for (int i = 0; i < 6; ++i) {
        *caps[i] = new TLabel(pnlInfo);
        *values[i] = new TLabel(pnlInfo);
        (*caps[i])->setGeometry(6, 8 + 16 * i, 66, 15);
        (*values[i])->setGeometry(72, 8 + 16 * i, 137, 15);
        for (QLabel* l : {*caps[i], *values[i]}) {
            SetHelpKeyword(l, QStringLiteral("Team Details"));
            Watch(l, mkHelp);
        }
        QFont f = (*caps[i])->font();
        f.setItalic(true);
        (*caps[i])->setFont(f);
    }
    pnlTeamLogo = NewPanel(pnlBase, LogoBackground);
    pnlTeamRight = NewPanel(pnlTeamLogo, GridColours::Cell);
    // A strip in the cell colour, 4 wide, closes off the logo's right side.
    pnlTeamRight->resize(4, 113);
    SetAlign(pnlTeamRight, alRight);
    imgTeamLogo = NewPicture(pnlTeamLogo, QPixmap(), 0, QStringLiteral("Team Logo"));
    SetAlign(imgTeamLogo, alClient);
    Watch(imgTeamLogo, mkHelp);
    pnlSponsorLogo = NewPanel(pnlBase, LogoBackground);
    pnlSponsorRight = NewPanel(pnlSponsorLogo, GridColours::Cell);
    pnlSponsorRight->resize(4, 113);
    SetAlign(pnlSponsorRight, alRight);
    imgSponsorLogo = NewPicture(pnlSponsorLogo, QPixmap(), 0, QStringLiteral("Team Sponsor Logo"));
    SetAlign(imgSponsorLogo, alClient);
    Watch(imgSponsorLogo, mkHelp);
    // The three panels have no alignment of their own, so they need this call to get their first
    // geometry.
    ShareWidth();
}

void TfmeTeamRow::LoadDetails(const QList<QByteArray>& details)
{
    QLabel* const caps[] = {capFounded, capManager, capStadium, capCapacity, capSponsor1, capSponsor2};
    QLabel* const values[] = {lblFounded, lblManager, lblStadium, lblCapacity, lblSponsor1, lblSponsor2};
    // Texts past the sixth are ignored, and with fewer than six the remaining pairs keep what they
    // show.
    for (int i = 0; i < 6 && i < details.size(); ++i) {
        const QString text = QString::fromUtf8(details[i]);
        const int at = text.indexOf(QStringLiteral(": "));
        if (at < 0)
            continue;
        // The separator stays with the caption: "Founded: 1900" gives "Founded: " and "1900". Only
        // the first ": " splits, so a value may contain another.
        caps[i]->setText(text.left(at + 2));
        values[i]->setText(text.mid(at + 2));
    }
}

void TfmeTeamRow::ClearLogos()
{
    // The texts are left alone; they change only through LoadDetails.
    imgTeamLogo->SetPicture(QPixmap());
    imgSponsorLogo->SetPicture(QPixmap());
    pnlTeamLogo->SetColor(LogoBackground);
    pnlSponsorLogo->SetColor(LogoBackground);
}

void TfmeTeamRow::ShareWidth()
{
    const int third = width() / 3;
    // The info panel takes the remainder, so no gap is left at the right: 632 gives 212, 210 and
    // 210.
    const int info = third + width() % 3;
    const int h = pnlBase->height();
    pnlInfo->setGeometry(0, 0, info, h);
    pnlTeamLogo->setGeometry(info, 0, third, h);
    pnlSponsorLogo->setGeometry(info + third, 0, third, h);
}
