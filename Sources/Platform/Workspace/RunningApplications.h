#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace orvel {

// One running instance of an installed application.
struct RunningApplication {
    qint64 processID = 0;
    // The desktop entry id of the application, without ".desktop".
    QString bundleIdentifier;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// One running application the desktop has an entry for, shown in menus.
struct RunningDesktopApplication {
    QString name;
    // The desktop entry id.
    QString bundle;

    friend bool operator==(const RunningDesktopApplication&,
                           const RunningDesktopApplication&) = default;
};

// Ends a termination watch when destroyed.
class TerminationWatch {
public:
    virtual ~TerminationWatch() = default;
};

// The desktop's running applications, each known by its desktop entry id. `applications` may be
// asked from any thread (it blocks on the process list: keep it off the interface thread);
// termination watches live on the interface thread.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    // The running instances of the application `bundleIdentifier` (a desktop entry id, with or
    // without ".desktop"), lowest process id first; empty when none runs or the application is
    // not installed.
    [[nodiscard]] virtual QList<RunningApplication>
    applications(const QString& bundleIdentifier) = 0;

    // Calls `onTerminated` on the interface thread for each instance of `bundleIdentifier` that
    // ends while the returned watch lives, also instances started after the watch began.
    [[nodiscard]] virtual std::unique_ptr<TerminationWatch>
    watchTerminations(const QString& bundleIdentifier,
                      std::function<void(const RunningApplication&)> onTerminated) = 0;

    // The running applications that have a desktop entry shown in menus and a name, once each,
    // in the order their first process appears. May block briefly (reads /proc and the desktop
    // entries).
    [[nodiscard]] virtual QList<RunningDesktopApplication> desktopApplications() = 0;

    // The desktop's: /proc and the desktop entries of the XDG folders.
    static RunningApplications& shared();
};

// The desktop entry id without ".desktop".
[[nodiscard]] QString bareDesktopIdentifier(const QString& identifier);

} // namespace orvel
