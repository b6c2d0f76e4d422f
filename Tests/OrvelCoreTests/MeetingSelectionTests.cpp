/*
 * Checks which meetings a filter admits, which one is selected as next, which ones clash, and how
 * copies of one meeting are collapsed. Each test builds its events in memory and, where time
 * matters, passes a fixed `now`, so results do not depend on the clock. Selection cases often list
 * events out of order to show that start and id decide, not the position in the list. The last
 * tests turn to the duplicate handling itself, first called directly and then through a large
 * group sharing one start.
 */
#include "MeetingFixtures.h"

#include "OrvelCore/EventFilter.h"
#include "OrvelCore/Internal/EventIdentity.h"

#include <gtest/gtest.h>

using namespace orvel;
using testsupport::at;
using testsupport::meeting;

namespace {

QStringList ids(const QList<MeetingEvent>& events) {
    QStringList result;
    for (const auto& event : events) {
        result.append(event.id);
    }
    return result;
}

QString selectedID(const QList<MeetingEvent>& events, Date now,
                   std::optional<QString> preferred = std::nullopt,
                   const EventFilter& filter = EventFilter::defaultValue()) {
    const auto chosen = selectNextMeeting(events, now, filter, preferred);
    return chosen ? chosen->id : QStringLiteral("<none>");
}

} // namespace

TEST(EventFilter, AdmitsByEachRule) {
    // Lasts 15 minutes, exactly the 900 seconds that the strict filter asks for, so "plain" shows
    // that the minimum is inclusive and `shorter`, at 899, falls just below it. The fixture stores
    // one attendee, which keeps the solo rule out of the other cases.
    const auto base = meeting("m", "2026-03-02T10:00:00", "2026-03-02T10:15:00");
    auto allDay = base;
    allDay.isAllDay = true;
    auto declined = base;
    declined.selfStatus = ParticipantStatus::declined;
    auto tentative = base;
    tentative.selfStatus = ParticipantStatus::tentative;
    auto solo = base;
    solo.storedAttendeeCount = 0;
    auto countedOnly = base; // demo-style: no list, a stored count
    countedOnly.storedAttendeeCount = 4;
    auto shorter = base;
    shorter.end = shorter.end - 1;
    auto otherCalendar = base;
    otherCalendar.calendarID = QStringLiteral("work");

    EventFilter strict = EventFilter::defaultValue();
    strict.excludesSoloEvents = true;
    strict.minimumDuration = 900;
    strict.excludedCalendarIDs = {QStringLiteral("work")};

    struct Case {
        const char* name;
        // Refers to the locals above, which have to outlive the table.
        const MeetingEvent& event;
        bool byDefault;
        bool byStrict;
    };
    const Case cases[] = {
        {"plain", base, true, true},
        {"all-day", allDay, false, false},
        {"declined", declined, false, false},
        {"tentative", tentative, true, true},
        {"solo", solo, true, false},
        {"stored count only", countedOnly, true, true},
        {"one second short", shorter, true, false},
        {"excluded calendar", otherCalendar, true, false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(EventFilter::defaultValue().admits(item.event), item.byDefault) << item.name;
        EXPECT_EQ(strict.admits(item.event), item.byStrict) << item.name;
    }

    // The meeting lasts -60 seconds, less than the minimum of -5, and is still admitted: a
    // negative minimum acts as no minimum at all.
    EventFilter negativeMinimum = EventFilter::defaultValue();
    negativeMinimum.minimumDuration = -5;
    auto backwards = base;
    backwards.end = base.start - 60;
    EXPECT_TRUE(negativeMinimum.admits(backwards));
}

TEST(EventFilter, ExcludedCalendarsCompareCanonically) {
    EventFilter filter = EventFilter::defaultValue();
    // The filter holds é as one code point, while the event's calendar id spells it as "e" and a
    // combining accent. The exclusion must still apply.
    filter.excludedCalendarIDs = {QStringLiteral("Caf\u00E9")};
    const auto decomposed =
        meeting("m", "2026-03-02T10:00:00", "2026-03-02T11:00:00", "x", "Cafe\xCC\x81");
    EXPECT_FALSE(filter.admits(decomposed));
}

TEST(EventFilter, EqualityAndHash) {
    EventFilter a = EventFilter::defaultValue();
    EventFilter b = a;
    EXPECT_EQ(a, b);
    // Zero and negative zero compare equal but differ in their bits, so a hash taken from the raw
    // bits would break the rule that equal values hash alike.
    a.minimumDuration = 0.0;
    b.minimumDuration = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The order in which calendars are listed must affect neither equality nor the hash.
    a.excludedCalendarIDs = {QStringLiteral("x"), QStringLiteral("y")};
    b.excludedCalendarIDs = {QStringLiteral("y"), QStringLiteral("x")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.excludesSoloEvents = true;
    EXPECT_NE(a, b);
}

TEST(MeetingSelection, RunningMeetingWinsAndEndIsExclusive) {
    const QList<MeetingEvent> events = {
        meeting("late", "2026-03-02T10:00:00", "2026-03-02T11:00:00"),
        meeting("long", "2026-03-02T09:00:00", "2026-03-02T17:00:00"),
        meeting("next", "2026-03-02T17:30:00", "2026-03-02T18:00:00"),
    };
    // Both "long" and "late" are running at 10:30, and the earlier start wins. At 17:00 "long" has
    // just ended, so the choice moves on to the meeting at 17:30. At 18:00 that one is over too
    // and nothing is left.
    EXPECT_EQ(selectedID(events, at("2026-03-02T10:30:00")), QStringLiteral("long"));
    EXPECT_EQ(selectedID(events, at("2026-03-02T17:00:00")), QStringLiteral("next"));
    EXPECT_EQ(selectedID(events, at("2026-03-02T18:00:00")), QStringLiteral("<none>"));
    EXPECT_EQ(selectedID({}, at("2026-03-02T18:00:00")), QStringLiteral("<none>"));
}

TEST(MeetingSelection, DefaultFilterSkipsAllDayAndDeclined) {
    auto allDay = meeting("allday", "2026-03-02T00:00:00", "2026-03-03T00:00:00");
    allDay.isAllDay = true;
    auto declined = meeting("declined", "2026-03-02T09:00:00", "2026-03-02T09:30:00");
    declined.selfStatus = ParticipantStatus::declined;
    auto alone = meeting("alone", "2026-03-02T12:00:00", "2026-03-02T12:30:00");
    alone.storedAttendeeCount = 0;
    // At 08:00 the all-day event is already running and the declined one begins first, so either
    // would win if it were let through. "alone" also shows that the default filter accepts a
    // meeting without attendees.
    EXPECT_EQ(selectedID({allDay, declined, alone}, at("2026-03-02T08:00:00")),
              QStringLiteral("alone"));
}

TEST(MeetingSelection, DuplicatesFromTwoCalendarsCountOnce) {
    // Same start and end, with titles that differ only in case and a trailing space. The calendar
    // plays no part in the comparison. The copy with the smaller id survives although it is listed
    // second.
    const QList<MeetingEvent> events = {
        meeting("b-2", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "Haftalık Plan ", "home"),
        meeting("a-1", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "haftalık plan", "work"),
    };
    const auto now = at("2026-03-02T13:00:00");
    EXPECT_EQ(ids(upcomingMeetings(events, now, EventFilter::defaultValue(), 8)),
              QStringList{QStringLiteral("a-1")});
    EXPECT_EQ(selectedID(events, now), QStringLiteral("a-1"));
    // The dropped copy cannot be preferred, and the pair is no clash.
    EXPECT_EQ(selectedID(events, now, QStringLiteral("b-2")), QStringLiteral("a-1"));
    EXPECT_TRUE(concurrentMeetings(events, now, EventFilter::defaultValue()).isEmpty());
}

TEST(MeetingSelection, IdentityTrimsLowersAndComparesCanonically) {
    struct Case {
        const char* title;
        bool sameAsBase;
    };
    const auto base = meeting("a", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "\u00C7ay Molası");
    // The decomposed title is split into two literals because a hex escape takes in every hex
    // digit that follows, and the "a" of "ay" would count as one.
    const Case cases[] = {
        {"\t\u00E7ay molas\u0131\u00A0\n", true}, // trimmed (also no-break space), lower-cased
        {"C\xCC\xA7"
         "ay Molası",
         true},                      // decomposed Ç
        {"\u00C7ay  Molası", false}, // inner white space counts
        {"\u00C7ay Molasi", false},  // dotless ı is its own letter
    };
    const detail::EventIdentity baseIdentity(base);
    for (const auto& item : cases) {
        // Start and end stay those of the base, so the title alone decides the outcome.
        auto other = base;
        other.title = QString::fromUtf8(item.title);
        const detail::EventIdentity identity(other);
        EXPECT_EQ(identity == baseIdentity, item.sameAsBase) << item.title;
        // Hashes are compared for equal identities only, since different ones are allowed to
        // collide.
        if (item.sameAsBase) {
            EXPECT_EQ(qHash(identity), qHash(baseIdentity)) << item.title;
        }
    }
    // One second more at the end is enough to make it another meeting.
    auto laterEnd = base;
    laterEnd.end = laterEnd.end + 1;
    EXPECT_FALSE(detail::EventIdentity(laterEnd) == baseIdentity);
}

TEST(MeetingSelection, SameStartOrdersByScalarIdAndKeepsInputOrderForEqualIds) {
    // The two meetings with id "b" have different titles, so neither is dropped as a duplicate,
    // and they must come out in the order in which they went in.
    const QList<MeetingEvent> events = {
        meeting("\U0001F600", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "emoji"),
        meeting("\uFF5E", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "wide tilde"),
        meeting("b", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "first b"),
        meeting("b", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "second b"),
        meeting("a", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "a"),
    };
    const auto upcoming =
        upcomingMeetings(events, at("2026-03-02T13:00:00"), EventFilter::defaultValue(), 10);
    // Titles are compared instead of ids, because the shared id could not show which "b" came
    // first.
    QStringList titles;
    for (const auto& event : upcoming) {
        titles.append(event.title);
    }
    // UTF-16 order would put the emoji (a surrogate pair) before U+FF5E.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("a"), QStringLiteral("first b"),
                                   QStringLiteral("second b"), QStringLiteral("wide tilde"),
                                   QStringLiteral("emoji")}));
}

TEST(MeetingSelection, PreferredMeetingReplacesOnlyAtTheSameStart) {
    const QList<MeetingEvent> events = {
        meeting("y", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "Y"),
        meeting("x", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "X"),
        meeting("later", "2026-03-02T15:00:00", "2026-03-02T16:00:00", "Later"),
    };
    struct Case {
        const char* now;
        std::optional<QString> preferred;
        const char* expected;
    };
    // "x" and "y" start together, and "x" wins by id unless "y" is preferred, both before the
    // start and while they run. A preference for "z", which matches nothing, or for "later", which
    // starts an hour after them, changes nothing.
    const Case cases[] = {
        {"2026-03-02T13:00:00", QStringLiteral("y"), "y"},
        {"2026-03-02T14:10:00", QStringLiteral("y"), "y"},
        {"2026-03-02T13:00:00", QStringLiteral("z"), "x"},
        {"2026-03-02T13:00:00", QStringLiteral("later"), "x"},
        {"2026-03-02T13:00:00", std::nullopt, "x"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(selectedID(events, at(item.now), item.preferred),
                  QString::fromLatin1(item.expected))
            << item.now << " " << item.preferred.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST(MeetingSelection, ConcurrentMeetingsAnchorOnTheNextToBegin) {
    const QList<MeetingEvent> events = {
        meeting("z", "2026-03-02T16:00:00", "2026-03-02T17:00:00", "Z"),
        meeting("y", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "Y"),
        meeting("x", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "X"),
    };
    const auto filter = EventFilter::defaultValue();
    // The next start after 13:00 is 14:00, and "x" and "y" share it.
    EXPECT_EQ(ids(concurrentMeetings(events, at("2026-03-02T13:00:00"), filter)),
              (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    // At 14:10 the next to begin is "z" at 16:00, which has no partner. The result is empty even
    // though "x" and "y" are running side by side: a single meeting is not reported as a clash.
    EXPECT_TRUE(concurrentMeetings(events, at("2026-03-02T14:10:00"), filter).isEmpty());
    // Every candidate running: the first one anchors.
    EXPECT_EQ(ids(concurrentMeetings(events.mid(1), at("2026-03-02T14:10:00"), filter)),
              (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_TRUE(concurrentMeetings({}, at("2026-03-02T14:10:00"), filter).isEmpty());
}

TEST(MeetingSelection, UpcomingRespectsLimit) {
    const QList<MeetingEvent> events = {
        meeting("c", "2026-03-02T16:00:00", "2026-03-02T17:00:00"),
        meeting("a", "2026-03-02T09:00:00", "2026-03-02T12:00:00"),
        meeting("b", "2026-03-02T10:00:00", "2026-03-02T10:30:00"),
        meeting("gone", "2026-03-02T08:00:00", "2026-03-02T09:15:00"),
    };
    // The exact end of "gone", which is therefore no longer listed, while "a" is already running
    // and still counts as upcoming.
    const auto now = at("2026-03-02T09:15:00");
    const auto filter = EventFilter::defaultValue();
    EXPECT_EQ(ids(upcomingMeetings(events, now, filter, 8)),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(ids(upcomingMeetings(events, now, filter, 2)),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // A limit of zero or below gives an empty list.
    EXPECT_TRUE(upcomingMeetings(events, now, filter, 0).isEmpty());
    EXPECT_TRUE(upcomingMeetings(events, now, filter, -3).isEmpty());
    EXPECT_TRUE(upcomingMeetings({}, now, filter, 8).isEmpty());
}

TEST(MeetingSelection, DropDuplicatesKeepsTheSelectionsSurvivorInCallerOrder) {
    // Ordered by start, equal starts in the caller's order.
    const QList<MeetingEvent> events = {
        meeting("c-3", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "Other"),
        meeting("b-2", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "Plan"),
        meeting("b-2-short", "2026-03-02T14:00:00", "2026-03-02T14:30:00", "Plan"),
        meeting("a-1", "2026-03-02T14:00:00", "2026-03-02T15:00:00", "plan "),
        meeting("z-late", "2026-03-02T16:00:00", "2026-03-02T17:00:00", "Later"),
        meeting("y-late", "2026-03-02T16:00:00", "2026-03-02T17:00:00", "LATER"),
    };
    // The pointers refer to elements of `events`, which must stay unchanged while they are in use.
    std::vector<const MeetingEvent*> pointers;
    for (const auto& event : events) {
        pointers.push_back(&event);
    }
    // Works in place on a list that must already be ordered by start. "b-2" and "a-1" are copies,
    // and the smaller id stays at its own position instead of moving up to the first copy's.
    // "b-2-short" ends earlier, so it is a meeting of its own. Of the pair at 16:00, "y-late"
    // remains.
    detail::dropDuplicatesOrderedByStart(pointers);
    QStringList kept;
    for (const auto* event : pointers) {
        kept.append(event->id);
    }
    EXPECT_EQ(kept, (QStringList{QStringLiteral("c-3"), QStringLiteral("b-2-short"),
                                 QStringLiteral("a-1"), QStringLiteral("y-late")}));
}

TEST(MeetingSelection, LargeStartGroupsDeduplicate) {
    // Beyond the small-group path: forty meetings at one start, every title twice.
    QList<MeetingEvent> events;
    for (int index = 0; index < 40; ++index) {
        // Padding to two digits makes text order agree with number order; without it "10" would
        // sort before "2".
        const QByteArray id = QByteArray::number(index).rightJustified(2, '0');
        // Indexes 0 and 20 share "Konu 0", 1 and 21 share "Konu 1", and so on. The smaller id of
        // each pair survives, which leaves "00" to "19".
        const QByteArray title = "Konu " + QByteArray::number(index % 20);
        events.append(meeting(id.constData(), "2026-03-02T14:00:00", "2026-03-02T15:00:00",
                              title.constData()));
    }
    // The limit of 100 exceeds all forty meetings, so only the removal of duplicates can shorten
    // the list.
    const auto upcoming =
        upcomingMeetings(events, at("2026-03-02T13:00:00"), EventFilter::defaultValue(), 100);
    // Stops the test on a wrong size, because front() and back() must not be called on an empty
    // list.
    ASSERT_EQ(upcoming.size(), 20);
    EXPECT_EQ(upcoming.front().id, QStringLiteral("00"));
    EXPECT_EQ(upcoming.back().id, QStringLiteral("19"));
}
