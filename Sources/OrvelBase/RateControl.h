#pragma once

#include "OrvelBase/Scheduler.h"

#include <functional>
#include <optional>
#include <vector>

namespace orvel {

// Coalesces a burst of requests into one run of the action, `delay` seconds after the first
// request of the burst. Requests while one run is pending are absorbed (the delay is not
// extended); the pending marker clears just before the action runs, so a request made by or
// during the action starts a new burst. Destroying the debouncer cancels a pending run.
class Debouncer final {
public:
    Debouncer(Scheduler& scheduler, TimeInterval delay, std::function<void()> action);

    void request();
    void cancel() { m_pending.cancel(); }
    [[nodiscard]] bool isPending() const { return m_pending.isPending(); }

private:
    Scheduler& m_scheduler;
    TimeInterval m_delay;
    std::function<void()> m_action;
    TaskHandle m_pending;
};

// Runs the action at once on a request unless it ran less than `interval` seconds ago; requests
// inside the interval are dropped.
class Throttler final {
public:
    Throttler(Scheduler& scheduler, TimeInterval interval, std::function<void()> action);

    // Returns true when the action ran.
    bool request();
    void reset() { m_lastRun.reset(); }

private:
    Scheduler& m_scheduler;
    TimeInterval m_interval;
    std::function<void()> m_action;
    std::optional<TimeInterval> m_lastRun;
};

// Lets concurrent callers share one asynchronous task: the first call starts the work, later
// calls made before it completes only add their completion; all completions receive the one
// result, in call order.
template <typename Result> class SingleFlight final {
public:
    using Completion = std::function<void(const Result&)>;
    using Work = std::function<void(std::function<void(Result)> finish)>;

    // Returns true when this call started the work.
    bool run(const Work& work, Completion completion) {
        m_waiting.push_back(std::move(completion));
        if (m_inFlight) {
            return false;
        }
        m_inFlight = true;
        ++m_generation;
        const auto generation = m_generation;
        work([this, generation](Result result) { finish(generation, std::move(result)); });
        return true;
    }

    [[nodiscard]] bool isInFlight() const { return m_inFlight; }

    // Forgets the running work: its result, when it comes, is dropped; waiting callers are not
    // called.
    void cancel() {
        m_inFlight = false;
        m_waiting.clear();
        ++m_generation;
    }

private:
    void finish(unsigned long long generation, Result result) {
        if (generation != m_generation || !m_inFlight) {
            return;
        }
        m_inFlight = false;
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& completion : waiting) {
            if (completion) {
                completion(result);
            }
        }
    }

    bool m_inFlight = false;
    unsigned long long m_generation = 0;
    std::vector<Completion> m_waiting;
};

} // namespace orvel
