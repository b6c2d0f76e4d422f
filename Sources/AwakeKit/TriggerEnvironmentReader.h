#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/AwakeTrigger.h"

#include <QObject>

#include <functional>
#include <memory>

namespace orvel {

// The costly readings a sample takes only when some enabled trigger needs them; without its
// member the field keeps its neutral value (none, false or empty).
struct EnvironmentNeeds {
    static constexpr int wifi = 1;      // wifiNetwork
    static constexpr int bluetooth = 2; // connectedBluetooth
    static constexpr int audio = 4;     // isAudioOutputActive
    static constexpr int processes = 8; // runningProcesses

    int rawValue = 0;

    [[nodiscard]] bool contains(int member) const { return (rawValue & member) == member; }
    void insert(int member) { rawValue |= member; }
    [[nodiscard]] bool isEmpty() const { return rawValue == 0; }

    friend bool operator==(const EnvironmentNeeds&, const EnvironmentNeeds&) = default;
};

// What the environment holds before the first sample: no external display, not on power, the
// battery full, nothing idle, busy, joined, playing, mounted, connected or running.
[[nodiscard]] TriggerEnvironment neutralTriggerEnvironment();

// Takes one sample. Runs away from the interface thread, receives the needs as a value and
// returns the sample as a value.
using TriggerProbe = std::function<TriggerEnvironment(EnvironmentNeeds needs)>;

// Samples the machine's state for the keep-awake triggers: one sample at once when polling
// starts, then one `pollInterval` after each sample arrived. The probe runs on the background
// executor (the process's pool unless one is given) and its sample comes back through the
// scheduler; one loop never runs two probes at once, and the sample of a probe whose loop was
// stopped or restarted meanwhile is dropped. Interface thread only.
class TriggerEnvironmentReader final : public QObject {
    Q_OBJECT

public:
    explicit TriggerEnvironmentReader(Scheduler& scheduler, TriggerProbe probe,
                                      BackgroundExecutor runInBackground = {},
                                      QObject* parent = nullptr);
    ~TriggerEnvironmentReader() override;

    // Restarts the poll loop (a sample at once).
    void start();
    // Ends the poll loop; `current` keeps its last value.
    void stop();
    [[nodiscard]] bool isPolling() const { return m_polling; }

    // The last sample, or the neutral environment before the first.
    [[nodiscard]] const TriggerEnvironment& current() const { return m_current; }
    // Whether `current` is a real sample yet. The neutral environment is a placeholder: a
    // battery read as full and a user read as busy would make triggers fire that nothing in the
    // machine's state asked for.
    [[nodiscard]] bool hasSample() const { return m_hasSample; }

    // Read at the start of every poll.
    [[nodiscard]] EnvironmentNeeds needs() const { return m_needs; }
    void setNeeds(EnvironmentNeeds needs) { m_needs = needs; }

    // Read before every wait (5 s).
    [[nodiscard]] TimeInterval pollInterval() const { return m_pollInterval; }
    void setPollInterval(TimeInterval interval) { m_pollInterval = interval; }

signals:
    // The sample differs from the last one in some field, or is the first sample.
    void currentChanged();

private:
    void poll();
    void receive(TriggerEnvironment sample);

    Scheduler& m_scheduler;
    TriggerProbe m_probe;
    TriggerEnvironment m_current;
    bool m_hasSample = false;
    EnvironmentNeeds m_needs;
    TimeInterval m_pollInterval = 5;
    bool m_polling = false;
    TaskHandle m_wait;
    // Takes the samples; each loop is a generation of its own, so a late sample of a stopped
    // loop is dropped, and one that ends after the reader is gone reaches nothing.
    BackgroundRunner m_background;
};

} // namespace orvel
