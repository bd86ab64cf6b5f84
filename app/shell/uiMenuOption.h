#pragma once
// A screen's option in the member menu: a state button that opens the screen.

#include "uqzGroupBar.h"

class TStateButton;

class TMenuOption : public TGroupBarFrame {
    Q_OBJECT
public:
    static constexpr int RowHeight = 22;
    explicit TMenuOption(QWidget* parent = nullptr);

    void SetCaption(const QString& Text) override;

    TStateButton* bnOption;
};
