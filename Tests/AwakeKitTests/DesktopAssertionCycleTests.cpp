// The controller on the desktop's assertions, against the fake logind and screen saver.

#include "AwakeKit/AwakeController.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/PowerAssertions/LinuxPowerAssertionCenter.h"
#include "Platform/Workspace/InProcessRunningApplications.h"

#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using testsupport::PrivateBus;
using testsupport::waitUntil;

namespace {
// Reading this folder takes a descriptor of its own, so the number is for comparing two calls made
// the same way, not for use as an exact count.
int openDescriptorCount() {
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}
} // namespace

// Runs the controller through four ways a session can end: stopped while held, stopped after a
// long series of short sessions, stopped right after its start, and ended by the controller's
// destructor. The proof is in the totals at the end, where the centre, the two fake services and
// the process's descriptors must all be back where they began.
TEST(DesktopAssertionCycles, AThousandSessionsLeaveNoInhibitorOpen) {
    PrivateBus systemBus(PrivateBus::Role::system);
    PrivateBus sessionBus;
    ASSERT_TRUE(systemBus.isRunning() && sessionBus.isRunning());
    const auto& logind = systemBus.startServices({u"logind"_s});
    const auto& screenSaver = sessionBus.startServices({u"screen-saver"_s});
    ASSERT_TRUE(logind.isReady() && screenSaver.isReady());
    // This lambda and the next ask the fake service again on every call, so they can be polled as
    // conditions while the answers are still under way.
    const auto openInhibitors = [&] {
        return logind.controlValue(u"logind"_s, u"OpenInhibitors"_s).toInt();
    };
    const auto inhibitions = [&] {
        return screenSaver.controlValue(u"screen-saver"_s, u"Inhibitions"_s).toStringList();
    };

    ManualScheduler scheduler;
    InProcessRunningApplications applications;
    LinuxPowerAssertionCenter center(systemBus.connection(), sessionBus.connection());
    // Taken once the buses, the services and the centre exist, so that whatever they keep open is
    // part of the baseline and only the sessions can change the count.
    const int descriptorsBefore = openDescriptorCount();
    {
        // The inner scope destroys the controller before the centre, which must outlive it to take
        // back the last session. The clock handed in is the manual scheduler's, which this test
        // never advances.
        AwakeController controller(
            scheduler, [&] { return Date(scheduler.monotonicNow()); },
            powerAssertionFactory(center), applications);
        controller.start(AwakeSessionKind::indefinite(), {true, true, true}, u"30 dakika"_s);
        // Two inhibitors at logind stand for the system and lid kinds, and the one inhibition at
        // the screen saver stands for the display kind.
        ASSERT_TRUE(waitUntil([&] { return openInhibitors() == 2 && inhibitions().size() == 1; }));
        // Active once the answers are in.
        ASSERT_TRUE(waitUntil([&] { return controller.activeKinds().size() == 3; }));
        // The third option is on as well, yet no disk kind appears among the active ones: on this
        // centre a session with everything asked for holds three kinds.
        EXPECT_EQ(controller.activeKinds(),
                  (std::set<PowerAssertionKind>{PowerAssertionKind::systemSleep,
                                                PowerAssertionKind::displaySleep,
                                                PowerAssertionKind::lidClosed}));
        controller.stop();
        // Each session is held (its descriptor received) before it stops.
        for (int cycle = 0; cycle < 1000; ++cycle) {
            // The lid option is on in even cycles only, so 1000 cycles take 1000 system inhibitors
            // and 500 lid ones. The duration of 60 cannot run out, because the scheduler's time
            // stands still; it is stop() that ends the session.
            controller.start(AwakeSessionKind::duration(60), {true, cycle % 2 == 0, false},
                             u"döngü"_s);
            ASSERT_TRUE(waitUntil([&] { return center.unansweredCount() == 0; }));
            controller.stop();
        }
        // Sessions stopped before logind answered: each inhibitor is given back on arrival.
        // (Fewer at once than the bus lets one connection wait for.)
        for (int cycle = 0; cycle < 50; ++cycle) {
            // With all options off only the system kind is asked for, so each pass adds exactly
            // one inhibitor to the total. Nothing is waited for between the two calls, which is
            // what separates these passes from the cycles above.
            controller.start(AwakeSessionKind::indefinite(), {false, false, false}, u"hızlı"_s);
            controller.stop();
        }
        // The last session is left to the controller's destruction.
        controller.start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"x"_s);
        // Waits until the last session is held before the scope closes, so that the destructor has
        // something to give back. The longer limit leaves room for the answers to the quick starts
        // above, which may still be coming in.
        ASSERT_TRUE(waitUntil([&] { return center.unansweredCount() == 0; }, 30000));
    }
    // The centre's own books are settled first and the services are asked afterwards, since a
    // release that has left the centre may not have reached the service yet.
    ASSERT_TRUE(waitUntil([&] { return center.outstandingCount() == 0; }, 30000));
    EXPECT_TRUE(waitUntil([&] { return openInhibitors() == 0 && inhibitions().isEmpty(); }));
    // By session: 2 for the first (system and lid), 1000 system and 500 lid from the long loop, 50
    // from the quick starts and 1 for the last, 1553 in all. A lower number would mean that some
    // session never got its inhibitor, and the zero counts above would then prove little.
    EXPECT_EQ(logind.controlValue(u"logind"_s, u"InhibitorsHandedOut"_s).toInt(),
              2 + 1000 + 500 + 50 + 1);
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
}

// Separates two reasons for holding nothing. A refused kind is dropped from the session, while a
// kind whose service is absent keeps the session waiting; kind() tells the two apart where
// isActive() is false in both.
TEST(DesktopAssertionCycles, OnlyWhatTheServicesGrantIsShownAndALateServiceIsAsked) {
    PrivateBus systemBus(PrivateBus::Role::system);
    PrivateBus sessionBus;
    ASSERT_TRUE(systemBus.isRunning() && sessionBus.isRunning());
    auto& logind = systemBus.startServices({u"logind"_s});
    ASSERT_TRUE(logind.isReady());
    logind.control(u"logind"_s, u"SetRefusesInhibit"_s, {true});

    ManualScheduler scheduler;
    InProcessRunningApplications applications;
    LinuxPowerAssertionCenter center(systemBus.connection(), sessionBus.connection());
    AwakeController controller(
        scheduler, [&] { return Date(scheduler.monotonicNow()); }, powerAssertionFactory(center),
        applications);
    // logind refuses the system kind; no screen saver is on the session bus yet.
    controller.start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"x"_s);
    ASSERT_TRUE(waitUntil([&] { return center.unansweredCount() == 0; }));
    EXPECT_FALSE(controller.isActive()) << "nothing is held, so nothing claims to keep awake";
    EXPECT_TRUE(controller.activeKinds().empty());
    EXPECT_TRUE(controller.kind()) << "the display kind waits for its service";

    const auto& screenSaver = sessionBus.startServices({u"screen-saver"_s});
    ASSERT_TRUE(screenSaver.isReady());
    // No second start() is made: the session already waiting takes up the display kind once the
    // service appears on the bus.
    ASSERT_TRUE(waitUntil([&] { return controller.isActive(); }));
    EXPECT_EQ(controller.activeKinds(),
              std::set<PowerAssertionKind>{PowerAssertionKind::displaySleep});
    // One inhibition, not more: the late service is asked a single time for the waiting kind.
    EXPECT_EQ(screenSaver.controlValue(u"screen-saver"_s, u"Inhibitions"_s).toStringList().size(),
              1);

    // Everything refused: the controller stays idle.
    controller.stop();
    logind.control(u"logind"_s, u"SetRefusesInhibit"_s, {true});
    // All options off leaves the system kind alone, and logind refuses it. No other kind is left
    // to wait for a service, so here kind() is empty too, unlike after the first start.
    controller.start(AwakeSessionKind::indefinite(), {false, false, false}, u"y"_s);
    ASSERT_TRUE(waitUntil([&] { return center.unansweredCount() == 0; }));
    EXPECT_FALSE(controller.isActive());
    EXPECT_FALSE(controller.kind());
}

// A desktop with neither logind nor a screen saver service: a start stays off and says that
// nothing here can hold it, with both buses there and with no system bus at all; a screen saver
// that comes later still takes the session up.
TEST(DesktopAssertionCycles, WithoutAnyServiceNothingCanHoldUntilOneAppears) {
    for (const bool withSystemBus : {true, false}) {
        SCOPED_TRACE(withSystemBus ? "an empty system bus" : "no system bus");
        // Declared ahead of the centre so that it is destroyed after it; the centre works on this
        // bus's connection for its whole life.
        std::optional<PrivateBus> systemBus;
        if (withSystemBus) {
            systemBus.emplace(PrivateBus::Role::system);
            ASSERT_TRUE(systemBus->isRunning());
        }
        PrivateBus sessionBus;
        ASSERT_TRUE(sessionBus.isRunning());
        ManualScheduler scheduler;
        InProcessRunningApplications applications;
        // No connection was ever registered under this name, so Qt returns one that is not
        // connected, which plays the part of a missing system bus.
        LinuxPowerAssertionCenter center(systemBus ? systemBus->connection()
                                                   : QDBusConnection(u"none"_s),
                                         sessionBus.connection());
        AwakeController controller(
            scheduler, [&] { return Date(scheduler.monotonicNow()); },
            powerAssertionFactory(center), applications);

        controller.start(AwakeSessionKind::indefinite(), AwakeOptions::defaultValue(), u"x"_s);
        ASSERT_TRUE(waitUntil([&] { return center.unansweredCount() == 0; }));
        EXPECT_FALSE(controller.isActive());
        // Goes further than the line before: isActive() tells that nothing is held now,
        // nothingCanHold() that there is no service here to hold it.
        EXPECT_TRUE(controller.nothingCanHold());

        const auto& screenSaver = sessionBus.startServices({u"screen-saver"_s});
        ASSERT_TRUE(screenSaver.isReady());
        ASSERT_TRUE(waitUntil([&] { return controller.isActive(); }));
        // The flag is not fixed at start(); it clears once the waiting session is held.
        EXPECT_FALSE(controller.nothingCanHold());
        controller.stop();
    }
}
