#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// The shape of the samples a recording delivers: 32-bit float samples in the machine's byte
// order, `channelCount` of them per frame, interleaved. The sound server converts from whatever
// the microphone records, so callers ask for the format they consume.
struct MicrophoneFormat {
    int sampleRate = 16000;
    int channelCount = 1;

    friend bool operator==(const MicrophoneFormat&, const MicrophoneFormat&) = default;
};

// A running recording. Destroying it ends the recording; once the destructor has returned no
// callback of the recording runs any more, so whatever the callbacks use may go right after.
class MicrophoneRecording {
public:
    virtual ~MicrophoneRecording() = default;
};

// Records the desktop's default microphone.
class MicrophoneCapture {
public:
    // Every callback runs on the recording's own thread, never on the caller's: hand work for
    // the interface thread over with Scheduler::post.
    struct Callbacks {
        // Once, when the recording runs (nullopt) or could not start (why, for people).
        std::function<void(const std::optional<QString>& failure)> started;
        // Each piece of audio: `frameCount` frames of the requested format.
        std::function<void(const float* samples, std::size_t frameCount)> samples;
        // At most once after a successful start, when the recording broke off (the server went
        // away, the microphone was removed).
        std::function<void(const QString& failure)> interrupted;
    };

    virtual ~MicrophoneCapture() = default;

    // Starts recording the default input in `format`. Returns at once; `started` tells how the
    // start went. The recording ends when the returned object is destroyed.
    [[nodiscard]] virtual std::unique_ptr<MicrophoneRecording>
    record(const MicrophoneFormat& format, Callbacks callbacks) = 0;

    // The process-wide sound-server implementation.
    static MicrophoneCapture& system();
};

} // namespace orvel
