#include "uqzPainter.h"

void TPainter::Lock(QWidget* Wnd)
{
    lock_.SetTarget(Wnd);   // only the first of nested locks picks the window
    lock_.Lock();
}

void TPainter::Unlock()
{
    lock_.Unlock();
}

IPainter& Painter()
{
    static TPainter painter;
    return painter;
}
