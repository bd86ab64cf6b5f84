#pragma once
// One process-wide, nested lock on window updates. The skinned window takes it around a change
// of window state, so that the change shows in one repaint.

#include "uqzRedraw.h"

#include <QObject>
#include <QWidget>

class IPainter {
public:
    // Releases one level; the last one lets the locked window redraw. Nothing at depth 0.
    virtual void Unlock() = 0;
    // Locks updates of Wnd at depth 0; a nested Lock only counts, its Wnd is not used.
    virtual void Lock(QWidget* Wnd) = 0;

protected:
    ~IPainter() = default;
};

class TPainter : public QObject, public IPainter {
    Q_OBJECT
public:
    void Unlock() override;
    void Lock(QWidget* Wnd) override;

    int Depth() const { return lock_.Count(); }
    QWidget* LockedWindow() const { return lock_.Locked() ? lock_.Target() : nullptr; }

private:
    TRedrawLock lock_;
};

// The one painter, made on first use; it lives until the program ends.
IPainter& Painter();
