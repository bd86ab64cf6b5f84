#pragma once
// The main window: the skinned form that hosts the client frame, with the status bar (a text
// that fades in, may blink, stays a while and fades out), the Help, Website and Log out
// buttons, the room it makes while the help panel slides, and the developer's key sequence
// for the colour dialog.

#include "uZVKForm.h"
#include "uqzWidgets.h"

#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class TEventTimer;
class THTMLHint;
class TfmeClientBase;
class TImage;
class TRampTimer;
class TStateButton;

// The status bar's timing and colours.
struct TStatusBar {
    static constexpr TColour FadeColour = 0xA0866C;   // the text's colour before it fades in
    static constexpr TColour TextColour = 0xFFFFFF;
    static constexpr int FadeInterval = 50;
    static constexpr int HoldTime = 8000;
    static constexpr int BlinkInterval = 300;
    static constexpr int BlinkTicks = 6;
};

class TfrmMain : public TZVKForm {
    Q_OBJECT
public:
    // Builds the window and the client frame; the entry area connects to the gateway. A failed
    // connection leaves the window without a client frame (the program entry then frees it).
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Opens the service's web site in the default browser; http and https only. Replaceable.
    static std::function<bool(const QUrl&)> UrlOpener;
    // The developer-workgroup test that guards the colour dialog. Replaceable.
    static std::function<bool()> DeveloperTest;
    // Runs the colour dialog modally. Replaceable.
    static std::function<void(QDialog*)> RunModal;

    static constexpr QSize DesignClient{661, 634};
    static constexpr QSize DesignMinimum{669, 433};

    int StatusKind = 0;
    QString KeyBuffer;
    int PendingMinWidth = 0;
    TfmeClientBase* ClientFrame = nullptr;

    TStateButton *bnHelp, *bnSite, *bnLogout;
    QLabel* lblStatus;
    TImage* imgIcon;
    TRampTimer* timerStatus;
    TEventTimer* timerClear;
    TEventTimer* timerBlink;
    // Shows every hint of the application.
    THTMLHint* HintHandler;

    void MainFormEvent(QObject* Sender, int Code);
    void ShowStatusMessage(QObject* Sender);
    void ShowColourDialog();
    // The key handling of the form, which sees every key before its controls do; true when
    // the form keeps the key, so that no control gets it.
    bool FormKeyDown(int Key, Qt::KeyboardModifiers Shift);
    // Ctrl+Shift with "0" to "Z": the keys the colour dialog's access code is typed with.
    static bool IsCodeKey(int Key, Qt::KeyboardModifiers Shift);

    // The text colour of the status bar at a fade position (0 to 1000).
    static TColour FadeColourAt(int Position);
    TColour StatusColour() const;

    void ApplyMinConstraints() override;

protected:
    void BringControlsToFront() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate() override;
    void CreateClientFrame();
    void BuildControls();
    void BindHelp();
    void SetStatusColour(TColour Colour);
    void timerStatusTimer();
    void timerStatusRamped();
    void timerBlinkTimer();
    void timerClearTimer();
    void AnchorButtons(bool Right);
    void PlaceButtons();
    void Help(QObject* Control);

    // Anchors: distances from the right edge while the buttons and the status text follow
    // it, fixed lefts and width while the help panel is open.
    bool anchoredRight_ = true;
    int helpRight_ = 33, siteRight_ = 110, logoutRight_ = 187, statusRight_ = 271;
    bool activated_ = false;
};
