/*
 * Builds a menu row filled by one state button, sets the button's colours for its three states,
 * and passes its mouse-up on as the row's Click or RightClick.
 */
#include "uiMenuOption.h"

#include "uFormTools.h"
#include "uqzStateButton.h"

TMenuOption::TMenuOption(QWidget* parent) : TGroupBarFrame(parent)
{
    resize(width(), RowHeight);
    bnOption = new TStateButton(this);
    // Row frames paint with the list's base colour; the button keeps its own looks.
    bnOption->setBackgroundRole(QPalette::Window);
    bnOption->resize(width(), RowHeight);
    SetAlign(bnOption, alClient);
    bnOption->DisplayDefault().SetColor(0xD3D3D0);
    bnOption->DisplayHover().SetColor(0xE7E7E7);
    bnOption->DisplayHover().SetActive(true);
    bnOption->DisplayDown().SetColor(0xC0C0C0);
    bnOption->DisplayDown().SetActive(true);
    // Without FormTools the button is left with no hover net.
    if (FormTools)
        bnOption->SetHoverNet(FormTools->HoverNet);
    // Both clicks fire on the release here; a middle or other button fires nothing.
    bnOption->OnMouseUp = [this](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
        if (Button == Qt::LeftButton)
            FireEvent(GroupBarEvent::Click);
        else if (Button == Qt::RightButton)
            FireEvent(GroupBarEvent::RightClick);
    };
}

void TMenuOption::SetCaption(const QString& Text)
{
    bnOption->SetCaption(Text);
}
