/*
 * Runs a dictation from microphone to text, one at a time. A start passes through the recogniser's
 * supported locales, the assets for the chosen one, an analysis and then a recording that feeds
 * it; recognised text gathers in the transcript until a stop hands it back, and delivery puts a
 * text on the clipboard and tries to paste it. These steps answer later, so each carries the
 * generation number it began with, and an answer whose number is no longer current changes
 * nothing. Public calls belong on the interface thread; audio samples alone bypass it.
 */
#include "DictationKit/DictationEngine.h"

#include "DictationKit/DictationDesktop.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "Platform/AudioDevices/MicrophoneCapture.h"
#include "Platform/Pasteboard/Pasteboard.h"
#include "Platform/StandIns/SpeechRecognizer.h"

#include <QPointer>

namespace orvel {

namespace {

// Reduces a locale name to one spelling so that two sources can be compared: " tr_TR.UTF-8 " is
// trimmed, loses ".UTF-8", becomes "tr-TR" and ends as "tr-tr"; "de_DE@euro" ends as "de-de". A
// name that is only an encoding, such as ".UTF-8", ends empty.
QString canonicalLocale(const QString& identifier) {
    QString result = identifier.trimmed();
    // POSIX spellings carry an encoding or a modifier the language does not depend on.
    result = result.section(u'.', 0, 0).section(u'@', 0, 0);
    result.replace(u'_', u'-');
    return result.toLower();
}

} // namespace

// An empty `locale` selects the interface's own language.
DictationEngine::DictationEngine(Services services, Scheduler& scheduler, QString locale,
                                 QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_scheduler(scheduler)
    , m_locale(locale.isEmpty() ? Locale::orvelInterfaceLocalization() : std::move(locale)) {
    assertInterfaceThread();
}

DictationEngine::~DictationEngine() {
    assertInterfaceThread();
    // QPointer guards still see the engine during its destructor, so the new generation is what
    // turns away results that arrive while the recording and analysis close.
    ++m_generation;
    release();
}

// Compares the raw spelling, so going from "tr_TR" to "tr-TR" counts as a change. A dictation
// under way keeps the locale it copied when it started.
void DictationEngine::setLocale(const QString& locale) {
    assertInterfaceThread();
    if (locale == m_locale) {
        return;
    }
    m_locale = locale;
    emit localeChanged();
}

void DictationEngine::setState(DictationState state) {
    if (state == m_state) {
        return;
    }
    m_state = std::move(state);
    emit stateChanged();
}

void DictationEngine::setTranscript(DictationTranscript transcript) {
    if (transcript == m_transcript) {
        return;
    }
    m_transcript = std::move(transcript);
    emit transcriptChanged();
}

// The whole canonical name has to match: "tr_TR" is found in a list holding "tr-TR", but "tr" is
// not. A name that reduces to nothing is unsupported, whatever the list holds.
bool DictationEngine::supports(const QStringList& supported, const QString& identifier) {
    const QString wanted = canonicalLocale(identifier);
    if (wanted.isEmpty()) {
        return false;
    }
    return std::any_of(supported.begin(), supported.end(),
                       [&](const QString& locale) { return canonicalLocale(locale) == wanted; });
}

bool DictationEngine::requestMicrophoneAccess() const {
    return m_services.desktop.isMicrophoneAllowed();
}

// Answers for the locale set at the time of the call, even if it changes before the recogniser
// replies. `reply` is not called once the engine is gone.
void DictationEngine::isSupported(std::function<void(bool)> reply) {
    assertInterfaceThread();
    QPointer<DictationEngine> guard(this);
    const QString locale = m_locale;
    m_services.recognizer.supportedLocales(
        [guard, locale, reply = std::move(reply)](const QStringList& supported) {
            if (guard && reply) {
                reply(supports(supported, locale));
            }
        });
}

// `done` says that the start has ended, not that it succeeded: it also runs when the start is
// refused, fails or is abandoned, and the state tells which.
void DictationEngine::start(std::function<void()> done) {
    assertInterfaceThread();
    if (!done) {
        done = [] {};
    }
    if (m_state.isListening() || m_state.kind == DictationState::Kind::preparing || m_stopping) {
        // One dictation at a time: a second start would open the microphone twice.
        done();
        return;
    }
    // If this start takes 5 and a stop during preparation raises the count to 6, the late answer
    // carrying 5 only calls `done`.
    const std::uint64_t generation = ++m_generation;
    // Read before the waiting steps, during which the user may move to another window; deliver()
    // pastes into this one.
    m_startWindow = m_services.desktop.frontmostWindow();
    setState(DictationState::preparing());
    setTranscript({});
    if (!requestMicrophoneAccess()) {
        setState(DictationState::unavailable(DictationFailure::microphoneDenied()));
        done();
        return;
    }
    const QString locale = m_locale;
    QPointer<DictationEngine> guard(this);
    m_services.recognizer.supportedLocales(
        [guard, generation, locale, done = std::move(done)](const QStringList& supported) {
            if (guard) {
                guard->continueWithLocales(generation, locale, supported, done);
            }
        });
}

// Checks the locale that start() copied, not `m_locale`, which may have changed while the
// recogniser answered.
void DictationEngine::continueWithLocales(std::uint64_t generation, const QString& locale,
                                          const QStringList& supported,
                                          std::function<void()> done) {
    if (generation != m_generation) {
        done();
        return;
    }
    if (!supports(supported, locale)) {
        setState(DictationState::unavailable(DictationFailure::localeUnsupported(locale)));
        done();
        return;
    }
    QPointer<DictationEngine> guard(this);
    m_services.recognizer.installAssets(locale, [guard, generation, locale, done = std::move(done)](
                                                    const std::optional<QString>& failure) {
        if (!guard) {
            return;
        }
        if (generation != guard->m_generation) {
            done();
        } else if (failure) {
            guard->failStart(*failure, done);
        } else {
            guard->beginRecognition(generation, locale, done);
        }
    });
}

// Opens the analysis before the microphone, because the samples callback needs somewhere to put
// the audio. The state stays at preparing until microphoneStarted() runs.
void DictationEngine::beginRecognition(std::uint64_t generation, const QString& locale,
                                       std::function<void()> done) {
    QPointer<DictationEngine> guard(this);
    SpeechRecognizer::Callbacks callbacks;
    callbacks.result = [guard, generation](const SpeechResult& result) {
        if (!guard || generation != guard->m_generation) {
            return;
        }
        // Edits a copy, so that setTranscript() can compare it with the old one and signal only a
        // real change.
        DictationTranscript transcript = guard->m_transcript;
        if (result.isFinal) {
            transcript.commit(result.text);
        } else {
            transcript.update(result.text);
        }
        guard->setTranscript(std::move(transcript));
    };
    callbacks.failed = [guard, generation](const QString& failure) {
        if (guard) {
            guard->recognitionBroke(generation, failure);
        }
    };
    auto analysis = m_services.recognizer.analyze(locale, std::move(callbacks));
    if (!analysis) {
        failStart(analysis.error(), done);
        return;
    }
    m_analysis = std::move(*analysis);

    const SpeechAudioFormat format = m_services.recognizer.audioFormat();
    // A bare pointer into what `m_analysis` owns, used from the microphone's thread without a
    // generation check. It relies on release() dropping the recording first.
    SpeechAnalysis* feed = m_analysis.get();
    // Handed to the interface thread only while the engine lives.
    const BackgroundTicket ticket = m_background.ticket();
    MicrophoneCapture::Callbacks microphone;
    // These run on the microphone's thread: they only hand work over to the interface thread,
    // except the samples, which go straight into the analysis (it takes audio from any thread
    // and outlives the recording).
    microphone.started = [this, ticket, generation,
                          done = std::move(done)](const std::optional<QString>& failure) {
        ticket.deliver(
            [this, generation, done, failure] { microphoneStarted(generation, failure, done); });
    };
    microphone.samples = [feed](const float* samples, std::size_t frameCount) {
        feed->append(samples, frameCount);
    };
    microphone.interrupted = [this, ticket, generation](const QString& failure) {
        ticket.deliver([this, generation, failure] { recognitionBroke(generation, failure); });
    };
    // The microphone is asked for the recogniser's own sample rate and channel count, since the
    // samples are passed on unconverted.
    m_recording = m_services.microphone.record(
        MicrophoneFormat{format.sampleRate, format.channelCount}, std::move(microphone));
}

void DictationEngine::microphoneStarted(std::uint64_t generation,
                                        const std::optional<QString>& failure,
                                        std::function<void()> done) {
    if (generation != m_generation) {
        done();
        return;
    }
    if (failure) {
        failStart(*failure, done);
        return;
    }
    setState(DictationState::listening());
    done();
}

// Moves the generation on before anything is closed, so callbacks of the failed start find
// themselves outdated. `done` runs last, when the state already holds the failure.
void DictationEngine::failStart(const QString& description, const std::function<void()>& done) {
    qCCritical(lcDictation).noquote() << QStringLiteral("dikte başlatılamadı: %1").arg(description);
    ++m_generation;
    setState(DictationState::unavailable(DictationFailure::system(description)));
    release();
    done();
}

void DictationEngine::recognitionBroke(std::uint64_t generation, const QString& description) {
    // After a requested stop the recogniser may end its stream with an error of its own; the
    // stop has already decided the outcome.
    if (generation != m_generation || m_stopping || !m_state.isListening()) {
        return;
    }
    qCCritical(lcDictation).noquote() << QStringLiteral("tanıma akışı koptu: %1").arg(description);
    // Late results of the broken stream no longer reach the transcript. What was heard before
    // stays there, and a later stop() still returns it.
    ++m_generation;
    // Nobody stops a dictation that failed, so the microphone is closed here.
    release();
    setState(DictationState::unavailable(DictationFailure::system(description)));
}

void DictationEngine::stop(std::function<void(const QString&)> done) {
    assertInterfaceThread();
    if (!done) {
        done = [](const QString&) {};
    }
    // The first caller alone gets the text; a second stop during the wait is answered at once with
    // an empty string.
    if (m_stopping) {
        done(QString());
        return;
    }
    if (m_state.kind == DictationState::Kind::preparing) {
        // Abandons the start under way; whatever it had opened is closed now.
        ++m_generation;
        release();
        setState(DictationState::idle());
        done(m_transcript.text());
        return;
    }
    // The microphone closes at once; the recogniser may still settle what it has heard.
    m_recording.reset();
    if (m_analysis && m_state.isListening()) {
        // The generation stays the same here, so results that arrive while the recogniser finishes
        // still enter the transcript. Flag and callback are set before the timer or finish() can
        // lead to finishStop().
        m_stopping = true;
        m_pendingStop = std::move(done);
        QPointer<DictationEngine> guard(this);
        m_finishTimeout = m_scheduler.after(finishTimeout, [guard] {
            if (guard) {
                guard->finishStop();
            }
        });
        m_analysis->finish([guard] {
            if (guard) {
                guard->finishStop();
            }
        });
        return;
    }
    release();
    // After a failure the state stays unavailable, so that stopping does not hide the reason.
    if (m_state.isListening()) {
        setState(DictationState::idle());
    }
    done(m_transcript.text());
}

// Reached from both the timeout and the analysis's own end; whichever comes first clears
// `m_stopping`, and the other then returns at once.
void DictationEngine::finishStop() {
    if (!m_stopping) {
        return;
    }
    m_stopping = false;
    m_finishTimeout.cancel();
    ++m_generation;
    release();
    if (m_state.isListening()) {
        setState(DictationState::idle());
    }
    // Emptied before the call, so a callback that starts and stops another dictation can store a
    // new one without it being lost.
    const auto done = std::exchange(m_pendingStop, nullptr);
    if (done) {
        done(m_transcript.text());
    }
}

// The recording goes first because its samples callback writes into the analysis; the other order
// would leave it a dangling pointer.
void DictationEngine::release() {
    m_recording.reset();
    m_analysis.reset();
}

// Returns where the text ended up: the active field if the paste keystroke was sent, else the
// clipboard. An empty text leaves the clipboard as it was.
DictationSink DictationEngine::deliver(const QString& text) {
    assertInterfaceThread();
    if (text.isEmpty()) {
        return DictationSink::pasteboard();
    }
    PasteboardContents contents;
    const QByteArray utf8 = text.toUtf8();
    contents.set(QStringLiteral("text/plain;charset=utf-8"), utf8);
    contents.set(QStringLiteral("text/plain"), utf8);
    // Written before any keystroke, because the paste takes its text from the clipboard.
    m_services.pasteboard.write(contents);
    DictationDesktop& desktop = m_services.desktop;
    const bool trusted = desktop.isAccessibilityTrusted();
    const std::optional<QString> front = desktop.frontmostBundleIdentifier();
    if (trusted && m_startWindow) {
        // The window the user dictated for, even when another one is in front now or its
        // program has no desktop entry.
        const bool sent = desktop.sendKeystrokeToWindow(Keystroke::paste, *m_startWindow);
        // The id is empty when the application in front cannot be named. A failed paste into the
        // remembered window is not retried through the application's id.
        return sent ? DictationSink::activeField(front.value_or(QString()))
                    : DictationSink::pasteboard();
    }
    // Reached when keystrokes are not trusted or no window was remembered at the start.
    const DictationSink sink = dictationSink(trusted, front);
    if (sink.kind != DictationSink::Kind::activeField) {
        return sink;
    }
    const bool sent = desktop.sendKeystroke(Keystroke::paste, sink.bundleIdentifier);
    // A paste that never reached the application leaves the text only on the clipboard, and
    // that is what the user is told.
    return sent ? sink : DictationSink::pasteboard();
}

} // namespace orvel
