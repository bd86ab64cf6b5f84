#pragma once
// A server's caption in the member menu: a bold panel that folds its screens away on a click.

#include "uqzGroupBar.h"

class TBufferPanel;
class QLabel;

class TMenuCaption : public TGroupBarFrame {
    Q_OBJECT
public:
    static constexpr int RowHeight = 22;
    explicit TMenuCaption(QWidget* parent = nullptr);

    void SetCaption(const QString& Text) override;

    TBufferPanel* pnlCaption;
    QLabel* lblCaption;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressed_ = false;   // a left press on the caption waits for its release
};
