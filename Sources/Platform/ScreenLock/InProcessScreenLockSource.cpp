/*
 * Keeps the lock state in memory, completing a query inside the call or parking it in m_held,
 * while changes reach observers directly.
 */
#include "Platform/ScreenLock/InProcessScreenLockSource.h"

#include <utility>

namespace orvel {

void InProcessScreenLockSource::queryLocked(std::function<void(std::optional<bool>)> completion) {
    ++m_queryCount;
    if (m_holdsQueries) {
        m_held.push_back(std::move(completion));
        return;
    }
    completion(m_answer);
}

std::unique_ptr<ScreenLockObservation>
InProcessScreenLockSource::observe(std::function<void(bool locked)> onChange) {
    return m_observers.add(std::move(onChange));
}

void InProcessScreenLockSource::setLocked(bool locked) {
    m_answer = locked;
    m_observers.notify(locked);
}

void InProcessScreenLockSource::answerHeldQueries(std::optional<bool> answer) {
    // The list is emptied before any completion runs, so a completion that queries again cannot
    // disturb the loop.
    auto held = std::exchange(m_held, {});
    for (auto& completion : held) {
        completion(answer);
    }
}

} // namespace orvel
