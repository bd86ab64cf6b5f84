#pragma once
#include <QByteArray>

// The bytes of tests/core/fixtures/<name>; a missing file fails the running test.
QByteArray ReadFixture(const char* name);
