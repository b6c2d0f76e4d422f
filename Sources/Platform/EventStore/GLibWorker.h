#pragma once

// A thread of its own running a GLib main loop on a main context of its own (pushed as the
// thread's default), for libraries that deliver their signals to the context they were created
// in and whose calls block on the network or on another process. Internal to the event store.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;
typedef struct _GCancellable GCancellable;

namespace orvel {

class GLibWorker final {
public:
    GLibWorker();
    ~GLibWorker();
    GLibWorker(const GLibWorker&) = delete;
    GLibWorker& operator=(const GLibWorker&) = delete;

    [[nodiscard]] GMainContext* context() const { return m_context; }

    // Runs `work` on the worker's thread soon; returns at once.
    void post(std::function<void()> work);

    // Runs `job` on the worker's thread and waits for its result at most `timeout`. When the
    // time is up the job's cancellable is cancelled (a blocking GIO call then returns with an
    // error) and the job gets a short grace to finish; absent when it did not. A job that
    // never returns keeps the worker busy, so later calls time out too, but never longer than
    // their own time-out. Never call it from the worker's own thread.
    template <typename Result>
    std::optional<Result> call(std::function<Result(GCancellable*)> job,
                               std::chrono::milliseconds timeout) {
        auto state = std::make_shared<CallState<Result>>();
        state->cancellable = newCancellable();
        post([this, state, job = std::move(job)] {
            std::optional<Result> result;
            if (!isCancelled(state->cancellable.get())) {
                ++m_running;
                result.emplace(job(state->cancellable.get()));
                --m_running;
            }
            const std::lock_guard lock(state->mutex);
            state->result = std::move(result);
            state->done = true;
            state->condition.notify_all();
        });
        std::unique_lock lock(state->mutex);
        if (!state->condition.wait_for(lock, timeout, [&] { return state->done; })) {
            cancel(state->cancellable.get());
            state->condition.wait_for(lock, kGrace, [&] { return state->done; });
        }
        if (!state->done) {
            return std::nullopt;
        }
        return std::move(state->result);
    }

    // Whether a job of call() is running now.
    [[nodiscard]] bool isBusy() const { return m_running.load() > 0; }

private:
    static constexpr std::chrono::milliseconds kGrace{1000};

    struct CancellableDeleter {
        void operator()(GCancellable* cancellable) const;
    };
    using CancellablePtr = std::shared_ptr<GCancellable>;

    template <typename Result> struct CallState {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
        std::optional<Result> result;
        CancellablePtr cancellable;
    };

    static CancellablePtr newCancellable();
    static bool isCancelled(GCancellable* cancellable);
    static void cancel(GCancellable* cancellable);

    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    std::atomic<int> m_running = 0;
    std::thread m_thread;
};

} // namespace orvel
