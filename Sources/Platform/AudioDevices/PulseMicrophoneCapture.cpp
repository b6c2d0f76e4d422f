#include "Platform/AudioDevices/PulseMicrophoneCapture.h"

#include "Platform/AudioDevices/PulseSession.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>

#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Localization.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace orvel {

namespace {

// What the recording's thread and its owner share. The callbacks run only under `mutex` and only
// while `ended` is false, so once the owner has set it no callback can start any more.
struct RecordingState {
    std::mutex mutex;
    bool ended = false;                // guarded by mutex
    pulse::Session* session = nullptr; // guarded by mutex; alive while set
    std::atomic<bool> stopRequested = false;
    MicrophoneCapture::Callbacks callbacks;

    template <typename Call> void call(Call&& call) {
        const std::lock_guard lock(mutex);
        if (!ended) {
            call(callbacks);
        }
    }
};

QString serverError(pa_context* context) {
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

void run(const std::shared_ptr<RecordingState>& state, MicrophoneFormat format,
         std::chrono::milliseconds budget) {
    std::unique_ptr<pulse::Session> session = pulse::Session::connect(budget);
    if (!session) {
        state->call([](auto& callbacks) {
            if (callbacks.started) {
                callbacks.started(
                    localized("AudioDevices", QStringLiteral("Ses sunucusuna bağlanılamadı.")));
            }
        });
        return;
    }
    {
        const std::lock_guard lock(state->mutex);
        if (state->ended) {
            return;
        }
        state->session = session.get();
    }
    // Clears the session before it goes, so the owner never wakes a loop that is gone.
    const auto forgetSession = [&state] {
        const std::lock_guard lock(state->mutex);
        state->session = nullptr;
    };

    pa_context* context = session->context();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(format.sampleRate),
                              static_cast<uint8_t>(format.channelCount)};
    if (pa_sample_spec_valid(&spec) == 0) {
        forgetSession();
        state->call([](auto& callbacks) {
            if (callbacks.started) {
                callbacks.started(
                    localized("AudioDevices", QStringLiteral("Ses biçimi geçersiz.")));
            }
        });
        return;
    }
    pa_stream* stream = pa_stream_new(context, "Dikte", &spec, nullptr);
    if (stream == nullptr) {
        const QString error = serverError(context);
        forgetSession();
        state->call([&](auto& callbacks) {
            if (callbacks.started) {
                callbacks.started(error);
            }
        });
        return;
    }
    const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(format.channelCount);
    struct ReadContext {
        RecordingState* state;
        std::size_t frameBytes;
    } readContext{state.get(), frameBytes};
    pa_stream_set_read_callback(
        stream,
        [](pa_stream* s, std::size_t, void* userdata) {
            auto* read = static_cast<ReadContext*>(userdata);
            const void* data = nullptr;
            std::size_t bytes = 0;
            while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0 &&
                   bytes > 0) {
                // A hole in the stream (data null) carries no samples.
                if (data != nullptr) {
                    const std::size_t frames = bytes / read->frameBytes;
                    read->state->call([&](auto& callbacks) {
                        if (callbacks.samples && frames > 0) {
                            callbacks.samples(static_cast<const float*>(data), frames);
                        }
                    });
                }
                pa_stream_drop(s);
            }
        },
        &readContext);

    // Pieces of about a tenth of a second keep the text moving without waking up too often.
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<uint32_t>(-1);
    attributes.tlength = static_cast<uint32_t>(-1);
    attributes.prebuf = static_cast<uint32_t>(-1);
    attributes.minreq = static_cast<uint32_t>(-1);
    attributes.fragsize = static_cast<uint32_t>(frameBytes * format.sampleRate / 10);

    const auto streamState = [stream] { return pa_stream_get_state(stream); };
    const auto finish = [&] {
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        if (streamState() == PA_STREAM_READY || streamState() == PA_STREAM_CREATING) {
            pa_stream_disconnect(stream);
        }
        pa_stream_unref(stream);
        forgetSession();
    };

    // The default source: the one the desktop's sound settings name as the microphone.
    const bool connected =
        pa_stream_connect_record(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) == 0 &&
        session->runUntil([&] {
            const pa_stream_state_t current = streamState();
            return state->stopRequested.load() || current == PA_STREAM_READY ||
                   current == PA_STREAM_FAILED || current == PA_STREAM_TERMINATED;
        }) &&
        streamState() == PA_STREAM_READY;
    if (!connected) {
        QString error = serverError(context);
        if (pa_context_errno(context) == PA_OK) {
            error = localized("AudioDevices", QStringLiteral("Mikrofon açılamadı."));
        }
        finish();
        state->call([&](auto& callbacks) {
            if (callbacks.started) {
                callbacks.started(error);
            }
        });
        return;
    }
    state->call([](auto& callbacks) {
        if (callbacks.started) {
            callbacks.started(std::nullopt);
        }
    });

    // Runs until the owner ends the recording or the stream breaks off. The deadline only bounds
    // one pass of the loop; a pass that reaches it starts the next with a fresh one.
    constexpr std::chrono::minutes pass{10};
    bool broken = false;
    while (!state->stopRequested.load()) {
        session->renewDeadline(pass);
        const bool stopped = session->runUntil(
            [&] { return state->stopRequested.load() || streamState() != PA_STREAM_READY; });
        if (state->stopRequested.load()) {
            break;
        }
        if (streamState() != PA_STREAM_READY || pa_context_get_state(context) != PA_CONTEXT_READY) {
            broken = true;
            break;
        }
        (void)stopped;
    }
    const QString error = serverError(context);
    finish();
    if (broken) {
        state->call([&](auto& callbacks) {
            if (callbacks.interrupted) {
                callbacks.interrupted(error);
            }
        });
    }
}

class PulseRecording final : public MicrophoneRecording {
public:
    explicit PulseRecording(std::shared_ptr<RecordingState> state)
        : m_state(std::move(state)) {}

    ~PulseRecording() override {
        m_state->stopRequested = true;
        const std::lock_guard lock(m_state->mutex);
        m_state->ended = true;
        if (m_state->session != nullptr) {
            m_state->session->wakeUp();
        }
    }

private:
    std::shared_ptr<RecordingState> m_state;
};

} // namespace

PulseMicrophoneCapture::PulseMicrophoneCapture(std::chrono::milliseconds startBudget,
                                               BackgroundExecutor longRunning)
    : m_startBudget(startBudget)
    , m_longRunning(longRunning ? std::move(longRunning) : longRunningPool()) {}

std::unique_ptr<MicrophoneRecording> PulseMicrophoneCapture::record(const MicrophoneFormat& format,
                                                                    Callbacks callbacks) {
    auto state = std::make_shared<RecordingState>();
    state->callbacks = std::move(callbacks);
    // The thread owns a share of the state and ends by itself once asked to stop; the end of the
    // application waits for it.
    m_longRunning([state, format, budget = m_startBudget] { run(state, format, budget); });
    return std::make_unique<PulseRecording>(state);
}

} // namespace orvel
