#include "uqzArea.h"

TBaseArea::TBaseArea(QObject* AOwner, QWidget* Parent, TAlign Align) : TBaseFrame(AOwner, Parent, Align)
{
    SetColourRole(this, crWindow);
}

void TBaseArea::SetScreen(TBaseScreen* Screen)
{
    if (!Screen || Screen == currentScreen_)
        return;
    // Released also when a step raises (a screen that cannot open raises a silent abort).
    TFrameUpdate lock(this);
    if (TBaseScreen* old = currentScreen_) {
        old->HideFrame();
        BeforeScreenChange();
    }
    currentScreen_ = Screen;
    AfterScreenChange();
    Screen->ShowFrame();
    Screen->raise();
}
