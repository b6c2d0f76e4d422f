#include "AwakeKit/TriggerEnvironmentReader.h"

#include <QThreadPool>

namespace orvel {

TriggerEnvironment neutralTriggerEnvironment() {
    TriggerEnvironment environment;
    environment.batteryPercent = 100;
    return environment;
}

TriggerEnvironmentReader::TriggerEnvironmentReader(Scheduler& scheduler, TriggerProbe probe,
                                                   BackgroundRunner runInBackground,
                                                   QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_probe(std::move(probe))
    , m_runInBackground(std::move(runInBackground))
    , m_current(neutralTriggerEnvironment())
    , m_self(std::make_shared<TriggerEnvironmentReader*>(this)) {
    if (!m_runInBackground) {
        m_runInBackground = [](std::function<void()> job) {
            QThreadPool::globalInstance()->start(std::move(job));
        };
    }
}

TriggerEnvironmentReader::~TriggerEnvironmentReader() = default;

void TriggerEnvironmentReader::start() {
    stop();
    m_polling = true;
    poll();
}

void TriggerEnvironmentReader::stop() {
    m_polling = false;
    ++m_generation;
    m_wait.cancel();
}

void TriggerEnvironmentReader::poll() {
    const std::uint64_t generation = m_generation;
    std::weak_ptr<TriggerEnvironmentReader*> reader = m_self;
    Scheduler* scheduler = &m_scheduler;
    m_runInBackground([probe = m_probe, needs = m_needs, reader, scheduler, generation] {
        TriggerEnvironment sample = probe(needs);
        scheduler->post([reader, generation, sample = std::move(sample)]() mutable {
            if (const auto self = reader.lock()) {
                (*self)->receive(generation, std::move(sample));
            }
        });
    });
}

void TriggerEnvironmentReader::receive(std::uint64_t generation, TriggerEnvironment sample) {
    if (!m_polling || generation != m_generation) {
        return;
    }
    const bool first = !m_hasSample;
    m_hasSample = true;
    if (first || !(sample == m_current)) {
        m_current = std::move(sample);
        emit currentChanged();
    }
    if (m_polling && generation == m_generation) {
        m_wait = m_scheduler.after(m_pollInterval, [this] { poll(); });
    }
}

} // namespace orvel
