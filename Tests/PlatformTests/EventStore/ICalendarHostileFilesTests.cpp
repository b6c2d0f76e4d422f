// Calendar folders that would make a read cost far more than what they hold: small files that
// expand into millions of occurrences, and links that lead back into the folder. The same
// inputs seed the iCalendar fuzz target (Tests/Fuzz/corpus/icalendar/amplify-*.ics).

#include "CalendarFolderFixture.h"
#include "Platform/EventStore/ICalendarExpansion.h"
#include "TestSupport/FilePermissions.h"

#include <QElapsedTimer>
#include <QFile>

#include <dirent.h>

using namespace orvel;
using orvel::testing::CalendarFolderTest;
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
    const bool guardMayHaveEnded = reading.elapsed() > ical::Expander::maximumLibicalMilliseconds;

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
