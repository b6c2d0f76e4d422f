#pragma once

#include "Platform/Workspace/ApplicationIdentity.h"
#include "Platform/Workspace/DesktopEntries.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace orvel::desktopapplications {

// Every application the XDG folders hold an entry for (the first folder that has an id wins),
// and the names of those shown in menus by entry id.
struct InstalledApplications {
    QList<applicationidentity::Application> applications;
    QHash<QString, QString> names;
};
[[nodiscard]] InstalledApplications
installedApplications(const desktopentries::XdgDirectories& directories);

// The installed applications, read again at most once a minute (installing an application is
// rare) or when the folders change. Callable from any thread.
class InstalledApplicationIndex {
public:
    [[nodiscard]] InstalledApplications
    installed(const desktopentries::XdgDirectories& directories);

private:
    std::mutex m_mutex;
    QElapsedTimer m_age;
    QStringList m_folders;
    InstalledApplications m_installed;
};

// The entry ids of the installed applications that run, each once, in the order their first
// process (or window) appears: a window naming the application, the process's sandbox or launch
// scope, or else its whole command line identifies it, never the interpreter it runs in.
[[nodiscard]] QStringList
runningApplicationIDs(const QList<applicationidentity::Application>& applications,
                      const QString& procRoot, const QString& searchPath,
                      const QList<applicationidentity::Window>& windows);

// The application `window` belongs to: the one its hints name, else the one its process is.
[[nodiscard]] std::optional<QString>
applicationOfWindow(const QList<applicationidentity::Application>& applications,
                    const applicationidentity::Window& window, const QString& procRoot,
                    const QString& searchPath);

// The active window of the display `displayName` ($DISPLAY when empty), with its application
// hints and process; none without a display or an active window.
[[nodiscard]] std::optional<applicationidentity::Window>
activeX11Window(const QByteArray& displayName = {});

} // namespace orvel::desktopapplications
