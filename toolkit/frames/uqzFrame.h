#pragma once
// The base of every content frame: placed and aligned by its constructor, with a counted
// redraw lock and the two recolouring walks of the colour scheme.

#include "uqzRedraw.h"
#include "uqzWidgets.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <initializer_list>

class TBaseFrame : public QWidget {
    Q_OBJECT
public:
    // Aligns the frame before it joins Parent, so that it is placed once. The frame is
    // destroyed with Parent and, when Owner is not among Parent's ancestors, with Owner too.
    TBaseFrame(QObject* AOwner, QWidget* Parent, TAlign Align);

    QObject* Owner() const { return owner_; }

    // The counted redraw lock. Both act only while the frame's own Visible flag is set.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return redraw_.Count(); }

    // Gives every state button in the frame (nested panels included, but not inside another
    // button) these colours for its four looks.
    void SetButtonColours(TColour Default, TColour Disabled, TColour Down, TColour Hover);
    // Recolours every control inside the frame (not the frame itself) whose colour role is Role.
    void ApplyRoleColour(int Role, TColour Colour);
    // The same for several roles in one walk over the controls: the result is that of
    // ApplyRoleColour for each in turn (a later colour for the same role wins).
    struct TRoleColour {
        int Role;
        TColour Colour;
    };
    void ApplyRoleColours(std::initializer_list<TRoleColour> Colours);

    // Closing and opening of the frame's content, distinct from QWidget::hide/show (which
    // only change visibility). Empty here.
    virtual void HideFrame() {}
    virtual void ShowFrame() {}

    // Hiding a locked frame releases its lock completely first.
    void setVisible(bool visible) override;

protected:
    TBaseFrame(QObject* AOwner, QWidget* Parent, TAlign Align, QSize design);

private:
    QPointer<QObject> owner_;
    TRedrawLock redraw_;
};

// Holds a frame's redraw lock for a scope, releasing it however the scope is left.
class TFrameUpdate {
public:
    explicit TFrameUpdate(TBaseFrame* frame) : frame_(frame) { frame_->BeginUpdate(); }
    ~TFrameUpdate()
    {
        if (frame_)
            frame_->EndUpdate();
    }
    TFrameUpdate(const TFrameUpdate&) = delete;
    TFrameUpdate& operator=(const TFrameUpdate&) = delete;

private:
    QPointer<TBaseFrame> frame_;
};
