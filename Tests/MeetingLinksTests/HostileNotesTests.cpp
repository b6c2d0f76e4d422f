// Notes come from other people's invitations. Whatever they hold, detection must finish after a
// bounded amount of work and never crash; these cases check the outcome of the bounds.
#include "MeetingLinks/LinkDetection.h"
#include "MeetingLinks/UrlScanner.h"
#include "OrvelCore/MeetingEvent.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Counted in QString's UTF-16 code units, so such a text takes about two megabytes of memory.
constexpr qsizetype kMegabyte = 1024 * 1024;

// The first 65,536 code units also go into the location, so the same input passes through two
// fields of one event. Shorter notes are copied there whole.
MeetingEvent withNotes(const QString& notes) {
    MeetingEvent event;
    event.id = QStringLiteral("hostile");
    event.notes = notes;
    event.location = notes.left(64 * 1024);
    return event;
}

QString repeated(const QString& piece, qsizetype totalLength) {
    QString text;
    text.reserve(totalLength + piece.size());
    while (text.size() < totalLength) {
        text += piece;
    }
    return text;
}

// The name becomes the last part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct HostileCase {
    const char* name;
    QString notes;
};

class HostileNotesTest : public ::testing::TestWithParam<HostileCase> {};

// No time is measured: unbounded work would show only as a test that does not end. The assertions
// cover the outcome, the number of links and the length of each id. An id is encoded text, in
// which one character may take three or more, hence a multiple of the scanned length.
TEST_P(HostileNotesTest, FinishesWithinTheBounds) {
    const QList<DetectedLink> links = detectLinks(withNotes(GetParam().notes));
    EXPECT_LE(links.size(), maximumLinkCandidatesPerEvent);
    for (const DetectedLink& link : links) {
        EXPECT_LE(link.id().size(), 4 * linkscan::maximumLinkLength);
    }
}

// The inputs strain different steps: runs without a break, half-finished schemes, openers without
// closers, links by the thousand. In nestedTags, 74,899 copies of the opening piece come before
// 524,288 closing brackets. The lambda at the end passes each case's name on to GoogleTest.
INSTANTIATE_TEST_SUITE_P(
    Inputs, HostileNotesTest,
    ::testing::Values(
        HostileCase{"megabyteWithoutSpaces", QString(kMegabyte, u'a')},
        HostileCase{"megabyteOfOneLink",
                    QStringLiteral("https://zoom.us/j/") + QString(kMegabyte, u'1')},
        HostileCase{"megabyteOfDots", repeated(QStringLiteral("a."), kMegabyte)},
        HostileCase{"megabyteOfSchemes", repeated(QStringLiteral("http://"), kMegabyte)},
        HostileCase{"megabyteOfColons", repeated(QStringLiteral(":/"), kMegabyte)},
        HostileCase{"nestedTags", repeated(QStringLiteral("<<<<div"), kMegabyte / 2) +
                                      repeated(QStringLiteral(">"), kMegabyte / 2)},
        HostileCase{"unterminatedTag",
                    QStringLiteral("<a ") + repeated(QStringLiteral("<b x=1 "), kMegabyte)},
        HostileCase{"unterminatedQuotes",
                    repeated(QStringLiteral("<a href=\"https://x.io/"), kMegabyte)},
        HostileCase{"manyHrefsWithoutQuotes", repeated(QStringLiteral("href = "), kMegabyte)},
        HostileCase{"manyEntities", repeated(QStringLiteral("&amp;amp;&lt;&"), kMegabyte)},
        HostileCase{"thousandsOfLinks", repeated(QStringLiteral("https://a.io/x "), kMegabyte)},
        HostileCase{"thousandsOfDistinctLinks",
                    [] {
                        QString text;
                        // arg fills both places of %1, so each round adds two different hosts, one
                        // in the href and one in the text: 40,000 distinct links in all.
                        for (int i = 0; i < 20000; ++i) {
                            text +=
                                QStringLiteral(
                                    "<a href=\"https://h%1.example/p\">https://g%1.example/</a> ")
                                    .arg(i);
                        }
                        return text;
                    }()},
        HostileCase{"deepRedirects",
                    repeated(QStringLiteral("https://www.google.com/url?q="), 64 * 1024)},
        HostileCase{"loneSurrogates", repeated(QString(QChar(0xD800)) +
                                                   QStringLiteral("https://a.io/") + QChar(0xDC00),
                                               kMegabyte)},
        HostileCase{"controlCharacters",
                    repeated(QStringLiteral("https://a.io/\x01\x7f\t"), kMegabyte)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileNotesBoundsTest, CandidateBudgetCapsTheResult) {
    QString notes;
    // The hosts all differ, so none of the links merge. Expecting exactly the maximum, and not
    // just at most that many, shows that detection fills its budget before it stops.
    for (int i = 0; i < 5000; ++i) {
        notes += QStringLiteral("https://h%1.example/ ").arg(i);
    }
    EXPECT_EQ(detectLinks(withNotes(notes)).size(), maximumLinkCandidatesPerEvent);
}

TEST(HostileNotesBoundsTest, RepeatsOfOneLinkDoNotSpendTheBudget) {
    // The piece is 20 characters long, so 204,800 characters hold 10,240 copies of it. The Zoom
    // link comes last and is reached only if the repeats are not counted again.
    const QString notes = repeated(QStringLiteral("https://a.example/x "), 200 * 1024) +
                          QStringLiteral("https://zoom.us/j/123");
    const QList<DetectedLink> links = detectLinks(withNotes(notes));
    // One link is left because the unknown a.example address gives way once a known service is
    // found.
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].provider, MeetingProvider::zoom);
}

TEST(HostileNotesBoundsTest, MeetingLinkAfterAMegabyteOfJunkIsStillFound) {
    // The space ends the run of junk, so the address starts a word of its own. The location gets
    // only the first 65,536 characters, all junk, so the link can come from nowhere but the notes.
    const QString notes =
        QString(kMegabyte, u'x') + QStringLiteral(" https://meet.google.com/abc-defg-hij");
    const QList<DetectedLink> links = detectLinks(withNotes(notes));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].provider, MeetingProvider::googleMeet);
}

} // namespace
