#include "Platform/AudioDevices/PulseChangeListener.h"

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>

namespace orvel::pulse {

// Reachable from libpulse's thread. `owner` is read only inside work posted to the scheduler's
// thread, where the destructor clears it; a callback racing with destruction finds it null.
struct ChangeListener::Shared {
    Scheduler* scheduler;
    ChangeListener* owner;
};

// One connection attempt; events of an abandoned attempt are recognised by their number.
struct ChangeListener::Attempt {
    std::shared_ptr<Shared> shared;
    int number;
};

ChangeListener::ChangeListener(Scheduler& scheduler, std::function<void()> onChange)
    : m_scheduler(scheduler)
    , m_onChange(std::move(onChange))
    , m_shared(std::make_shared<Shared>(Shared{&scheduler, this})) {
    connect();
}

ChangeListener::~ChangeListener() {
    m_shared->owner = nullptr;
    disconnect();
}

void ChangeListener::connect() {
    ++m_attemptNumber;
    m_loop = pa_threaded_mainloop_new();
    m_context =
        m_loop != nullptr ? pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Orvel") : nullptr;
    if (m_context == nullptr) {
        connectionLost(m_attemptNumber);
        return;
    }
    m_attempt = std::make_unique<Attempt>(Attempt{m_shared, m_attemptNumber});
    pa_context_set_state_callback(
        m_context,
        [](pa_context* context, void* userdata) {
            const auto& attempt = *static_cast<Attempt*>(userdata);
            const pa_context_state_t state = pa_context_get_state(context);
            const bool ready = state == PA_CONTEXT_READY;
            if (ready) {
                // Nothing waits for the subscription's answer; the operation is only released.
                if (pa_operation* operation = pa_context_subscribe(
                        context,
                        static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK |
                                                            PA_SUBSCRIPTION_MASK_SOURCE |
                                                            PA_SUBSCRIPTION_MASK_SERVER),
                        nullptr, nullptr)) {
                    pa_operation_unref(operation);
                }
            } else if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED) {
                return;
            }
            attempt.shared->scheduler->post(
                [shared = attempt.shared, number = attempt.number, ready] {
                    if (shared->owner == nullptr) {
                        return;
                    }
                    if (ready) {
                        shared->owner->connectionReady(number);
                    } else {
                        shared->owner->connectionLost(number);
                    }
                });
        },
        m_attempt.get());
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata) {
            const auto& attempt = *static_cast<Attempt*>(userdata);
            attempt.shared->scheduler->post([shared = attempt.shared] {
                if (shared->owner != nullptr) {
                    shared->owner->m_onChange();
                }
            });
        },
        m_attempt.get());
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(m_loop) < 0) {
        connectionLost(m_attemptNumber);
    }
}

void ChangeListener::disconnect() {
    if (m_loop != nullptr) {
        pa_threaded_mainloop_stop(m_loop);
    }
    if (m_context != nullptr) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    if (m_loop != nullptr) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    m_attempt.reset();
}

void ChangeListener::connectionReady(int attempt) {
    if (attempt != m_attemptNumber) {
        return;
    }
    m_retryDelay = firstRetryDelay;
    m_onChange();
}

void ChangeListener::connectionLost(int attempt) {
    // libpulse may report one loss more than once (failed, then terminated).
    if (attempt != m_attemptNumber || m_retry.isPending()) {
        return;
    }
    const TimeInterval delay = m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2, longestRetryDelay);
    m_retry = m_scheduler.after(delay, [this] {
        disconnect();
        connect();
    });
}

} // namespace orvel::pulse
