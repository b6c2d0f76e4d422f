#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/FreedesktopFocusStatusCenter.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"

#include "TestPeers.h"
#include "TestSupport/TestSupport.h"

#include <QDBusPendingCallWatcher>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QString notifications = QStringLiteral("org.freedesktop.Notifications");

class DesktopFocusTest : public ::testing::Test {
protected:
    testpeers::PrivateBus bus;

    std::unique_ptr<testpeers::TestServiceProcess> startService(const QString& option) {
        auto service = std::make_unique<testpeers::TestServiceProcess>(
            QStringList{QStringLiteral("notifications"), bus.address(), option});
        EXPECT_TRUE(service->isReady());
        return service;
    }
    // True once the centre has no question to the bus outstanding.
    static bool settled(const FreedesktopFocusStatusCenter& center) {
        return center.findChildren<QDBusPendingCallWatcher*>().isEmpty();
    }
};

} // namespace

TEST_F(DesktopFocusTest, FollowsTheInhibitedPropertyOfTheNotificationService) {
    ASSERT_TRUE(bus.isRunning());
    auto service = startService(QStringLiteral("inhibited"));
    FreedesktopFocusStatusCenter center(bus.connection());
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));

    int changes = 0;
    QObject::connect(&center, &FreedesktopFocusStatusCenter::focusChanged, [&] { ++changes; });
    testpeers::control(bus.connection(), notifications, QStringLiteral("SetInhibited"), {false});
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == false; }));
    EXPECT_EQ(changes, 1);

    service->kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !center.isFocused().has_value(); }))
        << "with the service gone nothing answers";
}

TEST_F(DesktopFocusTest, AServiceWithoutThePropertyGivesNoAnswer) {
    ASSERT_TRUE(bus.isRunning());
    auto service = startService(QStringLiteral("no-inhibited"));
    FreedesktopFocusStatusCenter center(bus.connection());
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(center); }));
    EXPECT_EQ(center.isFocused(), std::nullopt);
}

TEST_F(DesktopFocusTest, AServiceThatStartsLaterIsAsked) {
    ASSERT_TRUE(bus.isRunning());
    FreedesktopFocusStatusCenter center(bus.connection());
    ASSERT_TRUE(testsupport::waitUntil([&] { return settled(center); }));
    EXPECT_EQ(center.isFocused(), std::nullopt);

    auto service = startService(QStringLiteral("inhibited"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));
}

TEST(InProcessFocusStatusCenter, AnswersWhatTheTestSets) {
    InProcessFocusStatusCenter center;
    EXPECT_EQ(center.isFocused(), std::nullopt);
    center.setFocused(true);
    EXPECT_EQ(center.isFocused(), true);
}
