#include "support_child.h"

#include <QProcess>

#include <sys/prctl.h>
#include <csignal>
#include <unistd.h>

void EndWithThisTest(QProcess& process)
{
    process.setChildProcessModifier([parent = ::getpid()] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have ended before the signal was armed.
        if (::getppid() != parent)
            ::_exit(127);
    });
}
