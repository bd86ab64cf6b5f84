#pragma once
// The entry area: shown before a member logs in and after a log-out. Building it opens the
// session with the gateway. It shows the state of the five servers, slides the login panel in
// once the gateway can take a member, offers the join step with the terms, shows the news page
// and, when the service offers a newer client, the upgrade bar.

#include "uiArea.h"
#include "uqzUpgrade.h"

#include <QProgressBar>

class QLabel;
class QLineEdit;
class TBufferPanel;
class TEmbeddedWB;
class TImage;
class TRampTimer;
class TStateButton;

// The upgrade's progress: a bar of 40 lit segments that repaints at once, since the download
// runs on the main thread.
class TUpgradeBar : public QProgressBar, public IUpgradeProgress {
    Q_OBJECT
public:
    static constexpr int Segments = 40;
    explicit TUpgradeBar(QWidget* parent = nullptr);

    void SetTotalParts(qint64 total) override;
    void SetPartsComplete(qint64 complete) override;
    void SetPercent(int percent) override;

    int LitSegments() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 total_ = 0;
};

class TfmeEntry : public TClientArea {
    Q_OBJECT
public:
    // Builds the area and opens the session; a failed connect raises the silent abort.
    TfmeEntry(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent);
    ~TfmeEntry() override;

    void HideFrame() override;
    void ShowFrame() override;
    void Command(int Code) override;
    void AreaEvent(QObject* Sender, int Code) override;
    void Refresh() override;
    void SetTitle(const QString&) override {}

    TEntry& EntryRequest() { return static_cast<TEntry&>(*Request); }

    void EntryActivated();
    void UpdateServerIcons();
    void UpdateLoginPanel();
    bool LoginPanelShown() const;
    void SlideLoginIn();
    void HideLoginPanel();
    void EntryLogin();
    // A failed login: the server's text for Code in a modal box; 108 and 109 empty both fields.
    void ShowLoginError(qint32 Code);
    void EntryJoin();
    // A session to log in on: a new one in place of one the server has ended (a log-in
    // elsewhere, a session the service closed), since it refuses everything on the old one.
    // False when it could not be opened (the program is then ending with the connection
    // message).
    bool EnsureSession();
    void EntryUpgrade();
    void UpdateNewsScrollButtons();
    // One wheel message: 14 pixels down when Delta is below 1, else up.
    void ScrollNews(int Delta);

    bool NewsReady = false;
    bool LoginEnabled = false;
    quint32 ActivatedStamp = 0;

    // The program the upgrade replaces and the process it waits for (empty, 0: this one).
    QString UpgradeProgramPath;
    qint64 UpgradeProcessID = 0;

    // The update's base address: the service host with "/gate/".
    static QByteArray UpgradeBaseURL();

    TBufferPanel *pnlMember, *pnlLeft, *pnlMemberLogin, *pnlRight, *pnlScreen, *pnlUpper, *pnlIcon, *pnlBrowser,
        *bevBrowserLeft, *bevBrowserRight, *pnlUpgrade;
    QLabel *lblMemberLogin, *lblMemberName, *lblMemberPassword, *lblUpgrading;
    QLineEdit *edMemberName, *edMemberPassword;
    TStateButton *bnMemberJoin, *bnMemberLogin, *bnBrowserPrior, *bnBrowserNext, *bnUpgrade;
    TImage *imgConnxnOn, *imgConnxnOff, *imgProfileOn, *imgProfileOff, *imgTradeOn, *imgTradeOff,
        *imgPerformanceOn, *imgPerformanceOff, *imgResearchOn, *imgResearchOff, *imgZVK;
    TEmbeddedWB* wbNews;
    TUpgradeBar* pbUpgrade;
    TRampTimer* rampLogin;
    TEventTimer* timerStartup;
    TEventTimer* timerScroll;

    // Pixels the news moves per scroll step.
    static constexpr int NewsStep = 14;
    // Least wait after an activation before the login panel is decided (ms).
    static constexpr int StartupDelay = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void PlaceControls();
    bool ShowTerms();
    void LoginSlid();
    // A right mouse-up on Control asks for help on it.
    void WatchHelp(QWidget* Control);
    void Help(QObject* Control);
    TImage* ServerImage(QWidget* Parent, QChar Letter, bool Online, const QString& Hint, const QString& Keyword);
    QList<QWidget*> LoginControls() const;
};
