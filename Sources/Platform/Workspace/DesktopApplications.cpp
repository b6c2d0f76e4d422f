/*
 * Lists the installed applications and finds which of them are running or own a window.
 * installedApplications() builds the list from the desktop entry folders, and
 * InstalledApplicationIndex keeps that result for a while behind a mutex. runningApplicationIDs()
 * and applicationOfWindow() work on such a list: they use the windows' own hints and also what
 * applicationsOfProcess() makes of the process in /proc. The order of the list matters, since it
 * decides which id comes first when several entries match.
 */
#include "Platform/Workspace/DesktopApplications.h"

#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Workspace/ProcRunningApplications.h"
#include "Platform/Workspace/X11ApplicationWindows.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace orvel::desktopapplications {

namespace {

// A program as a command line names it, resolved as the shell would find it.
QString resolvedProgram(const QString& program, const QString& searchPath) {
    QString path = program;
    if (!program.contains(u'/')) {
        path = QStandardPaths::findExecutable(program, searchPath.split(u':', Qt::SkipEmptyParts));
    }
    // A bare name that is not on the search path ends here with an empty result.
    if (path.isEmpty()) {
        return {};
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// The programs a process could be an entry's instance of: its own, and the first word of its
// command line (past `env`, and past an interpreter that runs a script). Only entries starting
// one of these need their command lines compared; the rest cannot match.
QSet<QString> programsOf(const applicationidentity::Process& process, const QString& searchPath) {
    // Both spellings are kept because commandLineMatches() accepts either one. This set has to
    // hold whatever program that method could accept, or a matching entry would be skipped before
    // it is compared.
    QSet<QString> programs{process.executable, QFileInfo(process.executable).canonicalFilePath()};
    QStringList arguments = applicationidentity::withoutEnv(process.arguments);
    if (arguments.isEmpty()) {
        return programs;
    }
    programs << arguments.first() << resolvedProgram(arguments.first(), searchPath);
    // For "python3 -s /usr/bin/tool" the set gains python3 as well as /usr/bin/tool, since an
    // entry may start the interpreter or the script itself.
    if (applicationidentity::isInterpreter(arguments.first())) {
        arguments.removeFirst();
        while (!arguments.isEmpty() && arguments.first().startsWith(u'-')) {
            arguments.removeFirst();
        }
        if (!arguments.isEmpty()) {
            programs << arguments.first() << resolvedProgram(arguments.first(), searchPath);
        }
    }
    // Names that could not be resolved leave an empty string, which would equal the empty program
    // of an entry whose binary was not found.
    programs.remove(QString());
    return programs;
}

// Whether the process runs in a sandbox or launch scope that may name its application.
bool hasScope(const applicationidentity::Process& process) {
    // A cheap test made once per process: it spares scopeNames() from splitting and unescaping the
    // control group for each application when no part of it could match.
    return !process.sandboxID.isEmpty() || process.controlGroup.contains(QStringLiteral("/app-")) ||
           process.controlGroup.contains(QStringLiteral("/snap."));
}

// The applications `process` is an instance of, in the order of `applications`.
QStringList applicationsOfProcess(const QList<applicationidentity::Application>& applications,
                                  const applicationidentity::Process& process,
                                  const QString& searchPath) {
    const QSet<QString> programs = programsOf(process, searchPath);
    const bool scoped = hasScope(process);
    QStringList found;
    for (const applicationidentity::Application& application : applications) {
        // As processBelongs decides, with the command line compared only where it can match.
        if (scoped) {
            if (const std::optional<bool> named =
                    applicationidentity::scopeNames(process, application.id)) {
                // A definite no skips the command line too. Only a scope without an answer falls
                // through to the comparison below.
                if (*named) {
                    found.append(application.id);
                }
                continue;
            }
        }
        // The set lookup comes first because the full comparison can touch the file system for
        // each entry.
        if (programs.contains(application.program) &&
            applicationidentity::commandLineMatches(process, application, searchPath)) {
            found.append(application.id);
        }
    }
    return found;
}

} // namespace

InstalledApplications installedApplications(const desktopentries::XdgDirectories& directories) {
    InstalledApplications installed;
    // The user's own folder comes first, so its entries take precedence over the system's.
    QStringList roots{directories.dataHome};
    roots += directories.dataDirs;
    QSet<QString> seen;
    for (const QString& root : roots) {
        const QString folder = root + QStringLiteral("/applications");
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The id is the path below the folder with slashes turned into dashes:
            // applications/kde/viewer.desktop gives kde-viewer.
            QString id = path.mid(folder.size() + 1);
            id.chop(int(sizeof(".desktop") - 1));
            id.replace(u'/', u'-');
            // The first folder that has an id wins, as with every XDG lookup.
            if (seen.contains(id)) {
                continue;
            }
            // The id is taken before the entry is read, so a hidden or unreadable entry still
            // masks one with the same id in a later folder.
            seen.insert(id);
            if (auto application = applicationidentity::application(id, directories)) {
                installed.applications.append(std::move(*application));
            }
            const auto entry = desktopentries::readDesktopEntry(path);
            // Names are stricter than `applications`: an entry left out here can still be in that
            // list and be matched to processes.
            if (entry && !entry->hidden && !entry->name.isEmpty() &&
                entry->type == QStringLiteral("Application")) {
                installed.names.insert(id, entry->name);
            }
        }
    }
    return installed;
}

QStringList runningApplicationIDs(const QList<applicationidentity::Application>& applications,
                                  const QString& procRoot, const QString& searchPath,
                                  const QList<applicationidentity::Window>& windows) {
    // The applications the windows name, by the process that shows them.
    QHash<qint64, QStringList> named;
    // Windows that give no process id cannot be tied to a listed process, so their applications
    // are kept apart and added last.
    QStringList namedWithoutProcess;
    for (const applicationidentity::Window& window : windows) {
        for (const applicationidentity::Application& application : applications) {
            if (applicationidentity::windowBelongs(window, application)) {
                (window.processID > 0 ? named[window.processID] : namedWithoutProcess)
                    .append(application.id);
            }
        }
    }
    QStringList found;
    QSet<QString> seen;
    const auto add = [&](const QStringList& ids) {
        for (const QString& id : ids) {
            // One application often has several processes and windows; its first appearance fixes
            // its place in the result.
            if (!seen.contains(id)) {
                seen.insert(id);
                found.append(id);
            }
        }
    };
    for (const runningprocesses::Process& listed : runningprocesses::processes(procRoot)) {
        // The windows' answer is added before the process is read, so it counts even when
        // readProcess() returns nothing, as for a process whose exe link cannot be read.
        add(named.value(listed.processID));
        if (const auto process = applicationidentity::readProcess(procRoot, listed.processID)) {
            add(applicationsOfProcess(applications, *process, searchPath));
        }
    }
    add(namedWithoutProcess);
    return found;
}

std::optional<QString>
applicationOfWindow(const QList<applicationidentity::Application>& applications,
                    const applicationidentity::Window& window, const QString& procRoot,
                    const QString& searchPath) {
    // The window's own hints come first and need no access to /proc; the first matching entry in
    // list order wins.
    for (const applicationidentity::Application& application : applications) {
        if (applicationidentity::windowBelongs(window, application)) {
            return application.id;
        }
    }
    // Without a process id there is nothing left to ask.
    if (window.processID <= 0) {
        return std::nullopt;
    }
    const auto process = applicationidentity::readProcess(procRoot, window.processID);
    if (!process) {
        return std::nullopt;
    }
    const QStringList ids = applicationsOfProcess(applications, *process, searchPath);
    if (ids.isEmpty()) {
        return std::nullopt;
    }
    // Several entries can start the same program; the earliest in `applications` is chosen.
    return ids.first();
}

InstalledApplications
InstalledApplicationIndex::installed(const desktopentries::XdgDirectories& directories) {
    const QStringList folders = QStringList{directories.dataHome} + directories.dataDirs;
    // The lock is held through the scan, so a second caller waits and then gets the fresh list
    // instead of scanning again.
    const std::lock_guard lock(m_mutex);
    // The timer is invalid until the first scan, which forces one. Later scans happen after 60,000
    // ms or as soon as the folder list differs, order included.
    if (!m_age.isValid() || m_age.hasExpired(60'000) || folders != m_folders) {
        m_installed = installedApplications(directories);
        m_folders = folders;
        // The age counts from the end of the scan, so a slow scan does not use up its own
        // lifetime.
        m_age.start();
    }
    // The caller gets its own copy, made under the lock, which a later refresh does not change.
    return m_installed;
}

std::optional<applicationidentity::Window> activeX11Window(const QByteArray& displayName) {
    const x11windows::DisplayConnection display(displayName);
    // No usable display and no active window both give an empty result, so callers cannot tell
    // them apart.
    if (!display.isUsable()) {
        return std::nullopt;
    }
    const auto active = x11windows::activeWindow(display.connection, display.root, *display.atoms);
    if (!active) {
        return std::nullopt;
    }
    return x11ApplicationWindows(display, {*active}).value(0);
}

} // namespace orvel::desktopapplications
