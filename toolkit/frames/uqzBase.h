#pragma once
// The client frame: the one frame that fills the main window's content area. It hosts the
// current area, and owns the sliding help panel: a right click asks for help on a control's
// help keyword, the main window widens in an eased animation and the help page is shown in
// an embedded browser on the right.

#include "uqzArea.h"
#include "uqzFrame.h"

#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QTimer;
class TBufferPanel;
class TEmbeddedWB;
class TSkinImage;
class TRampTimer;
class TStateButton;

// The upward notification of every frame: the sender and an integer code.
using TOwnerEvent = std::function<void(QObject* Sender, int Code)>;

// A control's help keyword: the page asked for by a right click on it.
void SetHelpKeyword(QObject* control, const QString& keyword);
QString HelpKeyword(const QObject* control);

// The help panel's phases, reported to the frame's owner.
enum THelpEvent : int {
    heOpening = 1,   // starts to open
    heOpen = 2,      // open (before the browser is created)
    heClosing = 3,   // starts to close
    heClosed = 4,    // closed
};

// The caption of the page title for a URL: three blanks and the page name (the last path
// segment less its ".htm", "%20" read as a blank); empty for about:blank.
QString HelpPageTitle(const QUrl& Url);

class TfmeBase : public TBaseFrame {
    Q_OBJECT
public:
    TfmeBase(QObject* AOwner, QWidget* Parent, TAlign Align);
    ~TfmeBase() override;

    // The help panel's width when open.
    static constexpr int HelpWidth = 300;
    // Pixels per scroll step of the help page.
    static constexpr int ScrollStep = 14;

    void SetArea(TBaseArea* Area);
    TBaseArea* CurrentArea() const { return currentArea_; }
    void SendEvent(QObject* Sender, int Code) { HandleEvent(Sender, Code); }

    void ToggleHelp(bool Show);
    void HelpHandler(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void bnCloseHelpMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void bnBrowserPriorClick();
    void bnBrowserNextClick();
    void UpdateScrollButtons();
    void ApplyColourScheme();

    void HideFrame() override;

    virtual void HandleEvent(QObject* Sender, int Code) = 0;
    virtual void CreateAreas() = 0;

    QString HelpPath() const { return helpPath_; }
    void SetHelpPath(const QString& Path) { helpPath_ = Path; }
    QString HelpKeywordAsked() const { return helpKeyword_; }
    bool HelpBusy() const { return helpBusy_; }
    bool HelpVisible() const { return helpVisible_; }
    bool PageLoaded() const { return pageLoaded_; }
    int SavedAreaWidth() const { return savedAreaWidth_; }
    TEmbeddedWB* HelpBrowser() const { return helpBrowser_; }
    TRampTimer* HelpTimer() const { return timerHelp; }

    // The URL of the help page for Keyword (the keyword percent-encoded), and whether the
    // help browser may go to Url: about:blank, or a page of the help base's origin (under the
    // help folder for local files).
    QUrl HelpPageUrl(const QString& Keyword) const;
    bool IsHelpUrl(const QUrl& Url) const;

    // Longest wait for a help page before the panel takes requests again, in ms.
    int HelpTimeout() const { return helpTimeout_; }
    void SetHelpTimeout(int Ms) { helpTimeout_ = Ms; }

    TOwnerEvent OnOwnerEvent;

    TBufferPanel *pnlArea, *pnlHelp, *pnlHelpBase, *pnlTitle, *pnlHelpTree, *pnlHelpTitle, *pnlBrowser;
    TSkinImage* imgHelp;
    QLabel *lblTitle, *lblHelpTitle;
    TStateButton *bnCloseHelp, *bnBrowserPrior, *bnBrowserNext;
    TRampTimer* timerHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenHelp();
    void OpenHelpWidth(int Width);
    void OpenHelpTick();
    void OpenHelpDone();
    void CloseHelp();
    void CloseHelpTick();
    void CloseHelpDone();
    void CreateBrowser();
    void FreeBrowser();
    void ShowHelpPage();
    void Navigate(const QUrl& Url);
    void ClearPanel();
    void SetBusy(bool On);
    void Notify(int Code);
    void PlaceTitleButtons();
    QWidget* MainWindow() const { return window(); }
    void SetMainWidth(int Width);

    QPointer<TBaseArea> currentArea_;
    QPointer<TEmbeddedWB> helpBrowser_;
    bool helpBusy_ = false;
    bool helpVisible_ = false;
    bool pageLoaded_ = false;
    QString helpPath_;
    QString helpKeyword_;
    int savedAreaWidth_ = 0;
    int areaShrink_ = 0;   // width the content area gave up to the open panel
    int helpTimeout_ = 15000;
    QTimer* busyGuard_;
};
