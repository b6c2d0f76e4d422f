#pragma once

#include "OrvelBase/Scheduler.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace orvel {

// Starts a job somewhere off the interface thread. Tests pass one that runs the job on a thread
// they control.
using BackgroundExecutor = std::function<void(std::function<void()>)>;

// The process's pool for short blocking jobs (probes, reads, encodes). Its threads are finished
// before the application object goes away, so no job is still running while static objects are
// destroyed.
[[nodiscard]] BackgroundExecutor backgroundPool();

// For work that lasts as long as something the user does (a recording, a recogniser's loop): each
// job gets a thread of its own from a pool without a useful limit, so that such work never holds
// back the short jobs of `backgroundPool`. The application object waits for these threads too,
// so the work must end by itself once its owner has asked it to stop.
[[nodiscard]] BackgroundExecutor longRunningPool();

// For jobs that fill what Qt keeps for each thread (its font engines and glyph caches, built
// anew on every thread that lays out text): each job's thread ends as soon as no job waits, and
// takes that storage with it, rather than holding it for as long as a pooled thread lives. The
// application object waits for these threads too.
[[nodiscard]] BackgroundExecutor expiringThreads();

// Runs the jobs it is given one at a time, in the order given, on `base` (the pool when empty).
// The queue is kept alive by the job that drains it, so whoever holds the executor may go away
// while jobs remain: they still run, in order.
[[nodiscard]] BackgroundExecutor serialBackgroundExecutor(BackgroundExecutor base = {});

namespace detail {
struct DeliveryState {
    std::mutex mutex;
    Scheduler* scheduler = nullptr; // null once the runner is gone
    std::atomic<std::uint64_t> generation{0};
};
} // namespace detail

// One run's claim on its runner: current until the runner supersedes it or goes away. Copyable
// and usable from any thread; work holds it to stop early and to hand results back.
class BackgroundTicket final {
public:
    BackgroundTicket() = default;

    // False once the run was superseded or its runner destroyed.
    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] std::uint64_t generation() const { return m_generation; }

    // Queues `work` on the runner's scheduler if the run is still current, and runs it there only
    // if it is still current then. Never waits for the interface thread; false when dropped here.
    bool deliver(std::function<void()> work) const;

private:
    friend class BackgroundRunner;
    BackgroundTicket(std::shared_ptr<detail::DeliveryState> state, std::uint64_t generation)
        : m_state(std::move(state))
        , m_generation(generation) {}

    std::shared_ptr<detail::DeliveryState> m_state;
    std::uint64_t m_generation = 0;
};

// Runs work off the interface thread and delivers its result back on the scheduler's thread,
// for as long as its owner lives. An owner keeps one as a member; when the owner is destroyed,
// so is the runner: results not yet delivered are dropped, work not yet started never starts,
// and work under way finishes on its own without anyone waiting for it. Whatever such work
// touches it must hold itself (shared state captured by value), never its owner.
//
// Each run carries the generation it started in; `supersede` (and `runLatest`) moves to a new
// generation, and the results of older runs are dropped.
class BackgroundRunner final {
public:
    // `scheduler` must outlive the runner; `executor` is the pool when empty.
    explicit BackgroundRunner(Scheduler& scheduler, BackgroundExecutor executor = {});
    ~BackgroundRunner();
    BackgroundRunner(const BackgroundRunner&) = delete;
    BackgroundRunner& operator=(const BackgroundRunner&) = delete;

    // Runs `work` (called with no argument or with its `BackgroundTicket`) off the interface
    // thread, then `deliver` with its result (nothing for a void result) on the scheduler's
    // thread, unless the run was superseded or the runner destroyed meanwhile.
    template <class Work, class Deliver> void run(Work work, Deliver deliver) {
        start(ticket(), std::move(work), std::move(deliver));
    }
    // Work with nothing to hand back.
    template <class Work> void run(Work work) {
        start(ticket(), std::move(work), [](auto&&...) {});
    }
    // Supersedes every earlier run, then runs this one: only the latest result is delivered.
    template <class Work, class Deliver> void runLatest(Work work, Deliver deliver) {
        supersede();
        run(std::move(work), std::move(deliver));
    }

    // Drops the results of every run started so far. Returns the new generation.
    std::uint64_t supersede();
    // A ticket of the current generation, for callbacks that other threads call.
    [[nodiscard]] BackgroundTicket ticket() const;
    [[nodiscard]] std::uint64_t generation() const;
    [[nodiscard]] Scheduler& scheduler() const { return m_scheduler; }

private:
    template <class Work, class Deliver>
    void start(BackgroundTicket ticket, Work work, Deliver deliver) {
        // Held by pointer so that move-only work and results fit in std::function.
        auto job = std::make_shared<std::pair<Work, Deliver>>(std::move(work), std::move(deliver));
        m_executor([ticket = std::move(ticket), job]() mutable {
            if (!ticket.isCurrent()) {
                return;
            }
            auto invoke = [&]() -> decltype(auto) {
                if constexpr (std::is_invocable_v<Work&, const BackgroundTicket&>) {
                    return job->first(std::as_const(ticket));
                } else {
                    return job->first();
                }
            };
            using Result = decltype(invoke());
            if constexpr (std::is_void_v<Result>) {
                invoke();
                ticket.deliver([job] { job->second(); });
            } else {
                auto result = std::make_shared<std::decay_t<Result>>(invoke());
                ticket.deliver([job, result] { job->second(std::move(*result)); });
            }
        });
    }

    Scheduler& m_scheduler;
    BackgroundExecutor m_executor;
    std::shared_ptr<detail::DeliveryState> m_state;
};

} // namespace orvel
