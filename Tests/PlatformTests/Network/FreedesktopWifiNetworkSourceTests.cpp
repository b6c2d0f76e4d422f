#include "Platform/Network/FreedesktopWifiNetworkSource.h"
#include "Platform/Network/InProcessWifiNetworkSource.h"

#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PrivateBus.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(WifiSsid, EmptyIsNoNameAndBytesAreReadAsUtf8) {
    EXPECT_EQ(ssidText({}), std::nullopt);
    EXPECT_EQ(ssidText("Kafe"), QStringLiteral("Kafe"));
    EXPECT_EQ(ssidText("\xc3\x87"
                       "ay Evi"),
              QStringLiteral("Çay Evi"));
    // A name that is no UTF-8 still gives a name, with the bad byte replaced.
    EXPECT_EQ(ssidText("A\xff"), QString(QStringLiteral("A")) + QChar(0xfffd));
}

// Asked as the keep-awake's sampling asks, off the interface thread.
std::optional<QString> network(WifiNetworkSource& source) {
    return testsupport::offInterfaceThread([&source] { return source.currentNetwork(); });
}

class NetworkManagerWifi : public ::testing::Test {
protected:
    testsupport::PrivateBus bus{testsupport::PrivateBus::Role::system};
};

TEST_F(NetworkManagerWifi, TheJoinedNetworkOfTheWifiDeviceFollowsTheService) {
    ASSERT_TRUE(bus.isRunning());
    FreedesktopWifiNetworkSource source(bus.connection());
    EXPECT_EQ(network(source), std::nullopt) << "no service yet";

    auto& services = bus.startServices({QStringLiteral("network-manager=Ofis 5G")});
    ASSERT_TRUE(services.isReady());
    // The wired device comes first and is passed over.
    EXPECT_EQ(network(source), QStringLiteral("Ofis 5G"));

    services.control(QStringLiteral("network-manager"), QStringLiteral("SetWifi"), {QString()});
    EXPECT_EQ(network(source), std::nullopt) << "the Wi-Fi device left its network";

    services.control(QStringLiteral("network-manager"), QStringLiteral("SetWifi"),
                     {QStringLiteral("Ev")});
    EXPECT_EQ(network(source), QStringLiteral("Ev"));

    // The service goes away mid-run: the next question answers "none" at once.
    services.kill();
    ASSERT_TRUE(bus.waitForName(QStringLiteral("org.freedesktop.NetworkManager"), false));
    EXPECT_EQ(network(source), std::nullopt);
}

TEST(InProcessWifi, AnswersWhatWasSet) {
    InProcessWifiNetworkSource source;
    EXPECT_EQ(network(source), std::nullopt);
    source.setNetwork(QStringLiteral("Ev"));
    EXPECT_EQ(network(source), QStringLiteral("Ev"));
}

} // namespace
