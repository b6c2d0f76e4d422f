#include "AwakeKit/SystemTriggerProbe.h"

#include "AwakeKit/TriggerProbeReadings.h"
#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Bluetooth/BluetoothDevices.h"
#include "Platform/Network/WifiNetworkSource.h"
#include "Platform/ScreenLock/ScreenLockSource.h"
#include "Platform/Screens/X11IdleTime.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/ProcRunningApplications.h"
#include "SystemAudio/SystemAudio.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QStandardPaths>
#include <QStorageInfo>

#include <cstdlib>

#include <xcb/xcb.h>

namespace orvel {

namespace {

const QString procRoot = QStringLiteral("/proc");

// A program as a command line names it, resolved as the shell would find it.
QString resolvedProgram(const QString& program, const QString& searchPath) {
    QString path = program;
    if (!program.contains(u'/')) {
        path = QStandardPaths::findExecutable(program, searchPath.split(u':', Qt::SkipEmptyParts));
    }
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
    QSet<QString> programs{process.executable, QFileInfo(process.executable).canonicalFilePath()};
    QStringList arguments = applicationidentity::withoutEnv(process.arguments);
    if (arguments.isEmpty()) {
        return programs;
    }
    programs << arguments.first() << resolvedProgram(arguments.first(), searchPath);
    if (applicationidentity::isInterpreter(arguments.first())) {
        arguments.removeFirst();
        while (!arguments.isEmpty() && arguments.first().startsWith(u'-')) {
            arguments.removeFirst();
        }
        if (!arguments.isEmpty()) {
            programs << arguments.first() << resolvedProgram(arguments.first(), searchPath);
        }
    }
    programs.remove(QString());
    return programs;
}

// Whether the process runs in a sandbox or launch scope that may name its application.
bool hasScope(const applicationidentity::Process& process) {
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
                if (*named) {
                    found.append(application.id);
                }
                continue;
            }
        }
        if (programs.contains(application.program) &&
            applicationidentity::commandLineMatches(process, application, searchPath)) {
            found.append(application.id);
        }
    }
    return found;
}

// The installed applications, read again at most once a minute (installing an application is
// rare).
class ApplicationIndex {
public:
    triggerprobe::InstalledApplications installed() {
        const std::lock_guard lock(m_mutex);
        if (!m_age.isValid() || m_age.hasExpired(60'000)) {
            m_installed = triggerprobe::installedApplications(
                desktopentries::XdgDirectories::fromEnvironment());
            m_age.start();
        }
        return m_installed;
    }

private:
    std::mutex m_mutex;
    QElapsedTimer m_age;
    triggerprobe::InstalledApplications m_installed;
};

ApplicationIndex& applicationIndex() {
    static ApplicationIndex index;
    return index;
}

// The active window's application hints and process; none without a display or an active
// window.
std::optional<applicationidentity::Window> frontWindow() {
    const x11windows::DisplayConnection display({});
    if (!display.isUsable()) {
        return std::nullopt;
    }
    const auto active = x11windows::activeWindow(display.connection, display.root, *display.atoms);
    if (!active) {
        return std::nullopt;
    }
    applicationidentity::Window window;
    window.processID =
        x11windows::processID(display.connection, *active, *display.atoms).value_or(0);
    if (const auto windowClass = x11windows::windowClass(display.connection, *active)) {
        window.instance = windowClass->instance;
        window.className = windowClass->className;
    }
    const QByteArray name("_GTK_APPLICATION_ID");
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        display.connection,
        xcb_intern_atom(display.connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t applicationID = atom != nullptr ? atom->atom : XCB_NONE;
    std::free(atom);
    if (applicationID != XCB_NONE) {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(display.connection,
                                   xcb_get_property(display.connection, 0, *active, applicationID,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr);
        if (reply != nullptr && reply->format == 8) {
            window.applicationID =
                QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
        }
        std::free(reply);
    }
    return window;
}

std::optional<CPUTicks> readMachineTicks() {
    QFile file(procRoot + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto cores = parseProcessorTicks(file.readAll());
    if (!cores) {
        return std::nullopt;
    }
    return triggerprobe::machineTicks(*cores);
}

} // namespace

namespace triggerprobe {

InstalledApplications installedApplications(const desktopentries::XdgDirectories& directories) {
    InstalledApplications installed;
    QStringList roots{directories.dataHome};
    roots += directories.dataDirs;
    QSet<QString> seen;
    for (const QString& root : roots) {
        const QString folder = root + QStringLiteral("/applications");
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QString id = path.mid(folder.size() + 1);
            id.chop(int(sizeof(".desktop") - 1));
            id.replace(u'/', u'-');
            // The first folder that has an id wins, as with every XDG lookup.
            if (seen.contains(id)) {
                continue;
            }
            seen.insert(id);
            if (auto application = applicationidentity::application(id, directories)) {
                installed.applications.append(std::move(*application));
            }
            const auto entry = desktopentries::readDesktopEntry(path);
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
            if (!seen.contains(id)) {
                seen.insert(id);
                found.append(id);
            }
        }
    };
    for (const runningprocesses::Process& listed : runningprocesses::processes(procRoot)) {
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
    for (const applicationidentity::Application& application : applications) {
        if (applicationidentity::windowBelongs(window, application)) {
            return application.id;
        }
    }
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
    return ids.first();
}

} // namespace triggerprobe

QList<RunningDesktopApplication> runningApplicationsForSessions() {
    const triggerprobe::InstalledApplications installed = applicationIndex().installed();
    QList<RunningDesktopApplication> applications;
    for (const QString& id :
         triggerprobe::runningApplicationIDs(installed.applications, procRoot,
                                             desktopentries::XdgDirectories::fromEnvironment().path,
                                             ProcRunningApplications::x11Windows())) {
        if (const auto name = installed.names.find(id); name != installed.names.end()) {
            applications.append({*name, id});
        }
    }
    return applications;
}

TriggerProbeReaders TriggerProbeReaders::system() {
    TriggerProbeReaders readers;
    readers.displays = [] { return readRandROutputs(); };
    readers.processorTicks = &readMachineTicks;
    readers.idleSeconds = [] { return readX11IdleSeconds(); };
    readers.wifiNetwork = [source = WifiNetworkSource::system()] {
        return source->currentNetwork();
    };
    readers.isAudioOutputActive = [] { return SystemVolume::isOutputActive(); };
    readers.mountedVolumes = [] {
        QList<triggerprobe::MountedVolume> volumes;
        for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
            if (storage.isValid()) {
                volumes.append({storage.rootPath(), storage.name(), storage.isReady()});
            }
        }
        return triggerprobe::visibleVolumeNames(volumes);
    };
    readers.connectedBluetooth = [devices = BluetoothDevices::system()] {
        return devices->connectedDeviceNames();
    };
    readers.runningApps = [] {
        const QStringList ids = triggerprobe::runningApplicationIDs(
            applicationIndex().installed().applications, procRoot,
            desktopentries::XdgDirectories::fromEnvironment().path,
            ProcRunningApplications::x11Windows());
        return QSet<QString>(ids.cbegin(), ids.cend());
    };
    readers.frontmostApp = []() -> std::optional<QString> {
        const auto window = frontWindow();
        if (!window) {
            return std::nullopt;
        }
        return triggerprobe::applicationOfWindow(
            applicationIndex().installed().applications, *window, procRoot,
            desktopentries::XdgDirectories::fromEnvironment().path);
    };
    readers.runningProcesses = [] { return triggerprobe::processNames(procRoot); };
    return readers;
}

SystemTriggerProbe::SystemTriggerProbe(TriggerProbeReaders readers,
                                       std::shared_ptr<PowerSources> power,
                                       ScreenLockSource* screenLock, QObject* parent)
    : QObject(parent)
    , m_readers(std::move(readers))
    , m_power(std::move(power)) {
    if (m_power) {
        auto keep = [this] {
            const std::lock_guard lock(m_mutex);
            m_powerInfo = m_power->info();
        };
        connect(m_power.get(), &PowerSources::changed, this, keep);
        keep();
    }
    if (screenLock != nullptr) {
        m_lockObservation = screenLock->observe([this](bool locked) {
            const std::lock_guard lock(m_mutex);
            m_isScreenLocked = locked;
        });
        QPointer<SystemTriggerProbe> self(this);
        screenLock->queryLocked([self](std::optional<bool> locked) {
            if (self && locked) {
                const std::lock_guard lock(self->m_mutex);
                self->m_isScreenLocked = *locked;
            }
        });
    }
}

SystemTriggerProbe::~SystemTriggerProbe() = default;

std::shared_ptr<SystemTriggerProbe> SystemTriggerProbe::system() {
    return std::make_shared<SystemTriggerProbe>(
        TriggerProbeReaders::system(), PowerSources::system(), &ScreenLockSource::system());
}

TriggerProbe SystemTriggerProbe::probe(std::shared_ptr<SystemTriggerProbe> probe) {
    return [probe = std::move(probe)](EnvironmentNeeds needs) { return probe->sample(needs); };
}

TriggerEnvironment SystemTriggerProbe::sample(EnvironmentNeeds needs) {
    TriggerEnvironment environment = neutralTriggerEnvironment();
    const TriggerProbeReaders& r = m_readers;
    if (r.displays) {
        if (const auto outputs = r.displays()) {
            const DisplaySummary summary = summarizeDisplays(*outputs);
            environment.externalDisplays = summary.externalDisplays;
            environment.isMirroring = summary.isMirroring;
        }
    }
    std::optional<PowerSourcesInfo> power;
    {
        const std::lock_guard lock(m_mutex);
        power = m_powerInfo;
        environment.isScreenLocked = m_isScreenLocked;
    }
    environment.isOnPower = triggerprobe::isOnPower(power);
    environment.batteryPercent = triggerprobe::batteryPercent(power);
    if (r.processorTicks) {
        if (const auto ticks = r.processorTicks()) {
            const std::lock_guard lock(m_mutex);
            environment.cpuUsage = triggerprobe::busyFraction(m_previousTicks, *ticks);
            m_previousTicks = *ticks;
        }
    }
    if (r.idleSeconds) {
        environment.systemIdle = r.idleSeconds().value_or(0.0);
    }
    if (needs.contains(EnvironmentNeeds::wifi) && r.wifiNetwork) {
        environment.wifiNetwork = r.wifiNetwork();
    }
    if (needs.contains(EnvironmentNeeds::audio) && r.isAudioOutputActive) {
        environment.isAudioOutputActive = r.isAudioOutputActive();
    }
    if (r.mountedVolumes) {
        environment.mountedVolumes = r.mountedVolumes();
    }
    if (needs.contains(EnvironmentNeeds::bluetooth) && r.connectedBluetooth) {
        environment.connectedBluetooth = r.connectedBluetooth();
    }
    if (r.runningApps) {
        environment.runningApps = r.runningApps();
    }
    if (r.frontmostApp) {
        environment.frontmostApp = r.frontmostApp();
    }
    if (needs.contains(EnvironmentNeeds::processes) && r.runningProcesses) {
        environment.runningProcesses = r.runningProcesses();
    }
    return environment;
}

} // namespace orvel
