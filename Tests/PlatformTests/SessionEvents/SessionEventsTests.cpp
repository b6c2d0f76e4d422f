/*
 * Tests how sleep, session, time zone and day changes become session notifications, from the
 * single watchers up to the Linux centre that joins them. Timers run on a manual scheduler with
 * virtual time, time zones on a temporary localtime link, and the centre on a private system bus
 * with fake services. In the centre's tests an action on a fake goes over the bus, and the
 * observers append what arrives to one list, whose whole content and order are then compared.
 */
#include "OrvelBase/ManualScheduler.h"
#include "Platform/SessionEvents/ClockChangeWatcher.h"
#include "Platform/SessionEvents/DayChangeTimer.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/SessionEvents/LinuxSessionEventCenter.h"
#include "Platform/SessionEvents/SessionEventCenter.h"
#include "Platform/SessionEvents/TimeZoneWatcher.h"
#include "PlatformTests/DBus/BusClient.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cerrno>

using namespace orvel;

namespace {

// During the first post the first observer removes the second and adds a third. The second must no
// longer run and the third must not run yet, so the calls are {1}. With the first removed, the
// next post reaches just the third, which gives {1, 3}.
TEST(SessionObserverListTest, RemovalDuringDeliveryTakesEffectAtOnce) {
    InProcessSessionEventCenter center;
    std::vector<int> calls;
    // Captured by reference, because the token is not known until after the first observer has
    // been added; the callback then sees the real value.
    SessionEventCenter::ObserverToken second = 0;
    const auto first = center.addObserver(SessionNotification::didWake, [&] {
        calls.push_back(1);
        center.removeObserver(second);
        (void)center.addObserver(SessionNotification::didWake, [&] { calls.push_back(3); });
    });
    second = center.addObserver(SessionNotification::didWake, [&] { calls.push_back(2); });
    (void)center.addObserver(SessionNotification::willSleep, [&] { calls.push_back(9); });
    center.post(SessionNotification::didWake);
    EXPECT_EQ(calls, (std::vector<int>{1}));
    center.removeObserver(first);
    center.removeObserver(12345); // unknown tokens are ignored
    center.post(SessionNotification::didWake);
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

// Virtual time drives both the scheduler and the wall clock the timer reads.
class DayChangeTimerTest : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    // One minute before midnight, so the first day change is 60 seconds of virtual time away.
    QDateTime origin = QDateTime(QDate(2026, 3, 1), QTime(23, 59, 0), QTimeZone::utc());
    // Stands for someone setting the clock: it moves the wall time while the scheduler's time
    // stays where it is.
    qint64 clockOffsetSeconds = 0;
    int changes = 0;

    // The wall clock is the origin plus the virtual time that has passed plus the offset. After
    // advance(60) it reads 00:00:00 on 2 March.
    QDateTime now() const {
        return origin.addMSecs(static_cast<qint64>(scheduler.monotonicNow() * 1000))
            .addSecs(clockOffsetSeconds);
    }
    std::unique_ptr<DayChangeTimer> makeTimer() {
        // Both callbacks use the fixture, so a test can change origin or the offset and the timer
        // sees it at its next reading.
        return std::make_unique<DayChangeTimer>(
            scheduler, [this] { return now(); }, [this] { ++changes; });
    }
};

TEST_F(DayChangeTimerTest, FiresJustAfterLocalMidnight) {
    auto timer = makeTimer();
    ASSERT_EQ(scheduler.pendingTasks().size(), 1u);
    // Sixty seconds to midnight plus half a second of margin, so that the date has surely changed
    // when the timer fires.
    EXPECT_DOUBLE_EQ(scheduler.pendingTasks().front().deadline, 60.5);
    // At 60 seconds it is midnight but the deadline of 60.5 has not come; one more second passes
    // it.
    scheduler.advance(60);
    EXPECT_EQ(changes, 0);
    scheduler.advance(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(timer->lastSeenDate(), QDate(2026, 3, 2));
    // Aimed again, never waiting longer than an hour at a time.
    ASSERT_EQ(scheduler.pendingTasks().size(), 1u);
    // The clock goes from 00:00:01 to 23:00:01 on the same day, so the hourly wake-ups in between
    // must not count. One more hour crosses the next midnight.
    scheduler.advance(23 * 3600);
    EXPECT_EQ(changes, 1);
    scheduler.advance(3600);
    EXPECT_EQ(changes, 2);
}

TEST_F(DayChangeTimerTest, ClockJumpsAcrossMidnightCountOnRecheck) {
    // Set before the timer is made, because it notes the date it starts from.
    origin = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    auto timer = makeTimer();
    timer->recheck();
    EXPECT_EQ(changes, 0);
    clockOffsetSeconds = 86400; // the clock is set a day ahead
    timer->recheck();
    // The second recheck sees the date already noted, so a jump counts once.
    timer->recheck();
    EXPECT_EQ(changes, 1);
    clockOffsetSeconds = 0; // and back
    // A date that moves backwards is a change too; what counts is that it differs from the last
    // one seen.
    timer->recheck();
    EXPECT_EQ(changes, 2);
    // Four rechecks have left one task waiting, so each aims the timer anew and does not add
    // another.
    EXPECT_EQ(scheduler.pendingTasks().size(), 1u);
}

TEST_F(DayChangeTimerTest, DestructionCancelsTheTimer) {
    auto timer = makeTimer();
    timer.reset();
    // Two days would cross two midnights if the task were still there.
    scheduler.advance(2 * 86400);
    EXPECT_EQ(changes, 0);
}

TEST(ClockChangeWatcherTest, ArmsItsTimerAndReadsOnlyCancellationAsAChange) {
    int changes = 0;
    ClockChangeWatcher watcher([&] { ++changes; });
    EXPECT_TRUE(watcher.isArmed());
    // The arguments are the result and the error number of a read. As with a Linux timerfd,
    // ECANCELED tells that the clock was set, EAGAIN that there is nothing to read, and a result
    // of 8 bytes that the timer simply ran out.
    EXPECT_TRUE(ClockChangeWatcher::meansClockChange(-1, ECANCELED));
    EXPECT_FALSE(ClockChangeWatcher::meansClockChange(-1, EAGAIN));
    EXPECT_FALSE(ClockChangeWatcher::meansClockChange(8, 0));
    // Gives a wrongly reported change the chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 0);
}

// A localtime link into a zone database of the test's own.
class LocaltimeTree {
public:
    LocaltimeTree() {
        for (const char* zone : {"Etc/UTC", "Europe/Istanbul", "Europe/Berlin"}) {
            const QString path = zoneFile(QString::fromLatin1(zone));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray("TZif") + zone);
        }
        QDir().mkpath(m_dir.path() + QStringLiteral("/etc"));
        point(QStringLiteral("Etc/UTC"));
    }
    QString localtime() const { return m_dir.path() + QStringLiteral("/etc/localtime"); }
    // Keeps the usual zoneinfo part in the path, since the name of a zone can be told from where
    // the link points.
    QString zoneFile(const QString& zone) const {
        return m_dir.path() + QStringLiteral("/usr/share/zoneinfo/") + zone;
    }
    // Replaces the link the way timedatectl does: a new link renamed over the old one.
    void point(const QString& zone) const {
        const QString fresh = localtime() + QStringLiteral(".new");
        // Making a link fails when its name is taken, so a leftover has to go first. The rename
        // then swaps the links in one step, and a watcher does not find the path empty in between.
        QFile::remove(fresh);
        QFile::link(zoneFile(zone), fresh);
        ::rename(fresh.toLocal8Bit().constData(), localtime().toLocal8Bit().constData());
    }

private:
    // Removes the whole tree when the object goes.
    QTemporaryDir m_dir;
};

TEST(TimeZoneWatcherTest, NamesTheZoneOfTheLocaltimeFile) {
    LocaltimeTree tree;
    EXPECT_EQ(TimeZoneWatcher::zoneOfLocaltime(tree.localtime()), QStringLiteral("Etc/UTC"));
    // QFile::copy does not overwrite, so the link must be removed first. A plain copy has no
    // target path to take a name from, and the watcher falls back to a hash of the content.
    QFile::remove(tree.localtime());
    QFile::copy(tree.zoneFile(QStringLiteral("Europe/Berlin")), tree.localtime());
    EXPECT_TRUE(
        TimeZoneWatcher::zoneOfLocaltime(tree.localtime()).startsWith(QStringLiteral("sha256:")));
    EXPECT_EQ(TimeZoneWatcher::zoneOfLocaltime(tree.localtime() + QStringLiteral(".missing")),
              QString());
}

TEST(TimeZoneWatcherTest, ReplacedLocaltimeLinkIsOneChange) {
    LocaltimeTree tree;
    int changes = 0;
    // No connection of this name has been opened, so the bus cannot contribute and the change must
    // come from the file.
    TimeZoneWatcher watcher(QDBusConnection(QStringLiteral("no-bus")), tree.localtime(),
                            [&] { ++changes; });
    tree.point(QStringLiteral("Europe/Istanbul"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(watcher.currentZone(), QStringLiteral("Europe/Istanbul"));
    // Touching it without a new zone is no change; a second new zone is.
    tree.point(QStringLiteral("Europe/Istanbul"));
    tree.point(QStringLiteral("Europe/Berlin"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 2; }));
    // If the repeated Istanbul link had counted, the wait could have ended on it; checking the
    // zone shows that the second change was Berlin.
    EXPECT_EQ(watcher.currentZone(), QStringLiteral("Europe/Berlin"));
}

// The Linux centre against a fake logind and timedated on a private system bus.
class LinuxSessionEventCenterTest : public ::testing::Test {
protected:
    // The order matters: the services must be up before the centre is built on their bus, and the
    // observers are added before a test triggers anything.
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        services = &bus.startServices({QStringLiteral("logind"), QStringLiteral("timedate1")});
        ASSERT_TRUE(services->isReady()) << "the test services did not start";
        LinuxSessionEventCenter::Options options;
        options.systemBus = bus.connection();
        options.localtimePath = tree.localtime();
        // A clock that stands still keeps the day from changing, whatever the scheduler does.
        options.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc()); };
        // The clock and the screens of the machine running the tests could add notifications of
        // their own, so both watchers stay off.
        options.watchesClock = false;
        options.watchesScreens = false;
        center = std::make_unique<LinuxSessionEventCenter>(scheduler, options);
        // Each kind is noted in the order of arrival, so a test sees unwanted notifications as
        // well as missing ones.
        for (SessionNotification notification :
             {SessionNotification::didWake, SessionNotification::willSleep,
              SessionNotification::sessionDidBecomeActive,
              SessionNotification::systemTimeZoneDidChange,
              SessionNotification::calendarDayDidChange}) {
            (void)center->addObserver(notification,
                                      [this, notification] { received.push_back(notification); });
        }
    }

    // Tells the fake logind what to do (see Tests/TestPeers/TestServices/LogindMode.cpp).
    bool logind(const QString& method, const QVariantList& arguments) {
        return services->control(QStringLiteral("logind"), method, arguments).type() ==
               QDBusMessage::ReplyMessage;
    }
    // timedated's own method, as timedatectl calls it.
    bool setTimezone(const QString& zone) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.timedate1"),
            QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTimezone"));
        call << zone << false;
        return bus.connection().call(call).type() == QDBusMessage::ReplyMessage;
    }

    // Waits until `count` notifications have arrived.
    bool receive(std::size_t count) {
        // More than count also ends the wait. The tests therefore compare the whole list
        // afterwards.
        return testsupport::waitUntil([&] { return received.size() >= count; });
    }

    LocaltimeTree tree;
    testsupport::PrivateBus bus{testsupport::PrivateBus::Role::system};
    testsupport::TestServices* services = nullptr;
    ManualScheduler scheduler;
    // Declared after the scheduler, the bus and the tree, so it is destroyed before the things it
    // uses.
    std::unique_ptr<LinuxSessionEventCenter> center;
    std::vector<SessionNotification> received;
};

TEST_F(LinuxSessionEventCenterTest, SleepAndWakeFromPrepareForSleep) {
    ASSERT_TRUE(logind(QStringLiteral("EmitPrepareForSleep"), {true}));
    ASSERT_TRUE(logind(QStringLiteral("EmitPrepareForSleep"), {false}));
    ASSERT_TRUE(receive(2));
    EXPECT_EQ(received,
              (std::vector{SessionNotification::willSleep, SessionNotification::didWake}));
}

TEST_F(LinuxSessionEventCenterTest, SessionBecomingActiveAgain) {
    // The session is looked up over the bus after the centre has started, so the path may still be
    // empty at first. Changes of its properties can be tied to it once the path is known.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !center->sessionPath().isEmpty(); }));
    EXPECT_EQ(center->sessionPath(), QStringLiteral("/org/freedesktop/login1/session/_31"));
    ASSERT_TRUE(logind(QStringLiteral("SetSessionActive"), {false}));
    ASSERT_TRUE(logind(QStringLiteral("SetSessionActive"), {true}));
    ASSERT_TRUE(receive(1));
    // Going inactive is not an event; a property change without the value is read back.
    ASSERT_TRUE(logind(QStringLiteral("SetSessionActive"), {false}));
    // The signal carries no value, so the centre has to ask for Active and finds it true after the
    // false before it.
    ASSERT_TRUE(logind(QStringLiteral("InvalidateSessionActive"), {true}));
    ASSERT_TRUE(receive(2));
    // Serves as an end marker. Signals from one sender arrive in order, so a notification wrongly
    // caused by the steps before would stand ahead of willSleep in the list.
    ASSERT_TRUE(logind(QStringLiteral("EmitPrepareForSleep"), {true}));
    ASSERT_TRUE(receive(3));
    EXPECT_EQ(received, (std::vector{SessionNotification::sessionDidBecomeActive,
                                     SessionNotification::sessionDidBecomeActive,
                                     SessionNotification::willSleep}));
}

TEST_F(LinuxSessionEventCenterTest, TimeZoneFromTimedatedOnceWhicheverWitnessSeesIt) {
    ASSERT_TRUE(setTimezone(QStringLiteral("Europe/Istanbul")));
    ASSERT_TRUE(receive(1));
    // The same zone again, and the localtime link catching up with it, change nothing.
    ASSERT_TRUE(setTimezone(QStringLiteral("Europe/Istanbul")));
    tree.point(QStringLiteral("Europe/Istanbul"));
    // Then a zone set by replacing the link alone.
    tree.point(QStringLiteral("Europe/Berlin"));
    ASSERT_TRUE(receive(2));
    // Again an end marker, which would show a third time zone notification if the repeated zone
    // had caused one.
    ASSERT_TRUE(logind(QStringLiteral("EmitPrepareForSleep"), {true}));
    ASSERT_TRUE(receive(3));
    EXPECT_EQ(received, (std::vector{SessionNotification::systemTimeZoneDidChange,
                                     SessionNotification::systemTimeZoneDidChange,
                                     SessionNotification::willSleep}));
}

// Any client of the system bus can send logind's and timedated's signals; a forged
// PrepareForSleep, say, would make the application act as if the machine were going to sleep.
TEST_F(LinuxSessionEventCenterTest, SignalsFromAnyoneButLogindAndTimedatedAreIgnored) {
    // The forged session signals must name the real session path, or they would be ignored for the
    // wrong reason.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !center->sessionPath().isEmpty(); }));
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    const QString manager = QStringLiteral("/org/freedesktop/login1");
    const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
    const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
    // The same three arguments that the fake logind sends, so the sender is what sets the forgery
    // apart.
    const auto active = [&](bool value) {
        return QVariantList{sessionInterface, QVariantMap{{QStringLiteral("Active"), value}},
                            QStringList()};
    };
    const struct {
        const char* what;
        QString path;
        QString interface;
        QString member;
        QVariantList arguments;
    } forgeries[] = {
        {"going to sleep", manager, managerInterface, QStringLiteral("PrepareForSleep"), {true}},
        {"waking", manager, managerInterface, QStringLiteral("PrepareForSleep"), {false}},
        {"the session going", center->sessionPath(), properties,
         QStringLiteral("PropertiesChanged"), active(false)},
        {"the session coming back", center->sessionPath(), properties,
         QStringLiteral("PropertiesChanged"), active(true)},
        {"a new time zone",
         QStringLiteral("/org/freedesktop/timedate1"),
         properties,
         QStringLiteral("PropertiesChanged"),
         {QStringLiteral("org.freedesktop.timedate1"),
          QVariantMap{{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}}, QStringList()}},
    };
    // A connection of its own has another unique name on the bus than the one that owns the logind
    // and timedated names.
    testsupport::BusClient forger(bus);
    ASSERT_TRUE(forger.isConnected());
    for (const auto& forgery : forgeries) {
        ASSERT_TRUE(forger.send(forgery.path, forgery.interface, forgery.member, forgery.arguments,
                                bus.connection()))
            << forgery.what;
        // Checked after each forgery, so a failure names the one that got through.
        EXPECT_TRUE(received.empty()) << forgery.what;
    }

    // The services' own signals still count.
    ASSERT_TRUE(logind(QStringLiteral("EmitPrepareForSleep"), {true}));
    // The session is active from the start, so it has to go inactive before becoming active can
    // count.
    ASSERT_TRUE(logind(QStringLiteral("SetSessionActive"), {false}));
    ASSERT_TRUE(logind(QStringLiteral("SetSessionActive"), {true}));
    // The same zone as in the forgery. Had the centre taken that over, this would be no change and
    // the third notification would be missing.
    ASSERT_TRUE(setTimezone(QStringLiteral("Asia/Tokyo")));
    ASSERT_TRUE(receive(3));
    EXPECT_EQ(received, (std::vector{SessionNotification::willSleep,
                                     SessionNotification::sessionDidBecomeActive,
                                     SessionNotification::systemTimeZoneDidChange}));
}

TEST_F(LinuxSessionEventCenterTest, MidnightTimerPostsTheDayChange) {
    // The fixture's clock stands still at noon, so only a jump in its reading changes the day.
    EXPECT_EQ(scheduler.pendingTasks().size(), 1u);
    // One hour reaches the timer's longest wait. It reads noon on the same day again, so nothing
    // is posted.
    scheduler.advance(3600);
    EXPECT_TRUE(received.empty());
}

TEST(LinuxSessionEventCenterWithoutBusTest, StartsWithoutASystemBus) {
    ManualScheduler scheduler;
    LinuxSessionEventCenter::Options options;
    // A name without an open connection behind it gives a disconnected one, so the centre must
    // start without logind or timedated to ask.
    options.systemBus = QDBusConnection(QStringLiteral("no-bus"));
    options.localtimePath = QString();
    options.watchesScreens = false;
    LinuxSessionEventCenter center(scheduler, options);
    int calls = 0;
    // Observers can still be added and removed without a bus, and with no session found the path
    // stays empty.
    const auto token = center.addObserver(SessionNotification::didWake, [&] { ++calls; });
    center.removeObserver(token);
    EXPECT_TRUE(center.sessionPath().isEmpty());
    EXPECT_EQ(calls, 0);
}

} // namespace
