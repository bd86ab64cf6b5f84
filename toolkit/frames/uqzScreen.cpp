/*
 * Sizes a screen at 392 by 336 in the window colour.
 */
#include "uqzScreen.h"

TBaseScreen::TBaseScreen(QObject* AOwner, QWidget* Parent, TAlign Align)
    : TBaseFrame(AOwner, Parent, Align, QSize(392, 336))
{
    SetColourRole(this, crWindow);
}
