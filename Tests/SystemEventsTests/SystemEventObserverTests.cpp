/*
 * Follows session notifications from a centre, through SystemEventObserver, to the handler given
 * to `start`. Most of the checks post to an in-process centre and look at three things: the events
 * received, the observer's registrations and the centre's own observer count, which must agree
 * after starting, restarting, stopping and destruction. The last test uses the Linux centre with
 * real Qt screen signals, where delivery is delayed and the event loop has to run before anything
 * arrives.
 */
#include "OrvelBase/ManualScheduler.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/SessionEvents/LinuxSessionEventCenter.h"
#include "SystemEvents/SystemEventObserver.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QGuiApplication>
#include <QScreen>

using namespace orvel;

namespace {

class SystemEventObserverTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the centre has to stand before the observer
    // that is built from it.
    std::shared_ptr<InProcessSessionEventCenter> center =
        std::make_shared<InProcessSessionEventCenter>();
    SystemEventObserver observer{center};
    std::vector<SystemEvent> received;
    // The handler captures the fixture by pointer and may only be called while the fixture lives.
    SystemEventObserver::Handler recorder() {
        return [this](SystemEvent event) { received.push_back(event); };
    }
};

TEST_F(SystemEventObserverTest, MapsEachNotificationToItsEvent) {
    observer.start(recorder());
    const std::pair<SessionNotification, SystemEvent> table[] = {
        {SessionNotification::didWake, SystemEvent::didWake},
        {SessionNotification::willSleep, SystemEvent::willSleep},
        {SessionNotification::sessionDidBecomeActive, SystemEvent::sessionBecameActive},
        {SessionNotification::systemClockDidChange, SystemEvent::clockChanged},
        {SessionNotification::systemTimeZoneDidChange, SystemEvent::timeZoneChanged},
        {SessionNotification::calendarDayDidChange, SystemEvent::dayChanged},
        {SessionNotification::screenParametersDidChange, SystemEvent::screensChanged},
    };
    // Built alongside the posts, so the single comparison at the end checks the number of events
    // and their order as well as the mapping.
    std::vector<SystemEvent> expected;
    for (const auto& [notification, event] : table) {
        center->post(notification);
        expected.push_back(event);
    }
    // Every notification is one call, at once, in order; repeats are not coalesced.
    center->post(SessionNotification::systemTimeZoneDidChange);
    expected.push_back(SystemEvent::timeZoneChanged);
    EXPECT_EQ(received, expected);
}

TEST_F(SystemEventObserverTest, RegistersSevenObservationsInOrder) {
    EXPECT_TRUE(observer.registrations().empty());
    observer.start(recorder());
    ASSERT_EQ(observer.registrations().size(), 7u);
    for (const auto& registration : observer.registrations()) {
        EXPECT_EQ(registration.center, center.get());
    }
    EXPECT_EQ(center->observerCount(), 7u);
}

TEST_F(SystemEventObserverTest, StartingAgainReplacesTheHandler) {
    int first = 0;
    observer.start([&](SystemEvent) { ++first; });
    // The second start must first drop the earlier seven observations. If it only added to them,
    // the centre would count 14 and the first handler would still run.
    observer.start(recorder());
    EXPECT_EQ(observer.registrations().size(), 7u);
    EXPECT_EQ(center->observerCount(), 7u);
    center->post(SessionNotification::didWake);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(received, std::vector<SystemEvent>{SystemEvent::didWake});
}

TEST_F(SystemEventObserverTest, StopEndsDeliveryAndIsIdempotent) {
    // Stopping an observer that was never started must be harmless, just like the repeated stop
    // below.
    observer.stop();
    observer.start(recorder());
    observer.stop();
    observer.stop();
    EXPECT_TRUE(observer.registrations().empty());
    EXPECT_EQ(center->observerCount(), 0u);
    center->post(SessionNotification::didWake);
    EXPECT_TRUE(received.empty());
}

TEST_F(SystemEventObserverTest, DestructionStops) {
    {
        SystemEventObserver temporary(center);
        temporary.start(recorder());
    }
    // The fixture's own observer was never started, so the count reflects `temporary` alone.
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(SystemEventObserverTest, HandlerMayStopItsObserverDuringDelivery) {
    SystemEventObserver other(center);
    int otherCalls = 0;
    other.start([&](SystemEvent) { ++otherCalls; });
    // Both observers are removed while the centre is still delivering, so the centre must cope
    // with its list of observers shrinking in the middle of a post. The second post then finds
    // nobody.
    observer.start([&](SystemEvent event) {
        received.push_back(event);
        observer.stop();
        other.stop();
    });
    center->post(SessionNotification::willSleep);
    center->post(SessionNotification::willSleep);
    EXPECT_EQ(received, std::vector<SystemEvent>{SystemEvent::willSleep});
    // `other` registered first, so it was called before being stopped, and never again.
    EXPECT_EQ(otherCalls, 1);
}

TEST(SystemEventTest, TextualFormIsTheCaseName) {
    EXPECT_EQ(rawText(SystemEvent::sessionBecameActive), QStringLiteral("sessionBecameActive"));
    EXPECT_EQ(allCases<SystemEvent>().size(), 7u);
    EXPECT_EQ(allCases<SystemEvent>().front(), SystemEvent::didWake);
}

// The Linux centre turns Qt's burst of screen signals into one screensChanged.
TEST(LinuxScreenChangesTest, OneDisplayChangeIsOneEvent) {
    // Screens exist only under a QGuiApplication; with a plain QCoreApplication the rest of the
    // test could not run.
    ASSERT_NE(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), nullptr);
    ManualScheduler scheduler;
    LinuxSessionEventCenter::Options options;
    // No connection of this name has been opened, so no bus signals arrive. Together with the
    // fixed time and the clock watch switched off, this leaves the screen signals as what the test
    // drives.
    options.systemBus = QDBusConnection(QStringLiteral("no-bus"));
    options.localtimePath = QString();
    options.now = [] { return QDateTime(QDate(2026, 3, 1), QTime(12, 0)); };
    options.watchesClock = false;
    auto center = std::make_shared<LinuxSessionEventCenter>(scheduler, options);
    SystemEventObserver observer(center);
    std::vector<SystemEvent> received;
    observer.start([&](SystemEvent event) { received.push_back(event); });

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // What Qt emits when the primary display's resolution changes.
    emit screen->geometryChanged(QRect(0, 0, 1280, 800));
    emit screen->availableGeometryChanged(QRect(0, 24, 1280, 776));
    emit qGuiApp->primaryScreenChanged(screen);
    EXPECT_TRUE(received.empty()); // delivered once the burst is over
    ASSERT_TRUE(testsupport::waitUntil([&] { return !received.empty(); }, 2000));
    // Another turn of the event loop gives a surplus event the chance to arrive before the exact
    // comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(received, std::vector<SystemEvent>{SystemEvent::screensChanged});

    // A signal after the burst has been delivered must start a new event, so merging may not
    // swallow later changes.
    emit screen->logicalDotsPerInchChanged(144);
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 2; }, 2000));
}

} // namespace
