// Calendar folders that would make a read cost far more than what they hold: small files that
// expand into millions of occurrences, and links that lead back into the folder. The same
// inputs seed the iCalendar fuzz target (Tests/Fuzz/corpus/icalendar/amplify-*.ics).

#include "CalendarFolderFixture.h"
#include "CalendarZoneFixtures.h"
#include "Platform/EventStore/ICalendarExpansion.h"
#include "TestSupport/FilePermissions.h"

#include <QElapsedTimer>
#include <QFile>

#include <thread>

#include <dirent.h>
#include <time.h>

using namespace orvel;
using orvel::testing::CalendarFolderTest;
using orvel::testing::TimeZoneGuard;
using orvel::testing::zoneforms::unmatchedProblems;
namespace zoneforms = orvel::testing::zoneforms;
using orvel::testsupport::WithoutPermissionOverride;

namespace {

// An event lasting from the year `start` to `end` that repeats by `rule`: every occurrence
// overlaps any window in between.
QString longEvent(const QString& uid, const QString& title, const char* start, const char* end,
                  const char* rule) {
    return QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:%2\nDTSTART:%3\nDTEND:%4\nRRULE:%5\n"
                          "END:VEVENT\n")
        .arg(uid, title, QString::fromLatin1(start), QString::fromLatin1(end),
             QString::fromLatin1(rule));
}

QString everySecondForCenturies(int index) {
    return longEvent(QStringLiteral("a%1").arg(index), QStringLiteral("Bomba %1").arg(index),
                     "10000101T000000Z", "20300101T000000Z", "FREQ=SECONDLY");
}

// The store's window: the refresh reads two hours back and seven days ahead.
constexpr const char* kFrom = "2026-12-14T06:00:00";
constexpr const char* kTo = "2026-12-21T08:00:00";

int countIn(const EventStoreQueryResult& result, const QString& calendar) {
    return static_cast<int>(std::count_if(
        result.events.begin(), result.events.end(),
        [&](const EventStoreEvent& event) { return event.calendarIdentifier == calendar; }));
}

bool mentions(const QStringList& problems, const QString& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const QString& problem) { return problem.contains(text); });
}

// The processor time this thread has used, in milliseconds: what a read costs, however busy the
// machine is with other work.
qint64 threadMilliseconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return qint64(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

QString numbers(int first, int last) {
    QStringList values;
    for (int value = first; value <= last; ++value) {
        values.append(QString::number(value));
    }
    return values.join(QLatin1Char(','));
}

// A rule of one line, as an imported invitation can carry, that names every second of every day
// of the year: libical finds the first of them after a given instant by stepping through every
// one before it in that year, millions of them inside a single call.
QString everySecondOfTheYear() {
    return QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2;BYHOUR=%3;BYMINUTE=%4;BYSECOND=%4")
        .arg(numbers(1, 12), numbers(1, 31), numbers(0, 23), numbers(0, 59));
}

QString costlySeries(const QString& uid, const QString& rule,
                     const QString& start = QStringLiteral("20200101T000000Z")) {
    return QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:Pahalı\nDTSTART%3\n"
                          "DURATION:PT1S\nRRULE:%2\nEND:VEVENT\n")
        .arg(uid, rule, start.contains(QLatin1Char(':')) ? start : QLatin1Char(':') + start);
}

QString meeting(const QString& uid, const QString& title) {
    return QStringLiteral("BEGIN:VEVENT\nUID:%1\nSUMMARY:%2\nDTSTART:20261215T090000Z\n"
                          "DTEND:20261215T093000Z\nEND:VEVENT\n")
        .arg(uid, title);
}

// A file whose read runs well past what one file may cost, though no rule in it is costly: four
// hundred plain weekly series from 1900, each counted from its start (a COUNT), so that each
// steps through the six thousand weeks before the window.
QString costlyFile(const QString& name, const QString& leading = {}) {
    QString components = leading;
    for (int index = 0; index < 400; ++index) {
        components += QStringLiteral("BEGIN:VEVENT\nUID:%1-%2\nSUMMARY:Haftalık %2\n"
                                     "DTSTART:19000101T090000Z\nDURATION:PT1H\n"
                                     "RRULE:FREQ=WEEKLY;COUNT=100000\nEND:VEVENT\n")
                          .arg(name)
                          .arg(index);
    }
    return components;
}

QStringList titlesIn(const EventStoreQueryResult& result) {
    QStringList titles;
    for (const auto& event : result.events) {
        titles.append(event.title.value_or(QString()));
    }
    titles.sort();
    return titles;
}

} // namespace

TEST_F(CalendarFolderTest, SeriesThatOverlapTheWindowWithEveryOccurrenceAreCappedAndNamed) {
    const QString normal = QStringLiteral("BEGIN:VEVENT\nUID:real@test\nSUMMARY:Gerçek\n"
                                          "DTSTART:20261215T090000Z\nDTEND:20261215T093000Z\n"
                                          "END:VEVENT\n");
    QString twenty;
    for (int index = 1; index <= 20; ++index) {
        twenty += everySecondForCenturies(index);
    }
    write(QStringLiteral("a-one.ics"), calendar(everySecondForCenturies(1)));
    write(QStringLiteral("b-twenty.ics"), calendar(twenty));
    write(QStringLiteral("c-weekly.ics"),
          calendar(longEvent(QStringLiteral("w"), QStringLiteral("Bin yıl"), "10130101T000000Z",
                             "20220101T000000Z", "FREQ=WEEKLY")));
    write(QStringLiteral("d-real.ics"), calendar(normal));

    QElapsedTimer reading;
    reading.start();
    const auto result = query(kFrom, kTo);
    // A file's rules get at most this much of libical's time; on a machine slow enough to spend
    // it (sanitizers, a loaded host) the guard, not the calendar's cap, may end the big file.
    const bool guardMayHaveEnded = reading.elapsed() > ical::ReadLimits::maximumFileMilliseconds;

    constexpr int series = ical::Expander::maximumOccurrencesPerSeries;
    EXPECT_EQ(countIn(result, QStringLiteral("a-one.ics")), series);
    EXPECT_EQ(countIn(result, QStringLiteral("c-weekly.ics")), series);
    // Twenty series of a thousand are more than one calendar may give.
    const int twentyRead = countIn(result, QStringLiteral("b-twenty.ics"));
    EXPECT_LT(twentyRead, 20 * series);
    EXPECT_GE(twentyRead, series);
    EXPECT_EQ(countIn(result, QStringLiteral("d-real.ics")), 1);
    // Each series that hit its cap is named, and so is the calendar that hit its own.
    const QString problems = result.problems.join(QLatin1Char('\n'));
    EXPECT_TRUE(mentions(result.problems, QStringLiteral("a-one.ics: “Bomba 1”")))
        << problems.toStdString();
    EXPECT_TRUE(mentions(result.problems, QStringLiteral("c-weekly.ics: “Bin yıl”")));
    EXPECT_TRUE(mentions(result.problems, QStringLiteral("b-twenty.ics: “Bomba 1”")));
    EXPECT_TRUE(guardMayHaveEnded ||
                mentions(result.problems, QStringLiteral("b-twenty.ics: bu aralıkta")));
    EXPECT_FALSE(mentions(result.problems, QStringLiteral("d-real.ics")));
}

// Rules that match rarely or never: libical looks for the next match one step at a time with
// no limit but the year 2582, so a rule every second on the 30th of February would keep one
// read busy for hours. Rules that can never match give nothing and are named; rare ones give
// exactly their occurrences. (How long each read takes is measured in CalendarBenchmark.)
TEST_F(CalendarFolderTest, RulesThatMatchRarelyOrNeverAreReadWithoutWalkingToTheirNextMatch) {
    enum class Outcome { read, neverMatches };
    struct Case {
        const char* rule;
        const char* start;
        const char* from;
        const char* to;
        int occurrences;
        Outcome outcome;
    };
    constexpr auto never = Outcome::neverMatches;
    constexpr auto read = Outcome::read;
    const Case cases[] = {
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30;COUNT=5", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=MINUTELY;BYMONTHDAY=-1", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=MINUTELY;BYDAY=1MO,-1FR", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=MINUTELY;BYYEARDAY=367", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=YEARLY;BYYEARDAY=367", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=HOURLY;BYMONTHDAY=31;BYMONTH=4,6,9,11", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=HOURLY;BYWEEKNO=5", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=WEEKLY;BYMONTHDAY=30", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=MONTHLY;BYMONTHDAY=31;BYMONTH=4,6,9,11", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=MONTHLY;BYDAY=6MO", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=MONTHLY;BYSETPOS=40;BYDAY=MO", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", "20200101T000000Z", kFrom, kTo, 0, never},
        {"FREQ=YEARLY;BYMONTH=2", "20200131T090000Z", kFrom, kTo, 0, never},
        {"FREQ=YEARLY;BYWEEKNO=54;BYDAY=MO", "20200101T000000Z", kFrom, kTo, 0, never},
        // A start on no real day (found by fuzzing: the day walk overflowed on it).
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29", "20200031T000000Z", kFrom, kTo, 0, never},
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29", "20200301T000000Z", "2028-02-29T10:00:00",
         "2028-02-29T10:00:30", 30, read},
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29;COUNT=5", "20210101T000000Z", "2024-02-28T00:00:00",
         "2024-03-01T00:00:00", 5, read},
        {"FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO", "20200101T000000Z",
         "2044-02-29T00:00:00", "2044-02-29T00:00:10", 10, read},
        {"FREQ=MINUTELY;BYYEARDAY=366", "20210101T000000Z", "2024-12-31T10:00:00",
         "2024-12-31T10:30:00", 30, read},
        {"FREQ=HOURLY;BYMONTHDAY=31;BYMONTH=4,6,9,11,12", "20200101T000000Z", "2026-12-31T00:00:00",
         "2027-01-01T00:00:00", 24, read},
        // Every second of 10:05 each day: 60 a day on the seven mornings of the window.
        {"FREQ=SECONDLY;BYHOUR=10;BYMINUTE=5", "20200101T000000Z", kFrom, kTo, 7 * 60, read},
        {"FREQ=SECONDLY;BYHOUR=10;BYMINUTE=5;BYSETPOS=1", "20200101T000000Z", kFrom, kTo, 7 * 60,
         read},
        // Steps that never land on a day the rule picks.
        {"FREQ=HOURLY;INTERVAL=168;BYDAY=MO", "20200107T090000Z", kFrom, kTo, 0, read},
        // Every two minutes from the rule's first minute (libical starts at 00:01): once an hour
        // in the window's 170 hours.
        {"FREQ=SECONDLY;INTERVAL=120;BYMINUTE=1", "20200101T000000Z", kFrom, kTo, 170, read},
        {"FREQ=DAILY;INTERVAL=7;BYDAY=MO", "20200107T090000Z", kFrom, kTo, 0, read},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.rule) + " from " + each.start);
        write(
            QStringLiteral("rare.ics"),
            calendar(longEvent(QStringLiteral("rare@test"), QStringLiteral("Nadir"), each.start,
                               each.start, each.rule)
                         .replace(QStringLiteral("DTEND:"), QStringLiteral("DURATION:PT1S\nX:"))));

        const auto result = query(each.from, each.to);

        EXPECT_EQ(result.events.size(), each.occurrences);
        const QString problems = result.problems.join(QLatin1Char('\n'));
        if (each.outcome == never) {
            EXPECT_TRUE(mentions(result.problems,
                                 QStringLiteral("rare.ics: “Nadir” yinelemesi hiçbir tarihe")))
                << problems.toStdString();
        } else {
            EXPECT_TRUE(result.problems.isEmpty()) << problems.toStdString();
        }
    }
}

TEST_F(CalendarFolderTest, ALinkBackToTheFolderIsNotASecondCalendar) {
    write(QStringLiteral("work.ics"),
          calendar(QStringLiteral("BEGIN:VEVENT\nUID:one@test\nDTSTART:20261215T090000Z\n"
                                  "END:VEVENT\n")));
    write(QStringLiteral("team/item.ics"),
          calendar(QStringLiteral("BEGIN:VEVENT\nUID:two@test\nDTSTART:20261215T100000Z\n"
                                  "END:VEVENT\n")));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), path(QStringLiteral("loop"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("team")), path(QStringLiteral("also-team"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("work.ics")), path(QStringLiteral("x-work.ics"))));

    QStringList identifiers;
    for (const auto& found : store->calendars()) {
        identifiers.append(found.identifier);
    }
    identifiers.sort();
    const auto result = query(kFrom, kTo);

    // Each real folder and file once, under the first name that leads to it.
    EXPECT_EQ(identifiers.join(QLatin1Char(' ')).toStdString(), "also-team work.ics");
    EXPECT_EQ(result.events.size(), 2);
    EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(CalendarFolderTest, AFolderThatCannotBeListedIsReported) {
    write(QStringLiteral("work.ics"),
          calendar(QStringLiteral("BEGIN:VEVENT\nUID:one@test\nDTSTART:20261215T090000Z\n"
                                  "END:VEVENT\n")));
    write(QStringLiteral("secret/item.ics"),
          calendar(QStringLiteral("BEGIN:VEVENT\nUID:two@test\nDTSTART:20261215T100000Z\n"
                                  "END:VEVENT\n")));
    const QString secret = path(QStringLiteral("secret"));
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::Permissions{}));
    struct Restore {
        QString path;
        ~Restore() {
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } restore{secret};
    const WithoutPermissionOverride unprivileged;
    if (DIR* listing = ::opendir(QFile::encodeName(secret).constData())) {
        ::closedir(listing);
        GTEST_SKIP() << "this process reads past file permissions";
    }

    const auto result = query(kFrom, kTo, {QStringLiteral("work.ics")});

    EXPECT_EQ(result.events.size(), 1);
    EXPECT_TRUE(mentions(result.problems, QStringLiteral("secret: klasör okunamadı")))
        << result.problems.join(QLatin1Char('\n')).toStdString();
}

// Rules that name so many instants of each period that libical, which steps through them one by
// one inside a single call, would spend seconds on one call: from the first candidate of
// DTSTART's period up to DTSTART, or across the days a contracting part leaves out. Whatever the
// start (the first second of a period, mid-month, mid-day with seconds, inside the window, on a
// zone's clock) and wherever the viewer is, a file holding one is read within what one file may
// cost, its series adds no meetings and says why, and the meeting beside it is read.
TEST_F(CalendarFolderTest, RulesTooCostlyToExpandAddNothingWhateverTheirStart) {
    const QString times =
        QStringLiteral("BYHOUR=%1;BYMINUTE=%2;BYSECOND=%2").arg(numbers(0, 23), numbers(0, 59));
    const QString minutes =
        QStringLiteral("BYHOUR=%1;BYMINUTE=%2").arg(numbers(0, 23), numbers(0, 59));
    const QString rules[] = {
        everySecondOfTheYear(),
        QStringLiteral("FREQ=YEARLY;BYDAY=MO,TU,WE,TH,FR,SA,SU;") + times,
        QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYDAY=MO,TU,WE,TH,FR,SA,SU;").arg(numbers(1, 12)) +
            times,
        QStringLiteral("FREQ=YEARLY;BYYEARDAY=%1;").arg(numbers(1, 366)) + times,
        QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=%1;").arg(numbers(1, 31)) + times,
        QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR,SA,SU;") + times,
        QStringLiteral("FREQ=DAILY;") + times,
        // Every minute of the days or weeks of February: the months between are stepped
        // through minute by minute.
        QStringLiteral("FREQ=DAILY;BYMONTH=2;") + minutes,
        QStringLiteral("FREQ=WEEKLY;BYMONTH=2;BYDAY=MO,TU,WE,TH,FR,SA,SU;") + minutes,
    };
    const QString starts[] = {
        QStringLiteral("20200101T000000Z"),
        QStringLiteral("20251217T101507Z"),
        QStringLiteral("20260412T223344Z"),
        QStringLiteral("20261215T121314Z"),
        QStringLiteral(";TZID=America/New_York:20260301T080910"),
    };
    for (const char* zone : zoneforms::kViewerZones) {
        const TimeZoneGuard viewer(zone);
        for (const QString& rule : rules) {
            for (const QString& start : starts) {
                SCOPED_TRACE(std::string(zone) + " " + rule.left(40).toStdString() + " from " +
                             start.toStdString());
                write(QStringLiteral("good.ics"),
                      calendar(meeting(QStringLiteral("good@test"), QStringLiteral("Toplantı"))));
                write(QStringLiteral("costly.ics"),
                      calendar(costlySeries(QStringLiteral("c"), rule, start)));

                const qint64 before = threadMilliseconds();
                const auto result = query(kFrom, kTo);
                const qint64 spent = threadMilliseconds() - before;

                EXPECT_LT(spent, ical::ReadLimits::maximumFileMilliseconds);
                EXPECT_EQ(countIn(result, QStringLiteral("costly.ics")), 0);
                EXPECT_EQ(countIn(result, QStringLiteral("good.ics")), 1);
                EXPECT_EQ(unmatchedProblems(
                              result.problems,
                              {QStringLiteral("costly.ics: “Pahalı” yinelemesinin okunması çok "
                                              "uzun sürüyor; yinelenmedi")}),
                          "");
            }
        }
    }
}

// Rules as dense as real calendars write them are expanded, whatever their start: every
// quarter hour of a working day, the hours of a shift on weekdays of one month.
TEST_F(CalendarFolderTest, DenseRulesOfRealCalendarsAreExpanded) {
    struct Case {
        const char* rule;
        const char* start;
        int occurrences;
    };
    const Case cases[] = {
        // 36 a day on the window's seven mornings (14–20 December).
        {"FREQ=DAILY;BYHOUR=9,10,11,12,13,14,15,16,17;BYMINUTE=0,15,30,45", "20251217T101507Z",
         7 * 36},
        // Weekdays at four hours: the five weekdays of the window.
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9,12,15,18", "20260412T223344Z", 5 * 4},
        {"FREQ=YEARLY;BYMONTH=12;BYDAY=MO,TU,WE,TH,FR;BYHOUR=8,9,10,11,12,13,14,15,16,17,18;"
         "BYMINUTE=0,5,10,15,20,25,30,35,40,45,50,55",
         "20251217T101507Z", 5 * 11 * 12},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.rule) + " from " + each.start);
        write(QStringLiteral("dense.ics"),
              calendar(costlySeries(QStringLiteral("d"), QString::fromLatin1(each.rule),
                                    QString::fromLatin1(each.start))));
        const auto result = query(kFrom, kTo);
        EXPECT_EQ(countIn(result, QStringLiteral("dense.ics")), each.occurrences);
        EXPECT_TRUE(result.problems.isEmpty())
            << result.problems.join(QLatin1Char('\n')).toStdString();
    }
}

// Rules of another calendar system (RSCALE) are expanded by libical, which knows their months
// and leap months: none of the judgements Orvel makes of Gregorian months and days applies,
// whatever the viewer's zone.
TEST_F(CalendarFolderTest, RulesOfAnotherCalendarSystemAreExpandedByTheirOwnCalendar) {
    struct Case {
        const char* rule;
        const char* start;
        QStringList expected;
    };
    const Case cases[] = {
        // The 8th of Adar I, in years without it the day after (8 Adar).
        {"RSCALE=HEBREW;FREQ=YEARLY;BYMONTH=5L;BYMONTHDAY=8;SKIP=FORWARD",
         "20140208T100000Z",
         {"2026-02-25T10:00Z 60m Takvim", "2027-02-15T10:00Z 60m Takvim",
          "2028-03-06T10:00Z 60m Takvim", "2029-02-23T10:00Z 60m Takvim"}},
        // The first day of each Chinese year.
        {"RSCALE=CHINESE;FREQ=YEARLY",
         "20130210T100000Z",
         {"2026-02-17T10:00Z 60m Takvim", "2027-02-07T10:00Z 60m Takvim",
          "2028-01-26T10:00Z 60m Takvim", "2029-02-13T10:00Z 60m Takvim"}},
    };
    for (const char* zone : zoneforms::kViewerZones) {
        const TimeZoneGuard viewer(zone);
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(zone) + " " + each.rule);
            write(QStringLiteral("other.ics"),
                  calendar(
                      QStringLiteral("BEGIN:VEVENT\nUID:o@test\nSUMMARY:Takvim\n"
                                     "DTSTART:%1\nDURATION:PT1H\nRRULE:%2\nEND:VEVENT\n")
                          .arg(QString::fromLatin1(each.start), QString::fromLatin1(each.rule))));
            const auto result = query("2026-01-01T00:00:00", "2029-12-31T00:00:00");
            EXPECT_EQ(zoneforms::describe(result.events).join('\n').toStdString(),
                      each.expected.join('\n').toStdString());
            EXPECT_TRUE(result.problems.isEmpty()) << result.problems.join('\n').toStdString();
        }
    }
}

// A file cut short (out of time here) is expanded again only once it changes: a refresh of the
// unchanged file gives what its first read gave, with the same lines, without the cost.
TEST_F(CalendarFolderTest, AnUnchangedFileCutShortIsNotExpandedAgain) {
    write(QStringLiteral("good.ics"),
          calendar(meeting(QStringLiteral("good@test"), QStringLiteral("Toplantı"))));
    write(QStringLiteral("slow.ics"),
          calendar(costlyFile(QStringLiteral("s"),
                              meeting(QStringLiteral("early@test"), QStringLiteral("Erken")))));
    const qint64 first = threadMilliseconds();
    const auto cut = query(kFrom, kTo);
    const qint64 firstSpent = threadMilliseconds() - first;
    // A cut for time blames no series: the file is too costly to read.
    EXPECT_EQ(unmatchedProblems(cut.problems,
                                {QStringLiteral("slow.ics: okuması çok uzun sürüyor; bir kısmı "
                                                "okunmadı")}),
              "");
    ASSERT_GE(firstSpent, ical::ReadLimits::maximumFileMilliseconds);

    for (int refresh = 0; refresh < 3; ++refresh) {
        const qint64 before = threadMilliseconds();
        // The refresh's window moves on with the clock.
        const auto again = query("2026-12-14T06:03:00", "2026-12-21T08:03:00");
        const qint64 spent = threadMilliseconds() - before;

        EXPECT_LT(spent, 100) << refresh;
        EXPECT_EQ(titlesIn(again).join(", ").toStdString(), titlesIn(cut).join(", ").toStdString());
        EXPECT_EQ(again.problems.join('\n').toStdString(), cut.problems.join('\n').toStdString());
    }
    // Changed, it is read again, whole this time.
    write(QStringLiteral("slow.ics"),
          calendar(meeting(QStringLiteral("early@test"), QStringLiteral("Erken"))));
    const auto changed = query(kFrom, kTo);
    EXPECT_EQ(titlesIn(changed).join(", ").toStdString(), "Erken, Toplantı");
    EXPECT_TRUE(changed.problems.isEmpty()) << changed.problems.join('\n').toStdString();
}

// A file cut short for its cost, or with a series left out as too costly, says so beside its
// calendar (Settings › Takvimler); a file read whole again no longer does.
TEST_F(CalendarFolderTest, FilesTooCostlyToReadSaySoInTheCalendarList) {
    write(QStringLiteral("good.ics"),
          calendar(meeting(QStringLiteral("good@test"), QStringLiteral("Toplantı"))));
    write(QStringLiteral("slow.ics"), calendar(costlyFile(QStringLiteral("s"))));
    write(QStringLiteral("dense.ics"),
          calendar(costlySeries(QStringLiteral("c"), everySecondOfTheYear(),
                                QStringLiteral("20251217T101507Z"))));
    (void)query(kFrom, kTo);

    QHash<QString, std::optional<QString>> failures;
    for (const auto& listed : store->calendars()) {
        failures.insert(listed.identifier, listed.failure);
    }
    const QString tooCostly = QStringLiteral("Okuması çok uzun sürüyor; bir kısmı okunmadı");
    EXPECT_EQ(failures.value(QStringLiteral("slow.ics")), tooCostly);
    EXPECT_EQ(failures.value(QStringLiteral("dense.ics")), tooCostly);
    EXPECT_EQ(failures.value(QStringLiteral("good.ics")), std::nullopt);

    write(QStringLiteral("dense.ics"),
          calendar(meeting(QStringLiteral("d@test"), QStringLiteral("Yeni"))));
    (void)query(kFrom, kTo);
    for (const auto& listed : store->calendars()) {
        if (listed.identifier == QStringLiteral("dense.ics")) {
            EXPECT_EQ(listed.failure, std::nullopt);
        }
    }
}

// Five files that each cost a read all one file may spend, beside a good one: the read as a
// whole stays within its own budget, the good file's meeting is read, and the files the read had
// no time left for keep the events their last read gave and say so in the calendar list.
TEST_F(CalendarFolderTest, AReadOutOfTimeKeepsTheLastEventsOfTheFilesItHadNoTimeFor) {
    const QStringList costly = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                QStringLiteral("d"), QStringLiteral("e")};
    for (const QString& name : costly) {
        write(name + QStringLiteral(".ics"),
              calendar(meeting(name + QStringLiteral("@test"), QStringLiteral("Eski ") + name)));
    }
    write(QStringLiteral("z-good.ics"),
          calendar(meeting(QStringLiteral("good@test"), QStringLiteral("Toplantı"))));
    ASSERT_EQ(titlesIn(query(kFrom, kTo)),
              (QStringList{"Eski a", "Eski b", "Eski c", "Eski d", "Eski e", "Toplantı"}));

    // Each file gets its meeting renamed and a score of costly series after it.
    for (const QString& name : costly) {
        write(name + QStringLiteral(".ics"),
              calendar(costlyFile(
                  name, meeting(name + QStringLiteral("@test"), QStringLiteral("Yeni ") + name))));
    }
    const qint64 before = threadMilliseconds();
    const auto result = query(kFrom, kTo);
    const qint64 spent = threadMilliseconds() - before;

    EXPECT_LT(spent, 5000);
    const QStringList titles = titlesIn(result);
    EXPECT_TRUE(titles.contains(QStringLiteral("Toplantı"))) << titles.join(", ").toStdString();
    // The first files spend a read's time; the last of them keeps what its last read gave.
    EXPECT_TRUE(titles.contains(QStringLiteral("Eski e"))) << titles.join(", ").toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("Yeni e")));
    QHash<QString, std::optional<QString>> failures;
    for (const auto& listed : store->calendars()) {
        failures.insert(listed.identifier, listed.failure);
    }
    for (const QString& name : costly) {
        EXPECT_EQ(failures.value(name + QStringLiteral(".ics")),
                  QStringLiteral("Okuması çok uzun sürüyor; bir kısmı okunmadı"))
            << name.toStdString();
    }
    EXPECT_EQ(failures.value(QStringLiteral("z-good.ics")), std::nullopt);

    // Read whole again, a file no longer says it.
    write(QStringLiteral("e.ics"),
          calendar(meeting(QStringLiteral("e@test"), QStringLiteral("Yeni e"))));
    const auto again = query(kFrom, kTo, {QStringLiteral("e.ics")});
    EXPECT_EQ(titlesIn(again), QStringList{"Yeni e"});
    for (const auto& listed : store->calendars()) {
        if (listed.identifier == QStringLiteral("e.ics")) {
            EXPECT_EQ(listed.failure, std::nullopt);
        }
    }
}

// Quitting does not wait for a read: one under way ends as soon as the store is asked to stop,
// and says it is incomplete; a read asked for afterwards ends at once.
TEST_F(CalendarFolderTest, AReadUnderWayEndsPromptlyWhenTheStoreIsAskedToStop) {
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                QStringLiteral("d"), QStringLiteral("e")}) {
        write(name + QStringLiteral(".ics"), calendar(costlyFile(name)));
    }
    QSet<QString> calendars;
    for (const auto& listed : store->calendars()) {
        calendars.insert(listed.identifier);
    }
    EventStoreQueryResult result;
    std::thread reader([&] { result = store->events(utc(kFrom), utc(kTo), calendars); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    QElapsedTimer stopping;
    stopping.start();
    store->abandonReads();
    reader.join();

    EXPECT_LT(stopping.elapsed(), 1000);
    EXPECT_TRUE(result.failure.has_value());
    stopping.restart();
    const auto later = store->events(utc(kFrom), utc(kTo), calendars);
    EXPECT_LT(stopping.elapsed(), 100);
    EXPECT_TRUE(later.failure.has_value());
}
