/*
 * Counts nested locks, so that updates of the widget stop at the first Lock and return at the
 * matching last Unlock.
 */
#include "uqzRedraw.h"

bool TRedrawLock::Lock()
{
    if (++depth_ != 1)
        return false;
    // Remembered for the whole lock, so Unlock re-enables the same widget that was disabled here.
    locked_ = widget_;
    if (locked_)
        locked_->setUpdatesEnabled(false);
    return true;
}

bool TRedrawLock::Lock(QWidget* widget)
{
    if (depth_ == 0)
        widget_ = widget;
    return Lock();
}

bool TRedrawLock::Unlock()
{
    if (depth_ <= 0) {
        depth_ = 0;
        return false;
    }
    if (--depth_ != 0)
        return false;
    if (QWidget* w = locked_) {
        w->setUpdatesEnabled(true);
        // Paint now, children included, so that the rebuilt state shows in one go.
        if (w->isVisible())
            w->repaint();
        else
            w->update();
    }
    locked_ = nullptr;
    return true;
}

void TRedrawLock::Release()
{
    if (depth_ > 0) {
        // Three open levels become one, and Unlock then takes its final branch.
        depth_ = 1;
        Unlock();
    }
}
