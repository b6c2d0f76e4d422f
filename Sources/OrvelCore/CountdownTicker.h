#pragma once

#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <functional>
#include <memory>

namespace orvel {

// Wakes its owner on the boundaries where the countdown's text can change: every second while
// the remaining time is within the seconds threshold, otherwise every whole minute, and every
// 60 s when nothing is followed. Main thread only; at most one loop runs per ticker, and
// destroying the ticker ends its loop.
class CountdownTicker final {
public:
    using Clock = std::function<Date()>;

    // `now` may be called from any thread. The scheduler must outlive the ticker.
    CountdownTicker(Scheduler& scheduler, Clock now);
    ~CountdownTicker();
    CountdownTicker(const CountdownTicker&) = delete;
    CountdownTicker& operator=(const CountdownTicker&) = delete;

    // Replaces any running loop. `remaining` is asked afresh on every pass, so the loop switches
    // between minute and second ticks by itself. There is no tick at start.
    void start(std::function<TimeInterval()> remaining, TimeInterval secondsThreshold,
               std::function<void()> onTick);
    // Ticks once at once, then starts; for moments when the wall clock may have jumped.
    void resynchronize(std::function<TimeInterval()> remaining, TimeInterval secondsThreshold,
                       std::function<void()> onTick);
    // After this returns, the old loop never ticks again.
    void stop();

    [[nodiscard]] bool isRunning() const { return m_task.isPending(); }

private:
    struct Loop {
        std::function<TimeInterval()> remaining;
        TimeInterval secondsThreshold = 0;
        std::function<void()> onTick;
    };

    void scheduleNextPass();
    void runPass(const std::weak_ptr<Loop>& loop);

    Scheduler& m_scheduler;
    Clock m_now;
    // Owned here only; a pass that finds it gone (stopped, replaced or destroyed) ends.
    std::shared_ptr<Loop> m_loop;
    TaskHandle m_task;
};

// The sleep of one pass for a wake-up date w: w − now, or 60 s where that is not a positive
// finite number (no boundary, or instants too large to tell apart).
[[nodiscard]] TimeInterval countdownSleep(Date now, TimeInterval remaining,
                                          TimeInterval secondsThreshold);
// One tenth of a sleep, truncated to whole milliseconds.
[[nodiscard]] TimeInterval countdownTolerance(TimeInterval sleep);

} // namespace orvel
