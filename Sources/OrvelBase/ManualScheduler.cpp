/*
 * Runs timed work on a clock that moves only when told to. Tasks wait in a map ordered by
 * deadline, then by sequence number, so its first entry is the next to run. Posted work waits in a
 * queue of its own, the only state under the mutex, so scheduling and advancing belong to one
 * thread. The queue is emptied before the first due task and after each task.
 */
#include "OrvelBase/ManualScheduler.h"

#include <cmath>

namespace orvel {

ManualScheduler::ManualScheduler(TimeInterval start)
    : m_now(std::isfinite(start) ? start : 0) {}

TaskHandle ManualScheduler::schedule(TimeInterval delay, TimeInterval tolerance,
                                     std::function<void()> work) {
    auto state = std::make_shared<detail::TaskState>();
    state->work = std::move(work);
    const TimeInterval deadline = m_now + sanitizedDelay(delay);
    const TimeInterval cleanTolerance = std::isfinite(tolerance) && tolerance > 0 ? tolerance : 0;
    // A task whose deadline is not finite is not queued; the caller still gets a handle, but the
    // work will not run.
    if (std::isfinite(deadline)) {
        m_tasks.emplace(Key{deadline, m_sequence++}, Entry{state, cleanTolerance});
    }
    return TaskHandle(std::move(state));
}

void ManualScheduler::post(std::function<void()> work) {
    std::lock_guard lock(m_postedMutex);
    m_posted.push_back(std::move(work));
}

void ManualScheduler::runPosted() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_postedMutex);
            if (m_posted.empty()) {
                return;
            }
            // Moved out so that the work runs without the lock and may itself post.
            work = std::move(m_posted.front());
            m_posted.pop_front();
        }
        if (work) {
            work();
        }
    }
}

void ManualScheduler::runDueUntil(TimeInterval until) {
    runPosted();
    for (;;) {
        prune();
        if (m_tasks.empty() || m_tasks.begin()->first.first > until) {
            break;
        }
        // Taken out of the map before it runs, so its work may schedule more. Advancing from 0 to
        // 10 runs a task due at 3 with the clock at 3, and one it adds for 7 runs in the same
        // call.
        auto node = m_tasks.extract(m_tasks.begin());
        m_now = std::max(m_now, node.key().first);
        auto state = node.mapped().state;
        state->finished = true;
        auto work = std::move(state->work);
        state->onCancel = nullptr;
        if (work) {
            work();
        }
        runPosted();
    }
}

void ManualScheduler::advance(TimeInterval seconds) {
    if (std::isnan(seconds) || seconds < 0) {
        seconds = 0;
    }
    const TimeInterval target = m_now + seconds;
    runDueUntil(target);
    // After an infinite advance the clock stays at the last deadline reached.
    if (std::isfinite(target)) {
        m_now = std::max(m_now, target);
    }
}

bool ManualScheduler::advanceToNext() {
    prune();
    if (m_tasks.empty()) {
        runPosted();
        return false;
    }
    runDueUntil(m_tasks.begin()->first.first);
    return true;
}

void ManualScheduler::prune() {
    // Cancelled tasks stay in the map until this point; left there, they would make advanceToNext
    // stop at a deadline where nothing runs.
    std::erase_if(m_tasks, [](const auto& item) { return item.second.state->cancelled; });
}

std::vector<ManualScheduler::PendingTask> ManualScheduler::pendingTasks() const {
    std::vector<PendingTask> result;
    for (const auto& [key, entry] : m_tasks) {
        if (!entry.state->cancelled && !entry.state->finished) {
            result.push_back({key.first, entry.tolerance});
        }
    }
    return result;
}

} // namespace orvel
