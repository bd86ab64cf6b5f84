/*
 * Draws flat panels and keeps their children clear of the border. The border style and the set of
 * sides decide two things that have to agree: the contents margins, set in UpdateMargins, and the
 * lines drawn in paintEvent. The setters for style and sides therefore recompute the margins
 * before they ask for a repaint, while the colour setters only repaint. TBufferPanel is the same
 * panel with other starting values.
 */
#include "uqzPanel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

// Has to match the number of line rings that paintEvent draws for the style, or children would
// cover the border or leave a gap. The default branch takes the two-ring styles, such as fsGroove
// and fsFlatBold.
int FrameStyleWidth(TFrameStyle style)
{
    switch (style) {
    case fsNone:
        return 0;
    case fsFlat:
    case fsFlatRounded:
    case fsLowered:
    case fsRaised:
    case fsStatus:
        return 1;
    default:
        return 2;
    }
}

TFlatPanel::TFlatPanel(QWidget* parent) : QWidget(parent)
{
    SetControlColour(this, SystemButtonFace());
    // The setters return early on an unchanged value, so the margins of the initial fsRaised
    // border have to be set here.
    UpdateMargins();
}

void TFlatPanel::SetBorderOuter(TFrameStyle style)
{
    if (style == borderOuter_)
        return;
    borderOuter_ = style;
    UpdateMargins();
    update();
}

void TFlatPanel::SetBorderSides(TSides sides)
{
    if (sides == borderSides_)
        return;
    borderSides_ = sides;
    UpdateMargins();
    update();
}

void TFlatPanel::SetFlatColor(TColour colour)
{
    if (colour == flatColor_)
        return;
    flatColor_ = colour;
    update();
}

void TFlatPanel::SetFlatColorAdjustment(int adjustment)
{
    if (adjustment == flatColorAdjustment_)
        return;
    flatColorAdjustment_ = adjustment;
    update();
}

void TFlatPanel::SetColor(TColour colour)
{
    SetControlColour(this, colour);
    update();
}

// A side without a border gets no margin: fsGroove on sdLeft | sdTop gives 2, 2, 0, 0.
void TFlatPanel::UpdateMargins()
{
    const int w = FrameStyleWidth(borderOuter_);
    setContentsMargins(borderSides_ & sdLeft ? w : 0, borderSides_ & sdTop ? w : 0,
                       borderSides_ & sdRight ? w : 0, borderSides_ & sdBottom ? w : 0);
}

namespace {
QColor Adjusted(TColour colour, int steps)
{
    const QColor c = ToQColor(colour);
    // Clamped per channel: 128 with 30 steps gives 158, and with 200 steps it stops at 255.
    auto ch = [steps](int v) { return std::clamp(v + steps, 0, 255); };
    return QColor(ch(c.red()), ch(c.green()), ch(c.blue()));
}

// One line of a border, `inset` pixels in from the given side.
void SideLine(QPainter& p, const QRect& r, TSide side, int inset, const QColor& colour)
{
    p.setPen(colour);
    // QRect::right() and bottom() are the last pixels inside, so in a panel 100 wide the right
    // line stands at x = 99 for inset 0 and at 98 for inset 1.
    const int l = r.left() + inset, t = r.top() + inset, rt = r.right() - inset, b = r.bottom() - inset;
    switch (side) {
    case sdLeft: p.drawLine(l, t, l, b); break;
    case sdTop: p.drawLine(l, t, rt, t); break;
    case sdRight: p.drawLine(rt, t, rt, b); break;
    case sdBottom: p.drawLine(l, b, rt, b); break;
    }
}
}

void TFlatPanel::paintEvent(QPaintEvent*)
{
    if (borderOuter_ == fsNone)
        return;   // the background was filled by the widget itself
    QPainter p(this);
    const QRect r = rect();
    const QColor flat = Adjusted(flatColor_, flatColorAdjustment_);
    const QColor face = ToQColor(Color());
    const QColor light = face.lighter(150), shadow = face.darker(160), dark = face.darker(250);
    // The order decides the shared corner pixels: right and bottom come last, so their colour wins
    // at the top right and bottom left.
    const TSide sides[] = {sdLeft, sdTop, sdRight, sdBottom};
    auto lines = [&](int inset, const QColor& topLeft, const QColor& bottomRight) {
        for (TSide s : sides)
            if (borderSides_ & s)
                SideLine(p, r, s, inset, s == sdLeft || s == sdTop ? topLeft : bottomRight);
    };
    switch (borderOuter_) {
    case fsFlat:
    case fsStatus:
        lines(0, borderOuter_ == fsFlat ? flat : shadow, borderOuter_ == fsFlat ? flat : light);
        break;
    case fsFlatBold:
        lines(0, flat, flat);
        lines(1, flat, flat);
        break;
    case fsFlatRounded: {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(flat);
        // The half pixel puts the one-pixel pen on pixel centres, which keeps the antialiased
        // straight edges sharp.
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        break;
    }
    case fsRaised:
        lines(0, light, shadow);
        break;
    case fsLowered:
        lines(0, shadow, light);
        break;
    case fsButtonUp:
    case fsPopup:
        lines(0, light, dark);
        lines(1, face, shadow);
        break;
    case fsButtonDown:
        lines(0, dark, light);
        lines(1, shadow, face);
        break;
    case fsGroove:
        lines(0, shadow, light);
        lines(1, light, shadow);
        break;
    case fsBump:
        lines(0, light, shadow);
        lines(1, shadow, light);
        break;
    case fsNone:
        break;
    }
}

TBufferPanel::TBufferPanel(QWidget* parent) : TFlatPanel(parent)
{
    SetDoubleBuffered(true);
    SetFlatColorAdjustment(0);
    SetBorderOuter(fsFlat);
    SetFlatColor(0x808080);
}
