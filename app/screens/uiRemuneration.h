#pragma once
// The member's Remuneration screen: the service's prizes page in an embedded browser. The
// server gives the page's address each time the screen is shown; the area's scroll buttons
// and the wheel move the page.

#include "uiScreen.h"

#include <QUrl>

class TBufferPanel;
class TEmbeddedWB;

class TfmeRemuneration : public TClientScreen {
    Q_OBJECT
public:
    TfmeRemuneration(QObject* AOwner, QWidget* Parent, TAlign Align, TZVKMaster* MessageRequest, TfmeGrid* Grid,
                     TOwnerEvent OwnerEvent);
    ~TfmeRemuneration() override;

    // Pixels the page moves per scroll step or wheel notch.
    static constexpr int ScrollStep = 14;

    TRemuneration& Remuneration() const { return *remuneration_; }

    void ShowFrame() override;
    void HideFrame() override;
    void Command(int Code) override;
    void GetTitle(QString& Title) override { Title = QStringLiteral("Remuneration"); }

    void ScrollPrior();
    void ScrollNext();
    // One wheel message: a positive delta scrolls up, any other down.
    void Wheel(int Delta);

    // The prizes page may only be a web page; anything else the page or the server asks for
    // is refused.
    static bool IsPageUrl(const QUrl& Url);

    TBufferPanel* pnlControl;
    TEmbeddedWB* wbPrizes;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void wbPrizesNavigateError();
    void wbPrizesShowContextMenu();

    TRemuneration* remuneration_;   // owned through Request
};
