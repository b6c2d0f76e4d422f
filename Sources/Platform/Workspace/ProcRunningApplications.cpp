/*
 * Finds the running instances of a desktop application by scanning the process folder and matching
 * each process against the application's identity, after asking the display's windows which
 * processes they name. A termination watch builds on the same scan: it opens a pidfd for each
 * instance found and lets the event loop tell when one ends. Each end leads to another scan before
 * the callback runs. Desktop entry folders and windows are asked for again on each scan, so
 * answers follow their current state.
 */
#include "Platform/Workspace/ProcRunningApplications.h"

#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Workspace/X11ApplicationWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>

#include <algorithm>
#include <map>

#include <sys/syscall.h>
#include <unistd.h>

namespace orvel {

namespace runningprocesses {

QList<Process> processes(const QString& procRoot) {
    QList<Process> found;
    const QStringList names = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool isNumber = false;
        const qint64 processID = name.toLongLong(&isNumber);
        // Folders such as "sys" do not parse as a number; only the numbered ones are processes.
        if (!isNumber || processID <= 0) {
            continue;
        }
        // Another user's process does not let us read its program; it is not ours to act on.
        QString executable =
            QFileInfo(procRoot + QLatin1Char('/') + name + QStringLiteral("/exe")).symLinkTarget();
        if (executable.isEmpty()) {
            continue;
        }
        const QString deleted = QStringLiteral(" (deleted)");
        // The kernel adds this mark when the file was removed or replaced under a running program,
        // as an upgrade does: "/usr/bin/app (deleted)" becomes "/usr/bin/app".
        if (executable.endsWith(deleted)) {
            executable.chop(deleted.size());
        }
        found.append({processID, executable});
    }
    // The folder listing is ordered by name, which puts "1000" before "999". The lists built from
    // this one keep its order, so it has to be numeric.
    std::sort(found.begin(), found.end(),
              [](const Process& lhs, const Process& rhs) { return lhs.processID < rhs.processID; });
    return found;
}

QString programOfApplication(const QString& identifier,
                             const desktopentries::XdgDirectories& directories) {
    // Stripping the suffix and adding it again lets both forms of the identifier find the same
    // entry.
    const std::optional<QString> path = desktopentries::findDesktopEntry(
        bareDesktopIdentifier(identifier) + QStringLiteral(".desktop"), directories);
    if (!path) {
        return {};
    }
    const auto entry = desktopentries::readDesktopEntry(*path);
    if (!entry) {
        return {};
    }
    const std::optional<QString> program = desktopentries::programOf(*entry, directories);
    // Symlinks are resolved so that the path compares with the /proc exe links; a file that does
    // not exist gives an empty string.
    return program ? QFileInfo(*program).canonicalFilePath() : QString();
}

} // namespace runningprocesses

namespace {

// The descriptor becomes readable when the process ends and keeps referring to that process even
// if its id is used again. Negative on failure.
int openProcessDescriptor(qint64 processID) {
    return int(::syscall(SYS_pidfd_open, pid_t(processID), 0));
}

} // namespace

// One pidfd per watched instance; an ended instance is reported, then the others are looked up
// again so that instances started meanwhile are watched too.
class ProcRunningApplications::Watch final : public QObject, public TerminationWatch {
public:
    Watch(ProcRunningApplications& owner, QString bundleIdentifier,
          std::function<void(const RunningApplication&)> onTerminated)
        : m_owner(&owner)
        , m_bundleIdentifier(std::move(bundleIdentifier))
        , m_onTerminated(std::move(onTerminated)) {
        watchNewInstances();
    }
    ~Watch() override {
        for (auto& [processID, descriptor] : m_descriptors) {
            // The notifier goes before its descriptor is closed; otherwise it could watch a number
            // the system has already given to another file.
            delete descriptor.notifier;
            ::close(descriptor.handle);
        }
    }

private:
    struct Descriptor {
        int handle = -1;
        QSocketNotifier* notifier = nullptr;
    };

    // Adds a descriptor for each instance not watched yet, so it can run repeatedly without
    // duplicates. Once the owner is gone it adds nothing, while descriptors already open go on
    // reporting.
    void watchNewInstances() {
        if (!m_owner) {
            return;
        }
        for (const RunningApplication& application : m_owner->applications(m_bundleIdentifier)) {
            if (m_descriptors.contains(application.processID)) {
                continue;
            }
            const int handle = openProcessDescriptor(application.processID);
            if (handle < 0) {
                continue; // ended between the scan and now, or not ours to watch
            }
            auto* notifier = new QSocketNotifier(handle, QSocketNotifier::Read);
            const qint64 processID = application.processID;
            connect(notifier, &QSocketNotifier::activated, this,
                    [this, processID] { ended(processID); });
            m_descriptors.emplace(processID, Descriptor{handle, notifier});
        }
    }

    void ended(qint64 processID) {
        const auto found = m_descriptors.find(processID);
        if (found == m_descriptors.end()) {
            return;
        }
        // This runs inside the notifier's own signal, so the notifier cannot be deleted on the
        // spot. Disabling it first keeps the event loop from polling the descriptor closed below.
        found->second.notifier->setEnabled(false);
        found->second.notifier->deleteLater();
        ::close(found->second.handle);
        // Erased before the rescan, so that a new instance with the same process id is not taken
        // for one already watched.
        m_descriptors.erase(found);
        watchNewInstances();
        // Last: the callback may end this watch.
        const auto callback = m_onTerminated;
        // Called through a local copy, because ending the watch destroys the member function
        // object while it would still be running. Nothing after this call may touch the watch.
        callback(RunningApplication{processID, bareDesktopIdentifier(m_bundleIdentifier)});
    }

    QPointer<ProcRunningApplications> m_owner;
    QString m_bundleIdentifier;
    std::function<void(const RunningApplication&)> m_onTerminated;
    std::map<qint64, Descriptor> m_descriptors;
};

ProcRunningApplications::ProcRunningApplications(
    QString procRoot, std::function<desktopentries::XdgDirectories()> directories, QObject* parent,
    Windows windows)
    : QObject(parent)
    , m_procRoot(std::move(procRoot))
    , m_directories(std::move(directories))
    , m_windows(std::move(windows)) {}

ProcRunningApplications::~ProcRunningApplications() = default;

QList<RunningApplication> ProcRunningApplications::applications(const QString& bundleIdentifier) {
    const desktopentries::XdgDirectories directories = m_directories();
    const std::optional<applicationidentity::Application> application =
        applicationidentity::application(bundleIdentifier, directories);
    if (!application) {
        return {};
    }
    // The processes whose windows name the application.
    QSet<qint64> named;
    if (m_windows) {
        for (const applicationidentity::Window& window : m_windows()) {
            // A window whose client announces no process carries id 0 and cannot vouch for one.
            if (window.processID > 0 && applicationidentity::windowBelongs(window, *application)) {
                named.insert(window.processID);
            }
        }
    }
    QList<RunningApplication> found;
    for (const runningprocesses::Process& listed : runningprocesses::processes(m_procRoot)) {
        // The process may have ended since the listing, so a failed read just leaves it out.
        const std::optional<applicationidentity::Process> process =
            applicationidentity::readProcess(m_procRoot, listed.processID);
        if (!process) {
            continue;
        }
        // A window naming the application settles the match; the process's own details are
        // compared only without one.
        if (named.contains(process->processID) ||
            applicationidentity::processBelongs(*process, *application, directories.path)) {
            found.append({process->processID, application->id});
        }
    }
    return found;
}

QList<applicationidentity::Window>
ProcRunningApplications::x11Windows(const QByteArray& displayName) {
    // Each call opens its own connection and drops it on return, so callers on different threads
    // share none.
    const x11windows::DisplayConnection display(displayName);
    if (!display.isUsable()) {
        return {};
    }
    return desktopapplications::x11ApplicationWindows(
        display, x11windows::clientWindows(display.connection, display.root, *display.atoms));
}

std::unique_ptr<TerminationWatch> ProcRunningApplications::watchTerminations(
    const QString& bundleIdentifier, std::function<void(const RunningApplication&)> onTerminated) {
    return std::make_unique<Watch>(*this, bundleIdentifier, std::move(onTerminated));
}

QList<RunningDesktopApplication> ProcRunningApplications::desktopApplications() {
    const desktopentries::XdgDirectories directories = m_directories();
    const desktopapplications::InstalledApplications installed = m_installed.installed(directories);
    QList<RunningDesktopApplication> applications;
    for (const QString& id : desktopapplications::runningApplicationIDs(
             installed.applications, m_procRoot, directories.path,
             m_windows ? m_windows() : QList<applicationidentity::Window>())) {
        // An application without a known name has nothing to show in a menu and is left out; the
        // others keep their order.
        if (const auto name = installed.names.find(id); name != installed.names.end()) {
            applications.append({*name, id});
        }
    }
    return applications;
}

RunningApplications& RunningApplications::shared() {
    // Created on first use and never destroyed, so it stays valid while other statics are torn
    // down at exit. The lambda is needed because a plain pointer to x11Windows would not carry its
    // default argument.
    static auto* applications = new ProcRunningApplications(
        QStringLiteral("/proc"), &desktopentries::XdgDirectories::fromEnvironment, nullptr,
        [] { return ProcRunningApplications::x11Windows(); });
    return *applications;
}

// Removes one suffix at most and is case-sensitive: "firefox-esr.desktop" gives "firefox-esr", and
// a bare id comes back unchanged.
QString bareDesktopIdentifier(const QString& identifier) {
    const QString suffix = QStringLiteral(".desktop");
    return identifier.endsWith(suffix) ? identifier.chopped(suffix.size()) : identifier;
}

} // namespace orvel
