#pragma once
// A counted lock on a widget's redrawing. The first Lock stops the widget (and its children)
// from painting; the matching last Unlock lets it paint again and repaints it once, so that a
// rebuild of many child widgets costs one repaint instead of one per change.

#include <QPointer>
#include <QWidget>

class TRedrawLock {
public:
    explicit TRedrawLock(QWidget* widget = nullptr) : widget_(widget) {}
    TRedrawLock(const TRedrawLock&) = delete;
    TRedrawLock& operator=(const TRedrawLock&) = delete;

    // The widget locked by the next first Lock; a change while locked takes effect only then.
    void SetWidget(QWidget* widget) { widget_ = widget; }
    QWidget* Widget() const { return widget_; }

    // Depth + 1; at the first level the widget stops redrawing. Answers true when this call
    // took the lock. The second form names the widget for a first level only; a nested call
    // only counts.
    bool Lock();
    bool Lock(QWidget* widget);
    // Depth - 1; at 0 the widget redraws again and is repainted at once. Answers true when
    // this call released the lock. At depth 0 it does nothing.
    bool Unlock();
    // Drops every level at once (as if unlocked down to 0); nothing when not locked.
    void Release();

    int Depth() const { return depth_; }
    bool Locked() const { return depth_ > 0; }

private:
    QPointer<QWidget> widget_;
    QPointer<QWidget> locked_;  // the widget whose updates this lock switched off
    int depth_ = 0;
};

// Holds one level of a TRedrawLock for a scope, released on every path.
class TRedrawGuard {
public:
    explicit TRedrawGuard(TRedrawLock& lock) : lock_(lock) { lock_.Lock(); }
    ~TRedrawGuard() { lock_.Unlock(); }
    TRedrawGuard(const TRedrawGuard&) = delete;
    TRedrawGuard& operator=(const TRedrawGuard&) = delete;

private:
    TRedrawLock& lock_;
};
