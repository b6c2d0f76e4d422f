// What the calendar list says of each file of the calendars folder after a read: why a calendar
// cannot be read (its failure), and apart from that what the read said of one it read all the
// same (its problem lines: two copies of one event, a change of one occurrence left out).

#include "CalendarFolderFixture.h"

using namespace orvel;
using orvel::testing::CalendarFolderTest;

namespace {

const QString kMeeting = QStringLiteral("BEGIN:VEVENT\nUID:good@test\nDTSTAMP:20260301T080000Z\n"
                                        "DTSTART:20260302T090000Z\nDTEND:20260302T093000Z\n"
                                        "SUMMARY:Toplantı\nEND:VEVENT\n");

// Two meetings under one UID that nothing tells apart: the later written is shown.
const QString kTwoVersions = QStringLiteral(
    "BEGIN:VEVENT\nUID:twice@test\nDTSTAMP:20260301T080000Z\nDTSTART:20260302T100000Z\n"
    "SUMMARY:İlk yazılan\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:twice@test\nDTSTAMP:20260301T080000Z\nDTSTART:20260302T130000Z\n"
    "SUMMARY:Son yazılan\nEND:VEVENT\n");
const QString kTwoVersionsLine =
    QStringLiteral("%1: bir etkinliğin iki sürümü var; sonra yazılan gösteriliyor, “İlk yazılan” "
                   "(20260302T100000Z) atlandı");

// A weekly series with one change whose RECURRENCE-ID does not read (line 15 of its file).
const QString kBrokenMove = QStringLiteral(
    "BEGIN:VEVENT\nUID:plan@test\nDTSTAMP:20260301T080000Z\nDTSTART:20260302T090000Z\n"
    "DTEND:20260302T100000Z\nRRULE:FREQ=WEEKLY;COUNT=4\nSUMMARY:Plan\nEND:VEVENT\n"
    "BEGIN:VEVENT\nUID:plan@test\nDTSTAMP:20260301T080000Z\nRECURRENCE-ID:202603091\n"
    "DTSTART:20260310T090000Z\nDTEND:20260310T100000Z\nSUMMARY:Plan (bozuk)\nEND:VEVENT\n");
const QString kBrokenMoveLine =
    QStringLiteral("%1: “Plan (bozuk)” etkinliğinin değiştirilmiş bir tekrarının RECURRENCE-ID "
                   "değeri “202603091” okunamadı; yalnızca o atlandı");

// A line that truly does not read (line 22 after the broken change), named as the damage.
const QString kDamagedLine =
    QStringLiteral("BEGIN:VEVENT\nUID:bad@test\nDTSTART:yarın sabah\nSUMMARY:Bozuk\nEND:VEVENT\n");

class ProblemLinesTest : public CalendarFolderTest {
protected:
    QHash<QString, EventStoreCalendar> listed() {
        QHash<QString, EventStoreCalendar> calendars;
        for (const EventStoreCalendar& calendar : store->calendars()) {
            calendars.insert(calendar.identifier, calendar);
        }
        return calendars;
    }
};

} // namespace

TEST_F(ProblemLinesTest, EachCalendarListsWhatItsReadSaidApartFromWhyItFails) {
    struct Case {
        const char* name;
        // Files of the calendar, by path in the folder; the calendar is the first's top entry.
        QList<std::pair<QString, QString>> files;
        std::optional<QString> failure;
        // "%1" stands for the file's label.
        QStringList problems;
        bool writable;
        // Meetings of the calendar in the week read.
        qsizetype meetings;
    };
    const Case cases[] = {
        {"two versions of one event",
         {{QStringLiteral("ayni-uid.ics"), calendar(kTwoVersions + kMeeting)}},
         std::nullopt,
         {kTwoVersionsLine.arg(QStringLiteral("ayni-uid.ics"))},
         true,
         2},
        // The change alone is left out: the file is no damaged file, only not written to.
        {"a change of one occurrence whose RECURRENCE-ID does not read",
         {{QStringLiteral("degisik.ics"), calendar(kBrokenMove)}},
         std::nullopt,
         {kBrokenMoveLine.arg(QStringLiteral("degisik.ics"))},
         false,
         1},
        {"the broken change beside a line that truly does not read",
         {{QStringLiteral("hasarli.ics"), calendar(kBrokenMove + kDamagedLine)}},
         QStringLiteral("Hasarlı: 22. satır okunamadı"),
         {kBrokenMoveLine.arg(QStringLiteral("hasarli.ics")),
          QStringLiteral("hasarli.ics: “Bozuk” etkinliğinin başlangıcı (DTSTART) yok; atlandı")},
         false,
         1},
        {"a file that is no calendar",
         {{QStringLiteral("notlar.ics"), QStringLiteral("Alışveriş listesi\nsüt\n")}},
         QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok"),
         {},
         false,
         0},
        {"a clean file",
         {{QStringLiteral("temiz.ics"), calendar(kMeeting)}},
         std::nullopt,
         {},
         true,
         1},
        // A folder calendar names the item each line is about.
        {"a folder with one item of two versions",
         {{QStringLiteral("ekip/a.ics"), calendar(kMeeting)},
          {QStringLiteral("ekip/b.ics"), calendar(kTwoVersions)}},
         std::nullopt,
         {kTwoVersionsLine.arg(QStringLiteral("ekip/b.ics"))},
         false,
         2},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        for (const auto& [file, body] : item.files) {
            write(file, body);
        }
        const QString identifier = item.files.first().first.section(QLatin1Char('/'), 0, 0);

        // Before any read the list knows only why a calendar fails.
        ASSERT_TRUE(listed().contains(identifier));
        EXPECT_EQ(listed()[identifier].failure, item.failure);
        EXPECT_EQ(listed()[identifier].problems, QStringList());

        const auto result = query("2026-03-02T00:00:00", "2026-03-09T00:00:00");
        EXPECT_EQ(result.events.size(), item.meetings);
        const EventStoreCalendar after = listed()[identifier];
        EXPECT_EQ(after.failure, item.failure);
        EXPECT_EQ(after.problems, item.problems);
        if (!item.files.first().first.contains(QLatin1Char('/'))) {
            EXPECT_EQ(after.allowsContentModifications, item.writable);
        }
        // The read says each of them among its problems too, as the calendar lists it.
        for (const QString& line : item.problems) {
            EXPECT_TRUE(result.problems.contains(line)) << line.toStdString();
        }
    }
}

// A line belongs to the version of the file that was read: once the file changes, the list no
// longer shows it, and the next read says what the new version holds.
TEST_F(ProblemLinesTest, AFileChangedSinceItsReadNoLongerShowsTheOldLines) {
    write(QStringLiteral("ayni-uid.ics"), calendar(kTwoVersions));
    query("2026-03-02T00:00:00", "2026-03-09T00:00:00");
    ASSERT_EQ(listed()[QStringLiteral("ayni-uid.ics")].problems,
              QStringList{kTwoVersionsLine.arg(QStringLiteral("ayni-uid.ics"))});

    write(QStringLiteral("ayni-uid.ics"), calendar(kMeeting + QStringLiteral("\n")));
    EXPECT_EQ(listed()[QStringLiteral("ayni-uid.ics")].problems, QStringList());
    query("2026-03-02T00:00:00", "2026-03-09T00:00:00");
    EXPECT_EQ(listed()[QStringLiteral("ayni-uid.ics")].problems, QStringList());

    // A file that stops reading shows why, not what its last good read said.
    write(QStringLiteral("ayni-uid.ics"), calendar(kTwoVersions));
    query("2026-03-02T00:00:00", "2026-03-09T00:00:00");
    write(QStringLiteral("ayni-uid.ics"), QStringLiteral("Alışveriş listesi\n"));
    query("2026-03-02T00:00:00", "2026-03-09T00:00:00");
    const EventStoreCalendar broken = listed()[QStringLiteral("ayni-uid.ics")];
    EXPECT_EQ(broken.failure, QStringLiteral("Takvim dosyası değil: içinde VCALENDAR yok"));
    EXPECT_EQ(broken.problems, QStringList());
}
