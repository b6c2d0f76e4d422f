/*
 * Checks the meeting and calendar value types: how the attendee count is obtained, where a meeting
 * starts and stops running, how raw numbers map to ParticipantStatus, and what counts as equal.
 * Several tests copy a value and change one field, so a failure points at that field.
 */
#include "OrvelCore/MeetingEvent.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {
MeetingEvent meeting(QList<MeetingAttendee> attendees = {}) {
    return MeetingEvent(QStringLiteral("e1"), QStringLiteral("Planlama"), Date(1000), Date(2800),
                        false, QStringLiteral("cal"), std::nullopt, std::nullopt, std::nullopt,
                        ParticipantStatus::accepted, std::nullopt, std::move(attendees));
}
MeetingAttendee attendee(const char* id) {
    return {QString::fromLatin1(id), QString::fromLatin1(id), ParticipantStatus::accepted, false,
            false};
}
} // namespace

TEST(MeetingEvent, AttendeeCountFromListOrStoredCount) {
    const auto withList = meeting({attendee("a"), attendee("b"), attendee("c")});
    EXPECT_EQ(withList.storedAttendeeCount, 3);
    EXPECT_EQ(withList.attendeeCount(), 3);
    // Passing an integer where the helper passes a list sets the stored count and leaves the list
    // empty.
    const MeetingEvent counted(QStringLiteral("e2"), QStringLiteral("Demo"), Date(0), Date(60),
                               false, QStringLiteral("cal"), std::nullopt, std::nullopt,
                               std::nullopt, ParticipantStatus::unknown, std::nullopt,
                               std::int64_t{12});
    EXPECT_TRUE(counted.attendees.isEmpty());
    EXPECT_EQ(counted.attendeeCount(), 12);
    EXPECT_EQ(meeting().attendeeCount(), 0);
}

TEST(MeetingEvent, RunsFromStartInclusiveToEndExclusive) {
    // Runs from 1000 to 2800: the start belongs to the meeting, the end does not.
    const auto event = meeting();
    EXPECT_TRUE(event.isInProgress(Date(1000)));
    EXPECT_FALSE(event.isInProgress(Date(2800)));
    EXPECT_TRUE(event.hasEnded(Date(2800)));
    EXPECT_FALSE(event.isInProgress(Date(999.999)));
    EXPECT_FALSE(event.hasEnded(Date(999.999)));

    // With an end before the start, 700 lies past the end but before the start, so the meeting
    // never runs there. The duration stays negative instead of being clamped to zero.
    auto backwards = event;
    backwards.end = Date(500);
    EXPECT_LT(backwards.duration(), 0);
    EXPECT_FALSE(backwards.isInProgress(Date(700)));
    EXPECT_TRUE(backwards.hasEnded(Date(500)));
}

TEST(MeetingEvent, ParticipantStatusRawValues) {
    EXPECT_EQ(fromRaw<ParticipantStatus>(3), ParticipantStatus::declined);
    // Numbers outside the known cases give no value, not a fallback status.
    EXPECT_EQ(fromRaw<ParticipantStatus>(5), std::nullopt);
    EXPECT_EQ(fromRaw<ParticipantStatus>(-1), std::nullopt);
    EXPECT_EQ(allCases<ParticipantStatus>().size(), 5U);
    EXPECT_EQ(toRaw(ParticipantStatus::tentative), 4);
}

TEST(MeetingEvent, EqualityAndHashCoverEveryFieldAndCanonicalText) {
    const auto a = meeting({attendee("a"), attendee("b")});
    const auto reordered = meeting({attendee("b"), attendee("a")});
    // The order of attendees is part of equality.
    EXPECT_NE(a, reordered);

    // One code point against a letter with a combining accent: equal values must also hash alike.
    auto composed = a;
    composed.title = QStringLiteral("Caf\u00e9");
    auto decomposed = a;
    decomposed.title = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));

    auto withNotes = a;
    // A null string still fills the optional, so it differs from no notes.
    withNotes.notes = QString();
    EXPECT_NE(a, withNotes); // absent and empty differ
}

TEST(CalendarInfo, ColourComponentsTakePartInEquality) {
    CalendarInfo opaque{QStringLiteral("c"), QStringLiteral("İş"), QString(),
                        QList<double>{1, 0, 0, 1}, true};
    CalendarInfo translucent = opaque;
    // Only the last component changes.
    translucent.colorRGBA = QList<double>{1, 0, 0, 0.5};
    CalendarInfo none = opaque;
    none.colorRGBA.reset();
    EXPECT_NE(opaque, translucent);
    EXPECT_NE(opaque, none);
    EXPECT_EQ(none, none);
    EXPECT_EQ(qHash(opaque), qHash(CalendarInfo(opaque)));
}
