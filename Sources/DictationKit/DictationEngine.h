#pragma once

#include "DictationKit/DictationTypes.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class DictationDesktop;
class MicrophoneCapture;
class MicrophoneRecording;
class Pasteboard;
class SpeechAnalysis;
class SpeechRecognizer;

// One dictation at a time: the microphone into the recogniser, the recognised text into the
// transcript, progress and failures into the state. stop() hands back the text; deliver() puts
// it where the user is typing. Interface thread only.
//
// A start runs in steps that each wait for the recogniser or the sound server. Stopping (or
// destroying the engine) while a start is still preparing abandons that start: every step still
// under way is recognised as stale by its generation and does nothing, so the microphone is
// never left open by a start nobody waits for any more. A start asked for while another is
// preparing, or while a stop is finishing, is ignored.
class DictationEngine final : public QObject {
    Q_OBJECT

public:
    // How long a stop waits for the recogniser's last results before it lets the text go as it
    // stands.
    static constexpr TimeInterval finishTimeout = 5;

    // What a dictation runs on; each outlives the engine. The text is delivered through the
    // clipboard and, where the desktop allows, typed into the window the user dictated for.
    struct Services {
        SpeechRecognizer& recognizer;
        MicrophoneCapture& microphone;
        Pasteboard& pasteboard;
        DictationDesktop& desktop;
    };

    // `locale` empty: the interface language.
    DictationEngine(Services services, Scheduler& scheduler, QString locale = {},
                    QObject* parent = nullptr);
    // Ends the recording and the recognition of a dictation still running; its text is lost.
    ~DictationEngine() override;

    [[nodiscard]] const DictationState& state() const { return m_state; }
    [[nodiscard]] const DictationTranscript& transcript() const { return m_transcript; }
    // The recognition language as a BCP 47 identifier; a change applies from the next start.
    [[nodiscard]] const QString& locale() const { return m_locale; }
    void setLocale(const QString& locale);
    // True from a stop of a listening dictation until the recogniser's last results are in.
    [[nodiscard]] bool isStopping() const { return m_stopping; }

    // Starts listening; `done` runs once the start has ended (the outcome is in state()), at once
    // for an ignored start. A start abandoned by stop() may never call it, and nothing runs
    // after the engine is gone.
    void start(std::function<void()> done = {});
    // Ends the dictation and hands the transcript's text to `done` (empty for a stop that finds a
    // stop already finishing: that one hands the text over).
    void stop(std::function<void(const QString& text)> done = {});
    // Copies `text` to the clipboard and pastes it into the window that was in front when the
    // dictation started (else the application in front) when it can. Nothing for an empty text.
    DictationSink deliver(const QString& text);

    // Whether the recogniser serves locale().
    void isSupported(std::function<void(bool)> reply);
    [[nodiscard]] bool requestMicrophoneAccess() const;

    // Whether `identifier` names the same language as one of `supported` (BCP 47, with "_" and
    // "-" alike and letter case ignored).
    [[nodiscard]] static bool supports(const QStringList& supported, const QString& identifier);

signals:
    void stateChanged();
    void transcriptChanged();
    void localeChanged();

private:
    void setState(DictationState state);
    void setTranscript(DictationTranscript transcript);
    void continueWithLocales(std::uint64_t generation, const QString& locale,
                             const QStringList& supported, std::function<void()> done);
    void beginRecognition(std::uint64_t generation, const QString& locale,
                          std::function<void()> done);
    void microphoneStarted(std::uint64_t generation, const std::optional<QString>& failure,
                           std::function<void()> done);
    void failStart(const QString& description, const std::function<void()>& done);
    void recognitionBroke(std::uint64_t generation, const QString& description);
    void finishStop();
    void release();

    Services m_services;
    Scheduler& m_scheduler;
    DictationState m_state = DictationState::idle();
    DictationTranscript m_transcript;
    QString m_locale;

    // Counts starts and their ends: a step of a start that finds another number was abandoned.
    std::uint64_t m_generation = 0;
    std::unique_ptr<SpeechAnalysis> m_analysis;
    // Destroyed before the analysis it feeds.
    std::unique_ptr<MicrophoneRecording> m_recording;
    bool m_stopping = false;
    // The window in front when the last dictation started: its text goes there.
    std::optional<quint64> m_startWindow;
    std::function<void(const QString&)> m_pendingStop;
    TaskHandle m_finishTimeout;
    // Lets work posted from the microphone's thread find out whether the engine still exists.
    // Hands the microphone's callbacks to the interface thread while the engine lives.
    BackgroundRunner m_background{m_scheduler};
};

} // namespace orvel
