/*
 * Runs speech recognisers through one cycle: ask for locales, start an analysis with callbacks,
 * append samples, finish, and compare what was heard. The PocketSphinx tests decode a real
 * recording, so they wait for replies with a generous bound, and they also cover dropped analyses,
 * several at once, and a missing model or module. The in-process recogniser is driven by a manual
 * scheduler instead, which lets its delays be stepped exactly. Heard collects what the callbacks
 * report and has to outlive the analysis that writes to it.
 */
#include "OrvelBase/LoadableModule.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/StandIns/InProcessSpeechRecognizer.h"
#include "Platform/StandIns/PocketSphinxSpeechRecognizer.h"
#include "Platform/StandIns/SpeechRecognizer.h"

#include "TestSupport/TestSupport.h"

#include <QFile>

#include <array>

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::waitUntil;

namespace {

// Loading a decoder takes seconds, many more on a busy machine or under the sanitizers, and
// analyses load theirs one at a time: the bound only ends a test whose analysis never finishes.
constexpr int decodingBound = 240000;

// "go forward ten meters", 16 kHz, 16-bit little-endian mono, from the recogniser's test data.
const QString goForward = QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw");

// Returns an empty vector when the file cannot be opened; callers assert that it is not empty, so
// a missing recording is reported as such and not as a wrong transcript.
std::vector<float> readRecording(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Two bytes make a sample, and the division drops an odd trailing byte, which keeps the index
    // 2 * i + 1 below in range.
    std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Going through uint8_t prevents sign extension: where char is signed, a low byte of 0xFF
        // would become -1 and overwrite the high byte when combined.
        const auto low = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i)]);
        const auto high = static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(2 * i + 1)]);
        // The cast to int16_t restores the sign, and the division maps samples to -1.0 up to just
        // under 1.0. Bytes 00 40 give 0x4000 = 16384, hence 0.5; bytes 00 80 give -32768, hence
        // -1.0.
        samples[i] = static_cast<float>(static_cast<std::int16_t>(low | (high << 8))) / 32768.0F;
    }
    return samples;
}

// What an analysis reported back.
struct Heard {
    QList<SpeechResult> results;
    QStringList failures;
    // A count and not a flag, so that a finish reported twice can be told from one reported once.
    int finished = 0;

    // The callbacks capture this, so the object must stay at its address for as long as the
    // analysis may report.
    SpeechRecognizer::Callbacks callbacks() {
        SpeechRecognizer::Callbacks callbacks;
        callbacks.result = [this](const SpeechResult& result) { results.append(result); };
        callbacks.failed = [this](const QString& failure) { failures.append(failure); };
        return callbacks;
    }
    [[nodiscard]] QStringList finals() const {
        QStringList texts;
        for (const SpeechResult& result : results) {
            // Partial results are left out, and so are empty final ones, which would add stray
            // spaces when the texts are joined.
            if (result.isFinal && !result.text.isEmpty()) {
                texts << result.text;
            }
        }
        return texts;
    }
};

// Feeds a recording in pieces of a tenth of a second, as the microphone does.
void speak(SpeechAnalysis& analysis, const std::vector<float>& samples) {
    // 16000 samples a second / 10 = 1600.
    constexpr std::size_t piece = 1600;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        // The last piece may be shorter: 4000 samples go in as 1600, 1600 and 800.
        analysis.append(samples.data() + at, std::min(piece, samples.size() - at));
    }
}

} // namespace

TEST(PocketSphinxSpeechRecognizer, TranscribesARecordingWithPartialResultsOnTheWay) {
    PocketSphinxSpeechRecognizer recognizer;
    ASSERT_TRUE(PocketSphinxSpeechRecognizer::americanEnglish().isInstalled())
        << "scripts/setup installs the model";
    // Starts empty, so the assertion after the call also proves that the reply came before
    // supportedLocales returned; nothing here waits for it.
    std::optional<QStringList> locales;
    recognizer.supportedLocales([&](const QStringList& supported) { locales = supported; });
    ASSERT_TRUE(locales);
    EXPECT_TRUE(locales->contains(QStringLiteral("en-US")));
    EXPECT_FALSE(locales->contains(QStringLiteral("tr")));
    // The outer optional tells whether the callback ran, the inner one carries the failure, if
    // any.
    std::optional<std::optional<QString>> assets;
    recognizer.installAssets(QStringLiteral("en-US"),
                             [&](const std::optional<QString>& failure) { assets = failure; });
    // std::in_place builds an outer value holding an empty inner one, meaning "called, without a
    // failure". A bare std::nullopt would mean "not called".
    EXPECT_EQ(assets, std::optional<std::optional<QString>>(std::in_place, std::nullopt));
    // The recording has this same format, so its samples can be fed without resampling.
    EXPECT_EQ(recognizer.audioFormat(), (SpeechAudioFormat{16000, 1}));

    const std::vector<float> samples = readRecording(goForward);
    ASSERT_FALSE(samples.empty()) << "scripts/setup installs the test recordings";
    Heard heard;
    // The result holds either an error or an owning pointer, hence the double dereference below to
    // reach the analysis itself.
    auto analysis = recognizer.analyze(QStringLiteral("en-US"), heard.callbacks());
    ASSERT_TRUE(analysis);
    speak(**analysis, samples);
    (*analysis)->finish([&] { ++heard.finished; });
    ASSERT_TRUE(waitUntil([&] { return heard.finished > 0; }, decodingBound));
    EXPECT_EQ(heard.finished, 1);
    EXPECT_TRUE(heard.failures.isEmpty());
    EXPECT_EQ(heard.finals().join(u' '), QStringLiteral("go forward ten meters"));
    EXPECT_TRUE(std::any_of(heard.results.begin(), heard.results.end(),
                            [](const SpeechResult& result) { return !result.isFinal; }))
        << "partial results arrive while the audio comes in";
}

TEST(PocketSphinxSpeechRecognizer, ADestroyedAnalysisCallsNothingBack) {
    PocketSphinxSpeechRecognizer recognizer;
    const std::vector<float> samples = readRecording(goForward);
    ASSERT_FALSE(samples.empty());
    // Declared outside the block so that it outlives the analysis: a late callback would then be
    // recorded here and fail the checks at the end.
    Heard abandoned;
    {
        // Destroyed at the end of this block, right after finish was requested, while its reply is
        // still outstanding.
        auto analysis = recognizer.analyze(QStringLiteral("en-US"), abandoned.callbacks());
        ASSERT_TRUE(analysis);
        speak(**analysis, samples);
        (*analysis)->finish([&] { ++abandoned.finished; });
    }
    // A second analysis of the same recording runs to its end meanwhile.
    Heard later;
    // Waiting for this one gives a stray reply of the first time to arrive. Without the wait, the
    // checks on the abandoned analysis could pass merely because they ran too early.
    auto analysis = recognizer.analyze(QStringLiteral("en-US"), later.callbacks());
    ASSERT_TRUE(analysis);
    speak(**analysis, samples);
    (*analysis)->finish([&] { ++later.finished; });
    ASSERT_TRUE(waitUntil([&] { return later.finished > 0; }, decodingBound));
    EXPECT_TRUE(abandoned.results.isEmpty());
    EXPECT_EQ(abandoned.finished, 0);
}

TEST(PocketSphinxSpeechRecognizer, AnalysesStartedAndDroppedTogetherEachHearTheirOwnRecording) {
    // Dictation started again while an earlier analysis is still loading its decoder: the
    // decoders of every analysis load, run and go on threads of their own at the same time.
    PocketSphinxSpeechRecognizer recognizer;
    const std::vector<float> samples = readRecording(goForward);
    ASSERT_FALSE(samples.empty());
    constexpr int kept = 3;
    constexpr int dropped = 3;
    // A fixed array, since the callbacks keep pointers to its elements; a container that
    // reallocated would leave them dangling.
    std::array<Heard, kept> heard;
    std::vector<std::unique_ptr<SpeechAnalysis>> analyses;
    // Dropped and kept analyses alternate, so each kept one starts just after another was torn
    // down: three rounds, six analyses.
    for (int round = 0; round < std::max(kept, dropped); ++round) {
        if (round < dropped) {
            // Declared before its analysis and therefore destroyed after it, so the callbacks do
            // not outlive their target.
            Heard abandoned;
            auto analysis = recognizer.analyze(QStringLiteral("en-US"), abandoned.callbacks());
            ASSERT_TRUE(analysis);
            speak(**analysis, samples);
        }
        if (round < kept) {
            auto analysis = recognizer.analyze(QStringLiteral("en-US"),
                                               heard[static_cast<std::size_t>(round)].callbacks());
            ASSERT_TRUE(analysis);
            // Moves the owning pointer, not the analysis, which therefore keeps its address as the
            // vector grows.
            analyses.push_back(std::move(*analysis));
        }
    }
    // Audio goes in after the kept analyses have all been created, so they exist side by side; a
    // mix-up between them would show in the transcripts.
    for (std::size_t index = 0; index < analyses.size(); ++index) {
        speak(*analyses[index], samples);
        // The index is captured by value because the loop variable is gone by the time the reply
        // comes.
        analyses[index]->finish([&heard, index] { ++heard[index].finished; });
    }
    // One bound covers the three analyses together, not each in turn.
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(heard.begin(), heard.end(),
                               [](const Heard& one) { return one.finished > 0; });
        },
        decodingBound));
    for (const Heard& one : heard) {
        EXPECT_TRUE(one.failures.isEmpty());
        EXPECT_EQ(one.finals().join(u' '), QStringLiteral("go forward ten meters"));
    }
}

TEST(PocketSphinxSpeechRecognizer, WithoutItsModelItServesNoLanguageAndSaysWhy) {
    // The locale list still names en-US, so the empty answer below must come from the missing
    // files and not from an empty list.
    PocketSphinxSpeechRecognizer recognizer({QStringLiteral("/nonexistent/hmm"),
                                             QStringLiteral("/nonexistent/lm.bin"),
                                             QStringLiteral("/nonexistent/dict"),
                                             {QStringLiteral("en-US")}});
    std::optional<QStringList> locales;
    recognizer.supportedLocales([&](const QStringList& supported) { locales = supported; });
    ASSERT_TRUE(locales);
    EXPECT_TRUE(locales->isEmpty());

    std::optional<std::optional<QString>> assets;
    recognizer.installAssets(QStringLiteral("en-US"),
                             [&](const std::optional<QString>& failure) { assets = failure; });
    // Both levels must be set: the callback ran, and it carried a failure.
    ASSERT_TRUE(assets && *assets);
    EXPECT_FALSE((*assets)->isEmpty());

    const auto analysis = recognizer.analyze(QStringLiteral("en-US"), {});
    ASSERT_FALSE(analysis);
    EXPECT_FALSE(analysis.error().isEmpty());
}

// The decoder is in the speech module: without it the installed model is of no use, and the
// recogniser answers as without the model rather than failing once the microphone is open.
TEST(PocketSphinxSpeechRecognizer, WithoutItsModuleItServesNoLanguageAndRefusesToAnalyse) {
    if (!PocketSphinxSpeechRecognizer::americanEnglish().isInstalled()) {
        GTEST_SKIP() << "the American English model is not installed";
    }
    // The control case: same model, default search folders. It shows that the model can be served
    // here, so the refusal further down is due to the module folder alone.
    PocketSphinxSpeechRecognizer withModule(PocketSphinxSpeechRecognizer::americanEnglish());
    std::optional<QStringList> served;
    withModule.supportedLocales([&](const QStringList& supported) { served = supported; });
    ASSERT_TRUE(served);
    EXPECT_TRUE(served->contains(QStringLiteral("en-US")))
        << "the module is looked for in "
        << LoadableModule::searchFolders().join(QStringLiteral(", ")).toStdString();

    PocketSphinxSpeechRecognizer withoutModule(PocketSphinxSpeechRecognizer::americanEnglish(),
                                               {QStringLiteral("/nonexistent")});
    std::optional<QStringList> locales;
    withoutModule.supportedLocales([&](const QStringList& supported) { locales = supported; });
    ASSERT_TRUE(locales);
    EXPECT_TRUE(locales->isEmpty());
    bool calledBack = false;
    // Both callbacks set the same flag, because the refusal has to come back as the return value
    // and not also as a reported failure.
    const auto analysis = withoutModule.analyze(QStringLiteral("en-US"),
                                                {[&](const SpeechResult&) { calledBack = true; },
                                                 [&](const QString&) { calledBack = true; }});
    ASSERT_FALSE(analysis);
    EXPECT_FALSE(analysis.error().isEmpty());
    EXPECT_FALSE(calledBack);
}

TEST(InProcessSpeechRecognizer, RepliesThroughTheSchedulerAndCancelsWithTheAnalysis) {
    // Time stands still until advance is called, so the delays below are exact and need no
    // waiting.
    ManualScheduler scheduler;
    InProcessSpeechRecognizer recognizer(scheduler);
    recognizer.setSupportedLocales({QStringLiteral("tr")});
    recognizer.setLocalesDelay(2);
    std::optional<QStringList> locales;
    recognizer.supportedLocales([&](const QStringList& supported) { locales = supported; });
    // With a delay of 2, one step leaves the reply pending and the second delivers it.
    scheduler.advance(1);
    EXPECT_FALSE(locales) << "no reply before its delay";
    scheduler.advance(1);
    EXPECT_EQ(locales, QStringList{QStringLiteral("tr")});

    recognizer.setFinishDelay(1);
    QStringList results;
    SpeechRecognizer::Callbacks callbacks;
    callbacks.result = [&](const SpeechResult& result) { results << result.text; };
    auto analysis = recognizer.analyze(QStringLiteral("tr"), callbacks);
    ASSERT_TRUE(analysis);
    // The result is expected at once, without advancing the scheduler; the finish delay does not
    // hold it back.
    EXPECT_TRUE(recognizer.sendResult({QStringLiteral("bir"), false}));
    EXPECT_EQ(results, QStringList{QStringLiteral("bir")});
    bool finished = false;
    (*analysis)->finish([&] { finished = true; });
    // The single arrow reaches the owning pointer, so this destroys the analysis; (*analysis)->
    // above called into the analysis itself.
    analysis->reset();
    // Goes well past the finish delay of 1, so a finish that had not been cancelled would have
    // fired by now.
    scheduler.advance(5);
    EXPECT_FALSE(finished) << "a destroyed analysis calls nothing back";
    // With no analysis left to receive it, the result is refused and false comes back.
    EXPECT_FALSE(recognizer.sendResult({QStringLiteral("iki"), true}));
    EXPECT_EQ(recognizer.liveAnalyses(), 0);
}
