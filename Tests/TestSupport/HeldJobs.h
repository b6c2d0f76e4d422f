#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/ManualScheduler.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

namespace orvel::testsupport {

// Background jobs held until the test runs them, so that the test decides when they run, in
// which order and how many are in flight together. Pass `executor()` where the code under test
// takes its background executor. A job runs on the test's thread, or with `RunOn::ownThread` on
// a thread of its own that the test waits for, for work that must not run on the interface
// thread.
class HeldJobs final {
public:
    enum class RunOn { testThread, ownThread };

    explicit HeldJobs(RunOn runOn = RunOn::testThread)
        : m_runOn(runOn) {}
    HeldJobs(const HeldJobs&) = delete;
    HeldJobs& operator=(const HeldJobs&) = delete;

    [[nodiscard]] BackgroundExecutor executor() {
        return [this](std::function<void()> job) { m_jobs.push_back(std::move(job)); };
    }
    [[nodiscard]] std::size_t pending() const { return m_jobs.size(); }

    // Runs the oldest (or the newest) job held.
    void runOldest() {
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        run(std::move(job));
    }
    void runNewest() {
        std::function<void()> job = std::move(m_jobs.back());
        m_jobs.pop_back();
        run(std::move(job));
    }
    // Runs the held jobs, also those they start.
    void runAll() {
        while (!m_jobs.empty()) {
            runOldest();
        }
    }
    // Runs the work posted so far, then every job and the answers they post, and what those
    // start, until nothing is left.
    void settle(ManualScheduler& scheduler) {
        scheduler.runPosted();
        while (!m_jobs.empty()) {
            runAll();
            scheduler.runPosted();
        }
    }

private:
    void run(std::function<void()> job) const {
        if (m_runOn == RunOn::ownThread) {
            std::thread(std::move(job)).join();
        } else {
            job();
        }
    }

    RunOn m_runOn;
    std::deque<std::function<void()>> m_jobs;
};

} // namespace orvel::testsupport
