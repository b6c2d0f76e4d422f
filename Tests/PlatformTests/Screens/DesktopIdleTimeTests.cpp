#include "Platform/Screens/DesktopIdleTime.h"

#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PrivateBus.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

// Read as the keep-awake's sampling reads it, off the interface thread.
std::optional<double> idleSeconds(const PrivateBus& bus) {
    return offInterfaceThread([&bus] { return readDesktopIdleSeconds(bus.connection()); });
}

} // namespace

TEST(DesktopIdleTime, GnomesIdleMonitorCountsInMilliseconds) {
    PrivateBus bus;
    auto& services = bus.startServices({QStringLiteral("idle-monitor")});
    ASSERT_TRUE(services.isReady());
    services.control(QStringLiteral("idle-monitor"), QStringLiteral("SetIdleMilliseconds"),
                     {QVariant::fromValue(qulonglong(90'500))});
    EXPECT_EQ(idleSeconds(bus), 90.5);
}

TEST(DesktopIdleTime, NothingWhenNoServiceCountsIt) {
    // A screen saver that does not count the idle time (as KWin in a Wayland session), and a
    // bus with nothing at all.
    PrivateBus withScreenSaver;
    ASSERT_TRUE(withScreenSaver.startServices({QStringLiteral("screen-saver")}).isReady());
    EXPECT_EQ(idleSeconds(withScreenSaver), std::nullopt);
    PrivateBus empty;
    EXPECT_EQ(idleSeconds(empty), std::nullopt);
}
