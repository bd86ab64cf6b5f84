/*
 * Checks how durations are turned into text, how the stopwatch measures, and when the event and
 * ramp timers call their handlers. A typical timer test assigns OnTimer, enables the timer and
 * then waits in RunUntil or RunFor while the handler updates locals captured by reference. The
 * EventTimerModes tests run twice, with ticks on the main thread and on a thread of the timer's
 * own, so their counters are atomic. Ramp arithmetic is checked by calling DoTimer directly, apart
 * from the clock.
 */
#include "support_wait.h"
#include "uqzGlobals.h"
#include "uqzTimer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Catches Exception alone. The fixed text for a normal return makes the comparison with an
// expected message fail when nothing was thrown.
QString MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

// ---- DurationText and the stopwatch ----

TEST(DurationText, FormatsEachRange)
{
    // The unit is chosen before rounding: 0.9999 is below one second, so it shows as 1000ms, and
    // 59.97 as 60.0s. From one minute on, the smaller unit is cut off, not rounded: 125.7 gives
    // 5s, and 3725 gives 2min without its 5 seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.25, "250ms"},  {0.9999, "1000ms"}, {0.0, "0ms"},         {12.34, "12.3s"},
        {59.97, "60.0s"}, {1.0, "1.0s"},      {12.35, "12.4s"},     {60, "1min"},
        {125.7, "2min 5s"}, {3599.9, "59min 59s"}, {3600, "1hr"},   {3725, "1hr 2min"},
        {3630, "1hr 0min"}, {90000, "25hr"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(ResolutionTimer, MeasuresFromTheSameStartOnEveryStop)
{
    TResolutionTimer t;
    EXPECT_TRUE(t.HighResolution());
    EXPECT_TRUE(t.ElapsedText.isEmpty());
    t.Start();
    std::this_thread::sleep_for(20ms);
    const double first = t.Stop();
    EXPECT_GE(first, 0.015);
    EXPECT_EQ(t.ElapsedText, DurationText(first));
    std::this_thread::sleep_for(5ms);
    EXPECT_GT(t.Stop(), first);  // Stop does not stop
}

// ---- TEventTimer ----

class EventTimerModes : public ::testing::TestWithParam<bool> {};

TEST_P(EventTimerModes, TicksPeriodicallyOnTheExpectedThread)
{
    const bool threadSafe = GetParam();
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> ticks{0};
    std::atomic<bool> onMain{true};
    {
        TEventTimer t;
        t.SetThreadSafety(threadSafe);
        t.SetInterval(5);
        t.OnTimer = [&](TEventTimer* sender) {
            EXPECT_EQ(sender, &t);
            if (std::this_thread::get_id() != mainThread)
                onMain = false;
            // Counted last, so that once the waiting thread sees three ticks, the thread check of
            // those ticks is already stored in onMain.
            ++ticks;
        };
        t.SetEnabled(true);
        ASSERT_TRUE(RunUntil([&] { return ticks >= 3; }));
        t.SetEnabled(false);
    }
    EXPECT_EQ(onMain.load(), threadSafe);
}

TEST_P(EventTimerModes, DisabledTimerDeliversNoTick)
{
    std::atomic<int> ticks{0};
    TEventTimer t;
    t.SetThreadSafety(GetParam());
    t.SetInterval(5);
    t.OnTimer = [&](TEventTimer*) { ++ticks; };
    t.SetInterval(1);  // a disabled timer stays stopped
    RunFor(100ms);
    EXPECT_EQ(ticks, 0);

    t.SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return ticks > 0; }));
    t.SetEnabled(false);
    // The snapshot relies on SetEnabled(false) leaving no tick that could still arrive afterwards;
    // a late one would show as a difference below.
    const int seen = ticks;
    RunFor(100ms);
    EXPECT_EQ(ticks, seen);
}

TEST_P(EventTimerModes, SingleRunTicksOnceAndStaysEnabledUntilRestarted)
{
    std::atomic<int> ticks{0};
    TEventTimer t;
    t.SetThreadSafety(GetParam());
    t.SetSingleRun(true);
    t.SetInterval(5);
    t.OnTimer = [&](TEventTimer*) { ++ticks; };
    t.SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return ticks > 0; }));
    RunFor(100ms);
    // 100 ms is twenty intervals, enough to catch a repeating timer. Enabled stays true after the
    // single tick, so it does not tell whether one is still due.
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(t.Enabled());

    t.SetEnabled(true);  // enabling a running timer restarts it
    ASSERT_TRUE(RunUntil([&] { return ticks > 1; }));
    RunFor(50ms);
    EXPECT_EQ(ticks, 2);
}

TEST_P(EventTimerModes, NewIntervalRestartsAnEnabledTimer)
{
    std::atomic<int> ticks{0};
    TEventTimer t;
    t.SetThreadSafety(GetParam());
    t.SetInterval(3600 * 1000);
    t.OnTimer = [&](TEventTimer*) { ++ticks; };
    t.SetEnabled(true);
    RunFor(30ms);
    EXPECT_EQ(ticks, 0);
    t.SetInterval(5);
    EXPECT_TRUE(RunUntil([&] { return ticks > 0; }));
    t.SetResolution(1);
    EXPECT_TRUE(RunUntil([&] { return ticks > 2; }));
}

TEST_P(EventTimerModes, HandlerMayDestroyTheTimer)
{
    std::atomic<int> ticks{0};
    std::atomic<bool> gone{false};
    auto* owner = new QObject;
    auto* t = new TEventTimer(owner);
    t->SetThreadSafety(GetParam());
    t->SetInterval(2);
    t->OnTimer = [&, owner](TEventTimer*) {
        if (++ticks == 1) {
            delete owner;  // takes the timer with it
            gone = true;
        }
    };
    t->SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return gone.load(); }));
    RunFor(50ms);
    EXPECT_EQ(ticks, 1);
}

TEST_P(EventTimerModes, BadIntervalRaisesAndStaysEnabled)
{
    TEventTimer t;
    t.SetThreadSafety(GetParam());
    // Zero is accepted by the setter; the failure comes on enabling, and Enabled reads true even
    // though it raised.
    t.SetInterval(0);
    EXPECT_EQ(MessageOf([&] { t.SetEnabled(true); }),
              QStringLiteral("The multimedia timer could not be started."));
    EXPECT_TRUE(t.Enabled());
}

INSTANTIATE_TEST_SUITE_P(ThreadSafety, EventTimerModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MainThread" : "OwnThread"; });

TEST(EventTimer, DefaultsAndNoTickWithoutHandler)
{
    TEventTimer t;
    EXPECT_FALSE(t.Enabled());
    EXPECT_EQ(t.Interval(), 100);
    EXPECT_EQ(t.Resolution(), 0);
    EXPECT_FALSE(t.SingleRun());
    EXPECT_TRUE(t.ThreadSafety());

    // A ramp without OnTimer does not move at all.
    TRampTimer r;
    r.SetInterval(2);
    r.SetRampTo(100);
    r.SetRampRate(0.5);
    int ramped = 0;
    r.OnRamped = [&](TEventTimer*) { ++ramped; };
    // With a handler this ramp would end within seven ticks, and 50 ms holds about twenty-five
    // intervals, so a position of 0 is not a matter of too little time.
    r.SetEnabled(true);
    RunFor(50ms);
    EXPECT_EQ(r.Position(), 0);
    EXPECT_EQ(ramped, 0);
}

// ---- TRampTimer ----

namespace {

// What one ramp did. The step that ends a ramp calls OnRamped and not OnTimer, so final can differ
// from the last entry of positions.
struct RampRun {
    std::vector<int> positions;  // seen by OnTimer
    int ramped = 0;
    int final = 0;
};

// Steps the ramp by hand; the real timer is far too slow to interfere.
RampRun StepRamp(int from, int to, double rate)
{
    RampRun run;
    TRampTimer r;
    r.SetInterval(3600 * 1000);
    r.SetRampFrom(from);
    r.SetRampTo(to);
    r.SetRampRate(rate);
    r.OnTimer = [&](TEventTimer* s) { run.positions.push_back(static_cast<TRampTimer*>(s)->Position()); };
    r.OnRamped = [&](TEventTimer*) { ++run.ramped; };
    r.SetEnabled(true);
    // The limit of 200 keeps a ramp that does not disable itself from hanging the test; its ramped
    // count of 0 then fails the check.
    for (int i = 0; i < 200 && r.Enabled(); ++i)
        r.DoTimer(&r);
    run.final = r.Position();
    return run;
}

} // namespace

TEST(RampTimer, StepSequences)
{
    // Below rate 1 a step is the rest of the way times the rate, with halves rounded to even: 0 to
    // 100 at 0.5 goes 50, 25, 12.5 as 12, and ends when 1 * 0.5 rounds to 0. From rate 1 up the
    // figures fit (distance covered + 1) * rate: 1.1 gives 1, then 2 * 1.1 as 2, then 4 * 1.1 as
    // 4, until the target is passed.
    const struct {
        int from, to;
        double rate;
        std::vector<int> positions;
        int final;
    } cases[] = {
        {0, 100, 0.5, {50, 75, 87, 93, 97, 99}, 99},
        {0, 100, 1.1, {1, 3, 7, 16, 35, 75}, 159},
        {300, 0, 1.1, {299, 297, 293, 284, 265, 225, 141}, -35},
        {100, 0, 0.5, {50, 25, 13, 7, 3, 1}, 1},  // -12.5 -> -12, -6.5 -> -6, -3.5 -> -4
        {5, 5, 1.0, {}, 4},
        {5, 5, 0.5, {}, 5},
    };
    for (const auto& c : cases) {
        const RampRun run = StepRamp(c.from, c.to, c.rate);
        EXPECT_EQ(run.positions, c.positions) << c.from << "->" << c.to << " @" << c.rate;
        EXPECT_EQ(run.final, c.final) << c.from << "->" << c.to << " @" << c.rate;
        EXPECT_EQ(run.ramped, 1) << c.from << "->" << c.to << " @" << c.rate;
    }
    // With 2 left, 2 * 0.2 rounds to 0, so the ramp stops two short.
    EXPECT_EQ(StepRamp(0, 100, 0.2).final, 98);
}

TEST(RampTimer, RefusesRatesNotAboveZero)
{
    TRampTimer r;
    r.SetRampRate(0.3);
    // NaN is in the list because ordered comparisons with it are false: a test for rate <= 0 would
    // let it through.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(MessageOf([&] { r.SetRampRate(bad); }), QStringLiteral("The RampRate must be greater than 0"));
        EXPECT_EQ(r.RampRate(), 0.3);
    }
}

TEST(RampTimer, RunsOnTheEventLoopAndRestartsFromRampFrom)
{
    TRampTimer r;
    r.SetInterval(2);
    r.SetRampFrom(0);
    r.SetRampTo(100);
    r.SetRampRate(0.5);
    std::vector<int> seen;
    int ramped = 0;
    r.OnTimer = [&](TEventTimer*) { seen.push_back(r.Position()); };
    r.OnRamped = [&](TEventTimer* s) {
        EXPECT_EQ(s, &r);
        ++ramped;
    };
    r.SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return ramped > 0; }));
    EXPECT_EQ(seen, (std::vector<int>{50, 75, 87, 93, 97, 99}));
    EXPECT_FALSE(r.Enabled());
    RunFor(30ms);
    EXPECT_EQ(ramped, 1);

    seen.clear();
    r.SetEnabled(true);
    // Enabling sets the position back to RampFrom at once, before the first tick; it stood at 99.
    EXPECT_EQ(r.Position(), 0);
    ASSERT_TRUE(RunUntil([&] { return ramped > 1; }));
    EXPECT_EQ(seen.front(), 50);
}

TEST(RampTimer, OwnThreadRampEndsItself)
{
    TRampTimer r;
    r.SetThreadSafety(false);
    r.SetInterval(2);
    r.SetRampFrom(0);
    r.SetRampTo(100);
    r.SetRampRate(1.1);
    std::atomic<int> ticks{0};
    std::atomic<int> ramped{0};
    r.OnTimer = [&](TEventTimer*) { ++ticks; };
    r.OnRamped = [&](TEventTimer*) { ++ramped; };
    r.SetEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return ramped > 0; }));
    RunFor(30ms);
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(ramped, 1);
    EXPECT_EQ(r.Position(), 159);
}
