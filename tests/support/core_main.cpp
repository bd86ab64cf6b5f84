#include "support_clock.h"
#include "uqzDates.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Core tests run under a QCoreApplication so that timers and queued calls have an event loop.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FixClock(TestMoment());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
