/*
 * Drives DictationEngine through starting, listening, stopping, failing and delivering text,
 * against in-process doubles of its services. Frames spoken into the microphone reach the
 * recogniser, its results build the engine's transcript, stop() hands that text to a callback, and
 * deliver() puts a text on the clipboard and tries a paste key through the desktop. Posted work
 * waits until a test advances the shared ManualScheduler, so a normal start takes start(),
 * settle(), completeStart() and settle() again, in that order. The two
 * DictationEngineOnThisDesktop tests build their own engine over SpeechRecognizer::system()
 * instead of the recogniser double.
 */
#include "DictationKit/DictationEngine.h"

#include "DictationKit/InProcessDictationDesktop.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/InProcessMicrophoneCapture.h"
#include "Platform/Pasteboard/InProcessPasteboard.h"
#include "Platform/StandIns/InProcessSpeechRecognizer.h"

#include "TestSupport/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace orvel;

namespace {

const QString turkish = QStringLiteral("tr");

// The engine over a recogniser and a microphone the test drives, on virtual time. Every step of a
// start waits for the scheduler (the recogniser) or for the test (the microphone), so a test can
// act at each of them.
class DictationEngineTest : public testing::Test {
protected:
    // Sets what a plain start needs: Turkish among the supported languages, an audio format for
    // the microphone to be opened with, and an application in front for deliver() to paste into.
    DictationEngineTest() {
        recognizer.setSupportedLocales({QStringLiteral("en-US"), QStringLiteral("tr-TR"), turkish});
        recognizer.setAudioFormat({16000, 1});
        desktop.setFrontApplication(QStringLiteral("org.gnome.TextEditor"));
    }

    // Builds the engine on the first call and returns the same one afterwards, so a test can
    // arrange the doubles before the engine exists. A call after destroyEngine() would build a
    // fresh engine set to Turkish again.
    DictationEngine& engine() {
        if (!m_engine) {
            m_engine = std::make_unique<DictationEngine>(
                DictationEngine::Services{recognizer, microphone, pasteboard, desktop}, scheduler,
                turkish);
        }
        return *m_engine;
    }
    void destroyEngine() { m_engine.reset(); }

    // Runs what the recogniser and the microphone's thread have handed over so far.
    void settle() { scheduler.advance(0); }

    // Starts and brings the engine to listening.
    void startListening() {
        // The first settle() carries the start up to the microphone request, which completeStart()
        // then answers; the second brings that answer to the engine. A failed ASSERT here returns
        // from this helper only, and the calling test carries on with the failure recorded.
        engine().start([this] { ++startsEnded; });
        settle();
        ASSERT_TRUE(microphone.completeStart());
        settle();
        ASSERT_TRUE(engine().state().isListening());
    }

    // Moves the clock by the whole finishTimeout, so the callback has run whether the recogniser
    // finished or the engine gave up on it. An empty optional would mean that stop() never
    // answered, which differs from an empty text.
    std::optional<QString> stopAndWait() {
        std::optional<QString> text;
        engine().stop([&](const QString& result) { text = result; });
        scheduler.advance(DictationEngine::finishTimeout);
        return text;
    }

    // Declared ahead of the recogniser, which takes it in its constructor; members are initialised
    // in the order of declaration.
    ManualScheduler scheduler;
    InProcessSpeechRecognizer recognizer{scheduler};
    InProcessMicrophoneCapture microphone;
    InProcessPasteboard pasteboard;
    // An editor in front, no window named as a dictation starts, keystrokes arriving.
    InProcessDictationDesktop desktop;
    // Counts the callbacks of start(). They run when a start ends, whether in listening or in
    // failure, so a value of 1 also shows that no start reported twice.
    int startsEnded = 0;

private:
    // Kept as the last member, so it is destroyed first: the engine's teardown closes the
    // microphone and the recognition, and both must still exist then.
    std::unique_ptr<DictationEngine> m_engine;
};

TEST_F(DictationEngineTest, StartsListeningOnceTheMicrophoneRunsAndFeedsItToTheRecogniser) {
    int stateChanges = 0;
    // Connected before start(), so the change to preparing is counted as well.
    QObject::connect(&engine(), &DictationEngine::stateChanged, [&] { ++stateChanges; });
    engine().start([this] { ++startsEnded; });
    EXPECT_EQ(engine().state(), DictationState::preparing());
    settle();
    EXPECT_EQ(recognizer.assetRequests(), QStringList{turkish});
    EXPECT_EQ(recognizer.analyzedLocales(), QStringList{turkish});
    EXPECT_EQ(engine().state(), DictationState::preparing()) << "the microphone has not started";
    EXPECT_EQ(microphone.lastFormat(), (MicrophoneFormat{16000, 1}));

    ASSERT_TRUE(microphone.completeStart());
    EXPECT_EQ(engine().state(), DictationState::preparing())
        << "the microphone's word is handed over to the interface thread first";
    settle();
    EXPECT_EQ(engine().state(), DictationState::listening());
    EXPECT_EQ(startsEnded, 1);
    // One change from idle to preparing and one from preparing to listening; the steps in between
    // emit nothing.
    EXPECT_EQ(stateChanges, 2);

    // No settle() follows: frames go to the recogniser within the call, unlike the microphone's
    // start and failure, which pass through the scheduler.
    microphone.speak(4096);
    EXPECT_EQ(recognizer.framesHeard(), 4096u);
}

TEST_F(DictationEngineTest, ResultsBuildTheTranscriptAndStopReturnsItWithThePartialPart) {
    startListening();
    // The flag marks a final result. Final text and the still changing partial text are held apart
    // in the transcript and joined with one space when read as a whole.
    recognizer.sendResult({QStringLiteral("bugün hava"), true});
    recognizer.sendResult({QStringLiteral("çok gü"), false});
    EXPECT_EQ(engine().transcript(),
              (DictationTranscript{QStringLiteral("bugün hava"), QStringLiteral("çok gü")}));
    EXPECT_EQ(stopAndWait(), QStringLiteral("bugün hava çok gü"));
    EXPECT_EQ(engine().state(), DictationState::idle());
    // Counts what is open now, whereas recordingsRequested() counts requests over the whole test;
    // the two must not be swapped in these checks.
    EXPECT_EQ(microphone.openRecordings(), 0);
    EXPECT_EQ(recognizer.liveAnalyses(), 0);
    // The transcript stays until the next start.
    EXPECT_EQ(engine().transcript().text(), QStringLiteral("bugün hava çok gü"));
}

TEST_F(DictationEngineTest, StopClosesTheMicrophoneAtOnceAndWaitsForTheLastResults) {
    // Holds the end of the recognition back by one unit of virtual time, which opens the gap
    // between stop() and its answer that this test works in.
    recognizer.setFinishDelay(1);
    startListening();
    std::optional<QString> text;
    engine().stop([&](const QString& result) { text = result; });
    EXPECT_EQ(microphone.openRecordings(), 0);
    EXPECT_TRUE(recognizer.finishRequested());
    EXPECT_TRUE(engine().isStopping());
    EXPECT_FALSE(text);

    // What the recogniser still had in hand arrives, and a failure of its own after the stop
    // changes nothing.
    recognizer.sendResult({QStringLiteral("son söz"), true});
    recognizer.sendFailure(QStringLiteral("akış bitti"));
    // A second stop and a start in the meantime neither take the text nor open the microphone.
    std::optional<QString> second;
    engine().stop([&](const QString& result) { second = result; });
    // The second callback runs at once with an empty text. An unset optional does not equal
    // QString(), so this also proves that the callback was called.
    EXPECT_EQ(second, QString());
    engine().start();
    EXPECT_EQ(microphone.recordingsRequested(), 1);

    scheduler.advance(1);
    EXPECT_EQ(text, QStringLiteral("son söz"));
    EXPECT_EQ(engine().state(), DictationState::idle());
    EXPECT_FALSE(engine().isStopping());
}

TEST_F(DictationEngineTest, StopGivesUpWaitingForARecogniserThatNeverFinishes) {
    // Far beyond finishTimeout, so only the engine's own limit can end the wait.
    recognizer.setFinishDelay(1e6);
    startListening();
    recognizer.sendResult({QStringLiteral("yarım"), false});
    std::optional<QString> text;
    engine().stop([&](const QString& result) { text = result; });
    // The two advances add up to exactly finishTimeout: at 0.5 before the limit there is no answer
    // yet, and on reaching it the partial text is handed out as the result.
    scheduler.advance(DictationEngine::finishTimeout - 0.5);
    EXPECT_FALSE(text);
    scheduler.advance(0.5);
    EXPECT_EQ(text, QStringLiteral("yarım"));
    EXPECT_EQ(engine().state(), DictationState::idle());
    EXPECT_EQ(recognizer.liveAnalyses(), 0);
}

// Stopping while the start is still on its way, at each step it can wait at: the start is
// abandoned, nothing it opened stays open and nothing it still completes brings it back.
struct AbortCase {
    // Becomes the suffix of the generated test name, so it must be unique in its suite and made of
    // letters and digits.
    const char* name;
    int settles;            // scheduler runs before the stop
    bool microphoneStarted; // the microphone answers before the stop, its word not yet handed over
};

// Adds the parameter to the shared fixture. Each case gets a fresh fixture object, so nothing left
// by one abandoned start reaches the next case.
class StopWhilePreparing : public DictationEngineTest,
                           public testing::WithParamInterface<AbortCase> {};

TEST_P(StopWhilePreparing, AbandonsTheStartAndLeavesNothingOpen) {
    const AbortCase& c = GetParam();
    // Makes the language query take one unit, so that a start can be caught waiting for it;
    // without the delay there would be no such step to stop at.
    recognizer.setLocalesDelay(1);
    engine().start([this] { ++startsEnded; });
    // With 0 runs the start is still waiting for the language query. With 2 runs the query has
    // been answered and the start has moved on to wait for the microphone.
    for (int i = 0; i < c.settles; ++i) {
        scheduler.advance(1);
    }
    if (c.microphoneStarted) {
        ASSERT_TRUE(microphone.completeStart());
    }
    // Guards the case itself: a start that had already reached listening would turn this into a
    // test of an ordinary stop. It holds even after completeStart(), because the microphone's
    // answer still needs a scheduler run.
    ASSERT_EQ(engine().state(), DictationState::preparing());

    std::optional<QString> text;
    engine().stop([&](const QString& result) { text = result; });
    // Checked before the clock moves: with nothing recognised yet there is nothing to wait for, so
    // the answer is immediate and empty.
    EXPECT_EQ(text, QString());
    EXPECT_EQ(engine().state(), DictationState::idle());

    // Whatever of the start was still under way completes now, and must change nothing.
    scheduler.advance(10);
    // The result is ignored on purpose, as the cases differ here: one never got as far as the
    // microphone, and another has had its start completed already.
    microphone.completeStart();
    scheduler.advance(10);
    EXPECT_EQ(engine().state(), DictationState::idle());
    EXPECT_EQ(microphone.openRecordings(), 0);
    EXPECT_EQ(recognizer.liveAnalyses(), 0);

    // The next start runs normally.
    recognizer.setLocalesDelay(0);
    startListening();
    // Exactly one, so the recording of the abandoned start is not open beside the new one.
    EXPECT_EQ(microphone.openRecordings(), 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, StopWhilePreparing,
                         testing::Values(AbortCase{"beforeTheLanguageCheck", 0, false},
                                         AbortCase{"whileTheMicrophoneStarts", 2, false},
                                         AbortCase{"beforeTheMicrophoneIsHandedOver", 2, true}),
                         [](const testing::TestParamInfo<AbortCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DictationEngineTest, AStartWhilePreparingIsIgnored) {
    // Keeps the first start waiting for the language query while the second one arrives.
    recognizer.setLocalesDelay(1);
    engine().start([this] { ++startsEnded; });
    int secondEnded = 0;
    engine().start([&] { ++secondEnded; });
    EXPECT_EQ(secondEnded, 1) << "an ignored start ends at once";
    scheduler.advance(1);
    // One query and one recording for two calls: the second start neither repeats nor restarts the
    // work of the first. Its callback runs all the same, so a caller waiting for the end of its
    // start is not left hanging.
    EXPECT_EQ(recognizer.localeQueries(), 1);
    EXPECT_EQ(microphone.recordingsRequested(), 1);
    ASSERT_TRUE(microphone.completeStart());
    settle();
    EXPECT_TRUE(engine().state().isListening());
    EXPECT_EQ(startsEnded, 1);
}

TEST_F(DictationEngineTest, AStartWhileListeningChangesNothing) {
    startListening();
    // Serves as a marker: a start that was accepted would begin a new transcript and lose this
    // word.
    recognizer.sendResult({QStringLiteral("kalsın"), false});
    engine().start();
    // Gives work that the second start might have queued the chance to run before the counts are
    // read.
    settle();
    EXPECT_EQ(engine().transcript().text(), QStringLiteral("kalsın"));
    EXPECT_EQ(microphone.recordingsRequested(), 1);
    EXPECT_EQ(recognizer.analyzedLocales().size(), 1);
}

TEST_F(DictationEngineTest, RefusedMicrophoneFailsBeforeAnythingIsAsked) {
    desktop.setMicrophoneAllowed(false);
    engine().start([this] { ++startsEnded; });
    settle();
    EXPECT_EQ(engine().state(), DictationState::unavailable(DictationFailure::microphoneDenied()));
    // The permission comes first: with it refused, not even the list of languages is requested.
    EXPECT_EQ(recognizer.localeQueries(), 0);
    EXPECT_EQ(microphone.recordingsRequested(), 0);
    EXPECT_EQ(startsEnded, 1);
}

TEST_F(DictationEngineTest, UnsupportedLanguageFailsBeforeAnyDownloadWithTheIdentifierAsSet) {
    // The failure must carry "ku" just as it was set here, since it is compared together with its
    // identifier.
    engine().setLocale(QStringLiteral("ku"));
    engine().start([this] { ++startsEnded; });
    settle();
    EXPECT_EQ(engine().state(), DictationState::unavailable(
                                    DictationFailure::localeUnsupported(QStringLiteral("ku"))));
    EXPECT_TRUE(recognizer.assetRequests().isEmpty());
    EXPECT_EQ(microphone.recordingsRequested(), 0);
    EXPECT_EQ(startsEnded, 1);
}

TEST_F(DictationEngineTest, LanguagesMatchInAnySpellingOfTheSameIdentifier) {
    // Matching ignores case, treats "_" like "-" and drops an encoding suffix, so "tr.UTF-8"
    // matches "tr". The region still counts: "en" and "en-GB" both fail against "en-US", and an
    // empty identifier matches nothing.
    const QStringList supported{QStringLiteral("en-US"), QStringLiteral("tr")};
    EXPECT_TRUE(DictationEngine::supports(supported, QStringLiteral("en_US")));
    EXPECT_TRUE(DictationEngine::supports(supported, QStringLiteral("EN-us")));
    EXPECT_TRUE(DictationEngine::supports(supported, QStringLiteral("tr.UTF-8")));
    EXPECT_FALSE(DictationEngine::supports(supported, QStringLiteral("en")));
    EXPECT_FALSE(DictationEngine::supports(supported, QStringLiteral("en-GB")));
    EXPECT_FALSE(DictationEngine::supports(supported, QString()));

    engine().setLocale(QStringLiteral("en_US"));
    startListening();
    // The recogniser receives the identifier as it was set, "en_US", and not the spelling "en-US"
    // from the supported list.
    EXPECT_EQ(recognizer.analyzedLocales(), QStringList{QStringLiteral("en_US")});
}

// Every way the recognition can fail to begin ends in a system failure with its description,
// with nothing left open; a stop afterwards keeps the failure in sight.
struct BeginFailureCase {
    const char* name;
    // Prepares the recogniser double before the start. It is left empty for the microphone case,
    // so it has to be tested before the call: calling an empty std::function throws.
    std::function<void(InProcessSpeechRecognizer&)> arrange;
    // The microphone fails by the way its start is completed, not by a setting made beforehand,
    // which is why it needs a flag of its own.
    bool microphoneFails;
};

class BeginFailure : public DictationEngineTest,
                     public testing::WithParamInterface<BeginFailureCase> {};

TEST_P(BeginFailure, EndsUnavailableWithTheDescriptionAndNothingOpen) {
    const BeginFailureCase& c = GetParam();
    if (c.arrange) {
        c.arrange(recognizer);
    }
    engine().start([this] { ++startsEnded; });
    settle();
    // Only this case gets as far as the microphone. The failure passed to completeStart() is
    // handed over like a success, so it takes another settle() to reach the engine.
    if (c.microphoneFails) {
        ASSERT_TRUE(microphone.completeStart(QStringLiteral("arıza")));
        settle();
    }
    EXPECT_EQ(engine().state(),
              DictationState::unavailable(DictationFailure::system(QStringLiteral("arıza"))));
    EXPECT_EQ(microphone.openRecordings(), 0);
    EXPECT_EQ(recognizer.liveAnalyses(), 0);
    EXPECT_EQ(startsEnded, 1);

    std::optional<QString> text;
    engine().stop([&](const QString& result) { text = result; });
    // There is no dictation to end, so stop() answers with an empty text at once and leaves the
    // state alone instead of resetting it to idle.
    EXPECT_EQ(text, QString());
    EXPECT_EQ(engine().state(),
              DictationState::unavailable(DictationFailure::system(QStringLiteral("arıza"))));

    // The next start tries afresh.
    recognizer.setAssetsFailure(std::nullopt);
    // Both settings would otherwise last into the next start. The microphone failure belonged to a
    // single completeStart() and needs no clearing.
    recognizer.setAnalyzeFailure(std::nullopt);
    startListening();
}

// All three cases fail with the same description, so the test body can compare against one
// expected state wherever the failure arose.
INSTANTIATE_TEST_SUITE_P(Steps, BeginFailure,
                         testing::Values(BeginFailureCase{"assets",
                                                          [](InProcessSpeechRecognizer& r) {
                                                              r.setAssetsFailure(
                                                                  QStringLiteral("arıza"));
                                                          },
                                                          false},
                                         BeginFailureCase{"analyzer",
                                                          [](InProcessSpeechRecognizer& r) {
                                                              r.setAnalyzeFailure(
                                                                  QStringLiteral("arıza"));
                                                          },
                                                          false},
                                         BeginFailureCase{"microphone", {}, true}),
                         [](const testing::TestParamInfo<BeginFailureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DictationEngineTest, ABrokenRecognitionOrMicrophoneEndsUnavailableAndClosesTheMicrophone) {
    startListening();
    // Takes effect within the call, so the state is read without settle(). The microphone's
    // interruption below does need one.
    recognizer.sendFailure(QStringLiteral("tanıyıcı çöktü"));
    EXPECT_EQ(engine().state(), DictationState::unavailable(
                                    DictationFailure::system(QStringLiteral("tanıyıcı çöktü"))));
    EXPECT_EQ(microphone.openRecordings(), 0);
    EXPECT_EQ(recognizer.liveAnalyses(), 0);

    // Starts straight from the unavailable state with no stop() in between: a failure does not
    // block the next start.
    startListening();
    microphone.interrupt(QStringLiteral("mikrofon çıkarıldı"));
    settle();
    EXPECT_EQ(engine().state(), DictationState::unavailable(DictationFailure::system(
                                    QStringLiteral("mikrofon çıkarıldı"))));
    EXPECT_EQ(microphone.openRecordings(), 0);
}

TEST_F(DictationEngineTest, ALanguageSetWhileListeningAppliesFromTheNextStart) {
    startListening();
    engine().setLocale(QStringLiteral("en-US"));
    // The running analysis keeps its language; a second entry here would mean that setLocale() had
    // restarted it.
    EXPECT_EQ(recognizer.analyzedLocales(), QStringList{turkish});
    stopAndWait();
    startListening();
    // The list keeps one entry for each analysis begun, so the Turkish one stays in front of the
    // English one.
    EXPECT_EQ(recognizer.analyzedLocales(), (QStringList{turkish, QStringLiteral("en-US")}));
}

TEST_F(DictationEngineTest, DestroyingTheEngineClosesWhatARunningDictationOpened) {
    startListening();
    destroyEngine();
    // Read before the scheduler runs again: the destructor itself has to close both and cannot
    // leave it to posted work.
    EXPECT_EQ(microphone.openRecordings(), 0);
    EXPECT_EQ(recognizer.liveAnalyses(), 0);
    // Work the microphone handed over before finds the engine gone.
    microphone.interrupt(QStringLiteral("geç"));
    settle();
}

// The desktop's recogniser serves no language: a start ends there, before the microphone opens.
TEST(DictationEngineOnThisDesktop, ReportsTheLanguageUnsupportedWithoutOpeningTheMicrophone) {
    ManualScheduler scheduler;
    InProcessMicrophoneCapture microphone;
    InProcessPasteboard pasteboard;
    InProcessDictationDesktop desktop;
    DictationEngine engine({SpeechRecognizer::system(), microphone, pasteboard, desktop}, scheduler,
                           QStringLiteral("tr"));
    int ended = 0;
    engine.start([&] { ++ended; });
    // One run without moving the clock is enough for the language answer to arrive and end the
    // start.
    scheduler.advance(0);
    EXPECT_EQ(engine.state(), DictationState::unavailable(
                                  DictationFailure::localeUnsupported(QStringLiteral("tr"))));
    EXPECT_EQ(microphone.recordingsRequested(), 0);
    EXPECT_EQ(ended, 1);
}

// English speech through the desktop's recogniser, from a recording of the recogniser's test
// data played into the microphone: "go forward ten meters".
TEST(DictationEngineOnThisDesktop, TranscribesEnglishSpeechFromTheMicrophone) {
    QFile recording(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"));
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly)) << "scripts/setup installs the recording";
    const QByteArray bytes = recording.readAll();
    // The file is read as bare 16-bit samples, two bytes each, so 3200 bytes give 1600 samples. An
    // odd byte at the end would be dropped by the division.
    std::vector<float> samples(static_cast<std::size_t>(bytes.size()) / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::int16_t value = 0;
        // Copies the bytes instead of casting the pointer, which avoids alignment and aliasing
        // trouble; the sample is taken in the byte order of the machine.
        std::memcpy(&value, bytes.constData() + 2 * i, sizeof value);
        // Scales to the range from -1 up to just below 1: -32768 becomes -1.0 and 16384 becomes
        // 0.5.
        samples[i] = static_cast<float>(value) / 32768.0F;
    }

    ManualScheduler scheduler;
    InProcessMicrophoneCapture microphone;
    // The microphone answers its own start, so no completeStart() is needed and a single scheduler
    // run reaches listening.
    microphone.setStartsAtOnce(true);
    InProcessPasteboard pasteboard;
    InProcessDictationDesktop desktop;
    DictationEngine engine({SpeechRecognizer::system(), microphone, pasteboard, desktop}, scheduler,
                           QStringLiteral("en_US"));
    engine.start();
    scheduler.advance(0);
    ASSERT_TRUE(engine.state().isListening())
        << engine.state().failure.value_or(DictationFailure{}).message().toStdString();
    // The recording is played without resampling, so the recogniser must have asked for the rate
    // and channel count the samples were made in.
    ASSERT_EQ(microphone.lastFormat(), (MicrophoneFormat{16000, 1}));
    // Feeds blocks of 1600 frames, a tenth of a second at 16000 per second. The last block is cut
    // to what remains: 4000 samples would go in as 1600, 1600 and 800.
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
        microphone.speak(samples.data() + at, std::min<std::size_t>(1600, samples.size() - at));
    }
    std::optional<QString> text;
    engine.stop([&](const QString& result) { text = result; });
    // Waits in real time, since the decoding does not follow the virtual clock, and runs posted
    // work on every poll so that the result can arrive. Advancing by finishTimeout instead could
    // make the engine give up before the worker is done.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            scheduler.runPosted();
            return text.has_value();
        },
        // The recogniser decodes on a worker; on a machine busy with several test runs that
        // alone can take tens of seconds.
        120'000));
    EXPECT_EQ(*text, QStringLiteral("go forward ten meters"));
    EXPECT_EQ(engine.state(), DictationState::idle());
}

// Delivery: where the text goes, what is on the clipboard afterwards and which key was sent.
struct DeliveryCase {
    const char* name;
    QString text;
    bool trusted;
    // No value means that no application is in front. A case with keyTried set must give one,
    // because the test dereferences it.
    std::optional<QString> front;
    // Whether the desktop lets the paste key arrive, which is separate from whether the engine
    // tries to send it.
    bool keystrokeSent;
    DictationSink expected;
    bool written;
    // True for a key that was tried and failed as well, so it can go together with an expected
    // sink of pasteboard().
    bool keyTried;
};

class Delivery : public DictationEngineTest, public testing::WithParamInterface<DeliveryCase> {};

TEST_P(Delivery, PutsTheTextOnTheClipboardAndPastesItWhereItCan) {
    const DeliveryCase& c = GetParam();
    desktop.setTrusted(c.trusted);
    desktop.setFrontApplication(c.front);
    desktop.setKeystrokesArrive(c.keystrokeSent);
    // No dictation was started here, so there is no remembered window and the paste is aimed at
    // the application in front.
    EXPECT_EQ(engine().deliver(c.text), c.expected);
    if (c.written) {
        // An ASSERT, because front() on an empty list is undefined; it also requires that the text
        // is written exactly once.
        ASSERT_EQ(pasteboard.writes().size(), 1);
        // Compares bytes, not characters: "Merhaba dünya" has 13 characters but 14 bytes in UTF-8,
        // as "ü" takes two.
        EXPECT_EQ(pasteboard.writes().front().data(QStringLiteral("text/plain;charset=utf-8")),
                  c.text.toUtf8());
    } else {
        EXPECT_TRUE(pasteboard.writes().isEmpty());
    }
    if (c.keyTried) {
        ASSERT_EQ(desktop.sentKeys().size(), 1);
        EXPECT_EQ(desktop.sentKeys().front().first, Keystroke::paste);
        EXPECT_EQ(desktop.sentKeys().front().second, *c.front);
    } else {
        EXPECT_TRUE(desktop.sentKeys().isEmpty());
    }
}

TEST_F(DictationEngineTest, TheTextGoesToTheWindowTheDictationStartedIn) {
    // A terminal window without a desktop entry of its own; by the stop the user is elsewhere.
    desktop.setFrontWindow(0x2a00007);
    // Leaves only the window to aim at, so the paste below cannot have come from an application
    // name noted at the start.
    desktop.setFrontApplication(std::nullopt);
    startListening();
    // Both the window and the application change before the stop, so a target looked up at
    // delivery would differ from the one noted at the start.
    desktop.setFrontWindow(0x3c00001);
    desktop.setFrontApplication(QStringLiteral("org.gnome.TextEditor"));
    stopAndWait();

    // Only the kind is compared, as the target here is a window and there was no application name
    // at the start to expect in the sink.
    EXPECT_EQ(engine().deliver(QStringLiteral("ls -la")).kind, DictationSink::Kind::activeField);
    ASSERT_EQ(desktop.sentToWindows().size(), 1);
    EXPECT_EQ(desktop.sentToWindows().front(), (std::pair{Keystroke::paste, quint64(0x2a00007)}));
    EXPECT_TRUE(desktop.sentKeys().isEmpty()) << "typed into the application in front instead";

    // A window that is gone leaves the text on the clipboard only.
    desktop.setKeystrokesArrive(false);
    EXPECT_EQ(engine().deliver(QStringLiteral("pwd")), DictationSink::pasteboard());
}

const QString editor = QStringLiteral("org.gnome.TextEditor");
const QString spoken = QStringLiteral("Merhaba dünya");

// "pasted" is the case where everything works, and each of the others changes one condition of it:
// the text, the application in front, the trust or the arrival of the key. An empty text is
// neither written nor pasted, so the clipboard keeps what it had; the remaining cases still write
// the text, even where no key is tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, Delivery,
    testing::Values(
        DeliveryCase{
            "emptyText", {}, true, editor, true, DictationSink::pasteboard(), false, false},
        DeliveryCase{"pasted", spoken, true, editor, true, DictationSink::activeField(editor), true,
                     true},
        DeliveryCase{"noApplicationInFront", spoken, true, std::nullopt, true,
                     DictationSink::pasteboard(), true, false},
        DeliveryCase{"notTrusted", spoken, false, editor, true, DictationSink::pasteboard(), true,
                     false},
        // A paste key that never reached the application is not reported as typed.
        DeliveryCase{"keystrokeFailed", spoken, true, editor, false, DictationSink::pasteboard(),
                     true, true}),
    [](const testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

} // namespace
