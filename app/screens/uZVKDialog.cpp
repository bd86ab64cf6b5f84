#include "uZVKDialog.h"

TZVKDialog::TZVKDialog(QWidget* parent) : TZVKForm(parent)
{
    // A window of its own beside its owner, freed with it.
    setWindowFlag(Qt::Window);
}
