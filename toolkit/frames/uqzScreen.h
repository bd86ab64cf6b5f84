#pragma once
// The base of every screen: a frame that its area commands by integer codes.

#include "uqzFrame.h"

class TBaseScreen : public TBaseFrame {
    Q_OBJECT
public:
    TBaseScreen(QObject* AOwner, QWidget* Parent, TAlign Align);

    bool DoubleBuffered() const { return true; }   // Qt paints every widget through a buffer

    virtual void Command(int Code) = 0;
};
