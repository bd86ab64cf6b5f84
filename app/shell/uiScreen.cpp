/*
 * Shows a team row's club and sponsor logos from the shared image cache, requesting both from the
 * server when the club's is missing.
 */
#include "uiScreen.h"

#include "uiGrid.h"
#include "uiGridRules.h"
#include "uiTeamRow.h"

TClientScreen::TClientScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                             TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TZVKScreen(AOwner, Parent, Align, MessageRequest, std::move(OwnerEvent)), Grid(Grid)
{
}

void TClientScreen::ShowTeamLogos(TfmeTeamRow* Row, TProxy& Request, TLogoFields& Logos,
                                  const std::function<void()>& GetTeamLogos)
{
    LogoRow = Row;
    // The request may take the row's frame away.
    const QPointer<TfmeTeamRow> row(Row);
    // Both cache keys end in the team's id: id 12 gives Team12 and Sponsor12.
    const QByteArray id = Row->TeamID.toUtf8();
    const QByteArray team = QByteArrayLiteral("Team") + id;
    const QByteArray sponsor = QByteArrayLiteral("Sponsor") + id;
    // A key not in the cache leaves the colour as it was: it must not be another club's.
    LogoColour.clear();
    MessageRequest->FindLookup(team, LogoPicture, LogoColour);
    // Only the club's entry decides whether to ask, since one reply fills both.
    if (LogoPicture == TMasterProxy::NotCached)
        RunRequest([&] {
            Logos.LogoTeamID = GridRules::StrictInt(id);
            GetTeamLogos();
            if (Request.Result != TProxyResult::OK) {
                ShowMessageForCode(Request.Result);
                // Leaves only the lambda: nothing is cached, and LogoPicture still holds the
                // not-cached marker when drawing goes on below.
                return;
            }
            MessageRequest->AddLookup(team, Logos.TeamPicture, Logos.TeamColour);
            MessageRequest->AddLookup(sponsor, Logos.SponsorPicture, Logos.SponsorColour);
            LogoPicture = Logos.TeamPicture;
            LogoColour = Logos.TeamColour;
        });
    if (!row)
        return;
    LoadPictureFromJpegString(row->pnlTeamLogo, row->imgTeamLogo, LogoColour, LogoPicture);
    // Cleared again so that a sponsor missing from the cache doesn't inherit the club's colour.
    LogoColour.clear();
    MessageRequest->FindLookup(sponsor, LogoPicture, LogoColour);
    LoadPictureFromJpegString(row->pnlSponsorLogo, row->imgSponsorLogo, LogoColour, LogoPicture);
}
