/*
 * Checks the texts and choices the meeting overlay shows, all worked out when the content is built
 * from a meeting, its links, the current time and perhaps a next meeting. Most tests build one
 * content and compare its fields with the expected Turkish text. The rest cover the agenda excerpt
 * and the equality and hashing of the value types involved.
 */
#include "OverlayKit/OverlayContent.h"

#include "OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace orvel;
using namespace orvel::overlaytest;

namespace {

// Places now relative to the meeting's start: a positive number of seconds means it is still to
// come, a negative one that it has begun. By default now is two minutes before the start.
OverlayContent contentFor(const MeetingEvent& event, const QList<DetectedLink>& links = {},
                          double secondsBeforeStart = 120,
                          const std::optional<MeetingEvent>& next = std::nullopt) {
    return OverlayContent(event, links, event.start - secondsBeforeStart, next);
}

} // namespace

TEST(OverlayContent, HeadlineFollowsTheStartRelativeToNow) {
    struct Case {
        double secondsBeforeStart;
        const char* headline;
    };
    // There is a short span around the start that counts as now: 0.4 s before and 0.6 s after are
    // both inside it, while a whole second either way already gives the other headlines.
    const Case cases[] = {
        {0.4, "Şimdi başlıyor"}, {-0.6, "Şimdi başlıyor"}, {0, "Şimdi başlıyor"},
        {5, "Başlamasına"},      {1, "Başlamasına"},       {-1, "Başladı"},
        {-600, "Başladı"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contentFor(meeting(QStringLiteral("Demo")), {}, c.secondsBeforeStart).headline,
                  QString::fromUtf8(c.headline))
            << c.secondsBeforeStart;
    }
}

TEST(OverlayContent, CopiesTheMeetingAndFormatsItsTimes) {
    const TurkishLocale locale;
    const MeetingEvent event = meeting(QStringLiteral("  Haftalık senkron  "));
    const OverlayContent content = contentFor(event);
    EXPECT_EQ(content.eventID, QStringLiteral("event-1"));
    // The title is taken as it is, with its surrounding spaces.
    EXPECT_EQ(content.title, QStringLiteral("  Haftalık senkron  "));
    EXPECT_EQ(content.start, event.start);
    EXPECT_EQ(content.timeRange, QStringLiteral("12:30 – 13:00"));
}

TEST(OverlayContent, MetaLineNamesTheFirstKnownServiceAndTheAttendeeCount) {
    const TurkishLocale locale;
    const MeetingEvent withPeople = meeting(QStringLiteral("Demo"), twelveAttendees());
    EXPECT_EQ(contentFor(withPeople, {meetLink()}).metaLine,
              QStringLiteral("12:30 – 13:00 · Google Meet · 12 katılımcı"));

    // The first link decides about the service. Here it is unknown, so the line names none,
    // although a Zoom link follows it.
    const DetectedLink unknown = link("https://example.com/room", MeetingProvider::unknown);
    EXPECT_EQ(contentFor(withPeople, {unknown, zoomLink()}).metaLine,
              QStringLiteral("12:30 – 13:00 · 12 katılımcı"));

    EXPECT_EQ(contentFor(meeting(QStringLiteral("Demo"))).metaLine,
              QStringLiteral("12:30 – 13:00"));

    // Only a count from the calendar: the meta line has it, the attendee list stays empty.
    MeetingEvent counted(QStringLiteral("event-2"), QStringLiteral("Demo"), meetingStart,
                         meetingStart + 1800, false, QStringLiteral("work"), std::nullopt,
                         std::nullopt, std::nullopt, ParticipantStatus::accepted, std::nullopt,
                         std::int64_t{12});
    const OverlayContent content = contentFor(counted);
    EXPECT_EQ(content.metaLine, QStringLiteral("12:30 – 13:00 · 12 katılımcı"));
    EXPECT_TRUE(content.attendees.isEmpty());
    // With no attendees there are no answers to sum up, so the summary is absent rather than
    // empty.
    EXPECT_FALSE(content.responseSummary.has_value());
}

TEST(OverlayContent, PrimaryActionDependsOnTheNumberOfLinks) {
    const MeetingEvent event = meeting(QStringLiteral("Demo"));
    // No link leaves only dismissing, a single link is joined directly, and two links lead to a
    // choice, with both kept in the order given.
    EXPECT_EQ(contentFor(event).primaryAction, OverlayAction::dismiss());
    EXPECT_EQ(contentFor(event, {zoomLink()}).primaryAction, OverlayAction::join(zoomLink()));
    const OverlayContent two = contentFor(event, {zoomLink(), meetLink()});
    EXPECT_EQ(two.primaryAction, OverlayAction::choose());
    EXPECT_EQ(two.joinableLinks, (QList<DetectedLink>{zoomLink(), meetLink()}));
}

TEST(OverlayContent, KeepsTheAttendeesAndSummarisesTheirAnswers) {
    const OverlayContent content = contentFor(meeting(QStringLiteral("Demo"), twelveAttendees()));
    EXPECT_EQ(content.attendees, twelveAttendees());
    ASSERT_TRUE(content.responseSummary.has_value());
    // The current user (Deniz, accepted) is left out of the summary.
    EXPECT_EQ(*content.responseSummary,
              QStringLiteral("Ayşe Yılmaz ve 2 kişi kabul etti · 4 yanıt yok"));
}

TEST(OverlayContent, UpNextNamesTheNextMeetingsStartAndTitle) {
    const TurkishLocale locale;
    // 3600 s after the 12:30 start gives the 13:30 in the expected text.
    const MeetingEvent next =
        meeting(QStringLiteral("Sprint planlama"), {}, std::nullopt, meetingStart + 3600);
    const OverlayContent content = contentFor(meeting(QStringLiteral("Demo")), {}, 60, next);
    EXPECT_EQ(content.upNext, QStringLiteral("13:30 · Sprint planlama"));
    EXPECT_EQ(content.upNextStart, next.start);
    // With no next meeting the summary is absent, so a caller can tell that from a text.
    EXPECT_EQ(overlayUpNextSummary(std::nullopt), std::nullopt);
}

// A meeting already under way when the takeover is built is not what comes next.
TEST(OverlayContent, AMeetingThatHasBegunIsNotUpNext) {
    const TurkishLocale locale;
    // The 0.0 case is the boundary: a meeting that starts exactly now has already begun.
    for (const double startedSecondsAgo : {0.0, 600.0}) {
        const Date now = meetingStart - 60;
        const MeetingEvent running =
            meeting(QStringLiteral("Uzun atölye"), {}, std::nullopt, now - startedSecondsAgo);
        const OverlayContent content =
            OverlayContent(meeting(QStringLiteral("Demo")), {}, now, running);
        EXPECT_EQ(content.upNext, std::nullopt) << startedSecondsAgo;
        EXPECT_EQ(content.upNextStart, std::nullopt) << startedSecondsAgo;
    }
}

TEST(OverlayAgendaExcerpt, KeepsUsableLinesUpToTheLimit) {
    struct Case {
        const char* name;
        std::optional<QString> notes;
        int limit;
        std::optional<QString> excerpt;
    };
    // A line is dropped as a whole when it holds an address, whatever else it says, or when it has
    // no letter or digit. The limit counts the lines that are kept, not those read: in the second
    // case "Karar" is the sixth line and still gets in under a limit of 4, as only two were kept
    // before it. When nothing is left the result is absent, not an empty string. Trimming also
    // covers the no-break space and the em space, while a carriage return inside a line stays.
    const Case cases[] = {
        {"absent notes", std::nullopt, 4, std::nullopt},
        {"links, punctuation and blank lines dropped",
         QStringLiteral(
             "Gündem:\r\n\r\n- Demo\r\nKatıl: https://meet.google.com/abc\r\n---\r\nKarar"),
         4, QStringLiteral("Gündem:\n- Demo\nKarar")},
        {"first four of six", QStringLiteral("bir\niki\nüç\ndört\nbeş\naltı"), 4,
         QStringLiteral("bir\niki\nüç\ndört")},
        {"only links and blanks", QStringLiteral("https://zoom.us/j/1\n\n  \nHTTPS://X.Y/Z"), 4,
         std::nullopt},
        {"upper-case address", QStringLiteral("Oda: ZOOMMTG://zoom.us/join\nNot"), 4,
         QStringLiteral("Not")},
        {"horizontal space trimmed", QStringLiteral("\t  Madde 1 \u00A0\n\u2003Madde 2"), 4,
         QStringLiteral("Madde 1\nMadde 2")},
        {"a lone carriage return does not break", QStringLiteral("bir\riki"), 4,
         QStringLiteral("bir\riki")},
        {"digits count as usable", QStringLiteral("•••\n3. çeyrek"), 4,
         QStringLiteral("3. çeyrek")},
        {"limit zero", QStringLiteral("bir"), 0, std::nullopt},
        {"negative limit", QStringLiteral("bir"), -2, std::nullopt},
        {"limit one", QStringLiteral("bir\niki"), 1, QStringLiteral("bir")},
        {"empty notes", QString(), 4, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(overlayAgendaExcerpt(c.notes, c.limit), c.excerpt) << c.name;
    }
}

TEST(OverlayContent, AgendaComesFromTheNotes) {
    const OverlayContent content = contentFor(meeting(
        QStringLiteral("Demo"), {}, QStringLiteral("1\n2\n3\n4\n5\nhttps://meet.google.com/x")));
    // No limit is passed here, so this also fixes the one the content itself uses: the first four
    // usable lines.
    EXPECT_EQ(content.agenda, QStringLiteral("1\n2\n3\n4"));
}

TEST(OverlayContent, EqualInputsGiveEqualContents) {
    const MeetingEvent event =
        meeting(QStringLiteral("Demo"), twelveAttendees(), QStringLiteral("Gündem"));
    const OverlayContent first = contentFor(event, {zoomLink()});
    const OverlayContent second = contentFor(event, {zoomLink()});
    EXPECT_EQ(first, second);
    // Equal values must hash alike, or a hash container could hold the same content twice.
    EXPECT_EQ(qHash(first), qHash(second));

    // A copy that differs in a single field, to show that the action takes part in the comparison.
    OverlayContent other = first;
    other.primaryAction = OverlayAction::dismiss();
    EXPECT_NE(first, other);
}

TEST(OverlayAction, ComparesCasesAndPayloads) {
    EXPECT_EQ(OverlayAction::snooze(300), OverlayAction::snooze(300));
    EXPECT_NE(OverlayAction::snooze(300), OverlayAction::snooze(600));
    EXPECT_NE(OverlayAction::dismiss(), OverlayAction::skipToday());
    EXPECT_EQ(OverlayAction::join(zoomLink()), OverlayAction::join(zoomLink()));

    // Each of the three copies differs from the Zoom link in exactly one field, so a comparison
    // that skipped the source, the service or the address would fail in the loop below.
    DetectedLink otherSource = zoomLink();
    otherSource.source = LinkSource::location;
    DetectedLink otherService = zoomLink();
    otherService.provider = MeetingProvider::unknown;
    DetectedLink otherAddress = zoomLink();
    otherAddress.url = QUrl(QStringLiteral("https://acme.zoom.us/j/987654321"));
    for (const DetectedLink& different : {otherSource, otherService, otherAddress}) {
        EXPECT_NE(OverlayAction::join(zoomLink()), OverlayAction::join(different));
    }

    // Eight actions go in and seven stay, because snooze(120) is listed twice. The two snoozes of
    // different length both stay, so the payload counts as well as the kind.
    const std::unordered_set<OverlayAction> set{
        OverlayAction::join(zoomLink()), OverlayAction::choose(),   OverlayAction::snooze(120),
        OverlayAction::snooze(300),      OverlayAction::dismiss(),  OverlayAction::skipToday(),
        OverlayAction::fixCamera(),      OverlayAction::snooze(120)};
    EXPECT_EQ(set.size(), 7U);
    EXPECT_EQ(OverlayAction::snooze(300).snoozeSeconds(), 300);
    // Only a join action has a link; for this one the pointer is null, so callers must check it
    // before use.
    EXPECT_EQ(OverlayAction::dismiss().joinLink(), nullptr);
}

// Without a sound server to ask, nothing is claimed about microphone and sound.
TEST(OverlayReadiness, UnknownClaimsNeitherMicrophoneNorSoundAndNoCamera) {
    EXPECT_EQ(OverlayReadiness::unknown(), (OverlayReadiness{std::nullopt, std::nullopt, false}));
    // Absent is not the same as false or true: it means the state is not known, and the
    // comparisons keep it apart from a definite answer.
    EXPECT_NE(OverlayReadiness::unknown(), (OverlayReadiness{true, true, false}));
    EXPECT_NE(OverlayReadiness::unknown(), (OverlayReadiness{std::nullopt, std::nullopt, true}));
    // Unequal values may in general share a hash. For this pair the test demands different ones,
    // so the hash has to tell an absent value from false.
    EXPECT_NE(std::hash<OverlayReadiness>()(OverlayReadiness::unknown()),
              std::hash<OverlayReadiness>()(OverlayReadiness{false, false, false}));
}
