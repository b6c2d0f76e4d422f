/*
 * Implements the handle that owns a scheduled task through state shared with the scheduler, whose
 * flags settle whether the work may still run.
 */
#include "OrvelBase/Scheduler.h"

#include <cmath>
#include <limits>

namespace orvel {

TaskHandle::TaskHandle(std::shared_ptr<detail::TaskState> state)
    : m_state(std::move(state)) {}

TaskHandle& TaskHandle::operator=(TaskHandle&& other) noexcept {
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

TaskHandle::~TaskHandle() {
    cancel();
}

void TaskHandle::cancel() {
    if (!m_state) {
        return;
    }
    // Emptying the handle first makes a nested cancel() do nothing, and the local pointer keeps
    // the state alive while onCancel runs.
    auto state = std::move(m_state);
    if (!state->finished && !state->cancelled) {
        state->cancelled = true;
        // Drop captured resources now rather than when the timer would have fired.
        state->work = nullptr;
        if (auto onCancel = std::move(state->onCancel)) {
            onCancel();
        }
    }
}

bool TaskHandle::isPending() const {
    return m_state && !m_state->cancelled && !m_state->finished;
}

bool TaskHandle::isCancelled() const {
    return m_state && m_state->cancelled;
}

TimeInterval sanitizedDelay(TimeInterval delay) {
    // NaN needs its own test, since `delay < 0` is false for it.
    if (std::isnan(delay) || delay < 0) {
        return 0;
    }
    return delay; // +infinity stays: the task never fires
}

} // namespace orvel
