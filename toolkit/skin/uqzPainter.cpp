#include "uqzPainter.h"

void TPainter::Lock(QWidget* Wnd)
{
    if (depth_ == 0) {
        locked_ = Wnd;
        if (Wnd)
            Wnd->setUpdatesEnabled(false);
    }
    ++depth_;
}

void TPainter::Unlock()
{
    if (depth_ <= 0)
        return;
    if (--depth_ > 0)
        return;
    if (QWidget* w = locked_) {
        w->setUpdatesEnabled(true);
        w->repaint();
    }
    locked_ = nullptr;
}

IPainter& Painter()
{
    static TPainter painter;
    return painter;
}
