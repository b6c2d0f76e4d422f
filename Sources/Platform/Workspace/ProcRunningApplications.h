#pragma once

#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/RunningApplications.h"

#include <QObject>

namespace orvel {

namespace runningprocesses {

// One process as /proc shows it.
struct Process {
    qint64 processID = 0;
    // The resolved path of its program (/proc/<pid>/exe), without the " (deleted)" mark.
    QString executable;

    friend bool operator==(const Process&, const Process&) = default;
};

// Every process under `procRoot` whose program can be read, lowest process id first.
[[nodiscard]] QList<Process> processes(const QString& procRoot);

// The resolved path of the program that the desktop entry `identifier` starts; empty when the
// entry is missing or its program is not an executable file.
[[nodiscard]] QString programOfApplication(const QString& identifier,
                                           const desktopentries::XdgDirectories& directories);

} // namespace runningprocesses

// Running applications from /proc: a process belongs to the application whose desktop entry
// starts its program (/proc/<pid>/exe against the entry's TryExec or Exec, both resolved).
// Terminations are watched with a pidfd per instance.
class ProcRunningApplications final : public QObject, public RunningApplications {
    Q_OBJECT

public:
    explicit ProcRunningApplications(QString procRoot = QStringLiteral("/proc"),
                                     std::function<desktopentries::XdgDirectories()> directories =
                                         &desktopentries::XdgDirectories::fromEnvironment,
                                     QObject* parent = nullptr);
    ~ProcRunningApplications() override;

    QList<RunningApplication> applications(const QString& bundleIdentifier) override;
    std::unique_ptr<TerminationWatch>
    watchTerminations(const QString& bundleIdentifier,
                      std::function<void(const RunningApplication&)> onTerminated) override;

private:
    class Watch;

    QString m_procRoot;
    std::function<desktopentries::XdgDirectories()> m_directories;
};

} // namespace orvel
