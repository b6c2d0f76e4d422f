/*
 * Checks how a dictation transcript is put together, what the dictation states and failures
 * report, and where dictated text is sent. A transcript has two parts: update() replaces the
 * volatile part, commit() adds to the settled part and empties the volatile one, and text() joins
 * the two. The last test pins the choice between the application in front and the pasteboard.
 */
#include "DictationKit/DictationTypes.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct TextCase {
    const char* name;
    QString settled;
    QString volatilePart;
    QString expected;
};

class TranscriptText : public testing::TestWithParam<TextCase> {};

// The joining space appears just when both parts have text: "merhaba" alone comes back without a
// trailing space.
TEST_P(TranscriptText, JoinsThePartsWithOneSpaceAndTrimsSpacesAndTabs) {
    const TextCase& c = GetParam();
    const DictationTranscript transcript{c.settled, c.volatilePart};
    EXPECT_EQ(transcript.text(), c.expected);
}

// The closing lambda turns each row's name into part of the test's name, so GoogleTest needs it to
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptText,
    testing::Values(
        TextCase{"both", QStringLiteral("merhaba"), QStringLiteral("dünya"),
                 QStringLiteral("merhaba dünya")},
        TextCase{
            "onlyVolatileWithSpaces", {}, QStringLiteral("  dünya \t"), QStringLiteral("dünya")},
        TextCase{
            "settledWithoutVolatile", QStringLiteral("merhaba"), {}, QStringLiteral("merhaba")},
        TextCase{"nothing", {}, {}, {}},
        // Only spaces and tabs go: a line break the recogniser produced stays.
        TextCase{"lineBreakKept", {}, QStringLiteral("\tsatır\n"), QStringLiteral("satır\n")}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(DictationTranscript, CommitAppendsFinalResultsAndEmptiesThePartialOne) {
    DictationTranscript transcript;
    transcript.update(QStringLiteral("bi"));
    // Committed text is trimmed first, so " bir " is stored as "bir" and the next commit joins on
    // with a single space, giving "bir iki".
    transcript.commit(QStringLiteral(" bir "));
    transcript.commit(QStringLiteral("iki"));
    EXPECT_EQ(transcript.settled, QStringLiteral("bir iki"));
    EXPECT_TRUE(transcript.volatilePart.isEmpty());
}

// A commit that trims to nothing must not count as a final result, or a blank one would wipe the
// partial text "iki".
TEST(DictationTranscript, CommitOfOnlySpacesChangesNothing) {
    DictationTranscript transcript{QStringLiteral("bir"), QStringLiteral("iki")};
    const DictationTranscript before = transcript;
    transcript.commit(QStringLiteral(" \t "));
    EXPECT_EQ(transcript, before);
}

TEST(DictationTranscript, UpdateReplacesThePartialResultAndResetEmptiesBoth) {
    DictationTranscript transcript{QStringLiteral("bir"), QStringLiteral("iki")};
    transcript.update(QStringLiteral(" üç "));
    EXPECT_EQ(transcript.volatilePart, QStringLiteral("üç"));
    // An empty update clears the partial text and leaves the settled "bir" in place; clearing both
    // takes reset().
    transcript.update({});
    EXPECT_TRUE(transcript.volatilePart.isEmpty());
    EXPECT_EQ(transcript.settled, QStringLiteral("bir"));
    transcript.reset();
    EXPECT_EQ(transcript, DictationTranscript{});
}

TEST(DictationState, OnlyListeningIsListening) {
    EXPECT_TRUE(DictationState::listening().isListening());
    for (const DictationState& state :
         {DictationState::idle(), DictationState::preparing(),
          DictationState::unavailable(DictationFailure::microphoneDenied()),
          DictationState::unavailable(DictationFailure::system(QStringLiteral("x"))),
          DictationState::unavailable(DictationFailure::localeUnsupported(QStringLiteral("tr")))}) {
        EXPECT_FALSE(state.isListening());
    }
    // Failures are told apart by what they carry.
    EXPECT_NE(DictationState::unavailable(DictationFailure::system(QStringLiteral("a"))),
              DictationState::unavailable(DictationFailure::system(QStringLiteral("b"))));
}

TEST(DictationFailure, MessagesCarryWhatTheFailureHolds) {
    EXPECT_EQ(DictationFailure::localeUnsupported(QStringLiteral("tr")).message(),
              QStringLiteral("Cihazda dikte bu dili desteklemiyor: tr. Bu dil için kurulu bir "
                             "konuşma tanıma modeli yok."));
    EXPECT_EQ(DictationFailure::system(QStringLiteral("Mikrofon yok")).message(),
              QStringLiteral("Dikte başlatılamadı: Mikrofon yok"));
    EXPECT_TRUE(DictationFailure::microphoneDenied().message().startsWith(
        QStringLiteral("Dikte mikrofona ulaşamadı.")));
}

TEST(DictationSinkChoice, PastesOnlyWithTrustAndAnApplicationInFront) {
    const QString editor = QStringLiteral("org.gnome.TextEditor");
    // Both conditions are needed: without trust the pasteboard is chosen even when the editor is
    // known, and with trust but no application there is nowhere to paste.
    EXPECT_EQ(dictationSink(true, editor), DictationSink::activeField(editor));
    EXPECT_EQ(dictationSink(true, std::nullopt), DictationSink::pasteboard());
    EXPECT_EQ(dictationSink(false, editor), DictationSink::pasteboard());
    EXPECT_EQ(dictationSink(false, std::nullopt), DictationSink::pasteboard());
}

} // namespace
