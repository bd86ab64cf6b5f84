#include "uqzFrame.h"

#include "uqzStateButton.h"

#include <QFont>

TBaseFrame::TBaseFrame(QObject* AOwner, QWidget* Parent, TAlign Align)
    : TBaseFrame(AOwner, Parent, Align, QSize(621, 370))
{
}

TBaseFrame::TBaseFrame(QObject* AOwner, QWidget* Parent, TAlign Align, QSize design)
    : QWidget(nullptr), owner_(AOwner), redraw_(this)
{
    resize(design);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);
    if (AOwner)
        connect(AOwner, &QObject::destroyed, this, [this] { delete this; });
    SetAlign(this, Align);
    if (Parent) {
        setParent(Parent);
        setVisible(true);   // a new control is visible, as the class library makes it
    }
}

void TBaseFrame::BeginUpdate()
{
    if (VisibleFlag(this))
        redraw_.Lock();
}

void TBaseFrame::EndUpdate()
{
    // Unmatched calls leave the count at 0 and change nothing.
    if (VisibleFlag(this))
        redraw_.Unlock();
}

void TBaseFrame::setVisible(bool visible)
{
    // The class library's notice before Visible changes: never leave a hidden frame in the
    // no-redraw state, however deep the lock was.
    if (!visible && VisibleFlag(this))
        redraw_.Release();
    QWidget::setVisible(visible);
}

namespace {
template <class F>
void WalkControls(QWidget* parent, const F& visit)
{
    for (QObject* o : parent->children()) {
        auto* control = qobject_cast<QWidget*>(o);
        if (control && !control->isWindow() && visit(control))
            WalkControls(control, visit);
    }
}
}

void TBaseFrame::SetButtonColours(TColour Default, TColour Disabled, TColour Down, TColour Hover)
{
    WalkControls(this, [&](QWidget* control) {
        auto* button = qobject_cast<TStateButton*>(control);
        if (!button)
            return true;
        button->DisplayDisabled().SetColor(Disabled);
        button->DisplayDefault().SetColor(Default);
        button->DisplayHover().SetColor(Hover);
        button->DisplayDown().SetColor(Down);
        return false;   // the button's own parts are not walked
    });
}

void TBaseFrame::ApplyRoleColour(int Role, TColour Colour)
{
    ApplyRoleColours({{Role, Colour}});
}

void TBaseFrame::ApplyRoleColours(std::initializer_list<TRoleColour> Colours)
{
    // A control has one role, and a colour set on a control stays whatever is set on its
    // parent later: one walk does what one walk per role would.
    WalkControls(this, [&](QWidget* control) {
        const int role = ColourRole(control);
        if (role == crNone)
            return true;
        const TRoleColour* match = nullptr;
        for (const TRoleColour& c : Colours)
            if (c.Role == role)
                match = &c;
        if (match)
            SetControlColour(control, match->Colour);
        return true;
    });
}
