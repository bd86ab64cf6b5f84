#include "uqzvFrame.h"

#include <QFont>
#include <QPalette>

TVirtualFrame::TVirtualFrame(QWidget* parent) : QWidget(parent)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    resize(DesignWidth, DesignHeight);
}

void TVirtualFrame::ShowContracted(quint16) {}

void TVirtualFrame::ShowExpanded(quint16) {}

void TVirtualFrame::FireEvent(int EventID)
{
    if (Callback)
        Callback(this, EventID);
}
