#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace orvel {

// Restarting the application, for a change (the interface language) that only a new start
// applies: a new instance of the application's own program is started detached, and once it
// runs this one quits through its normal termination. Only one instance may run in a session
// (the new one would otherwise hand over to this one and end), so the new instance is told this
// one's process id and waits for it to end before it claims the session.
namespace AppRelaunch {

// The environment variable that carries the process id of the instance that started the new one.
inline constexpr const char* predecessorVariable = "ORVEL_RELAUNCH_AFTER_PID";

// Starts `program` with `arguments` and `environment`, detached; the new process id, or none when
// it could not be started.
using Launcher = std::function<std::optional<qint64>(
    const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)>;

// The application's own program and arguments, started detached with QProcess.
[[nodiscard]] Launcher processLauncher();

// Starts the new instance through `launch` and, when it was started, posts `quit` to the event
// loop (QCoreApplication::quit when empty). When it could not be started nothing else happens:
// the running instance goes on, with the new choice stored for its next start. Returns at once.
void now(const Launcher& launch, std::function<void()> quit = {});
// The same with the application's own program.
void now();

// In a new instance: when the environment names a predecessor, removes the variable (so that
// the instance's own children do not inherit it) and waits until that process has ended, at
// most `bound`. True when there is no predecessor or it has ended; false when it still runs
// after `bound`. Called at the very start of the process, before anything is shown.
bool awaitPredecessor(std::chrono::milliseconds bound = std::chrono::seconds(15));

} // namespace AppRelaunch

} // namespace orvel
