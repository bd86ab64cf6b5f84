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

    // The form's creation step, once the derived forms have made their controls: every state
    // button of the form joins the shared hover watchdog. A form that has more to do there runs
    // it at the end of its own construction, first thing; any other form runs it before it is
    // first shown.
    virtual void FormCreate();

protected:
    void UpdateCursors() override;
    void BringControlsToFront() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool created_ = false;
    void PaintSkin();
    void PlaceHandle();
};
