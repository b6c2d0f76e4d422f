/*
 * Joins one result with one caller, whichever comes first: an early caller is held in m_waiting,
 * an early result in m_kept, and the completion is posted to the scheduler.
 */
#include "CalendarProviders/RedirectWait.h"

#include "OrvelBase/Scheduler.h"

#include <utility>

namespace orvel {

void RedirectWait::wait(RedirectListener::CallbackCompletion completion) {
    if (m_kept) {
        Result result = std::move(*m_kept);
        m_kept.reset();
        m_scheduler.post([completion = std::move(completion), result] { completion(result); });
        return;
    }
    m_waiting = std::move(completion);
}

void RedirectWait::finish(Result result) {
    if (m_isFinished) {
        return;
    }
    m_isFinished = true;
    if (auto completion = std::exchange(m_waiting, nullptr)) {
        m_scheduler.post([completion = std::move(completion), result = std::move(result)] {
            completion(result);
        });
        return;
    }
    m_kept = std::move(result);
}

// Leaves the wait unfinished, so a result that comes afterwards is kept for the next wait().
RedirectListener::CallbackCompletion RedirectWait::takeWaiting() {
    return std::exchange(m_waiting, nullptr);
}

} // namespace orvel
