/*
 * Fills two tables of callables that read the machine's state, one for the trigger probe and one
 * for the desktop's lists of names to choose from. Building a table obtains the shared sources;
 * the readings are taken when an entry is called. Idle time on Wayland is the exception that needs
 * preparation: its source arrives later through a callback and is published in a shared atomic
 * pointer, while watchIdleThresholds() hands that source the limits the enabled triggers use.
 */
#include "App/SystemTriggerReaders.h"

#include "AwakeKit/TriggerProbeReadings.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/Bluetooth/BluetoothDevices.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/Network/WifiNetworkSource.h"
#include "Platform/PowerSources/PowerSources.h"
#include "Platform/ScreenLock/ScreenLockSource.h"
#include "Platform/Screens/DesktopIdleTime.h"
#include "Platform/Screens/RandRDisplays.h"
#include "Platform/Screens/X11IdleTime.h"
#include "Platform/SystemStats/ProcessorStats.h"
#include "Platform/Wayland/WaylandIdleTime.h"
#include "Platform/Workspace/DesktopApplications.h"
#include "Platform/Workspace/DesktopEntries.h"
#include "Platform/Workspace/ProcRunningApplications.h"
#include "SystemAudio/SystemAudio.h"

#include <QCoreApplication>
#include <QFile>
#include <QStorageInfo>

#include <atomic>
#include <memory>

#include <unistd.h>

namespace orvel {

namespace {

const QString procRoot = QStringLiteral("/proc");

// The desktop's installed applications, shared by every reading of them.
desktopapplications::InstalledApplicationIndex& applicationIndex() {
    // Built on the first reading; C++ makes this initialisation happen once even if two threads
    // arrive together.
    static desktopapplications::InstalledApplicationIndex index;
    return index;
}

// An unreadable or unparsable file gives no value rather than zero ticks, so a failed reading
// cannot pass for a measurement.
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

TriggerProbeReaders systemTriggerProbeReaders() {
    TriggerProbeReaders readers;
    readers.displays = [] { return readRandROutputs(); };
    readers.processorTicks = &readMachineTicks;
    // In a Wayland session X11 sees only the input of X11 windows (and XWayland counts no idle
    // time): the compositor's notifications come first there, once its connection is open (off
    // the interface thread), then the desktop's count.
    auto wayland = std::make_shared<std::atomic<WaylandIdleTime*>>(nullptr);
    // The callback and the reader below each hold the shared pointer, so the atomic outlives this
    // function. Until the callback stores a source, or if it is given null, the reader uses its
    // fallbacks.
    if (DesktopSession::current().isWayland()) {
        WaylandIdleTime::whenSessionReady(
            QCoreApplication::instance(),
            [wayland](WaylandIdleTime* idle) { wayland->store(idle); });
    }
    readers.idleSeconds = [wayland]() -> std::optional<double> {
        // Once a Wayland source is present its answer is final. Before that, a Wayland session
        // tries the desktop's count and then X11, while any other session goes straight to X11.
        if (WaylandIdleTime* idle = wayland->load()) {
            return idle->idleSeconds();
        }
        if (DesktopSession::current().isWayland()) {
            if (const std::optional<double> desktop =
                    readDesktopIdleSeconds(QDBusConnection::sessionBus())) {
                return desktop;
            }
        }
        return readX11IdleSeconds();
    };
    readers.wifiNetwork = [source = WifiNetworkSource::system()] {
        return source->currentNetwork();
    };
    readers.isAudioOutputActive = [] {
        return SystemVolume::isOutputActive(AudioDevices::system());
    };
    readers.mountedVolumes = [] {
        QList<triggerprobe::MountedVolume> volumes;
        for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
            // Only invalid entries are dropped here. A volume that is not ready is passed on with
            // its flag, for visibleVolumeNames to deal with.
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
        // Read anew on each call and used for both the index and the matching, so that the two
        // work from the same directories.
        const auto directories = desktopentries::XdgDirectories::fromEnvironment();
        const QStringList ids = desktopapplications::runningApplicationIDs(
            applicationIndex().installed(directories).applications, procRoot, directories.path,
            ProcRunningApplications::x11Windows());
        // The set merges repeated ids, so an application listed twice counts once.
        return QSet<QString>(ids.cbegin(), ids.cend());
    };
    readers.frontmostApp = []() -> std::optional<QString> {
        const auto window = desktopapplications::activeX11Window();
        // Without an active X11 window there is no value, which differs from an empty name.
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

std::shared_ptr<SystemTriggerProbe> makeSystemTriggerProbe() {
    return std::make_shared<SystemTriggerProbe>(systemTriggerProbeReaders(), PowerSources::system(),
                                                &ScreenLockSource::system());
}

// Collects the idle limits of enabled triggers: with 60 and 300 seconds enabled and 120 disabled,
// the list is 60, 300. Repeated values stay in it. With no such condition an empty list is still
// sent, so limits from an earlier call are not simply left unmentioned. Outside Wayland nothing is
// needed, since the idle reader there asks X11 directly.
void watchIdleThresholds(const QList<AwakeTrigger>& triggers) {
    if (!DesktopSession::current().isWayland()) {
        return;
    }
    QList<double> seconds;
    for (const AwakeTrigger& trigger : triggers) {
        if (!trigger.isEnabled) {
            continue;
        }
        for (const AwakeCondition& condition : trigger.conditions) {
            // Null for every other kind of condition, which is then skipped.
            if (const auto* idle =
                    std::get_if<AwakeCondition::SystemIdleAtMost>(&condition.value)) {
                seconds.append(idle->seconds);
            }
        }
    }
    // Set once the session's connection is open; a later call's set comes after this one.
    WaylandIdleTime::whenSessionReady(QCoreApplication::instance(),
                                      [seconds](WaylandIdleTime* idle) {
                                          // The list was captured by value, since this may run
                                          // after the function has returned. With a null source
                                          // there is nothing to set.
                                          if (idle != nullptr) {
                                              idle->setThresholds(seconds);
                                          }
                                      });
}

TriggerSystemReaders desktopTriggerSystemReaders() {
    TriggerSystemReaders readers;
    readers.mountedVolumeNames = [] { return mountedVolumeNames(); };
    readers.runningApplications = [] { return runningDesktopApplications(); };
    readers.installedApplications = [] { return installedDesktopApplications(); };
    readers.runningProcessNames = [] { return userProcessNames(procRoot, ::getuid()); };
    // The same readers the trigger environment is sampled with, so stored names match.
    readers.displays = [] {
        QStringList names;
        // A failed reading becomes an empty list here, whereas the probe's reader passes the
        // missing value on.
        for (const RandROutput& output : readRandROutputs().value_or(QList<RandROutput>{})) {
            // In RandR an output without a CRTC (0) is not showing a picture, so a connected but
            // switched-off display is left out.
            if (output.crtc != 0) {
                names.append(output.name);
            }
        }
        return names;
    };
    readers.currentWifiNetwork = [source = WifiNetworkSource::system()] {
        return source->currentNetwork();
    };
    readers.connectedBluetoothNames = [devices = BluetoothDevices::system()] {
        // Kept in a local so that begin and end come from the same set. A QSet has no defined
        // order, so the order of the returned names can vary.
        const QSet<QString> names = devices->connectedDeviceNames();
        return QStringList(names.begin(), names.end());
    };
    return readers;
}

} // namespace orvel
