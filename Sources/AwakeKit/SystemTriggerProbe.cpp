/*
 * Builds one snapshot of the machine's state, starting from the neutral environment and
 * overwriting the fields whose reader is set and, for the costly ones, whose need is asked for.
 * Power and lock state arrive through callbacks set up in the constructor and are copied out under
 * the mutex, while the other fields come from readers called during the sample, outside the lock.
 * The same mutex guards the tick counters carried from one sample to the next.
 */
#include "AwakeKit/SystemTriggerProbe.h"

#include "AwakeKit/TriggerProbeReadings.h"
#include "Platform/ScreenLock/ScreenLockSource.h"

#include <QPointer>

namespace orvel {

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
        // Without this direct call the power fields would stay neutral until the first `changed`.
        keep();
    }
    if (screenLock != nullptr) {
        m_lockObservation = screenLock->observe([this](bool locked) {
            const std::lock_guard lock(m_mutex);
            m_isScreenLocked = locked;
        });
        // The query holds a QPointer, so an answer that comes after the probe is destroyed is
        // ignored. An empty answer leaves the flag as it was.
        QPointer<SystemTriggerProbe> self(this);
        screenLock->queryLocked([self](std::optional<bool> locked) {
            if (self && locked) {
                const std::lock_guard lock(self->m_mutex);
                self->m_isScreenLocked = *locked;
            }
        });
    }
}

// Defined here because the header only forward-declares ScreenLockObservation, and the unique_ptr
// needs the complete type to delete it.
SystemTriggerProbe::~SystemTriggerProbe() = default;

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
            // Comparing and replacing under one lock keeps two samples taken at once from
            // measuring from the same earlier reading.
            const std::lock_guard lock(m_mutex);
            environment.cpuUsage = triggerprobe::busyFraction(m_previousTicks, *ticks);
            m_previousTicks = *ticks;
        }
    }
    if (r.idleSeconds) {
        environment.systemIdle = r.idleSeconds().value_or(0.0);
    }
    // With needs 5 (wifi 1 and audio 4) this reader and the audio one run, while
    // connectedBluetooth and runningProcesses stay neutral.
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
