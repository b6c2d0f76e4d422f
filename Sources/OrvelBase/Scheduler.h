#pragma once

#include <functional>
#include <memory>

namespace orvel {

// Seconds, as every duration in Orvel.
using TimeInterval = double;

namespace detail {
struct TaskState;
}

// Owner's handle on a scheduled task. Move-only; destroying or resetting the handle cancels the
// task, so a task never outlives the object that stores its handle.
class TaskHandle final {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::TaskState> state);
    TaskHandle(TaskHandle&& other) noexcept = default;
    TaskHandle& operator=(TaskHandle&& other) noexcept;
    TaskHandle(const TaskHandle&) = delete;
    TaskHandle& operator=(const TaskHandle&) = delete;
    ~TaskHandle();

    // Cancels the task if it has not run yet. Safe to call repeatedly and from inside the task.
    void cancel();
    // True while the task is scheduled and has neither run nor been cancelled.
    [[nodiscard]] bool isPending() const;
    [[nodiscard]] bool isCancelled() const;
    explicit operator bool() const { return isPending(); }

private:
    std::shared_ptr<detail::TaskState> m_state;
};

// Runs work on the interface thread: at once (post) or after a delay on a monotonic clock that
// keeps counting while the machine sleeps. Every delay, loop, debounce and throttle in Orvel goes
// through a Scheduler so that tests can drive virtual time.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Seconds on the scheduler's monotonic continuous clock (arbitrary origin).
    [[nodiscard]] virtual TimeInterval monotonicNow() const = 0;

    // Runs `work` once after `delay` seconds; it may run up to `tolerance` seconds late so that
    // wake-ups can be coalesced. NaN or negative delays count as 0; an infinite delay never fires.
    [[nodiscard]] virtual TaskHandle schedule(TimeInterval delay, TimeInterval tolerance,
                                              std::function<void()> work) = 0;

    // Queues `work` to run on the interface thread soon. Callable from any thread.
    virtual void post(std::function<void()> work) = 0;

    // Convenience: schedule without tolerance.
    [[nodiscard]] TaskHandle after(TimeInterval delay, std::function<void()> work) {
        return schedule(delay, 0, std::move(work));
    }
};

// Clamps a delay to a non-negative finite value or +infinity (never fires).
TimeInterval sanitizedDelay(TimeInterval delay);

namespace detail {
struct TaskState {
    std::function<void()> work;
    bool cancelled = false;
    bool finished = false;
    std::function<void()> onCancel; // lets the scheduler release its timer early
};
} // namespace detail

} // namespace orvel
