#pragma once
// The product's skinned dialog window: the main form's skin without its size limits and its
// status-bar grips brought to the front.

#include "uZVKForm.h"

class TZVKDialog : public TZVKForm {
    Q_OBJECT
public:
    explicit TZVKDialog(QWidget* parent = nullptr);

    void ApplyMinConstraints() override {}

protected:
    void BringControlsToFront() override {}
};
