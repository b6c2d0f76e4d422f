/*
 * Simulates a speech recogniser whose delays, failures and results are set from outside. Each
 * successful analyze() creates one AnalysisState, shared by the returned FakeAnalysis and
 * m_analyses, so its counters can still be read once the analysis is destroyed. Queries are
 * answered through the scheduler, while sendResult and sendFailure call the newest analysis's
 * callbacks directly, before they return.
 */
#include "Platform/StandIns/InProcessSpeechRecognizer.h"

#include <algorithm>

namespace orvel {

// Only `frames` is atomic, so append() may run on a different thread from the reader; the other
// fields need a single thread.
struct InProcessSpeechRecognizer::AnalysisState {
    Callbacks callbacks;
    std::atomic<std::size_t> frames = 0;
    bool finishRequested = false;
    bool alive = true;
    TaskHandle finishing;
};

namespace {

class FakeAnalysis final : public SpeechAnalysis {
public:
    FakeAnalysis(std::shared_ptr<InProcessSpeechRecognizer::AnalysisState> state,
                 Scheduler& scheduler, TimeInterval finishDelay)
        : m_state(std::move(state))
        , m_scheduler(scheduler)
        , m_finishDelay(finishDelay) {}

    // Clearing `alive` makes later sends return false, and cancelling keeps a pending finish
    // callback from running after its analysis is gone.
    ~FakeAnalysis() override {
        m_state->alive = false;
        m_state->finishing.cancel();
    }

    void append(const float*, std::size_t frameCount) override { m_state->frames += frameCount; }

    // The request is visible at once, while `finished` waits for the delay. The handle is stored
    // so that the destructor can cancel it.
    void finish(std::function<void()> finished) override {
        m_state->finishRequested = true;
        m_state->finishing = m_scheduler.after(m_finishDelay, std::move(finished));
    }

private:
    std::shared_ptr<InProcessSpeechRecognizer::AnalysisState> m_state;
    Scheduler& m_scheduler;
    TimeInterval m_finishDelay;
};

} // namespace

InProcessSpeechRecognizer::InProcessSpeechRecognizer(Scheduler& scheduler)
    : m_scheduler(scheduler) {}

InProcessSpeechRecognizer::~InProcessSpeechRecognizer() = default;

void InProcessSpeechRecognizer::supportedLocales(std::function<void(const QStringList&)> reply) {
    ++m_localeQueries;
    // Handles no longer pending are dropped here, so the list does not grow with every query.
    std::erase_if(m_replies, [](const TaskHandle& handle) { return !handle.isPending(); });
    // The locales are copied now, so a later setSupportedLocales() does not alter a reply already
    // on its way.
    m_replies.push_back(m_scheduler.after(
        m_localesDelay, [reply = std::move(reply), locales = m_locales] { reply(locales); }));
}

void InProcessSpeechRecognizer::installAssets(
    const QString& locale, std::function<void(const std::optional<QString>&)> reply) {
    // Recorded even when a failure is set. The failure is also copied at this point, and an unset
    // one reaches the reply as nullopt.
    m_assetRequests.append(locale);
    std::erase_if(m_replies, [](const TaskHandle& handle) { return !handle.isPending(); });
    m_replies.push_back(m_scheduler.after(
        m_assetsDelay, [reply = std::move(reply), failure = m_assetsFailure] { reply(failure); }));
}

std::expected<std::unique_ptr<SpeechAnalysis>, QString>
InProcessSpeechRecognizer::analyze(const QString& locale, Callbacks callbacks) {
    // A refused start is listed here too, but adds no state, so the previous analysis remains the
    // newest.
    m_analyzedLocales.append(locale);
    if (m_analyzeFailure) {
        return std::unexpected(*m_analyzeFailure);
    }
    auto state = std::make_shared<AnalysisState>();
    state->callbacks = std::move(callbacks);
    m_analyses.push_back(state);
    return std::make_unique<FakeAnalysis>(state, m_scheduler, m_finishDelay);
}

int InProcessSpeechRecognizer::liveAnalyses() const {
    return static_cast<int>(std::count_if(m_analyses.begin(), m_analyses.end(),
                                          [](const auto& state) { return state->alive; }));
}

// Still gives the count after the newest analysis has been destroyed; zero before the first one.
std::size_t InProcessSpeechRecognizer::framesHeard() const {
    return m_analyses.empty() ? 0 : m_analyses.back()->frames.load();
}

bool InProcessSpeechRecognizer::finishRequested() const {
    return !m_analyses.empty() && m_analyses.back()->finishRequested;
}

bool InProcessSpeechRecognizer::sendResult(const SpeechResult& result) {
    if (m_analyses.empty() || !m_analyses.back()->alive) {
        return false;
    }
    // A copy of the pointer, not a reference into the vector: the callback may start another
    // analysis, and the push_back could move the elements.
    const auto state = m_analyses.back();
    if (state->callbacks.result) {
        state->callbacks.result(result);
    }
    // True means a live analysis was found, even if it has no result callback.
    return true;
}

bool InProcessSpeechRecognizer::sendFailure(const QString& failure) {
    if (m_analyses.empty() || !m_analyses.back()->alive) {
        return false;
    }
    const auto state = m_analyses.back();
    if (state->callbacks.failed) {
        state->callbacks.failed(failure);
    }
    return true;
}

} // namespace orvel
