// What only the freedesktop centre does; what every centre does is in FocusContractTests.cpp.

#include "Platform/Focus/FreedesktopFocusStatusCenter.h"

#include "PlatformTests/DBus/BusClient.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace orvel;

// Walks the answer from true to false to none, expecting one focusChanged for each step after the
// first answer.
TEST(DesktopFocusTest, FollowsTheInhibitedPropertyOfTheNotificationService) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto& service = bus.startServices({QStringLiteral("notifications=inhibited")});
    ASSERT_TRUE(service.isReady());
    FreedesktopFocusStatusCenter center(bus.connection());
    // The answer comes over the bus, so it has to be awaited; connecting the counter only
    // afterwards keeps the first answer out of the count.
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));

    int changes = 0;
    QObject::connect(&center, &FreedesktopFocusStatusCenter::focusChanged, [&] { ++changes; });
    service.control(QStringLiteral("notifications"), QStringLiteral("SetInhibited"), {false});
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == false; }));
    EXPECT_EQ(changes, 1);

    service.kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !center.isFocused().has_value(); }))
        << "with the service gone nothing answers";
    EXPECT_EQ(changes, 2);
}

// Any client of the session bus can announce a change of the service's Inhibited property.
TEST(DesktopFocusTest, AChangeAnnouncedByAnyoneButTheServiceIsIgnored) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    auto& service = bus.startServices({QStringLiteral("notifications")});
    ASSERT_TRUE(service.isReady());
    FreedesktopFocusStatusCenter center(bus.connection());
    // Waiting for false, which differs from no answer, makes sure the service has been read before
    // the forged signal is sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == false; }));

    testsupport::BusClient forger(bus);
    // Path, interface and arguments match what the service itself would announce; only the sending
    // connection differs, so the sender is what the centre has to judge by.
    ASSERT_TRUE(forger.send(QStringLiteral("/org/freedesktop/Notifications"),
                            QStringLiteral("org.freedesktop.DBus.Properties"),
                            QStringLiteral("PropertiesChanged"),
                            {QStringLiteral("org.freedesktop.Notifications"),
                             QVariantMap{{QStringLiteral("Inhibited"), true}}, QStringList()},
                            bus.connection()));
    EXPECT_EQ(center.isFocused(), false);

    // The genuine service is still followed, so the false above does not come from a centre that
    // ignores every change.
    service.control(QStringLiteral("notifications"), QStringLiteral("SetInhibited"), {true});
    EXPECT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));
}

TEST(DesktopFocusTest, TheSessionsCentreIsOneAndGoesWithTheApplication) {
    // Nothing else ever deletes it: left to the end of the process, it would outlive the bus
    // connection it holds.
    auto& center = dynamic_cast<FreedesktopFocusStatusCenter&>(FocusStatusCenter::system());
    // Qt deletes children with their parent, so the application's destruction takes the centre
    // along.
    EXPECT_EQ(center.parent(), QCoreApplication::instance());
    EXPECT_EQ(&FocusStatusCenter::system(), &center);
}
