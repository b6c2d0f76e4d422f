/*
 * Keeps a plain entry for each recording asked for and drives its callbacks from the test's own
 * calls, with no audio device behind it. record() files a Recording in the shared state and hands
 * back a FakeRecording, whose destruction marks that entry as ended. completeStart(), speak() and
 * interrupt() then walk the entries that have not ended and call their callbacks directly. Audio
 * and interruptions reach a recording only after a start without a failure.
 */
#include "Platform/AudioDevices/InProcessMicrophoneCapture.h"

#include <algorithm>

namespace orvel {

struct InProcessMicrophoneCapture::Recording {
    MicrophoneFormat format;
    Callbacks callbacks;
    bool started = false;
    bool ended = false;
};

struct InProcessMicrophoneCapture::Shared {
    // Ended recordings stay in this list, callbacks included; live() filters them out.
    std::vector<std::shared_ptr<Recording>> recordings;
    int requested = 0;
    bool startsAtOnce = false;
    std::optional<QString> startFailure;
    std::optional<MicrophoneFormat> lastFormat;

    // The result is a separate list sharing ownership of its entries, so a callback may ask for a
    // new recording or destroy one while the caller is looping. An entry can therefore end during
    // the loop, which is why the loops test `ended` again.
    [[nodiscard]] std::vector<std::shared_ptr<Recording>> live() const {
        std::vector<std::shared_ptr<Recording>> result;
        std::copy_if(recordings.begin(), recordings.end(), std::back_inserter(result),
                     [](const auto& recording) { return !recording->ended; });
        return result;
    }
};

namespace {

class FakeRecording final : public MicrophoneRecording {
public:
    explicit FakeRecording(std::shared_ptr<InProcessMicrophoneCapture::Recording> recording)
        : m_recording(std::move(recording)) {}
    ~FakeRecording() override { m_recording->ended = true; }

private:
    // Shared with the list, so this handle may be destroyed after the capture that made it.
    std::shared_ptr<InProcessMicrophoneCapture::Recording> m_recording;
};

} // namespace

InProcessMicrophoneCapture::InProcessMicrophoneCapture()
    : m_shared(std::make_shared<Shared>()) {}

InProcessMicrophoneCapture::~InProcessMicrophoneCapture() = default;

std::unique_ptr<MicrophoneRecording>
InProcessMicrophoneCapture::record(const MicrophoneFormat& format, Callbacks callbacks) {
    auto recording = std::make_shared<Recording>();
    recording->format = format;
    recording->callbacks = std::move(callbacks);
    ++m_shared->requested;
    m_shared->lastFormat = format;
    m_shared->recordings.push_back(recording);
    // Here `started` runs before record() has returned, so the callback cannot count on its caller
    // holding the recording yet.
    if (m_shared->startsAtOnce) {
        // A copy, so the callback may call setStartsAtOnce() without changing the text it was
        // handed.
        const std::optional<QString> failure = m_shared->startFailure;
        recording->started = !failure;
        if (recording->callbacks.started) {
            recording->callbacks.started(failure);
        }
    }
    return std::make_unique<FakeRecording>(recording);
}

void InProcessMicrophoneCapture::setStartsAtOnce(bool atOnce, std::optional<QString> failure) {
    m_shared->startsAtOnce = atOnce;
    m_shared->startFailure = std::move(failure);
}

int InProcessMicrophoneCapture::recordingsRequested() const {
    return m_shared->requested;
}

int InProcessMicrophoneCapture::openRecordings() const {
    return static_cast<int>(m_shared->live().size());
}

std::optional<MicrophoneFormat> InProcessMicrophoneCapture::lastFormat() const {
    return m_shared->lastFormat;
}

bool InProcessMicrophoneCapture::completeStart(const std::optional<QString>& failure) {
    bool any = false;
    for (const auto& recording : m_shared->live()) {
        if (recording->started || recording->ended) {
            continue;
        }
        any = true;
        recording->started = !failure;
        if (recording->callbacks.started) {
            recording->callbacks.started(failure);
        }
    }
    return any;
}

void InProcessMicrophoneCapture::speak(std::size_t frameCount) {
    for (const auto& recording : m_shared->live()) {
        if (!recording->started || recording->ended || !recording->callbacks.samples) {
            continue;
        }
        // One zero per channel and frame: 160 frames of a two-channel format make 320 floats. A
        // channel count below 1 is taken as 1.
        const std::vector<float> silence(
            frameCount * static_cast<std::size_t>(std::max(1, recording->format.channelCount)));
        recording->callbacks.samples(silence.data(), frameCount);
    }
}

void InProcessMicrophoneCapture::speak(const float* samples, std::size_t frameCount) {
    for (const auto& recording : m_shared->live()) {
        if (recording->started && !recording->ended && recording->callbacks.samples) {
            recording->callbacks.samples(samples, frameCount);
        }
    }
}

void InProcessMicrophoneCapture::interrupt(const QString& failure) {
    for (const auto& recording : m_shared->live()) {
        if (recording->started && !recording->ended && recording->callbacks.interrupted) {
            recording->callbacks.interrupted(failure);
        }
    }
}

} // namespace orvel
