/*
 * Drives the poll loop: poll() hands the probe to the background runner, and receive() stores the
 * sample, announces a change and schedules the next poll. The next wait is set only once a sample
 * has arrived, which keeps the probes of one loop from overlapping. stop() ends the loop at either
 * point, superseding a running probe and cancelling a pending wait.
 */
#include "AwakeKit/TriggerEnvironmentReader.h"

#include "OrvelBase/InterfaceThread.h"

namespace orvel {

TriggerEnvironment neutralTriggerEnvironment() {
    TriggerEnvironment environment;
    environment.batteryPercent = 100;
    return environment;
}

TriggerEnvironmentReader::TriggerEnvironmentReader(Scheduler& scheduler, TriggerProbe probe,
                                                   BackgroundExecutor runInBackground,
                                                   QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_probe(std::move(probe))
    , m_current(neutralTriggerEnvironment())
    , m_background(scheduler, std::move(runInBackground)) {
    assertInterfaceThread();
}

TriggerEnvironmentReader::~TriggerEnvironmentReader() = default;

void TriggerEnvironmentReader::start() {
    assertInterfaceThread();
    // Ending the old loop first means a second start() leaves one loop running, not two.
    stop();
    m_polling = true;
    poll();
}

void TriggerEnvironmentReader::stop() {
    assertInterfaceThread();
    m_polling = false;
    // A sample still being taken belongs to the loop that ends here: it is dropped.
    m_background.supersede();
    m_wait.cancel();
}

void TriggerEnvironmentReader::poll() {
    // Probe and needs are captured as copies, so setNeeds() during a running probe counts from the
    // next poll.
    m_background.run([probe = m_probe, needs = m_needs] { return probe(needs); },
                     [this](TriggerEnvironment sample) { receive(std::move(sample)); });
}

void TriggerEnvironmentReader::receive(TriggerEnvironment sample) {
    if (!m_polling) {
        return;
    }
    const bool first = !m_hasSample;
    m_hasSample = true;
    // Taken before the signal: after a handler calls start(), m_polling is true again and only the
    // generation tells that another loop has taken over.
    const std::uint64_t generation = m_background.generation();
    if (first || !(sample == m_current)) {
        m_current = std::move(sample);
        emit currentChanged();
    }
    // A handler of the change may have stopped or restarted the loop.
    if (m_polling && generation == m_background.generation()) {
        m_wait = m_scheduler.after(m_pollInterval, [this] { poll(); });
    }
}

} // namespace orvel
