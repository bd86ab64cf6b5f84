#pragma once
// The environment the build gives every test of this executable (tests/CMakeLists.txt), and
// the check that each variable of it reached the running test.

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

// NAME=VALUE as the build lists them.
std::vector<std::pair<QByteArray, QByteArray>> BuildTestEnvironment();

// A variable as the process received it, before main() filled in any default of its own.
std::optional<QByteArray> InheritedVariable(const QByteArray& name);

// The body of a test: every variable of the build's list arrived with its value. Skips when
// the first, which marks a run by CTest, did not (the executable was run by hand).
void ExpectTheBuildsTestEnvironment();
