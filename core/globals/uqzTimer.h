#pragma once
// The client's time keeping: a stopwatch, a periodic or one-shot timer, and the integer ramp
// that drives every animation.

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class QTimer;

// "250ms", "12.3s", "2min 5s", "1hr 2min".
QString DurationText(double Seconds);

// A stopwatch on the monotonic clock. Stop reads the time since Start; it does not stop.
class TResolutionTimer {
public:
    TResolutionTimer();

    bool HighResolution() const { return Frequency != 0; }
    void Start();
    // Seconds since Start; also stores their DurationText in ElapsedText.
    double Stop();

    QString ElapsedText;

private:
    std::int64_t Frequency = 0;   // counts per second; 0: only the millisecond tick count
    std::int64_t StartCount = 0;
    std::uint32_t StartTicks = 0;
};

class TEventTimer;
using TTimerEvent = std::function<void(TEventTimer* Sender)>;

// A timer component. With ThreadSafety (the default) it ticks on the thread that created it,
// which must be the main thread with the application's event loop; without it, it ticks on a
// thread of its own and offers no locking. A handler may destroy the timer (or its owner)
// inside its tick. Set the handlers while the timer is stopped.
class TEventTimer : public QObject {
public:
    explicit TEventTimer(QObject* Owner = nullptr);
    ~TEventTimer() override;
    TEventTimer(const TEventTimer&) = delete;
    TEventTimer& operator=(const TEventTimer&) = delete;

    bool Enabled() const { return enabled_.load(); }
    virtual void SetEnabled(bool Value);
    int Interval() const { return interval_; }
    virtual void SetInterval(int Value);
    int Resolution() const { return resolution_; }
    virtual void SetResolution(int Value);
    // Both take effect at the next start.
    bool SingleRun() const { return singleRun_; }
    void SetSingleRun(bool Value) { singleRun_ = Value; }
    bool ThreadSafety() const { return threadSafety_; }
    void SetThreadSafety(bool Value) { threadSafety_ = Value; }

    // Fires OnTimer; a ramp overrides it with its step.
    virtual void DoTimer(TEventTimer* Sender);

    TTimerEvent OnTimer;

protected:
    void StartTimer();
    void StopTimer();
    // Disables and stops without restarting. A subclass whose DoTimer uses its own members
    // calls it in its destructor, so that no tick runs into a half-destroyed timer.
    void Shutdown();

private:
    struct TLifeGuard;
    struct TTicker;

    void MainTick();
    void ThreadTick();
    static void RunTicker(std::shared_ptr<TTicker> ticker, TEventTimer* timer, int interval, bool single);

    std::atomic<bool> enabled_{false};
    int interval_ = 100;
    int resolution_ = 0;
    bool singleRun_ = false;
    bool threadSafety_ = true;

    QTimer* mainTimer_ = nullptr;            // main-thread ticks
    std::shared_ptr<TTicker> ticker_;        // off-thread ticks
    std::thread tickerThread_;
    std::shared_ptr<TLifeGuard> guard_;
};

// Moves Position from RampFrom towards RampTo on each tick: easing in when RampRate < 1,
// accelerating otherwise. The tick that ends the ramp fires OnRamped instead of OnTimer.
class TRampTimer : public TEventTimer {
public:
    explicit TRampTimer(QObject* Owner = nullptr) : TEventTimer(Owner) {}
    ~TRampTimer() override { Shutdown(); }

    void SetEnabled(bool Value) override;
    void DoTimer(TEventTimer* Sender) override;

    int RampFrom() const { return rampFrom_; }
    void SetRampFrom(int Value) { rampFrom_ = Value; }
    int RampTo() const { return rampTo_; }
    void SetRampTo(int Value) { rampTo_ = Value; }
    double RampRate() const { return rampRate_; }
    // Raises "The RampRate must be greater than 0" for values <= 0 or not a number.
    void SetRampRate(double Value);

    int Position() const { return position_; }
    void SetPosition(int Value) { position_ = Value; }

    TTimerEvent OnRamped;

private:
    int rampFrom_ = 0;
    int rampTo_ = 0;
    double rampRate_ = 0.0;
    int position_ = 0;
};
