#include "uiScreen.h"

TClientScreen::TClientScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest,
                             TfmeGrid* Grid, TOwnerEvent OwnerEvent)
    : TZVKScreen(AOwner, Parent, Align, MessageRequest, std::move(OwnerEvent)), Grid(Grid)
{
}
