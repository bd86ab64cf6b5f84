#pragma once
// The base of the list and detail screens: the area's shared result grid at hand.

#include "uZVKScreen.h"

class TfmeGrid;

class TClientScreen : public TZVKScreen {
    Q_OBJECT
public:
    TClientScreen(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                  TOwnerEvent OwnerEvent);

    TfmeGrid* Grid;   // not owned
};
