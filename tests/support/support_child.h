#pragma once
// Helper processes a test starts (the test gateway, a TLS server) end with the test process,
// however it ends: one left behind by a crashed test would hold ctest's output pipe, and the
// crash would show as a time-out instead of its report.

class QProcess;

// Call before process.start(). The process must be started from the thread that lives as long
// as the test process (the main thread): the kernel ties the signal to the starting thread.
void EndWithThisTest(QProcess& process);
