#pragma once
// Waiting in tests without tight timing: poll a condition while the event loop runs.

#include <chrono>
#include <functional>

// Runs the event loop until pred holds or the time-out passes; true when pred held.
bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the event loop for span.
void RunFor(std::chrono::milliseconds span);
