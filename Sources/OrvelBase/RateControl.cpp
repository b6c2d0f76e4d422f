/*
 * Limits how often an action runs, either by holding one scheduled task or by comparing clock
 * readings on request.
 */
#include "OrvelBase/RateControl.h"

namespace orvel {

Debouncer::Debouncer(Scheduler& scheduler, TimeInterval delay, std::function<void()> action)
    : m_scheduler(scheduler)
    , m_delay(delay)
    , m_action(std::move(action)) {}

void Debouncer::request() {
    if (m_pending.isPending()) {
        return;
    }
    m_pending = m_scheduler.after(m_delay, [this] {
        m_pending = TaskHandle();
        if (m_action) {
            m_action();
        }
    });
}

Throttler::Throttler(Scheduler& scheduler, TimeInterval interval, std::function<void()> action)
    : m_scheduler(scheduler)
    , m_interval(interval)
    , m_action(std::move(action)) {}

bool Throttler::request() {
    const TimeInterval now = m_scheduler.monotonicNow();
    // With an interval of 2 and a last run at 10, a request at 11 is dropped and one at 12 runs.
    if (m_lastRun && now - *m_lastRun < m_interval) {
        return false;
    }
    m_lastRun = now;
    if (m_action) {
        m_action();
    }
    return true;
}

} // namespace orvel
