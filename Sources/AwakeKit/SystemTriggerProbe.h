#pragma once

#include "AwakeKit/TriggerEnvironmentReader.h"
#include "Platform/PowerSources/PowerSources.h"
#include "Platform/Screens/RandRDisplays.h"
#include "Platform/SystemStats/ProcessorStats.h"
#include "Platform/Workspace/ApplicationIdentity.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class BluetoothDevices;
class ScreenLockObservation;
class ScreenLockSource;
class WifiNetworkSource;

// One running application the desktop has an entry for.
struct RunningDesktopApplication {
    QString name;
    // The desktop entry id.
    QString bundle;

    friend bool operator==(const RunningDesktopApplication&,
                           const RunningDesktopApplication&) = default;
};

// The running applications that have a desktop entry shown in menus and a name, once each, in
// the order their first process appears under /proc. May block briefly (reads /proc and the
// desktop entries); callable from any thread.
[[nodiscard]] QList<RunningDesktopApplication> runningApplicationsForSessions();

namespace triggerprobe {

// Every application the XDG folders hold an entry for (the first folder that has an id wins),
// and the names of those shown in menus by entry id.
struct InstalledApplications {
    QList<applicationidentity::Application> applications;
    QHash<QString, QString> names;
};
[[nodiscard]] InstalledApplications
installedApplications(const desktopentries::XdgDirectories& directories);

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

} // namespace triggerprobe

// Where each field of the system sample comes from. Every reader may be called on any thread;
// an empty one gives its neutral value.
struct TriggerProbeReaders {
    std::function<std::optional<QList<RandROutput>>()> displays;
    // The machine-wide /proc/stat counters.
    std::function<std::optional<CPUTicks>()> processorTicks;
    std::function<std::optional<double>()> idleSeconds;
    std::function<std::optional<QString>()> wifiNetwork;
    std::function<bool()> isAudioOutputActive;
    std::function<QSet<QString>()> mountedVolumes;
    std::function<QSet<QString>()> connectedBluetooth;
    // The desktop entry ids of the running applications, and of the one in front.
    std::function<QSet<QString>()> runningApps;
    std::function<std::optional<QString>()> frontmostApp;
    std::function<QSet<QString>()> runningProcesses;

    // The desktop's: RandR and the screen saver of the X server, /proc, NetworkManager, the
    // sound server, the mounted file systems, BlueZ, the desktop entries of the XDG folders and
    // the window manager's active window.
    [[nodiscard]] static TriggerProbeReaders system();
};

// The system's probe for the trigger environment reader. The power sources and the screen
// lock report to the interface thread, so their last reports are kept here (created on the
// interface thread) for the probe to read on its worker. The processor share is taken over the
// ticks counted since the previous sample, so that it follows the last seconds rather than the
// average since start-up. Samples may be taken on any thread, one at a time or several at once.
class SystemTriggerProbe final : public QObject {
    Q_OBJECT

public:
    // Null sources leave the power fields and the lock neutral.
    SystemTriggerProbe(TriggerProbeReaders readers, std::shared_ptr<PowerSources> power,
                       ScreenLockSource* screenLock, QObject* parent = nullptr);
    ~SystemTriggerProbe() override;

    // The desktop's sources.
    [[nodiscard]] static std::shared_ptr<SystemTriggerProbe> system();

    [[nodiscard]] TriggerEnvironment sample(EnvironmentNeeds needs);

    // A probe closure that keeps this object alive.
    [[nodiscard]] static TriggerProbe probe(std::shared_ptr<SystemTriggerProbe> probe);

private:
    TriggerProbeReaders m_readers;
    std::shared_ptr<PowerSources> m_power;
    std::unique_ptr<ScreenLockObservation> m_lockObservation;

    std::mutex m_mutex;
    std::optional<PowerSourcesInfo> m_powerInfo;
    bool m_isScreenLocked = false;
    std::optional<CPUTicks> m_previousTicks;
};

} // namespace orvel
