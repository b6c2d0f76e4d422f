#pragma once

#include "Platform/Workspace/DesktopEntries.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Which installed application a process or a window belongs to, decided as desktops decide it:
// the window's application id or class against the entry, the process's sandbox or launch scope,
// and its whole command line only when nothing else names it. An interpreter or a shell alone
// never identifies an application: every script would be it.
namespace orvel::applicationidentity {

// What a desktop entry says about the processes and windows of its application.
struct Application {
    QString id;             // the desktop entry id, without ".desktop"
    QString startupWMClass; // StartupWMClass
    // The Exec command line with `env` and its settings taken off and the field codes dropped.
    QStringList command;
    // The program the command starts, resolved (empty when it is not found).
    QString program;
};

[[nodiscard]] std::optional<Application> application(const QString& identifier,
                                                     const desktopentries::XdgDirectories& dirs);

// One process as /proc shows it.
struct Process {
    qint64 processID = 0;
    QString executable;    // /proc/<pid>/exe, resolved
    QStringList arguments; // /proc/<pid>/cmdline
    QString controlGroup;  // /proc/<pid>/cgroup (the unified hierarchy's path)
    QString sandboxID;     // the flatpak application id (/.flatpak-info in its root)
};

[[nodiscard]] std::optional<Process> readProcess(const QString& procRoot, qint64 processID);

// One top-level window's application hints.
struct Window {
    qint64 processID = 0;  // _NET_WM_PID
    QString applicationID; // _GTK_APPLICATION_ID
    QString instance;      // WM_CLASS, first part
    QString className;     // WM_CLASS, second part
};

// Whether the window names the application: its application id is the entry id, or its class
// (or instance) is the entry's StartupWMClass or, without one, the entry id (letter case aside).
[[nodiscard]] bool windowBelongs(const Window& window, const Application& application);

// The application a process's sandbox or launch scope names for it, as a test against an
// entry id: yes, no, or none named (then the command line decides).
[[nodiscard]] std::optional<bool> scopeNames(const Process& process, const QString& id);

// Whether the process's command line is the entry's: the same program (or the script an
// interpreter runs) with the entry's arguments first.
[[nodiscard]] bool commandLineMatches(const Process& process, const Application& application,
                                      const QString& searchPath);

[[nodiscard]] bool processBelongs(const Process& process, const Application& application,
                                  const QString& searchPath);

// A shell or a language runtime: it runs whatever it is given.
[[nodiscard]] bool isInterpreter(const QString& program);
// The command `env` would run: `env`, its options and its NAME=value settings taken off.
[[nodiscard]] QStringList withoutEnv(QStringList arguments);

} // namespace orvel::applicationidentity
