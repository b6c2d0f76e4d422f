#pragma once

#include "OrvelBase/Scheduler.h"
#include "Platform/StandIns/SpeechRecognizer.h"

#include <QList>

#include <atomic>
#include <memory>
#include <vector>

namespace orvel {

// A recogniser the test drives. Its replies come through `scheduler` after the delays the test
// sets (none by default, which still answers on the next run of the scheduler, never inside the
// call), so a test on a manual scheduler decides when each step of a start completes. Results
// and failures are the test's to send.
class InProcessSpeechRecognizer final : public SpeechRecognizer {
public:
    explicit InProcessSpeechRecognizer(Scheduler& scheduler);
    ~InProcessSpeechRecognizer() override;

    void supportedLocales(std::function<void(const QStringList&)> reply) override;
    void installAssets(const QString& locale,
                       std::function<void(const std::optional<QString>&)> reply) override;
    [[nodiscard]] SpeechAudioFormat audioFormat() const override { return m_format; }
    [[nodiscard]] std::expected<std::unique_ptr<SpeechAnalysis>, QString>
    analyze(const QString& locale, Callbacks callbacks) override;

    // MARK: what the test sets
    void setSupportedLocales(QStringList locales) { m_locales = std::move(locales); }
    void setAudioFormat(SpeechAudioFormat format) { m_format = format; }
    void setLocalesDelay(TimeInterval delay) { m_localesDelay = delay; }
    void setAssetsDelay(TimeInterval delay) { m_assetsDelay = delay; }
    void setAssetsFailure(std::optional<QString> failure) { m_assetsFailure = std::move(failure); }
    void setAnalyzeFailure(std::optional<QString> failure) {
        m_analyzeFailure = std::move(failure);
    }
    void setFinishDelay(TimeInterval delay) { m_finishDelay = delay; }

    // MARK: what the test reads and does
    [[nodiscard]] int localeQueries() const { return m_localeQueries; }
    [[nodiscard]] QStringList assetRequests() const { return m_assetRequests; }
    [[nodiscard]] QStringList analyzedLocales() const { return m_analyzedLocales; }
    // Analyses not yet destroyed.
    [[nodiscard]] int liveAnalyses() const;
    // Frames appended to the newest analysis.
    [[nodiscard]] std::size_t framesHeard() const;
    [[nodiscard]] bool finishRequested() const;
    // Sends a result, or a failure, through the newest live analysis. False when none lives.
    bool sendResult(const SpeechResult& result);
    bool sendFailure(const QString& failure);

    struct AnalysisState;

private:
    Scheduler& m_scheduler;
    QStringList m_locales;
    SpeechAudioFormat m_format;
    TimeInterval m_localesDelay = 0;
    TimeInterval m_assetsDelay = 0;
    std::optional<QString> m_assetsFailure;
    std::optional<QString> m_analyzeFailure;
    TimeInterval m_finishDelay = 0;
    int m_localeQueries = 0;
    QStringList m_assetRequests;
    QStringList m_analyzedLocales;
    std::vector<std::shared_ptr<AnalysisState>> m_analyses;
    std::vector<TaskHandle> m_replies;
};

} // namespace orvel
