#pragma once
// The base of every area: it shows one screen at a time and switches screens in a fixed order.

#include "uqzFrame.h"
#include "uqzScreen.h"

#include <QPointer>

class TBaseArea : public TBaseFrame {
    Q_OBJECT
public:
    TBaseArea(QObject* AOwner, QWidget* Parent, TAlign Align);

    bool DoubleBuffered() const { return true; }

    // None until the first SetScreen. A reference only: the screens belong to their owner.
    TBaseScreen* CurrentScreen() const { return currentScreen_; }
    // Hides the current screen and shows Screen, under the area's redraw lock. Nothing when
    // Screen is none or already current.
    void SetScreen(TBaseScreen* Screen);

    virtual void Command(int Code) = 0;

protected:
    // Forgets the current screen without hiding or showing anything (an area that hides its
    // screen itself on leaving).
    void ForgetScreen() { currentScreen_ = nullptr; }
    virtual void BeforeScreenChange() {}
    virtual void AfterScreenChange() {}

private:
    QPointer<TBaseScreen> currentScreen_;
};
