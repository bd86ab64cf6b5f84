/*
 * Turns stopwatch seconds into milliseconds and derives two deltas from them and the server times,
 * in one record that Timings creates on first use; starting an operation arms it, stopping one or
 * calling GetServerInt disarms it.
 */
#include "uqzTimings.h"

#include "uqzFirstUse.h"

#include <cmath>

namespace {

// Never freed: the record outlives every caller.
TSync& TimingsLock()
{
    static TSync* const lock = new TSync;
    return *lock;
}

TTimings* timingsInstance = nullptr;

double NumberOrZero(double value)
{
    return std::isnan(value) ? 0.0 : value;
}

} // namespace

void TTimings::StartOperation()
{
    // Closes an operation still being timed, so that its time is stored. This must come before the
    // arming below, since StopOperation disarms.
    if (operationActive_)
        StopOperation();
    requestArmed_ = true;
    operationActive_ = true;
    operationTimer_.Start();
}

void TTimings::StartRequest()
{
    requestMs_ = 0;
    requestTimer_.Start();
}

void TTimings::StopOperation()
{
    requestArmed_ = false;
    operationActive_ = false;
    operationMs_ = operationTimer_.Stop() * 1000;
}

void TTimings::StopRequest()
{
    requestMs_ = requestTimer_.Stop() * 1000;
}

qint32 TTimings::GetServerInt()
{
    requestArmed_ = false;
    return serverInt_;
}

double TTimings::GetDeltaA()
{
    const double serverTimeB = NumberOrZero(serverTimeB_);
    // With A at 5 and a request of 120 ms, B at 0 gives 115 and B at 80 gives 75.
    return (serverTimeB != 0 ? serverTimeB : NumberOrZero(requestMs_)) - NumberOrZero(serverTimeA_);
}

double TTimings::GetDeltaB()
{
    const double serverTimeB = NumberOrZero(serverTimeB_);
    return serverTimeB == 0 ? 0.0 : NumberOrZero(requestMs_) - serverTimeB;
}

ITimings& Timings()
{
    return CreateOnFirstUse(TimingsLock(), timingsInstance, [] { return new TTimings; });
}
