/*
 * Keeps Qt's event loop turning while a condition is polled, so timers and replies can make it
 * true.
 */
#include "support_wait.h"

#include <QCoreApplication>

#include <thread>

bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        // Tested after pred, so pred runs once even with no time left.
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RunFor(std::chrono::milliseconds span)
{
    RunUntil([] { return false; }, span);
}
