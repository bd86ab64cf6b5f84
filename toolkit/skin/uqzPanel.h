#pragma once
// Flat panels: the component pack's panel, rebuilt on a plain widget, and the double-buffered
// panel that every form and frame is built from.

#include "uqzWidgets.h"

#include <QWidget>

enum TFrameStyle {
    fsNone, fsFlat, fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp,
    fsStatus, fsPopup, fsFlatBold, fsFlatRounded
};

enum TSide { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8 };
using TSides = int;   // a set of TSide bits
constexpr TSides AllSides = sdLeft | sdTop | sdRight | sdBottom;

// Width in pixels that a border of this style takes on each of its sides.
int FrameStyleWidth(TFrameStyle style);

// A panel that fills itself with its colour (ControlColour) and draws an outer border of the
// chosen style on the chosen sides. Children and aligned children sit inside the border.
class TFlatPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFlatPanel(QWidget* parent = nullptr);

    TFrameStyle BorderOuter() const { return borderOuter_; }
    void SetBorderOuter(TFrameStyle style);
    TSides BorderSides() const { return borderSides_; }
    void SetBorderSides(TSides sides);
    // Colour of the flat border styles.
    TColour FlatColor() const { return flatColor_; }
    void SetFlatColor(TColour colour);
    // Lightens (positive) or darkens (negative) FlatColor by this many steps per channel.
    int FlatColorAdjustment() const { return flatColorAdjustment_; }
    void SetFlatColorAdjustment(int adjustment);
    TColour Color() const { return ControlColour(this); }
    void SetColor(TColour colour);
    // Qt paints every widget through a back buffer; the flag is kept for the forms that set it.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool on) { doubleBuffered_ = on; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void UpdateMargins();

    TFrameStyle borderOuter_ = fsRaised;
    TSides borderSides_ = AllSides;
    TColour flatColor_ = 0x808080;
    int flatColorAdjustment_ = 30;
    bool doubleBuffered_ = false;
};

class TBufferPanel : public TFlatPanel {
    Q_OBJECT
public:
    explicit TBufferPanel(QWidget* parent = nullptr);
};
