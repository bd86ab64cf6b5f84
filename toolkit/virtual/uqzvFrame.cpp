#include "uqzvFrame.h"

#include <QFont>
#include "uqzWidgets.h"

TVirtualFrame::TVirtualFrame(QWidget* parent) : QWidget(parent)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    // Painted in its own colour, the one recolouring by role sets; until it has one, in its
    // list's.
    setAutoFillBackground(true);
    SetColourRole(this, crWindow);
    resize(DesignWidth, DesignHeight);
}

void TVirtualFrame::ShowContracted(quint16) {}

void TVirtualFrame::ShowExpanded(quint16) {}

void TVirtualFrame::FireEvent(int EventID)
{
    if (Callback)
        Callback(this, EventID);
}
