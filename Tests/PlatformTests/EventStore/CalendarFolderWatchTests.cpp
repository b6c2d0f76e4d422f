/*
 * Checks that edits made in the calendars folder by other programs reach a store's observers, with
 * real files, the shared Qt scheduler and a running event loop. The fixture's tests write a file,
 * call read() so that the store watches what it has seen, note the counter, edit again and wait
 * for the counter to grow. The last test starts without a folder and waits for its creation to be
 * noticed.
 */
#include "OrvelBase/QtScheduler.h"
#include "Platform/EventStore/ICalendarEventStore.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QByteArray kCalendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                             "BEGIN:VEVENT\r\nUID:w@test\r\nDTSTART:20261214T090000Z\r\n"
                             "END:VEVENT\r\nEND:VCALENDAR\r\n";

void writeFile(const QString& path, const QByteArray& data) {
    QSaveFile file(path); // as editors and synchronisers do: temporary file, then rename
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // commit() performs the rename; until then the target keeps its old content. The path then
    // leads to a new file, so a watch must survive the old one being replaced.
    ASSERT_TRUE(file.commit());
}

// Real files and the real event loop: another program's edits must reach the store's observers.
class CalendarFolderWatch : public ::testing::Test {
protected:
    CalendarFolderWatch() {
        QDir().mkpath(ICalendarEventStore::defaultFolder());
        store = std::make_unique<ICalendarEventStore>(ICalendarEventStore::defaultFolder(),
                                                      QtScheduler::shared());
        observation = store->observeChanges([this] { ++changes; });
    }

    QString path(const QString& relative) const {
        return QDir(ICalendarEventStore::defaultFolder()).filePath(relative);
    }

    // The watch covers what the store has seen, as after a refresh.
    void read() {
        (void)store->calendars();
        QCoreApplication::processEvents(); // the new watch list is handed over queued
    }

    testsupport::TemporaryHome home;
    std::unique_ptr<ICalendarEventStore> store;
    int changes = 0;
    // Declared last and so destroyed first, before the counter its callback writes to and before
    // the store.
    EventStoreObservation observation;
};

} // namespace

TEST_F(CalendarFolderWatch, ABurstOfEditsBecomesOneNotification) {
    writeFile(path(QStringLiteral("work.ics")), kCalendar);
    read();
    // The notification of the write above ends that burst.
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes >= 1; }));
    const int before = changes;

    for (int round = 0; round < 10; ++round) {
        // The appended digit makes each round's content differ from the one before.
        writeFile(path(QStringLiteral("work.ics")), kCalendar + QByteArray::number(round));
    }

    ASSERT_TRUE(testsupport::waitUntil([&] { return changes > before; }));
    // Ten replacements must raise the counter by exactly one, for example from 1 to 2.
    EXPECT_EQ(changes, before + 1);
}

TEST_F(CalendarFolderWatch, NewItemsOfAFolderCalendarAreNoticed) {
    QDir().mkpath(path(QStringLiteral("team")));
    writeFile(path(QStringLiteral("team/first.ics")), kCalendar);
    read();
    const int before = changes;

    // This file did not exist during read(), so a watch on the known files alone would miss it;
    // the folder has to be watched too.
    writeFile(path(QStringLiteral("team/second.ics")), kCalendar);

    EXPECT_TRUE(testsupport::waitUntil([&] { return changes > before; }));
}

TEST_F(CalendarFolderWatch, EditsBehindALinkedFileAreNoticed) {
    const QString target = home.path() + QStringLiteral("/elsewhere.ics");
    writeFile(target, kCalendar);
    ASSERT_TRUE(QFile::link(target, path(QStringLiteral("linked.ics"))));
    read();
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes >= 1; })); // the link appeared
    const int before = changes;

    QFile file(target); // in place, as a plain editor writes
    // Appending in place leaves the link and the calendars folder untouched, so only a watch that
    // reaches the link's target can notice it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write("\r\n");
    file.close();

    EXPECT_TRUE(testsupport::waitUntil([&] { return changes > before; }));
}

// The fixture is not used because its constructor creates the folder, which must be absent when
// this store starts observing.
TEST(CalendarFolderWatchAppearing, TheFolderAppearingLaterIsNoticed) {
    testsupport::TemporaryHome home;
    ICalendarEventStore fresh(ICalendarEventStore::defaultFolder(), QtScheduler::shared());
    int seen = 0;
    const auto watching = fresh.observeChanges([&] { ++seen; });

    QDir().mkpath(ICalendarEventStore::defaultFolder());

    EXPECT_TRUE(testsupport::waitUntil([&] { return seen > 0; }));
}
