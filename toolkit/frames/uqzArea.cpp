#include "uqzArea.h"

#include "uqzWidgets.h"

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
        const bool shown = VisibleFlag(this);
        old->HideFrame();
        // The area itself was left while its screen went (the session ended on the screen's
        // closing request): it has no screen to show now.
        if (shown && !VisibleFlag(this))
            return;
        BeforeScreenChange();
    }
    currentScreen_ = Screen;
    AfterScreenChange();
    Screen->ShowFrame();
    Screen->raise();
}
