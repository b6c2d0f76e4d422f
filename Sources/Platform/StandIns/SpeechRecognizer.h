#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// One piece of recognised text. A result that is not final is replaced by the next one; a final
// result is settled and is followed by text after it.
struct SpeechResult {
    QString text;
    bool isFinal = false;

    friend bool operator==(const SpeechResult&, const SpeechResult&) = default;
};

// The audio a recogniser takes: 32-bit float samples, interleaved.
struct SpeechAudioFormat {
    int sampleRate = 16000;
    int channelCount = 1;

    friend bool operator==(const SpeechAudioFormat&, const SpeechAudioFormat&) = default;
};

// One running recognition. Destroying it cancels it: no callback of it runs afterwards.
class SpeechAnalysis {
public:
    virtual ~SpeechAnalysis() = default;

    // Audio in the recogniser's format. Callable from any thread (the microphone's).
    virtual void append(const float* samples, std::size_t frameCount) = 0;
    // No more audio comes: the recogniser delivers what the audio so far still holds, then calls
    // `finished` on the interface thread. A failure while finishing is not reported.
    virtual void finish(std::function<void()> finished) = 0;
};

// Speech recognition on this device. Every reply and callback runs on the interface thread,
// possibly before the call that asked for it has returned.
class SpeechRecognizer {
public:
    struct Callbacks {
        std::function<void(const SpeechResult&)> result;
        // The recognition broke off (why, for people); nothing follows.
        std::function<void(const QString& failure)> failed;
    };

    virtual ~SpeechRecognizer() = default;

    // The languages the recogniser serves, as BCP 47 identifiers ("tr", "en-US").
    virtual void supportedLocales(std::function<void(const QStringList&)> reply) = 0;
    // Makes sure what recognising `locale` needs is installed: nullopt once it is, else why not.
    virtual void
    installAssets(const QString& locale,
                  std::function<void(const std::optional<QString>& failure)> reply) = 0;
    // The audio format analyze() wants.
    [[nodiscard]] virtual SpeechAudioFormat audioFormat() const = 0;
    // Starts recognising `locale`; why not, for people, when it cannot.
    [[nodiscard]] virtual std::expected<std::unique_ptr<SpeechAnalysis>, QString>
    analyze(const QString& locale, Callbacks callbacks) = 0;

    // The recogniser of this desktop.
    static SpeechRecognizer& system();
};

} // namespace orvel
