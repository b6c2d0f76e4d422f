#pragma once

#include "OrvelBase/Scheduler.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace orvel {

// A scheduler on virtual time for tests: nothing runs until the test advances the clock.
// Tasks fire exactly at their deadline (tolerance is recorded, not applied), in deadline order,
// ties in scheduling order. Work posted from other threads is queued and run by runPosted() or
// advance().
class ManualScheduler final : public Scheduler {
public:
    struct PendingTask {
        TimeInterval deadline;
        TimeInterval tolerance;
    };

    explicit ManualScheduler(TimeInterval start = 0);

    [[nodiscard]] TimeInterval monotonicNow() const override { return m_now; }
    [[nodiscard]] TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                      std::function<void()> work) override;
    void post(std::function<void()> work) override;

    // Moves virtual time forward by `seconds`, running every task that falls due on the way
    // (also those scheduled by tasks that ran), then posted work.
    void advance(TimeInterval seconds);
    // Advances to the next pending deadline and runs what is due there. False when none pends.
    bool advanceToNext();
    // Runs work posted so far (and work that it posts in turn).
    void runPosted();

    // Scheduled tasks not yet run nor cancelled, earliest first.
    [[nodiscard]] std::vector<PendingTask> pendingTasks() const;
    [[nodiscard]] std::size_t pendingCount() const { return pendingTasks().size(); }

private:
    struct Entry {
        std::shared_ptr<detail::TaskState> state;
        TimeInterval tolerance;
    };
    using Key = std::pair<TimeInterval, std::uint64_t>;

    void runDueUntil(TimeInterval until);
    void prune();

    TimeInterval m_now;
    std::uint64_t m_sequence = 0;
    std::map<Key, Entry> m_tasks;
    std::mutex m_postedMutex;
    std::deque<std::function<void()>> m_posted;
};

} // namespace orvel
