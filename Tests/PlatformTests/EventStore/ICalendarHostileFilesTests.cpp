// Calendar folders that would make a read cost far more than what they hold: small files that
// expand into millions of occurrences, and links that lead back into the folder. The same
// inputs seed the iCalendar fuzz target (Tests/Fuzz/corpus/icalendar/amplify-*.ics).

#include "CalendarFolderFixture.h"
#include "Platform/EventStore/ICalendarExpansion.h"

#include <QFile>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace orvel;
using orvel::testing::CalendarFolderTest;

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

// Drops this thread's power to read past file permissions (a test run as root has it) for the
// guard's lifetime. Capabilities belong to the thread, and the store reads on the caller's.
class WithoutPermissionOverride final {
public:
    WithoutPermissionOverride() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, m_saved) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        m_changed = ::syscall(SYS_capset, &header, reduced) == 0;
    }
    ~WithoutPermissionOverride() {
        if (m_changed) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capset, &header, m_saved);
        }
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_data_struct m_saved[2] = {};
    bool m_changed = false;
};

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

    const auto result = query(kFrom, kTo);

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
    EXPECT_TRUE(mentions(result.problems, QStringLiteral("b-twenty.ics: bu aralıkta")));
    EXPECT_FALSE(mentions(result.problems, QStringLiteral("d-real.ics")));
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
