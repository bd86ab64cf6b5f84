#pragma once
// The base of the list and detail screens: the area's shared result grid at hand, and the
// team logos of its sub-rows.

#include "uZVKScreen.h"

#include <QPointer>

#include <functional>

class TfmeGrid;
class TfmeTeamRow;

class TClientScreen : public TZVKScreen {
    Q_OBJECT
public:
    TClientScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                  TOwnerEvent OwnerEvent);

    // Not owned; null once the grid is gone, whichever of the two its owner deletes first.
    QPointer<TfmeGrid> Grid;

    // The team sub-row whose logos are being shown, and the picture and colour last looked up
    // for it ("-" for a picture not cached).
    TfmeTeamRow* LogoRow = nullptr;
    QByteArray LogoPicture;
    QString LogoColour;

    // Shows the club and the sponsor logo of a team sub-row from the image cache. When the
    // club's is not cached yet, GetTeamLogos on Request (whose logo fields are Logos) asks for
    // both, and they are cached; a refused request shows the server's message. A logo that is
    // not there shows as nothing on white, never as what the frame showed before.
    void ShowTeamLogos(TfmeTeamRow* Row, TProxy& Request, TLogoFields& Logos, const std::function<void()>& GetTeamLogos);
    // The same through a request object that carries its own logo fields.
    template <class T>
    void ShowTeamLogosOf(TfmeTeamRow* Row, T& Request)
    {
        ShowTeamLogos(Row, Request, Request, [&Request] { Request.GetTeamLogos(); });
    }
};
