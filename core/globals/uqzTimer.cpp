#include "uqzTimer.h"

#include "uqzGlobals.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;

// Rounds like the number patterns do: on the value's 15 significant digits, half away from
// zero, so that 12.35 is taken as written and not as its binary neighbour below.
double RoundPattern(double value)
{
    return std::round(QString::number(value, 'g', 15).toDouble());
}

// Nearest integer, a tie going to the even neighbour; saturates instead of overflowing.
long long RoundHalfEven(double value)
{
    double r = std::round(value);
    if (std::fabs(value - std::trunc(value)) == 0.5)
        r = 2.0 * std::round(value / 2.0);
    if (r >= 9.0e18)
        return LLONG_MAX / 2;
    if (r <= -9.0e18)
        return LLONG_MIN / 2;
    return static_cast<long long>(r);
}

int Saturate(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

std::uint32_t TickCount()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

[[noreturn]] void RaiseNotStarted()
{
    throw Exception(QStringLiteral("The multimedia timer could not be started."));
}

} // namespace

// ---- DurationText ----

QString DurationText(double Seconds)
{
    if (Seconds < 1)
        return QString::number(static_cast<long long>(RoundPattern(Seconds * 1000))) + QStringLiteral("ms");
    if (Seconds < 60) {
        const long long tenths = static_cast<long long>(RoundPattern(Seconds * 10));
        return QStringLiteral("%1.%2s").arg(tenths / 10).arg(tenths % 10);
    }
    const long long n = static_cast<long long>(std::trunc(Seconds));
    if (Seconds < 3600) {
        if (n % 60 == 0)
            return QString::number(n / 60) + QStringLiteral("min");
        return QStringLiteral("%1min %2s").arg(n / 60).arg(n % 60);
    }
    if (n % 3600 == 0)
        return QString::number(n / 3600) + QStringLiteral("hr");
    return QStringLiteral("%1hr %2min").arg(n / 3600).arg((n % 3600) / 60);
}

// ---- TResolutionTimer ----

TResolutionTimer::TResolutionTimer()
{
    if constexpr (Clock::is_steady)
        Frequency = Clock::period::den / Clock::period::num;
}

void TResolutionTimer::Start()
{
    if (HighResolution())
        StartCount = Clock::now().time_since_epoch().count();
    else
        StartTicks = TickCount();
}

double TResolutionTimer::Stop()
{
    double seconds;
    if (HighResolution())
        seconds = double(Clock::now().time_since_epoch().count() - StartCount) / double(Frequency);
    else
        seconds = double(std::uint32_t(TickCount() - StartTicks)) / 1000.0;  // survives a wrap
    ElapsedText = DurationText(seconds);
    return seconds;
}

// ---- TEventTimer ----

// Tells a tick in progress whether its timer still exists when the handler returns.
struct TEventTimer::TLifeGuard {
    int depth = 0;
    bool dead = false;
};

struct TEventTimer::TTicker {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

TEventTimer::TEventTimer(QObject* Owner)
    : QObject(Owner), guard_(std::make_shared<TLifeGuard>())
{
    mainTimer_ = new QTimer;
    mainTimer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(mainTimer_, &QTimer::timeout, mainTimer_, [this] { MainTick(); });
}

TEventTimer::~TEventTimer()
{
    Shutdown();
    OnTimer = nullptr;
    guard_->dead = true;
    mainTimer_->disconnect();
    // Destroyed from inside its own tick: the QTimer is still emitting, let the loop free it.
    if (guard_->depth > 0)
        mainTimer_->deleteLater();
    else
        delete mainTimer_;
}

void TEventTimer::SetEnabled(bool Value)
{
    enabled_ = Value;
    if (Value)
        StartTimer();
    else
        StopTimer();
}

void TEventTimer::SetInterval(int Value)
{
    interval_ = Value;
    if (Enabled())
        StartTimer();
}

void TEventTimer::SetResolution(int Value)
{
    resolution_ = Value;
    if (Enabled())
        StartTimer();
}

void TEventTimer::DoTimer(TEventTimer* Sender)
{
    // Called on a copy: a handler that destroys the timer destroys OnTimer with it.
    if (const TTimerEvent handler = OnTimer)
        handler(Sender);
}

void TEventTimer::StartTimer()
{
    StopTimer();
    if (interval_ < 1)
        RaiseNotStarted();
    if (threadSafety_) {
        // Main-thread ticks need the application's event loop on the thread that owns the timer.
        if (!QCoreApplication::instance() || QThread::currentThread() != mainTimer_->thread())
            RaiseNotStarted();
        mainTimer_->setSingleShot(singleRun_);
        mainTimer_->start(interval_);
        return;
    }
    auto ticker = std::make_shared<TTicker>();
    // The new thread waits for this lock before its first tick, so that a handler of that
    // tick finds the thread and its state already stored here.
    const std::lock_guard publishing(ticker->mutex);
    try {
        tickerThread_ = std::thread(&TEventTimer::RunTicker, ticker, this, interval_, singleRun_);
    } catch (const std::system_error&) {
        RaiseNotStarted();
    }
    ticker_ = ticker;
}

void TEventTimer::StopTimer()
{
    mainTimer_->stop();
    if (ticker_) {
        {
            std::lock_guard lock(ticker_->mutex);
            ticker_->stop = true;
        }
        ticker_->wake.notify_all();
        ticker_.reset();
    }
    if (tickerThread_.joinable()) {
        // Stopped from its own handler: the thread ends by itself once the handler returns.
        if (tickerThread_.get_id() == std::this_thread::get_id())
            tickerThread_.detach();
        else
            tickerThread_.join();
    }
}

void TEventTimer::Shutdown()
{
    enabled_ = false;
    StopTimer();
}

void TEventTimer::MainTick()
{
    if (!Enabled() || !OnTimer)
        return;
    // Holds the guard, not the timer: the handler may destroy the timer.
    struct TDepth {
        std::shared_ptr<TLifeGuard> guard;
        explicit TDepth(std::shared_ptr<TLifeGuard> g) : guard(std::move(g)) { ++guard->depth; }
        ~TDepth() { --guard->depth; }
    } depth(guard_);
    DoTimer(this);
}

void TEventTimer::ThreadTick()
{
    if (!Enabled() || !OnTimer)
        return;
    try {
        DoTimer(this);
    } catch (...) {
        // A failure on the timer thread has no caller to go to; it is dropped like one that
        // reaches the event loop.
    }
}

void TEventTimer::RunTicker(std::shared_ptr<TTicker> ticker, TEventTimer* timer, int interval, bool single)
{
    const auto period = std::chrono::milliseconds(interval);
    auto next = Clock::now() + period;
    std::unique_lock lock(ticker->mutex);
    for (;;) {
        if (ticker->wake.wait_until(lock, next, [&] { return ticker->stop; }))
            return;
        lock.unlock();
        timer->ThreadTick();  // may stop, restart or destroy the timer
        lock.lock();
        if (ticker->stop || single)
            return;
        next += period;
        const auto now = Clock::now();
        if (next < now)
            next = now + period;  // a slow handler: skip the missed ticks instead of bursting
    }
}

// ---- TRampTimer ----

void TRampTimer::SetEnabled(bool Value)
{
    if (Value)
        position_ = rampFrom_;
    TEventTimer::SetEnabled(Value);
}

void TRampTimer::SetRampRate(double Value)
{
    if (!(Value > 0))
        throw Exception(QStringLiteral("The RampRate must be greater than 0"));
    rampRate_ = Value;
}

void TRampTimer::DoTimer(TEventTimer* Sender)
{
    const long long position = position_;
    if (rampRate_ < 1) {
        position_ = Saturate(position + RoundHalfEven(double(rampTo_ - position) * rampRate_));
        if (position_ == position)
            SetEnabled(false);
    } else if (rampFrom_ < rampTo_) {
        position_ = Saturate(position + RoundHalfEven(double(position - rampFrom_ + 1) * rampRate_));
        if (position_ > rampTo_)
            SetEnabled(false);
    } else {
        position_ = Saturate(position + RoundHalfEven(double(position - rampFrom_ - 1) * rampRate_));
        if (position_ < rampTo_)
            SetEnabled(false);
    }
    if (Enabled())
        TEventTimer::DoTimer(Sender);
    else if (const TTimerEvent handler = OnRamped)
        handler(this);
}
