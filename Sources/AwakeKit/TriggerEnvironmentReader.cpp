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
    , m_mailbox(std::make_shared<Mailbox>()) {
    m_mailbox->reader = this;
    if (!m_runInBackground) {
        m_runInBackground = [](std::function<void()> job) {
            QThreadPool::globalInstance()->start(std::move(job));
        };
    }
}

TriggerEnvironmentReader::~TriggerEnvironmentReader() {
    const std::lock_guard lock(m_mailbox->mutex);
    m_mailbox->reader = nullptr;
}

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
    m_runInBackground([probe = m_probe, needs = m_needs, mailbox = m_mailbox, generation] {
        TriggerEnvironment sample = probe(needs);
        const std::lock_guard lock(mailbox->mutex);
        if (mailbox->reader == nullptr) {
            return;
        }
        // The reader, and the scheduler it was given (which outlives it), exist while the
        // mailbox is held; the hand-over runs later on the scheduler's thread.
        mailbox->reader->m_scheduler.post(
            [mailbox, generation, sample = std::move(sample)]() mutable {
                TriggerEnvironmentReader* reader = nullptr;
                {
                    const std::lock_guard lock(mailbox->mutex);
                    reader = mailbox->reader;
                }
                // The scheduler's thread is the reader's own: it cannot go in between.
                if (reader != nullptr) {
                    reader->receive(generation, std::move(sample));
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
