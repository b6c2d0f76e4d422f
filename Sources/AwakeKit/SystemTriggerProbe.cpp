#include "AwakeKit/SystemTriggerProbe.h"

#include "AwakeKit/TriggerProbeReadings.h"
#include "Platform/Bluetooth/BluetoothDevices.h"
#include "Platform/Network/WifiNetworkSource.h"
#include "Platform/ScreenLock/ScreenLockSource.h"
#include "Platform/Screens/X11IdleTime.h"
#include "Platform/Workspace/DesktopApplications.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/ProcRunningApplications.h"
#include "SystemAudio/SystemAudio.h"

#include <QFile>
#include <QPointer>
#include <QStorageInfo>

namespace orvel {

namespace {

const QString procRoot = QStringLiteral("/proc");

// The desktop's installed applications, shared by every reading of them.
desktopapplications::InstalledApplicationIndex& applicationIndex() {
    static desktopapplications::InstalledApplicationIndex index;
    return index;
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

TriggerProbeReaders TriggerProbeReaders::system() {
    TriggerProbeReaders readers;
    readers.displays = [] { return readRandROutputs(); };
    readers.processorTicks = &readMachineTicks;
    readers.idleSeconds = [] { return readX11IdleSeconds(); };
    readers.wifiNetwork = [source = WifiNetworkSource::system()] {
        return source->currentNetwork();
    };
    readers.isAudioOutputActive = [] {
        return SystemVolume::isOutputActive(AudioDevices::system());
    };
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
        const auto directories = desktopentries::XdgDirectories::fromEnvironment();
        const QStringList ids = desktopapplications::runningApplicationIDs(
            applicationIndex().installed(directories).applications, procRoot, directories.path,
            ProcRunningApplications::x11Windows());
        return QSet<QString>(ids.cbegin(), ids.cend());
    };
    readers.frontmostApp = []() -> std::optional<QString> {
        const auto window = desktopapplications::activeX11Window();
        if (!window) {
            return std::nullopt;
        }
        const auto directories = desktopentries::XdgDirectories::fromEnvironment();
        return desktopapplications::applicationOfWindow(
            applicationIndex().installed(directories).applications, *window, procRoot,
            directories.path);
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
