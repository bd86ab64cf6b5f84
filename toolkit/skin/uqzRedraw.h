#pragma once
// A counted lock on a widget's redrawing: updates stop at the first Lock and come back, with
// one immediate repaint of the widget and all its children, at the last Unlock.

#include <QPointer>
#include <QWidget>

class TRedrawLock {
public:
    explicit TRedrawLock(QWidget* target = nullptr) : target_(target) {}
    TRedrawLock(const TRedrawLock&) = delete;
    TRedrawLock& operator=(const TRedrawLock&) = delete;

    QWidget* Target() const { return target_; }
    // Takes effect from the next first Lock; a held lock stays on its widget.
    void SetTarget(QWidget* target)
    {
        if (count_ == 0)
            target_ = target;
    }

    int Count() const { return count_; }
    bool Locked() const { return count_ > 0; }

    void Lock()
    {
        if (++count_ == 1 && target_)
            target_->setUpdatesEnabled(false);
    }

    // Nothing when not locked.
    void Unlock()
    {
        if (count_ == 0)
            return;
        if (--count_ == 0 && target_) {
            target_->setUpdatesEnabled(true);
            target_->repaint();
        }
    }

    // Drops every level at once, with the one repaint.
    void Release()
    {
        if (count_ > 0) {
            count_ = 1;
            Unlock();
        }
    }

private:
    QPointer<QWidget> target_;
    int count_ = 0;
};
