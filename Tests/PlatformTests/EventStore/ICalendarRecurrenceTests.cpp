// Repeating events read from files against libical's own full iteration from DTSTART, and the
// parts of RFC 5545 that change a series after the fact (overrides for this and future
// occurrences).

#include "CalendarFolderFixture.h"

#include <libical/ical.h>

#include <random>

using namespace orvel;
using orvel::testing::CalendarFolderTest;

namespace {

// Wraps property lines in a VEVENT under the given UID. END:VEVENT is appended directly, so
// `lines` must end with a newline or its last property would run into it.
QString event(const QString& uid, const QString& lines) {
    return QStringLiteral("BEGIN:VEVENT\nUID:") + uid + QLatin1Char('\n') + lines +
           QStringLiteral("END:VEVENT\n");
}

// One occurrence reduced to what the comparisons need, with times in Unix seconds and `end`
// exclusive. The defaulted equality lets two whole lists be compared in one assertion.
struct Occurrence {
    QString identifier;
    qint64 start = 0;
    qint64 end = 0;

    friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages, so it has to
// stay in the same namespace as Occurrence.
void PrintTo(const Occurrence& occurrence, std::ostream* out) {
    *out << occurrence.identifier.toStdString() << " " << occurrence.start << "…" << occurrence.end;
}

// Gives the UTC date-time form used in iCalendar files, so 1420070400 becomes 20150101T000000Z. It
// serves both for the DTSTART and DTEND lines that are written and for the identifiers that are
// expected, which have the form uid/start.
QString basicUtc(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Every occurrence of `rule` from `start` that overlaps [from, to), by iterating the rule from
// its first occurrence without skipping ahead.
QList<Occurrence> fullIteration(const QString& uid, const QByteArray& rule, qint64 start,
                                qint64 duration, qint64 from, qint64 to) {
    QList<Occurrence> found;
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(rule.constData());
    const icaltimetype dtstart = icaltime_from_timet_with_zone(static_cast<time_t>(start), 0,
                                                               icaltimezone_get_utc_timezone());
    icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, dtstart);
    // Keeps an occurrence if it overlaps the half-open window. With a window of [100, 200) and a
    // duration of 10, a start of 90 ends exactly at 100 and is left out, 91 is kept, and 200 is
    // left out.
    const auto take = [&](qint64 begin) {
        if (begin < to && begin + duration > from) {
            found.append({uid + QLatin1Char('/') + basicUtc(begin), begin, begin + duration});
        }
    };
    // DTSTART counts as an occurrence even where the rule does not match it, so it is taken here
    // without asking the iterator.
    take(start);
    // A null time marks the end of a rule bounded by COUNT or UNTIL. A rule with neither ends
    // through the break below.
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(iterator)) {
        const auto begin = static_cast<qint64>(icaltime_as_timet(next));
        // Without this stop an unbounded rule would go on far beyond the window. Whatever the
        // iterator would give after the first start at or past `to` is not looked at.
        if (begin >= to) {
            break;
        }
        // The iterator may return DTSTART as well, which would otherwise be listed twice.
        if (begin != start) {
            take(begin);
        }
    }
    icalrecur_iterator_free(iterator);
    return found;
}

// Brings the store's answer into the form that fullIteration returns. A missing identifier becomes
// an empty string, so it shows up as a mismatch in the comparison.
QList<Occurrence> occurrencesOf(const EventStoreQueryResult& result) {
    QList<Occurrence> found;
    for (const auto& read : result.events) {
        found.append({read.identifier.value_or(QString()),
                      static_cast<qint64>(read.start.unixTime()),
                      static_cast<qint64>(read.end.unixTime())});
    }
    // Sorting makes the comparison one of which occurrences exist; the order in which the store
    // returned them is not checked through this helper.
    std::sort(found.begin(), found.end(),
              [](const auto& lhs, const auto& rhs) { return lhs.start < rhs.start; });
    return found;
}

} // namespace

// The store starts a rule's iteration near the window rather than at DTSTART; whatever it
// skips, the occurrences in the window must be those of a full iteration, interval phase and
// all.
TEST_F(CalendarFolderTest, RepeatsWithIntervalsMatchAFullIterationInRandomWindows) {
    struct Rule {
        const char* text;
        // Only scales the durations and windows below; for a rule with BY lists the real distance
        // between occurrences can be much larger or smaller.
        qint64 period; // seconds of one step at interval 1, roughly
    };
    constexpr qint64 day = 86400;
    const Rule rules[] = {
        {"FREQ=SECONDLY", 1},
        {"FREQ=MINUTELY", 60},
        {"FREQ=MINUTELY;BYHOUR=9,10,11,12,13,14,15,16", 60},
        {"FREQ=HOURLY", 3600},
        {"FREQ=HOURLY;BYDAY=MO,TU,WE,TH,FR", 3600},
        {"FREQ=HOURLY;BYMONTHDAY=1,15", 3600},
        {"FREQ=MINUTELY;BYDAY=SA,SU;BYHOUR=10,11", 60},
        {"FREQ=DAILY", day},
        {"FREQ=DAILY;BYDAY=MO,WE,FR", day},
        {"FREQ=WEEKLY", 7 * day},
        {"FREQ=WEEKLY;BYDAY=TU,TH", 7 * day},
        {"FREQ=MONTHLY", 30 * day},
        {"FREQ=MONTHLY;BYMONTHDAY=1,15", 30 * day},
        {"FREQ=YEARLY", 365 * day},
        {"FREQ=YEARLY;BYMONTH=3,9", 365 * day},
    };
    constexpr unsigned seed = 20251110;
    // The fixed seed repeats the same draws on each run. All rules share this one engine, so
    // adding, removing or reordering rules changes the cases drawn for those after them. Another
    // standard library may also map the same engine output to different values.
    std::mt19937 random(seed);
    const qint64 earliest = 1'420'070'400;     // 2015-01-01
    const qint64 latestWindow = 2'524'608'000; // 2050-01-01
    for (const Rule& rule : rules) {
        for (int interval = 1; interval <= 7; ++interval) {
            // The rough distance between occurrences at this interval. Duration, reach and window
            // length are all multiples of it, so a rule by the second and one by the year get
            // windows of comparable occurrence counts.
            const qint64 step = rule.period * interval;
            const qint64 start =
                std::uniform_int_distribution<qint64>(earliest, earliest + 10 * 365 * day)(random);
            // Up to three steps long, so occurrences can overlap one another and one that began
            // well before the window can still reach into it. A store that looked only at starts
            // inside the window would fail here.
            const qint64 duration = std::uniform_int_distribution<qint64>(1, 3 * step)(random);
            // The same text goes into the file and to fullIteration, so both sides work from one
            // rule.
            const QByteArray text =
                QByteArray(rule.text) + ";INTERVAL=" + QByteArray::number(interval);
            const QString uid = QStringLiteral("rule-%1@test").arg(interval);
            write(QStringLiteral("rules.ics"),
                  calendar(event(uid, QStringLiteral("DTSTART:%1\nDTEND:%2\nRRULE:%3\n")
                                          .arg(basicUtc(start), basicUtc(start + duration),
                                               QString::fromLatin1(text)))));
            for (int round = 0; round < 4; ++round) {
                // Far enough from DTSTART that the store skips ahead, near enough that the full
                // iteration stays quick; a few dozen occurrences long.
                const qint64 reach = std::min(5'000 * step, latestWindow - start);
                // The window may begin up to two steps before DTSTART, which covers the first
                // occurrence. It may even end before DTSTART, in which case both lists are empty.
                const qint64 from =
                    start + std::uniform_int_distribution<qint64>(-2 * step, reach)(random);
                const qint64 to =
                    from + std::uniform_int_distribution<qint64>(1, 30 * step)(random);
                SCOPED_TRACE(text.toStdString() + " DTSTART " + basicUtc(start).toStdString() +
                             " window " + basicUtc(from).toStdString() + "…" +
                             basicUtc(to).toStdString() + " (seed " + std::to_string(seed) + ")");

                const auto result = store->events(Date::fromUnix(static_cast<double>(from)),
                                                  Date::fromUnix(static_cast<double>(to)),
                                                  {QStringLiteral("rules.ics")});

                EXPECT_TRUE(result.problems.isEmpty())
                    << result.problems.join(QLatin1Char('\n')).toStdString();
                // The BY lists in this test's table are written in ascending order, so
                // fullIteration already gives ascending starts. A rule with a descending list
                // would need the sort that the next test applies. The assertion ends the test at
                // the first of the 420 windows that differs, and the trace above names the rule,
                // DTSTART and window.
                ASSERT_EQ(occurrencesOf(result),
                          fullIteration(uid, text, start, duration, from, to));
            }
        }
    }
}

// Sub-daily rules that pick days, hours or minutes are expanded without libical, day by day;
// what they give must be what libical's own iteration gives, quirks included: lists in the
// order written, INTERVAL ignored where the rule's own level has a list, the first occurrence
// taken from DTSTART with the other listed levels at their first values, a negative day or a
// weekday with an ordinal never matching, COUNT and UNTIL counted as libical counts them. Each
// case is placed where the full iteration reaches the window quickly.
TEST_F(CalendarFolderTest, SubDailyRulesThatPickDaysMatchAFullIteration) {
    // The three times are ISO text read as UTC; `from` and `to` bound a half-open window.
    struct Case {
        const char* rule;
        const char* start;
        const char* from;
        const char* to;
    };
    // Several cases start at a moment their own rule does not match. The first begins on 28
    // February although the rule picks the 29th, and that start is still expected because
    // fullIteration takes DTSTART regardless.
    const Case cases[] = {
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29", "2024-02-28T23:58:30", "2024-02-28T23:00:00",
         "2024-02-29T00:05:00"},
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29;COUNT=7", "2024-02-28T23:59:50",
         "2024-02-28T00:00:00", "2024-03-01T00:00:00"},
        {"FREQ=MINUTELY;BYYEARDAY=366", "2024-12-30T12:00:00", "2024-12-31T00:00:00",
         "2024-12-31T03:00:00"},
        {"FREQ=MINUTELY;BYYEARDAY=366;INTERVAL=7", "2024-12-30T12:03:00", "2024-12-30T00:00:00",
         "2025-01-01T00:00:00"},
        {"FREQ=HOURLY;BYMONTHDAY=31;BYMONTH=1,3", "2025-01-29T05:30:00", "2025-01-29T00:00:00",
         "2025-02-03T00:00:00"},
        {"FREQ=HOURLY;INTERVAL=5;BYDAY=MO,FR", "2025-01-01T07:20:00", "2025-01-05T00:00:00",
         "2025-01-15T00:00:00"},
        {"FREQ=HOURLY;BYHOUR=17,9;BYMINUTE=0,30;BYMONTH=1", "2025-01-01T12:15:45",
         "2025-01-01T00:00:00", "2025-01-04T00:00:00"},
        {"FREQ=HOURLY;BYMONTHDAY=20;COUNT=30", "2025-01-10T12:00:00", "2025-01-19T00:00:00",
         "2025-01-22T00:00:00"},
        {"FREQ=HOURLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,17;BYMINUTE=15", "2025-01-03T16:00:00",
         "2025-01-02T00:00:00", "2025-01-10T00:00:00"},
        {"FREQ=MINUTELY;BYDAY=1MO,TU;UNTIL=20250107T000500Z", "2025-01-01T00:00:00",
         "2025-01-06T00:00:00", "2025-01-08T00:00:00"},
        {"FREQ=MINUTELY;BYHOUR=17,9;BYSECOND=30,10;BYMONTHDAY=1,2", "2025-01-01T12:15:45",
         "2025-01-01T12:00:00", "2025-01-02T10:00:00"},
        {"FREQ=MINUTELY;INTERVAL=90;BYMONTHDAY=2,4,-1", "2025-01-01T00:10:00",
         "2025-01-01T00:00:00", "2025-01-06T00:00:00"},
        {"FREQ=MINUTELY;INTERVAL=7;BYDAY=SA;BYHOUR=10,11", "2025-01-03T22:01:00",
         "2025-01-04T09:00:00", "2025-01-04T12:30:00"},
        {"FREQ=SECONDLY;BYHOUR=10;BYMINUTE=5,7", "2025-03-01T09:59:00", "2025-03-01T09:00:00",
         "2025-03-01T10:10:00"},
        {"FREQ=SECONDLY;BYSECOND=50,10;BYMINUTE=3,4;BYDAY=TU", "2025-03-04T00:02:30",
         "2025-03-04T00:00:00", "2025-03-04T00:10:00"},
        {"FREQ=SECONDLY;INTERVAL=7;BYMINUTE=0;BYHOUR=0,12", "2025-01-01T11:59:50",
         "2025-01-01T11:00:00", "2025-01-02T00:02:00"},
        {"FREQ=SECONDLY;BYMINUTE=20,16", "2025-01-01T12:15:45", "2025-01-01T12:15:00",
         "2025-01-01T13:17:00"},
    };
    for (const Case& each : cases) {
        const QByteArray rule(each.rule);
        const auto start = static_cast<qint64>(utc(each.start).unixTime());
        const auto from = static_cast<qint64>(utc(each.from).unixTime());
        const auto to = static_cast<qint64>(utc(each.to).unixTime());
        SCOPED_TRACE(rule.toStdString() + " DTSTART " + each.start);
        const QString uid = QStringLiteral("days@test");
        // Each occurrence lasts one second, the same duration passed to fullIteration below.
        // Occurrences of a rule by the second therefore touch without overlapping, and an
        // occurrence is in the window exactly when its start is.
        write(QStringLiteral("days.ics"),
              calendar(event(
                  uid, QStringLiteral("DTSTART:%1\nDTEND:%2\nRRULE:%3\n")
                           .arg(basicUtc(start), basicUtc(start + 1), QString::fromLatin1(rule)))));

        const auto result =
            store->events(Date::fromUnix(static_cast<double>(from)),
                          Date::fromUnix(static_cast<double>(to)), {QStringLiteral("days.ics")});

        EXPECT_TRUE(result.problems.isEmpty())
            << result.problems.join(QLatin1Char('\n')).toStdString();
        // libical gives the values of a list in the order written; the store sorts by start.
        auto expected = fullIteration(uid, rule, start, 1, from, to);
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& lhs, const auto& rhs) { return lhs.start < rhs.start; });
        // Two empty lists would compare equal and prove nothing, so a case whose window misses all
        // occurrences counts as a failure.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(occurrencesOf(result), expected);
    }
}

// From DTSTART to 03:00 on 10 November 2025 is 51210 hours, exactly 10242 steps of five. Five does
// not divide 24, so the hours differ from day to day, and an iteration restarted at midnight or at
// 09:00 of a nearby day would give other hours than these.
TEST_F(CalendarFolderTest, HourlyRuleWithAnIntervalKeepsItsPhaseFarFromItsStart) {
    write(QStringLiteral("work.ics"),
          calendar(event(QStringLiteral("five@test"),
                         QStringLiteral("DTSTART:20200107T090000Z\nDTEND:20200107T091000Z\n"
                                        "RRULE:FREQ=HOURLY;INTERVAL=5\n"))));

    const auto result = query("2025-11-10T00:00:00", "2025-11-11T00:00:00");

    QStringList identifiers;
    for (const auto& found : result.events) {
        identifiers.append(*found.identifier);
    }
    EXPECT_EQ(identifiers.join(QLatin1Char(' ')).toStdString(),
              "five@test/20251110T030000Z five@test/20251110T080000Z five@test/20251110T130000Z "
              "five@test/20251110T180000Z five@test/20251110T230000Z");
    // Guards the index on the next line, since the comparison above does not stop the test.
    ASSERT_FALSE(result.events.isEmpty());
    EXPECT_EQ(result.events[0].start, utc("2025-11-10T03:00:00"));
}

namespace {

// Weekly on Tuesdays at 10:00 UTC for half an hour. From 15 December on the meeting is on
// Wednesdays at 14:00 for an hour and has a new title; the occurrence of 29 December alone is
// at 08:00.
const QString movedFromMidSeries = QStringLiteral(
    "BEGIN:VEVENT\nUID:future@test\nDTSTART:20261201T100000Z\nDTEND:20261201T103000Z\n"
    "RRULE:FREQ=WEEKLY\nSUMMARY:Salı\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:future@test\nRECURRENCE-ID;RANGE=THISANDFUTURE:20261215T100000Z\n"
    "DTSTART:20261216T140000Z\nDTEND:20261216T150000Z\nSUMMARY:Çarşamba\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:future@test\nRECURRENCE-ID:20261229T100000Z\n"
    "DTSTART:20261229T080000Z\nDTEND:20261229T083000Z\nSUMMARY:Tek\nEND:VEVENT\n");

// Text without an offset is parsed as local time. Setting the time zone afterwards keeps the clock
// reading and only changes the zone, whereas a conversion to UTC would shift it by the machine's
// offset.
Date utcTime(const char* text) {
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    dateTime.setTimeZone(QTimeZone::utc());
    return Date::fromQDateTime(dateTime);
}

// An occurrence as a test spells it out. The identifier holds the start the rule gives, which
// differs from `start` once an override has moved the occurrence.
struct Expected {
    const char* identifier;
    const char* start;
    const char* end;
    const char* title;
};

// Compares in the order the store returned the events, so `all` must be listed that way too.
void expectOccurrences(const EventStoreQueryResult& result, std::initializer_list<Expected> all) {
    // Has to come before the loop, which indexes the events by position. A failure here leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(result.events.size(), std::ssize(all));
    qsizetype index = 0;
    for (const Expected& expected : all) {
        SCOPED_TRACE(expected.identifier);
        const EventStoreEvent& found = result.events[index++];
        EXPECT_EQ(found.identifier, QString::fromLatin1(expected.identifier));
        EXPECT_EQ(found.start, utcTime(expected.start));
        EXPECT_EQ(found.end, utcTime(expected.end));
        // Titles contain letters such as ş and ı that Latin-1 lacks, so they are read as UTF-8,
        // unlike the plain ASCII identifiers.
        EXPECT_EQ(found.title, QString::fromUtf8(expected.title));
    }
}

} // namespace

// The override moves 15 December 10:00 to 16 December 14:00, a shift of 28 hours, and later
// occurrences take the same shift, the one-hour length and the title: 5 January 10:00 becomes 6
// January 14:00. Identifiers keep the original start. The override for 29 December alone wins over
// the one for the range.
TEST_F(CalendarFolderTest, OverrideOfThisAndFutureOccurrencesMovesEveryLaterOne) {
    write(QStringLiteral("work.ics"), calendar(movedFromMidSeries));

    expectOccurrences(
        query("2026-12-01T00:00:00", "2027-01-10T00:00:00"),
        {{"future@test/20261201T100000Z", "2026-12-01T10:00:00", "2026-12-01T10:30:00", "Salı"},
         {"future@test/20261208T100000Z", "2026-12-08T10:00:00", "2026-12-08T10:30:00", "Salı"},
         {"future@test/20261215T100000Z", "2026-12-16T14:00:00", "2026-12-16T15:00:00", "Çarşamba"},
         {"future@test/20261222T100000Z", "2026-12-23T14:00:00", "2026-12-23T15:00:00", "Çarşamba"},
         {"future@test/20261229T100000Z", "2026-12-29T08:00:00", "2026-12-29T08:30:00", "Tek"},
         {"future@test/20270105T100000Z", "2027-01-06T14:00:00", "2027-01-06T15:00:00",
          "Çarşamba"}});
    // An occurrence moved into a window from its original day outside it, and out of one.
    expectOccurrences(query("2027-01-06T00:00:00", "2027-01-07T00:00:00"),
                      {{"future@test/20270105T100000Z", "2027-01-06T14:00:00",
                        "2027-01-06T15:00:00", "Çarşamba"}});
    EXPECT_TRUE(query("2027-01-05T00:00:00", "2027-01-06T00:00:00").events.isEmpty());
    // Lookup goes by the original start in the identifier, yet must return the shifted time.
    const auto found = store->event(QStringLiteral("future@test/20261222T100000Z"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, utc("2026-12-23T14:00:00"));
}

// The hour is added to the time the range override gives, so 14:00 becomes 15:00; working from the
// base series would give 11:00 on the 22nd. The moved occurrence must also keep the length and
// title of the range override, and its neighbours on both sides must stay as they were.
TEST_F(CalendarFolderTest, MovingOneOccurrenceAfterAnOverrideOfLaterOnesMovesOnlyThatOne) {
    write(QStringLiteral("work.ics"), calendar(movedFromMidSeries));

    // The occurrence is addressed by its original start, and the move is given in seconds.
    ASSERT_TRUE(store->moveEvent(QStringLiteral("future@test/20261222T100000Z"), 3600).has_value());

    expectOccurrences(
        query("2026-12-15T00:00:00", "2027-01-10T00:00:00"),
        {{"future@test/20261215T100000Z", "2026-12-16T14:00:00", "2026-12-16T15:00:00", "Çarşamba"},
         {"future@test/20261222T100000Z", "2026-12-23T15:00:00", "2026-12-23T16:00:00", "Çarşamba"},
         {"future@test/20261229T100000Z", "2026-12-29T08:00:00", "2026-12-29T08:30:00", "Tek"},
         {"future@test/20270105T100000Z", "2027-01-06T14:00:00", "2027-01-06T15:00:00",
          "Çarşamba"}});
}

// The cancellation names the rule's occurrence of 15 December. That one and the later ones on the
// 22nd, the 29th and 5 January fall inside the queried window and must be gone, which leaves 1 and
// 8 December.
TEST_F(CalendarFolderTest, CancellingThisAndFutureOccurrencesEndsTheSeriesThere) {
    write(QStringLiteral("work.ics"),
          calendar(event(QStringLiteral("ended@test"),
                         QStringLiteral("DTSTART:20261201T100000Z\nDTEND:20261201T103000Z\n"
                                        "RRULE:FREQ=WEEKLY\n")) +
                   event(QStringLiteral("ended@test"),
                         QStringLiteral("RECURRENCE-ID;RANGE=THISANDFUTURE:20261215T100000Z\n"
                                        "DTSTART:20261215T100000Z\nSTATUS:CANCELLED\n"))));

    const auto result = query("2026-12-01T00:00:00", "2027-01-10T00:00:00");

    ASSERT_EQ(result.events.size(), 2);
    EXPECT_EQ(result.events[1].identifier, QStringLiteral("ended@test/20261208T100000Z"));
}
