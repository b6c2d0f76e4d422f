#pragma once

#include "OrvelBase/Scheduler.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace orvel {

// When a task that may run from `earliest` up to `tolerance` later is run, on the monotonic clock
// in nanoseconds: the next multiple of the coarsest power-of-two number of milliseconds that the
// tolerance allows, so that tasks due close together with like tolerances land on the same
// instant and share one wake-up. Never before `earliest`, never after `earliest + tolerance`; a
// tolerance below one millisecond leaves `earliest` as it is.
[[nodiscard]] std::chrono::nanoseconds coalescedDeadline(std::chrono::nanoseconds earliest,
                                                         std::chrono::nanoseconds tolerance);

// The application's scheduler: runs on the Qt event loop of the thread that created it. Deadlines
// are kept on CLOCK_BOOTTIME through timerfd, so time spent suspended counts towards a delay (a
// meeting countdown must not pause while the lid is closed). Tasks whose tolerance brings them to
// the same deadline share one wake-up and run one after the other in scheduling order; one timer
// per scheduler, armed at the earliest deadline, serves every task.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    [[nodiscard]] TimeInterval monotonicNow() const override;
    [[nodiscard]] TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                      std::function<void()> work) override;
    void post(std::function<void()> work) override;

    // How often a timer of this scheduler has woken the event loop (zero delays not counted).
    [[nodiscard]] std::uint64_t wakeUpCount() const;

    // The process-wide scheduler of the interface thread, created on first use.
    static QtScheduler& shared();

    struct Private;

private:
    std::shared_ptr<Private> d;
};

} // namespace orvel
