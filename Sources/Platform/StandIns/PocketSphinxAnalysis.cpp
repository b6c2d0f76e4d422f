// The decoding half of the PocketSphinx recogniser, built into the speech module
// (orvel-speech): it alone needs PocketSphinx and the numeric libraries under it.

#include "Platform/StandIns/PocketSphinxAnalysis.h"

#include "OrvelBase/Localization.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QFile>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace orvel {

namespace {

QString notInstalled() {
    return localized("StandIns", QStringLiteral("Konuşma tanıma modeli kurulu değil."));
}

// What the decoding thread and the analysis share. The thread hands results over to `receiver`
// (on the interface thread) only while it is set, under the mutex; the analysis clears it when it
// goes, so nothing reaches a callback afterwards.
struct DecodingState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::vector<int16>> pending; // guarded by mutex
    bool finishing = false;                 // guarded by mutex
    bool cancelled = false;                 // guarded by mutex
    QObject* receiver = nullptr;            // guarded by mutex

    // Runs `work` on the receiver's thread, if the analysis still exists.
    template <typename Work> void handOver(Work work) {
        const std::lock_guard lock(mutex);
        if (receiver != nullptr) {
            QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
        }
    }
};

// PocketSphinx keeps state for the whole process that nothing in it guards: the log stream,
// which configuring a decoder may swap and close, and the tables that loading and freeing a
// model go through. Every analysis thread creates, configures and frees its decoder under this
// one lock; decoding with a decoder of its own needs no lock.
std::mutex& libraryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Owns one decoder and its configuration; both are made and freed under the library's lock.
// `wanted` is asked once the lock is held: an analysis dropped while it waited for another's
// decoder to load gets none, so quick restarts do not queue loads nobody waits for.
class DecoderHandle {
public:
    DecoderHandle(const PocketSphinxSpeechRecognizer::Model& model,
                  const std::function<bool()>& wanted) {
        const QByteArray acoustic = QFile::encodeName(model.acousticModel);
        const QByteArray language = QFile::encodeName(model.languageModel);
        const QByteArray dictionary = QFile::encodeName(model.dictionary);
        const std::lock_guard lock(libraryMutex());
        // The library's log is switched off once, before the first decoder, and never touched
        // again: a decoder configured with a log file of its own would close the stream that
        // another thread is writing to.
        static const bool silenced = [] {
            err_set_logfp(nullptr);
            return true;
        }();
        (void)silenced;
        if (!wanted()) {
            return;
        }
        m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.constData(), "-lm",
                               language.constData(), "-dict", dictionary.constData(), nullptr);
        if (m_config != nullptr) {
            m_decoder = ps_init(m_config);
        }
    }
    ~DecoderHandle() {
        const std::lock_guard lock(libraryMutex());
        if (m_decoder != nullptr) {
            ps_free(m_decoder);
        }
        if (m_config != nullptr) {
            cmd_ln_free_r(m_config);
        }
    }
    DecoderHandle(const DecoderHandle&) = delete;
    DecoderHandle& operator=(const DecoderHandle&) = delete;

    [[nodiscard]] ps_decoder_t* decoder() const { return m_decoder; }

private:
    cmd_ln_t* m_config = nullptr;
    ps_decoder_t* m_decoder = nullptr;
};

class PocketSphinxAnalysis final : public SpeechAnalysis {
public:
    PocketSphinxAnalysis(const PocketSphinxSpeechRecognizer::Model& model,
                         SpeechRecognizer::Callbacks callbacks,
                         const BackgroundExecutor& longRunning)
        : m_callbacks(std::move(callbacks))
        , m_state(std::make_shared<DecodingState>()) {
        m_state->receiver = &m_receiver;
        // The thread holds its own share of the state and ends by itself once cancelled, so the
        // interface thread never waits for a decoder to load or to finish a piece (the end of
        // the application does, so that no decoder outlives it: the threads are the program's
        // long-running pool's, handed in, not a pool of the module's own).
        longRunning([state = m_state, model, self = this] { decode(state, model, self); });
    }

    ~PocketSphinxAnalysis() override {
        const std::lock_guard lock(m_state->mutex);
        m_state->cancelled = true;
        m_state->receiver = nullptr;
        m_state->wake.notify_all();
    }

    void append(const float* samples, std::size_t frameCount) override {
        std::vector<int16> converted(frameCount);
        std::transform(samples, samples + frameCount, converted.begin(), [](float sample) {
            return static_cast<int16>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767.0F));
        });
        const std::lock_guard lock(m_state->mutex);
        if (m_state->finishing || m_state->cancelled) {
            return;
        }
        m_state->pending.push_back(std::move(converted));
        m_state->wake.notify_all();
    }

    void finish(std::function<void()> finished) override {
        m_finished = std::move(finished);
        const std::lock_guard lock(m_state->mutex);
        m_state->finishing = true;
        m_state->wake.notify_all();
    }

private:
    // Called on the interface thread through the receiver.
    void deliver(const SpeechResult& result) {
        if (m_callbacks.result) {
            m_callbacks.result(result);
        }
    }
    void fail(const QString& failure) {
        if (m_callbacks.failed) {
            m_callbacks.failed(failure);
        }
    }
    void finished() {
        if (auto done = std::exchange(m_finished, nullptr)) {
            done();
        }
    }

    static void decode(std::shared_ptr<DecodingState> state,
                       PocketSphinxSpeechRecognizer::Model model, PocketSphinxAnalysis* owner) {
        const DecoderHandle handle(model, [&state] {
            const std::lock_guard lock(state->mutex);
            return !state->cancelled;
        });
        if (handle.decoder() == nullptr || ps_start_utt(handle.decoder()) < 0) {
            const QString failure = notInstalled();
            state->handOver([owner, failure] {
                owner->fail(failure);
                // A stop already waiting is not kept waiting for a decoder that never came.
                owner->finished();
            });
            return;
        }
        ps_decoder_t* decoder = handle.decoder();
        QString lastPartial;
        bool inSpeech = false;
        const auto hypothesis = [decoder] {
            int32 score = 0;
            const char* text = ps_get_hyp(decoder, &score);
            return text != nullptr ? QString::fromUtf8(text) : QString();
        };
        const auto settle = [&] {
            ps_end_utt(decoder);
            const QString text = hypothesis();
            lastPartial.clear();
            state->handOver([owner, text] { owner->deliver({text, true}); });
        };
        for (;;) {
            std::vector<int16> piece;
            bool finishing = false;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] {
                    return state->cancelled || state->finishing || !state->pending.empty();
                });
                if (state->cancelled) {
                    return;
                }
                if (!state->pending.empty()) {
                    piece = std::move(state->pending.front());
                    state->pending.pop_front();
                } else {
                    finishing = state->finishing;
                }
            }
            if (finishing) {
                settle();
                state->handOver([owner] { owner->finished(); });
                return;
            }
            ps_process_raw(decoder, piece.data(), piece.size(), FALSE, FALSE);
            const bool speaking = ps_get_in_speech(decoder) != 0;
            if (inSpeech && !speaking) {
                // A pause: what came before it is settled.
                settle();
                ps_start_utt(decoder);
            } else if (const QString partial = hypothesis(); partial != lastPartial) {
                lastPartial = partial;
                state->handOver([owner, partial] { owner->deliver({partial, false}); });
            }
            inSpeech = speaking;
        }
    }

    SpeechRecognizer::Callbacks m_callbacks;
    std::function<void()> m_finished;
    // Lives on the interface thread; the thread's hand-overs run in its event loop and are
    // dropped with it.
    QObject m_receiver;
    std::shared_ptr<DecodingState> m_state;
};

} // namespace

std::unique_ptr<SpeechAnalysis>
startPocketSphinxAnalysis(const PocketSphinxSpeechRecognizer::Model& model,
                          SpeechRecognizer::Callbacks callbacks, BackgroundExecutor longRunning) {
    return std::make_unique<PocketSphinxAnalysis>(model, std::move(callbacks),
                                                  std::move(longRunning));
}

} // namespace orvel

extern "C" __attribute__((visibility("default"))) orvel::SpeechAnalysis*
orvelStartPocketSphinxAnalysis(const orvel::PocketSphinxSpeechRecognizer::Model& model,
                               orvel::SpeechRecognizer::Callbacks callbacks,
                               orvel::BackgroundExecutor longRunning) {
    return orvel::startPocketSphinxAnalysis(model, std::move(callbacks), std::move(longRunning))
        .release();
}
