#pragma once

#include "Platform/Workspace/ApplicationIdentity.h"
#include "Platform/Workspace/DesktopApplications.h"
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

// Running applications from /proc and the windows on the display, identified as desktops
// identify them (applicationidentity): a process belongs to an application when one of its
// windows names the entry, when its sandbox or launch scope does, or, failing those, when its
// command line is the entry's. Terminations are watched with a pidfd per instance.
class ProcRunningApplications final : public QObject, public RunningApplications {
    Q_OBJECT

public:
    using Windows = std::function<QList<applicationidentity::Window>()>;

    // `windows` lists the display's top-level windows; none are asked about when empty.
    explicit ProcRunningApplications(QString procRoot = QStringLiteral("/proc"),
                                     std::function<desktopentries::XdgDirectories()> directories =
                                         &desktopentries::XdgDirectories::fromEnvironment,
                                     QObject* parent = nullptr, Windows windows = {});

    // The managed windows on the display `displayName` ($DISPLAY when empty); none without one.
    [[nodiscard]] static QList<applicationidentity::Window>
    x11Windows(const QByteArray& displayName = {});
    ~ProcRunningApplications() override;

    QList<RunningApplication> applications(const QString& bundleIdentifier) override;
    std::unique_ptr<TerminationWatch>
    watchTerminations(const QString& bundleIdentifier,
                      std::function<void(const RunningApplication&)> onTerminated) override;
    QList<RunningDesktopApplication> desktopApplications() override;

private:
    class Watch;

    QString m_procRoot;
    std::function<desktopentries::XdgDirectories()> m_directories;
    Windows m_windows;
    desktopapplications::InstalledApplicationIndex m_installed;
};

} // namespace orvel
