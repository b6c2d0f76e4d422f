#include "Platform/AudioDevices/PulseChangeListener.h"

#include "Platform/AudioDevices/PulseDeviceState.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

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

// libpulse's thread and its context. Whoever drops the last hold ends both; that is never
// libpulse's own thread, which holds none.
struct ChangeListener::Connection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::unique_ptr<Attempt> attempt; // the callbacks' userdata

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (loop != nullptr) {
            pa_threaded_mainloop_stop(loop);
        }
        if (context != nullptr) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop != nullptr) {
            pa_threaded_mainloop_free(loop);
        }
    }
};

// Where the reader finds the listener's current connection; empty between connections and once
// the listener is gone.
struct ChangeListener::Link {
    std::mutex mutex;
    std::shared_ptr<Connection> connection;
};

namespace {

// One read under way. The operations are touched only under the loop's lock; `result` is written
// on libpulse's thread before `done`, and read after it.
struct PendingRead {
    AudioScope scope = AudioScope::output;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<AudioDeviceState> result;
    std::vector<pa_operation*> operations;
};

// Called on libpulse's thread under its lock; the reader cannot take the lock (and so free the
// read) before the callback that calls this has returned.
void complete(PendingRead& read) {
    {
        const std::lock_guard lock(read.mutex);
        read.done = true;
    }
    read.finished.notify_all();
}

void onSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto& read = *static_cast<PendingRead*>(userdata);
    if (eol == 0 && info != nullptr) {
        read.result = deviceState(*info, info->state == PA_SINK_RUNNING);
        return;
    }
    complete(read);
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto& read = *static_cast<PendingRead*>(userdata);
    if (eol == 0 && info != nullptr) {
        read.result = deviceState(*info, info->state == PA_SOURCE_RUNNING);
        return;
    }
    complete(read);
}

void onServer(pa_context* context, const pa_server_info* info, void* userdata) {
    auto& read = *static_cast<PendingRead*>(userdata);
    const bool output = read.scope == AudioScope::output;
    const char* name = info == nullptr ? nullptr
                       : output        ? info->default_sink_name
                                       : info->default_source_name;
    if (name == nullptr || *name == '\0') {
        complete(read);
        return;
    }
    pa_operation* operation =
        output ? pa_context_get_sink_info_by_name(context, name, onSink, &read)
               : pa_context_get_source_info_by_name(context, name, onSource, &read);
    if (operation == nullptr) {
        complete(read);
        return;
    }
    read.operations.push_back(operation);
}

// The default device over an open connection: the server's defaults, then that device, both
// asked on libpulse's thread while this thread waits, at most `budget`.
std::optional<AudioDeviceState> readDefault(ChangeListener::Connection& connection,
                                            AudioScope scope, std::chrono::milliseconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    PendingRead read;
    read.scope = scope;
    pa_threaded_mainloop_lock(connection.loop);
    pa_operation* first = pa_context_get_state(connection.context) == PA_CONTEXT_READY
                              ? pa_context_get_server_info(connection.context, onServer, &read)
                              : nullptr;
    if (first == nullptr) {
        pa_threaded_mainloop_unlock(connection.loop);
        return std::nullopt;
    }
    read.operations.push_back(first);
    pa_threaded_mainloop_unlock(connection.loop);

    bool done = false;
    {
        std::unique_lock lock(read.mutex);
        done = read.finished.wait_until(lock, deadline, [&read] { return read.done; });
    }
    // Cancelled under the lock, so no callback can reach the read once it is gone.
    pa_threaded_mainloop_lock(connection.loop);
    for (pa_operation* operation : read.operations) {
        if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
            pa_operation_cancel(operation);
        }
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(connection.loop);
    return done ? read.result : std::nullopt;
}

class ListenerReader final : public AudioDeviceReader {
public:
    explicit ListenerReader(std::shared_ptr<ChangeListener::Link> link)
        : m_link(std::move(link)) {}

    std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override {
        std::shared_ptr<ChangeListener::Connection> connection;
        {
            const std::lock_guard lock(m_link->mutex);
            connection = m_link->connection;
        }
        if (!connection) {
            return std::nullopt;
        }
        return readDefault(*connection, scope, ChangeListener::readBudget);
    }

private:
    std::shared_ptr<ChangeListener::Link> m_link;
};

} // namespace

ChangeListener::ChangeListener(Scheduler& scheduler, std::function<void()> onChange)
    : m_scheduler(scheduler)
    , m_onChange(std::move(onChange))
    , m_shared(std::make_shared<Shared>(Shared{&scheduler, this}))
    , m_link(std::make_shared<Link>())
    , m_reader(std::make_shared<ListenerReader>(m_link)) {
    connect();
}

ChangeListener::~ChangeListener() {
    m_shared->owner = nullptr;
    disconnect();
}

std::shared_ptr<AudioDeviceReader> ChangeListener::reader() const {
    return m_reader;
}

void ChangeListener::connect() {
    ++m_attemptNumber;
    auto connection = std::make_shared<Connection>();
    connection->loop = pa_threaded_mainloop_new();
    connection->context =
        connection->loop != nullptr
            ? pa_context_new(pa_threaded_mainloop_get_api(connection->loop), "Orvel")
            : nullptr;
    if (connection->context == nullptr) {
        connectionLost(m_attemptNumber);
        return;
    }
    connection->attempt = std::make_unique<Attempt>(Attempt{m_shared, m_attemptNumber});
    pa_context* context = connection->context;
    pa_context_set_state_callback(
        context,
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
        connection->attempt.get());
    pa_context_set_subscribe_callback(
        context,
        [](pa_context*, pa_subscription_event_type_t, uint32_t, void* userdata) {
            const auto& attempt = *static_cast<Attempt*>(userdata);
            attempt.shared->scheduler->post([shared = attempt.shared] {
                if (shared->owner != nullptr) {
                    shared->owner->m_onChange();
                }
            });
        },
        connection->attempt.get());
    m_connection = connection;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(connection->loop) < 0) {
        connectionLost(m_attemptNumber);
        return;
    }
    const std::lock_guard lock(m_link->mutex);
    m_link->connection = connection;
}

void ChangeListener::disconnect() {
    {
        const std::lock_guard lock(m_link->mutex);
        m_link->connection.reset();
    }
    if (!m_connection) {
        return;
    }
    // Silenced now; a read still under way keeps the connection until it ends, and then ends it.
    if (m_connection->context != nullptr) {
        pa_threaded_mainloop_lock(m_connection->loop);
        pa_context_set_state_callback(m_connection->context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_connection->context, nullptr, nullptr);
        pa_threaded_mainloop_unlock(m_connection->loop);
    }
    m_connection.reset();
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
