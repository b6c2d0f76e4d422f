#pragma once

#include "AwakeKit/TriggerEnvironmentReader.h"
#include "Platform/PowerSources/PowerSources.h"
#include "Platform/Screens/RandRDisplays.h"
#include "Platform/SystemStats/ProcessorStats.h"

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
