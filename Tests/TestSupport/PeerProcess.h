#pragma once

#include <QList>
#include <QProcess>

#include <csignal>

namespace orvel::testsupport {

// Makes the program `process` starts next end when this process ends, however that happens: a
// failed assertion, a sanitizer's abort, a crash or SIGKILL. Fixtures kill their peers when they
// are destroyed, but a test process that dies never destroys them, and a peer left behind holds
// the test's output open (CTest waits for it) and its bus, display or sound server. The kernel
// sends `signal` to the peer when the thread that started it ends, so call it and start the
// process on the thread that owns the fixture (the test's main thread).
void endWithThisProcess(QProcess& process, int signal = SIGKILL);

// Ends the program `process` runs, if it still runs, as a desktop ends it: SIGTERM, so that it
// removes its sockets and files as it goes, then SIGKILL when it has not ended after
// `graceMilliseconds`.
void endGently(QProcess& process, int graceMilliseconds = 5000);

// The processes whose parent is `parent` (this process by default) and that nobody has reaped
// yet, running or not, read from /proc. A QProcess reaps its process as it notices the end, so
// an empty list also means every QProcess of this process has seen its program end.
[[nodiscard]] QList<qint64> childProcesses(qint64 parent = 0);

// Whether process `id` has ended: gone, or a zombie that its parent has not reaped yet.
[[nodiscard]] bool processHasEnded(qint64 id);

} // namespace orvel::testsupport
