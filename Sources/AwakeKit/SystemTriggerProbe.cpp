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
#include <QStorageInfo>

#include <xcb/xcb.h>

namespace orvel {

namespace {

const QString procRoot = QStringLiteral("/proc");

// The desktop entry id of every installed application by the resolved program it starts, with
// the names of those shown in menus; read again at most once a minute (installing an
// application is rare).
class ApplicationIndex {
public:
    QHash<QString, QString> names() {
        const std::lock_guard lock(m_mutex);
        refresh();
        return m_names;
    }
    QHash<QString, QString> programs() {
        const std::lock_guard lock(m_mutex);
        refresh();
        return m_programs;
    }

private:
    void refresh() {
        if (!m_age.isValid() || m_age.hasExpired(60'000)) {
            m_names.clear();
            m_programs = build(m_names);
            m_age.start();
        }
    }

    static QHash<QString, QString> build(QHash<QString, QString>& names) {
        const auto directories = desktopentries::XdgDirectories::fromEnvironment();
        QHash<QString, QString> programs;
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
                const QString program = runningprocesses::programOfApplication(id, directories);
                if (!program.isEmpty() && !programs.contains(program)) {
                    programs.insert(program, id);
                }
                const auto entry = desktopentries::readDesktopEntry(path);
                if (entry && !entry->hidden && !entry->name.isEmpty() &&
                    entry->type == QStringLiteral("Application")) {
                    names.insert(id, entry->name);
                }
            }
        }
        return programs;
    }

    std::mutex m_mutex;
    QElapsedTimer m_age;
    QHash<QString, QString> m_programs;
    QHash<QString, QString> m_names;
};

ApplicationIndex& applicationIndex() {
    static ApplicationIndex index;
    return index;
}

QString executableOf(qint64 pid) {
    QString path =
        QFileInfo(procRoot + u'/' + QString::number(pid) + QStringLiteral("/exe")).symLinkTarget();
    if (path.endsWith(QStringLiteral(" (deleted)"))) {
        path.chop(10);
    }
    return path;
}

std::optional<qint64> frontWindowProcess() {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> owner(connection,
                                                                               &xcb_disconnect);
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return std::nullopt;
    }
    const auto atoms = x11windows::Atoms::intern(connection);
    if (!atoms) {
        return std::nullopt;
    }
    const auto window = x11windows::activeWindow(connection, screens.data->root, *atoms);
    if (!window) {
        return std::nullopt;
    }
    return x11windows::processID(connection, *window, *atoms);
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

QList<RunningDesktopApplication> runningApplicationsForSessions() {
    const QHash<QString, QString> programs = applicationIndex().programs();
    const QHash<QString, QString> names = applicationIndex().names();
    QList<RunningDesktopApplication> applications;
    QSet<QString> seen;
    for (const runningprocesses::Process& process : runningprocesses::processes(procRoot)) {
        const auto found = programs.find(process.executable);
        if (found == programs.end() || seen.contains(*found)) {
            continue;
        }
        seen.insert(*found);
        if (const auto name = names.find(*found); name != names.end()) {
            applications.append({*name, *found});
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
        const QHash<QString, QString> programs = applicationIndex().programs();
        QSet<QString> ids;
        for (const runningprocesses::Process& process : runningprocesses::processes(procRoot)) {
            if (const auto found = programs.find(process.executable); found != programs.end()) {
                ids.insert(*found);
            }
        }
        return ids;
    };
    readers.frontmostApp = []() -> std::optional<QString> {
        const auto pid = frontWindowProcess();
        if (!pid) {
            return std::nullopt;
        }
        const QHash<QString, QString> programs = applicationIndex().programs();
        const auto found = programs.find(executableOf(*pid));
        if (found == programs.end()) {
            return std::nullopt;
        }
        return *found;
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
