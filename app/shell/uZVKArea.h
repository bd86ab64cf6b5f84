#pragma once
// The product's area base: it owns the master request object, opens its own server screen
// while it is shown, keeps the session alive and refreshes the current screen on two timers.

#include "uZVKScreen.h"
#include "uqzArea.h"
#include "uqzTimer.h"

#include <memory>

// The areas' timing rules (ms).
struct TAreaTiming {
    static constexpr int KeepAlivePeriod = 60000;   // keep-alive tick
    static constexpr int KeepAliveGap = 54000;      // least time between two keep-alive runs
    static constexpr double RefreshShare = 0.9;     // of RefreshInterval between two refreshes
    static constexpr int Resolution = 100;
};

class TZVKArea : public TBaseArea {
    Q_OBJECT
public:
    // Builds the master request object (its notifications go to AreaEvent, with the area as
    // the sender) and both timers, disabled; the area starts hidden. The refresh timer's
    // period is RefreshInterval as it stands now.
    TZVKArea(QObject* AOwner, QWidget* Parent, TAlign Align, TOwnerEvent OwnerEvent);
    ~TZVKArea() override;

    // Tick counts of the last keep-alive and refresh runs; 0 when the area is built.
    quint32 KeepAliveStamp = 0;
    quint32 RefreshStamp = 0;
    TOwnerEvent OwnerEvent;
    // Set only while the keep-alive tick runs Refresh.
    bool InKeepAlive = false;
    TEventTimer* timerKeepAlive;
    TEventTimer* timerRefresh;
    std::unique_ptr<TZVKMaster> Master;
    // The area's own request object, created by the concrete area (it may have none).
    std::unique_ptr<TProxy> Request;

    // Show opens the area's server screen while the Primary server is up (a failed open
    // raises the silent abort and leaves the area hidden), then starts the timers; Hide stops
    // them and closes the server screen.
    void ShowFrame() override;
    void HideFrame() override;

    // The owner handler of the area's screens and request objects.
    virtual void AreaEvent(QObject* Sender, int Code) = 0;
    // What the keep-alive runs.
    virtual void Refresh() = 0;
    virtual void SetTitle(const QString& Title) = 0;

    void ShowMessageForCode(int Code);
    template <class F>
    void RunRequest(F&& Operation)
    {
        ::RunRequest(std::forward<F>(Operation));
    }
    void LockFrame(bool Lock);
    void ThemeControls() { ::ThemeControls(this); }

    void KeepAliveTimer();
    void RefreshTimer();

protected:
    void AfterScreenChange() override;
};
