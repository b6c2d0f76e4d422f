#pragma once

#include "OrvelBase/Scheduler.h"
#include "OrvelCore/AwakeTrigger.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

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
// Runs a job away from the interface thread.
using BackgroundRunner = std::function<void(std::function<void()> job)>;

// Samples the machine's state for the keep-awake triggers: one sample at once when polling
// starts, then one `pollInterval` after each sample arrived. The probe runs on the background
// runner (the global thread pool unless one is given) and its sample comes back through the
// scheduler; one loop never runs two probes at once, and the sample of a probe whose loop was
// stopped or restarted meanwhile is dropped. Interface thread only.
class TriggerEnvironmentReader final : public QObject {
    Q_OBJECT

public:
    explicit TriggerEnvironmentReader(Scheduler& scheduler, TriggerProbe probe,
                                      BackgroundRunner runInBackground = {},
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
    void receive(std::uint64_t generation, TriggerEnvironment sample);

    Scheduler& m_scheduler;
    TriggerProbe m_probe;
    BackgroundRunner m_runInBackground;
    TriggerEnvironment m_current;
    bool m_hasSample = false;
    EnvironmentNeeds m_needs;
    TimeInterval m_pollInterval = 5;
    bool m_polling = false;
    // Tells a late sample which loop it belongs to.
    std::uint64_t m_generation = 0;
    TaskHandle m_wait;
    // Where a sample taken in the background is handed over: the reader while it lives. The
    // reader clears it under the mutex when it goes, so a sample that finishes afterwards is
    // dropped and never reaches a scheduler that may be gone too.
    struct Mailbox {
        std::mutex mutex;
        TriggerEnvironmentReader* reader = nullptr; // guarded by mutex
    };
    std::shared_ptr<Mailbox> m_mailbox;
};

} // namespace orvel
