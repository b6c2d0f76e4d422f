#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/ManualScheduler.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace orvel::testsupport {

// Background jobs held until the test runs them, so that the test decides when they run, in
// which order and how many are in flight together. Pass `executor()` where the code under test
// takes its background executor. A job runs on the test's thread, or with `RunOn::ownThread` on
// a thread of the jobs' own (the same one for every job, as a lane bound to one thread has) that
// the test waits for, for work that must not run on the interface thread.
class HeldJobs final {
public:
    enum class RunOn { testThread, ownThread };

    explicit HeldJobs(RunOn runOn = RunOn::testThread)
        : m_runOn(runOn) {
        if (m_runOn == RunOn::ownThread) {
            m_worker = std::thread([this] { serve(); });
        }
    }
    ~HeldJobs() {
        if (m_worker.joinable()) {
            {
                const std::lock_guard lock(m_mutex);
                m_stopping = true;
            }
            m_wake.notify_all();
            m_worker.join();
        }
    }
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
    void run(std::function<void()> job) {
        if (m_runOn == RunOn::testThread) {
            job();
            return;
        }
        std::unique_lock lock(m_mutex);
        m_handed = std::move(job);
        m_busy = true;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return !m_busy; });
    }
    // The worker's loop: runs each job handed to it, then says it is done.
    void serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_busy || m_stopping; });
            if (!m_busy) {
                return;
            }
            std::function<void()> job = std::exchange(m_handed, nullptr);
            lock.unlock();
            job();
            // What the job held goes before the test goes on.
            job = nullptr;
            lock.lock();
            m_busy = false;
            m_wake.notify_all();
        }
    }

    RunOn m_runOn;
    std::deque<std::function<void()>> m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_handed;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace orvel::testsupport
