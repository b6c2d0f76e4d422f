/*
 * Drives a libpulse connection by hand, on whichever thread calls it. Connecting and waiting for
 * an operation both come down to runUntil(), which turns the main loop until a condition holds,
 * the connection ends or the shared deadline passes. The reconnect pause is separate bookkeeping:
 * it touches no connection and takes the time from its caller.
 */
#include "Platform/AudioDevices/PulseSession.h"

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>

#include <algorithm>

namespace orvel::pulse {

namespace {
bool isTerminal(pa_context_state_t state) {
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}
} // namespace

Session::Session(pa_mainloop* loop, pa_context* context,
                 std::chrono::steady_clock::time_point deadline)
    : m_loop(loop)
    , m_context(context)
    , m_deadline(deadline) {}

std::unique_ptr<Session> Session::connect(std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    pa_mainloop* loop = pa_mainloop_new();
    if (loop == nullptr) {
        return nullptr;
    }
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Orvel");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.qelvoran.Orvel");
    pa_context* context =
        pa_context_new_with_proplist(pa_mainloop_get_api(loop), "Orvel", properties);
    pa_proplist_free(properties);
    if (context == nullptr) {
        pa_mainloop_free(loop);
        return nullptr;
    }
    // From here the session owns loop and context, so the early returns below release both through
    // its destructor.
    std::unique_ptr<Session> session(new Session(loop, context, deadline));
    // Starting a server behind the user's back would be a side effect of reading a volume.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return nullptr;
    }
    const bool ready =
        session->runUntil([context] { return pa_context_get_state(context) == PA_CONTEXT_READY; });
    return ready ? std::move(session) : nullptr;
}

// The context works through the loop's API, so the loop must be freed last.
Session::~Session() {
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_mainloop_free(m_loop);
}

void Session::renewDeadline(std::chrono::milliseconds budget) {
    m_deadline = std::chrono::steady_clock::now() + budget;
}

// The condition is tested before the deadline, so one that already holds gives true even when no
// time is left.
bool Session::runUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (isTerminal(pa_context_get_state(m_context))) {
            return false;
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(
            m_deadline - std::chrono::steady_clock::now());
        // A negative timeout would make the poll below block without limit.
        if (remaining.count() <= 0) {
            return false;
        }
        // The timeout is an int of microseconds: ten minutes is 600,000,000 and fits, but budgets
        // must stay under about 35 minutes.
        if (pa_mainloop_prepare(m_loop, static_cast<int>(remaining.count())) < 0 ||
            pa_mainloop_poll(m_loop) < 0 || pa_mainloop_dispatch(m_loop) < 0) {
            return false;
        }
    }
    return true;
}

void Session::wakeUp() {
    pa_mainloop_wakeup(m_loop);
}

bool Session::await(pa_operation* operation) {
    if (operation == nullptr) {
        return false;
    }
    const bool finished =
        runUntil([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    // A lost connection also ends the operation, as cancelled, so having stopped running is not
    // yet success.
    const bool succeeded = finished && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!finished) {
        pa_operation_cancel(operation);
    }
    pa_operation_unref(operation);
    return succeeded;
}

// Uses the current pause, then doubles it: failures in a row wait 5, 10, 20, 40, then 60 seconds.
void ReconnectPause::attemptFailed(Clock::time_point now) {
    m_notBefore = now + m_pause;
    m_pause = std::min<Clock::duration>(m_pause * 2, longestPause);
}

void ReconnectPause::attemptSucceeded() {
    m_notBefore = {};
    m_pause = firstPause;
}

} // namespace orvel::pulse
