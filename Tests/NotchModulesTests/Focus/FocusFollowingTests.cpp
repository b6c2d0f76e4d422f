// The Focus module over the session's switches on a private bus: a change the desktop tells of is
// read when told, and the 20-second poll stays only for a switch that tells nothing.

#include "NotchModules/Focus/FocusModule.h"

#include "OrvelBase/ManualScheduler.h"
#include "Platform/Focus/DesktopFocus.h"
#include "Platform/Focus/FreedesktopFocusStatusCenter.h"

#include "TestSupport/NamedNotificationService.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

class FocusFollowing : public ::testing::Test {
protected:
    // Waits for `predicate`, handing the module what its readings found meanwhile. The
    // scheduler's clock never moves: no poll comes due while the test waits.
    bool settlesTo(const std::function<bool()>& predicate) {
        return testsupport::waitUntil([&] {
            scheduler.runPosted();
            return predicate();
        });
    }

    testsupport::PrivateBus bus;
    FreedesktopFocusStatusCenter center{bus.connection()};
    std::shared_ptr<SessionDesktopFocus> focus = std::make_shared<SessionDesktopFocus>(
        [connection = bus.connection()] { return connection; }, center.gnomeReader(),
        [](const QString&, const QStringList&) { return std::optional<QByteArray>("true\n"); },
        &center);
    ManualScheduler scheduler;
    FocusModule module{FocusModule::probe(focus), scheduler};
};

} // namespace

TEST_F(FocusFollowing, AToldChangeIsReadAtOnceAndOnlyAnUntoldSwitchIsPolled) {
    ASSERT_TRUE(bus.isRunning());
    auto& service = bus.startServices({u"notifications"_s});
    ASSERT_TRUE(service.isReady());
    module.setChanges(FocusModule::changes(focus));
    module.activate();
    ASSERT_TRUE(settlesTo([&] { return module.isAuthorized(); }));
    EXPECT_FALSE(module.isFocused());
    EXPECT_EQ(module.source(), DoNotDisturbSource::notificationService);
    EXPECT_FALSE(module.isPollDue()) << "the service tells of its changes";

    service.control(u"notifications"_s, u"SetInhibited"_s, {true});
    ASSERT_TRUE(settlesTo([&] { return module.isFocused(); }));
    ASSERT_TRUE(module.pendingEvent());
    service.control(u"notifications"_s, u"SetInhibited"_s, {false});
    ASSERT_TRUE(settlesTo([&] { return !module.isFocused(); }));

    // The service going is told too: nothing tells the state any more.
    service.kill();
    ASSERT_TRUE(settlesTo([&] { return !module.isAuthorized(); }));
    EXPECT_FALSE(module.isPollDue());

    // dunst takes the service's name: its pause is read through dunstctl, which tells nothing,
    // so the poll comes back for as long as dunst is the service.
    QDBusConnection dunstSide = QDBusConnection::connectToBus(bus.address(), u"focus-dunst"_s);
    ASSERT_TRUE(dunstSide.isConnected());
    testsupport::NamedNotificationService dunst(u"dunst"_s);
    ASSERT_TRUE(dunstSide.registerVirtualObject(u"/org/freedesktop/Notifications"_s, &dunst));
    ASSERT_TRUE(dunstSide.registerService(u"org.freedesktop.Notifications"_s));
    ASSERT_TRUE(settlesTo([&] { return module.source() == DoNotDisturbSource::dunst; }));
    EXPECT_TRUE(module.isFocused());
    EXPECT_TRUE(module.isPollDue());
    dunstSide.unregisterObject(u"/org/freedesktop/Notifications"_s);
    dunstSide.unregisterService(u"org.freedesktop.Notifications"_s);
    ASSERT_TRUE(settlesTo([&] { return !module.isAuthorized(); }));
    EXPECT_FALSE(module.isPollDue());
    QDBusConnection::disconnectFromBus(u"focus-dunst"_s);

    // Switched off, it hears nothing.
    module.deactivate();
    auto& again = bus.startServices({u"notifications=inhibited"_s});
    ASSERT_TRUE(again.isReady());
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));
    scheduler.runPosted();
    EXPECT_FALSE(module.isAuthorized());
}
