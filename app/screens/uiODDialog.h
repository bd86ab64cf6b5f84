#pragma once
// The modeless dialog that hosts one Odds Discovery screen. Its opener creates it, places it,
// points its screen at a record and shows it; closing it saves the screen's settings.

#include "uZVKDialog.h"

#include <functional>

class QLabel;
class TfmeDiscovery;

class TODDialog : public TZVKDialog {
    Q_OBJECT
public:
    static constexpr QSize ClientSize{576, 301};
    static constexpr QSize MinSize{584, 335};

    // OnClose: the opener's close handler, called once the dialog has closed.
    explicit TODDialog(QWidget* Owner, std::function<void(TODDialog*)> OnClose = {});

    void ApplyMinConstraints() override;

    QLabel* lblTeams;   // home " vs " away, in the title bar
    TfmeDiscovery* DiscoveryScreen = nullptr;
    std::function<void(TODDialog*)> OnClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceTeams();
};
