#pragma once
// The product's skin of the borderless window: its frame pictures, two extra corner grips and
// its size limits. The main form and the dialogs stand on it.

#include "uqzForm.h"

class TZVKForm : public TMainForm {
    Q_OBJECT
public:
    explicit TZVKForm(QWidget* parent = nullptr);

    // Size limits (width x height; 0: no limit).
    static constexpr QSize NormalMin{668, 433};
    static constexpr QSize MiniSize{300, 43};
    static constexpr QSize DesignMin{300, 77};

    TSkinImage* imgHandle;        // the grip at the bottom right of the status panel
    TSkinImage* imgBelowHandle;   // the grip below it

    void ApplyMaxConstraints() override;
    void ApplyMinConstraints() override;

protected:
    void UpdateCursors() override;
    void BringControlsToFront() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintSkin();
    void PlaceHandle();
};
