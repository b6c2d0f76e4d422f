#pragma once

#include "Platform/AudioDevices/MicrophoneCapture.h"

#include <QList>

#include <memory>
#include <mutex>
#include <vector>

namespace orvel {

// A microphone the test speaks into. Recordings start when the test says so, so a test can look
// at everything that happens while a start is still pending. Callbacks run on the thread that
// calls the test's methods (the test's), not on a thread of their own.
class InProcessMicrophoneCapture final : public MicrophoneCapture {
public:
    InProcessMicrophoneCapture();
    ~InProcessMicrophoneCapture() override;

    [[nodiscard]] std::unique_ptr<MicrophoneRecording> record(const MicrophoneFormat& format,
                                                              Callbacks callbacks) override;

    // When set, every recording starts (or fails with the text) as soon as it is asked for;
    // otherwise it waits for completeStart().
    void setStartsAtOnce(bool atOnce, std::optional<QString> failure = std::nullopt);

    // The recordings asked for so far, and those not yet destroyed.
    [[nodiscard]] int recordingsRequested() const;
    [[nodiscard]] int openRecordings() const;
    [[nodiscard]] std::optional<MicrophoneFormat> lastFormat() const;

    // Completes the start of every recording still waiting. False when none waits.
    bool completeStart(const std::optional<QString>& failure = std::nullopt);
    // Delivers `frameCount` frames of silence to every running recording.
    void speak(std::size_t frameCount);
    // Delivers these frames (in the recordings' format) to every running recording.
    void speak(const float* samples, std::size_t frameCount);
    // Breaks off every running recording.
    void interrupt(const QString& failure);

    struct Recording;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace orvel
