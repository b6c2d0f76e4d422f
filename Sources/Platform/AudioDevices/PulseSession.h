#pragma once

#include <chrono>
#include <functional>
#include <memory>

struct pa_context;
struct pa_mainloop;
struct pa_operation;

namespace orvel::pulse {

// One connection to the sound server, driven on the caller's thread by a private main loop.
// Everything the session does shares one deadline, so a hung server costs the caller at most the
// budget given to connect() (or to the last renewDeadline()). Only one thread may use a session
// at a time.
class Session final {
public:
    // Connects to the server the environment names (PULSE_SERVER, or the user's default socket).
    // Never starts a server. nullptr when none answers before the deadline.
    static std::unique_ptr<Session> connect(std::chrono::milliseconds budget);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[nodiscard]] pa_context* context() const { return m_context; }
    // Gives the next operations a fresh budget, for a session kept between calls.
    void renewDeadline(std::chrono::milliseconds budget);

    // Runs the main loop until `done` holds. False when the deadline passes or the connection
    // fails first.
    bool runUntil(const std::function<bool()>& done);
    // Makes a runUntil() in progress on another thread look at its condition again now. The one
    // call that may come from another thread.
    void wakeUp();
    // Waits for `operation` (which this call releases) to complete. False on timeout or failure;
    // a timed-out operation is cancelled so its callback cannot run later.
    bool await(pa_operation* operation);

private:
    Session(pa_mainloop* loop, pa_context* context, std::chrono::steady_clock::time_point deadline);

    pa_mainloop* m_loop;
    pa_context* m_context;
    std::chrono::steady_clock::time_point m_deadline;
};

// When to try connecting again after a connection attempt failed: not before a pause that
// starts at `firstPause` and doubles after each further failure up to `longestPause`, so a
// machine without a sound server is not asked every few seconds for one. Not thread-safe.
class ReconnectPause final {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds firstPause{5};
    static constexpr std::chrono::seconds longestPause{60};

    [[nodiscard]] bool mayAttempt(Clock::time_point now) const { return now >= m_notBefore; }
    void attemptFailed(Clock::time_point now);
    void attemptSucceeded();

private:
    Clock::time_point m_notBefore{};
    Clock::duration m_pause = firstPause;
};

} // namespace orvel::pulse
