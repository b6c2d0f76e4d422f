#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvel::testsupport {

// A gate that background work waits at until the test opens it. The wait is bounded, so that
// code that wrongly waits for the work (a destructor joining it) makes the test fail instead of
// hang: `timedOut` then tells.
class BoundedGate final {
public:
    explicit BoundedGate(std::chrono::milliseconds bound = std::chrono::seconds(20))
        : m_bound(bound) {}

    // Called by the work: waits until the gate is opened or the bound has passed.
    void pass() {
        std::unique_lock lock(m_mutex);
        m_arrived = true;
        m_changed.notify_all();
        if (!m_changed.wait_for(lock, m_bound, [this] { return m_open; })) {
            m_timedOut = true;
        }
        m_passed = true;
        m_changed.notify_all();
    }
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits (bounded) until the work has reached the gate.
    bool waitArrived() {
        return waitFor([this] { return m_arrived; });
    }
    // Waits (bounded) until the work has gone through the gate.
    bool waitPassed() {
        return waitFor([this] { return m_passed; });
    }
    [[nodiscard]] bool timedOut() const {
        const std::lock_guard lock(m_mutex);
        return m_timedOut;
    }

private:
    template <class Predicate> bool waitFor(Predicate predicate) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, m_bound * 2, predicate);
    }

    std::chrono::milliseconds m_bound;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    bool m_arrived = false;
    bool m_passed = false;
    bool m_timedOut = false;
};

// Calls `onExpiry` on a thread of its own once `bound` has passed without `disarm`, so that a
// test whose code under test blocks on something only the test can release fails instead of
// hanging. `fired` tells whether it had to.
class Watchdog final {
public:
    explicit Watchdog(std::function<void()> onExpiry,
                      std::chrono::milliseconds bound = std::chrono::seconds(20))
        : m_thread([this, onExpiry = std::move(onExpiry), bound] {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, bound, [this] { return m_disarmed; })) {
                m_fired = true;
                lock.unlock();
                onExpiry();
            }
        }) {}
    ~Watchdog() {
        disarm();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void disarm() {
        const std::lock_guard lock(m_mutex);
        m_disarmed = true;
        m_changed.notify_all();
    }
    [[nodiscard]] bool fired() const {
        const std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_disarmed = false;
    bool m_fired = false;
    std::thread m_thread;
};

} // namespace orvel::testsupport
