/*
 * Exercises the timing record: two stopwatches, for an operation and for a request inside it, and
 * the figures derived from them. Durations appear once a stopwatch is stopped, and ClientMs is the
 * operation time minus the request time, so the tests reach the request time indirectly.
 * StartOperation also arms the record for one request report, which SetServerInt or StopOperation
 * uses up.
 */
#include "uqzTimings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

TEST(Timings, FreshRecordIsZeroAndDisarmed)
{
    TTimings t;
    EXPECT_FALSE(t.RequestArmed());
    EXPECT_EQ(t.OperationMs(), 0);
    EXPECT_EQ(t.ClientMs(), 0);
    EXPECT_EQ(t.GetServerInt(), 0);
    EXPECT_TRUE(t.GetServerText().isEmpty());
    EXPECT_TRUE(t.GetReplyText().isEmpty());
    EXPECT_EQ(t.GetDeltaA(), 0);
    EXPECT_EQ(t.GetDeltaB(), 0);
}

TEST(Timings, OneRequestIsReportedPerArmedOperation)
{
    TTimings t;
    t.StartOperation();
    EXPECT_TRUE(t.RequestArmed());
    t.SetServerInt(77);
    EXPECT_EQ(t.GetServerInt(), 77);
    EXPECT_FALSE(t.RequestArmed());  // a second request of this operation is refused
    t.StartOperation();
    EXPECT_TRUE(t.RequestArmed());
    t.StopOperation();
    EXPECT_FALSE(t.RequestArmed());  // and none after the operation ends
}

TEST(Timings, StopwatchesFeedOperationRequestAndClientMs)
{
    TTimings t;
    t.StartOperation();
    t.StartRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    t.StopRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    t.StopOperation();
    // The two sleeps add up to at least 30 ms; the bounds 25 and 10 leave slack for the clock.
    EXPECT_GE(t.OperationMs(), 25);
    EXPECT_GT(t.ClientMs(), 0);
    EXPECT_LT(t.ClientMs(), t.OperationMs());
    const double requestMs = t.OperationMs() - t.ClientMs();
    EXPECT_GE(requestMs, 10);

    t.ClearRequestMs();
    EXPECT_EQ(t.ClientMs(), t.OperationMs());
    t.ClearOperationMs();
    EXPECT_EQ(t.OperationMs(), 0);
}

TEST(Timings, StartOperationStopsAnOpenOneFirst)
{
    TTimings t;
    t.StartOperation();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    // An operation still open counts as 0 until it is stopped, here by the second StartOperation.
    EXPECT_EQ(t.OperationMs(), 0);
    t.StartOperation();
    EXPECT_GE(t.OperationMs(), 10);  // the interrupted operation's duration
    EXPECT_TRUE(t.RequestArmed());
}

TEST(Timings, DeltasTreatNotANumberAsZero)
{
    // RequestMs is set through the stopwatch; with OperationMs cleared, ClientMs is -RequestMs.
    TTimings t;
    t.StartRequest();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t.StopRequest();
    t.ClearOperationMs();
    const double requestMs = -t.ClientMs();
    ASSERT_GT(requestMs, 0);

    // With a time B, delta A is B - A and delta B is the request time - B: A = 2 and B = 10 give 8
    // and requestMs - 10. Without B, delta A is the request time - A and delta B is 0.
    const struct {
        double timeA, timeB, deltaA, deltaB;
    } cases[] = {
        {0, 0, requestMs, 0},
        {2, 0, requestMs - 2, 0},
        {2, 10, 8, requestMs - 10},
        {NaN, 10, 10, requestMs - 10},
        {3, NaN, requestMs - 3, 0},
        {NaN, NaN, requestMs, 0},
    };
    for (const auto& c : cases) {
        t.SetServerTimeA(c.timeA);
        t.SetServerTimeB(c.timeB);
        EXPECT_DOUBLE_EQ(t.GetDeltaA(), c.deltaA) << c.timeA << " " << c.timeB;
        EXPECT_DOUBLE_EQ(t.GetDeltaB(), c.deltaB) << c.timeA << " " << c.timeB;
    }
}

TEST(Timings, StoresTheReportedFigures)
{
    TTimings t;
    t.SetServerText("srv");
    t.SetServerValue(1.5);
    t.SetMethodID(7);
    t.SetScreenID(5);
    t.SetReplyInt(-3);
    t.SetReplyText("reply");
    t.SetServerTimeA(12.25);
    EXPECT_EQ(t.GetServerText(), QByteArray("srv"));
    EXPECT_EQ(t.GetServerValue(), 1.5);
    EXPECT_EQ(t.GetMethodID(), 7);
    EXPECT_EQ(t.GetScreenID(), 5);
    EXPECT_EQ(t.GetReplyInt(), -3);
    EXPECT_EQ(t.GetReplyText(), QByteArray("reply"));
    EXPECT_EQ(t.GetServerTimeA(), 12.25);
}

TEST(Timings, OneRecordForTheProcess)
{
    ITimings* first = &Timings();
    ITimings* other = nullptr;
    // Joined at once, so other is written before it is compared; the call from a second thread
    // shows that the record is not kept per thread.
    std::thread([&] { other = &Timings(); }).join();
    EXPECT_EQ(first, other);
}
