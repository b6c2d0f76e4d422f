// The desktop's do-not-disturb reading: how the switches combine, dunst asked only where it is the
// notification service, and the session reading against services on a private bus, taken off the
// interface thread as the Focus module takes it.

#include "Platform/Focus/DesktopFocus.h"
#include "Platform/Focus/InProcessDesktopFocus.h"

#include "TestSupport/NamedNotificationService.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <future>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

using Source = DoNotDisturbSource;

// Reads on a thread of its own while the interface thread goes on serving the bus.
DoNotDisturbState readOffThread(DesktopFocus& focus) {
    std::future<DoNotDisturbState> reading =
        std::async(std::launch::async, [&focus] { return focus.read(); });
    EXPECT_TRUE(testsupport::waitUntil(
        [&] { return reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return reading.get();
}

} // namespace

TEST(DoNotDisturb, TheSwitchesCombineOnFirstThenTheFirstThatAnswers) {
    struct Case {
        std::optional<bool> gnome;
        std::optional<bool> inhibited;
        std::optional<bool> dunst;
        DoNotDisturbState expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, {}},
        {true, std::nullopt, std::nullopt, {Source::gnome, true}},
        {false, std::nullopt, std::nullopt, {Source::gnome, false}},
        {false, true, std::nullopt, {Source::notificationService, true}},
        {std::nullopt, false, true, {Source::dunst, true}},
        {std::nullopt, false, false, {Source::notificationService, false}},
        {std::nullopt, std::nullopt, false, {Source::dunst, false}},
        {true, true, true, {Source::gnome, true}},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case& each = cases[index];
        EXPECT_EQ(combineDoNotDisturb(each.gnome, each.inhibited, each.dunst), each.expected)
            << "case " << index;
    }
}

TEST(DoNotDisturb, DunstIsAskedOnlyWhileItIsTheNotificationService) {
    struct Case {
        QString server;
        std::optional<QByteArray> output;
        std::optional<bool> expected;
        int runs;
    };
    const Case cases[] = {
        {u"dunst"_s, QByteArray("true\n"), true, 1},
        {u"dunst"_s, QByteArray("false\n"), false, 1},
        {u"dunst"_s, std::nullopt, std::nullopt, 1},             // dunstctl missing or failed
        {u"dunst"_s, QByteArray("Usage: …\n"), std::nullopt, 1}, // an answer it cannot mean
        {u"test-notifications"_s, QByteArray("true\n"), std::nullopt, 0},
        {QString(), QByteArray("true\n"), std::nullopt, 0}, // no service: nothing is started
    };
    for (const Case& each : cases) {
        int runs = 0;
        const auto run = [&](const QString& program, const QStringList& arguments) {
            ++runs;
            EXPECT_EQ(program, u"dunstctl"_s);
            EXPECT_EQ(arguments, QStringList{u"is-paused"_s});
            return each.output;
        };
        EXPECT_EQ(dunstPaused(each.server, run), each.expected) << each.server.toStdString();
        EXPECT_EQ(runs, each.runs) << each.server.toStdString();
    }
}

TEST(DoNotDisturb, TheSessionReadingAsksTheServiceOnTheBusItFinds) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    std::optional<bool> gnome;
    int dunstRuns = 0;
    SessionDesktopFocus focus([&] { return bus.connection(); }, [&] { return gnome; },
                              [&](const QString&, const QStringList&) {
                                  ++dunstRuns;
                                  return std::optional<QByteArray>("true\n");
                              });

    // No notification service: nothing tells, and none is started by the question.
    EXPECT_EQ(readOffThread(focus), DoNotDisturbState{});
    gnome = false;
    EXPECT_EQ(readOffThread(focus), (DoNotDisturbState{Source::gnome, false}));
    gnome.reset();

    // A service with the Inhibited property.
    {
        auto& service = bus.startServices({u"notifications=inhibited"_s});
        ASSERT_TRUE(service.isReady());
        EXPECT_EQ(readOffThread(focus), (DoNotDisturbState{Source::notificationService, true}));
        service.kill();
        ASSERT_TRUE(bus.waitForName(u"org.freedesktop.Notifications"_s, false));
    }
    EXPECT_EQ(dunstRuns, 0) << "not dunst";

    // dunst: its pause through dunstctl.
    QDBusConnection dunstSide =
        QDBusConnection::connectToBus(bus.address(), u"desktop-focus-dunst"_s);
    ASSERT_TRUE(dunstSide.isConnected());
    testsupport::NamedNotificationService dunst(u"dunst"_s);
    ASSERT_TRUE(dunstSide.registerVirtualObject(u"/org/freedesktop/Notifications"_s, &dunst));
    ASSERT_TRUE(dunstSide.registerService(u"org.freedesktop.Notifications"_s));
    EXPECT_EQ(readOffThread(focus), (DoNotDisturbState{Source::dunst, true}));
    EXPECT_EQ(dunstRuns, 1);
    dunstSide.unregisterObject(u"/org/freedesktop/Notifications"_s);
    dunstSide.unregisterService(u"org.freedesktop.Notifications"_s);
    QDBusConnection::disconnectFromBus(u"desktop-focus-dunst"_s);
}

// The Focus module reads every 20 s; the service's name cannot change while one connection owns
// the service, so it is asked once per owner, and again as soon as another one answers.
TEST(DoNotDisturb, TheServiceNameIsAskedOncePerOwner) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    int dunstRuns = 0;
    SessionDesktopFocus focus([&] { return bus.connection(); }, [] { return std::nullopt; },
                              [&](const QString&, const QStringList&) {
                                  ++dunstRuns;
                                  return std::optional<QByteArray>("false\n");
                              });
    struct Owner {
        QString connectionName;
        QString serverName;
        DoNotDisturbState expected;
        int dunstRuns;
    };
    const Owner owners[] = {
        {u"desktop-focus-first"_s, u"dunst"_s, {Source::dunst, false}, 3},
        {u"desktop-focus-second"_s, u"test-notifications"_s, {}, 0},
        {u"desktop-focus-third"_s, u"dunst"_s, {Source::dunst, false}, 3},
    };
    for (const Owner& owner : owners) {
        QDBusConnection side = QDBusConnection::connectToBus(bus.address(), owner.connectionName);
        ASSERT_TRUE(side.isConnected());
        testsupport::NamedNotificationService service(owner.serverName);
        ASSERT_TRUE(side.registerVirtualObject(u"/org/freedesktop/Notifications"_s, &service));
        ASSERT_TRUE(side.registerService(u"org.freedesktop.Notifications"_s));
        dunstRuns = 0;
        for (int reading = 0; reading < 3; ++reading) {
            EXPECT_EQ(readOffThread(focus), owner.expected) << owner.connectionName.toStdString();
        }
        EXPECT_EQ(service.nameQuestions, 1) << owner.connectionName.toStdString();
        EXPECT_EQ(dunstRuns, owner.dunstRuns) << owner.connectionName.toStdString();
        side.unregisterObject(u"/org/freedesktop/Notifications"_s);
        side.unregisterService(u"org.freedesktop.Notifications"_s);
        QDBusConnection::disconnectFromBus(owner.connectionName);
        ASSERT_TRUE(bus.waitForName(u"org.freedesktop.Notifications"_s, false));
    }
    // With no service the bus answers for it, and no name is asked: nothing counts the questions
    // here, but the reading still says nothing tells.
    EXPECT_EQ(readOffThread(focus), DoNotDisturbState{});
}

TEST(DoNotDisturb, TheStandInAnswersWhatTheTestSets) {
    InProcessDesktopFocus focus;
    EXPECT_EQ(focus.read(), DoNotDisturbState{});
    focus.setState({Source::dunst, true});
    EXPECT_EQ(focus.read(), (DoNotDisturbState{Source::dunst, true}));
    EXPECT_EQ(focus.reads(), 2);
}
