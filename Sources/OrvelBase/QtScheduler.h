#pragma once

#include "OrvelBase/Scheduler.h"

namespace orvel {

// The application's scheduler: runs on the Qt event loop of the thread that created it. Deadlines
// are kept on CLOCK_BOOTTIME through timerfd, so time spent suspended counts towards a delay (a
// meeting countdown must not pause while the lid is closed).
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    [[nodiscard]] TimeInterval monotonicNow() const override;
    [[nodiscard]] TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                      std::function<void()> work) override;
    void post(std::function<void()> work) override;

    // The process-wide scheduler of the interface thread, created on first use.
    static QtScheduler& shared();
};

} // namespace orvel
