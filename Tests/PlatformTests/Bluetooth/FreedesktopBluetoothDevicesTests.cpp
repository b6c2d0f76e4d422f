#include "Platform/Bluetooth/FreedesktopBluetoothDevices.h"
#include "Platform/Bluetooth/InProcessBluetoothDevices.h"

#include "TestSupport/OffInterfaceThread.h"
#include "TestSupport/PrivateBus.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Each object differs from the accepted dev_1 in one respect, so a wrong name in the result points
// at the rule that failed.
TEST(BlueZDevices, OnlyConnectedDevicesWithANameCount) {
    const QString device = QStringLiteral("org.bluez.Device1");
    auto object = [](const char* path) { return QDBusObjectPath(QString::fromLatin1(path)); };
    DBusManagedObjects objects;
    // The adapter carries a name and a true Connected as well, so only its interface name can
    // exclude it.
    objects[object("/org/bluez/hci0")][QStringLiteral("org.bluez.Adapter1")] = {
        {QStringLiteral("Name"), QStringLiteral("laptop")}, {QStringLiteral("Connected"), true}};
    objects[object("/org/bluez/hci0/dev_1")][device] = {
        {QStringLiteral("Name"), QStringLiteral("Kulaklık")}, {QStringLiteral("Connected"), true}};
    objects[object("/org/bluez/hci0/dev_2")][device] = {
        {QStringLiteral("Name"), QStringLiteral("Klavye")}, {QStringLiteral("Connected"), false}};
    // An Alias alone does not stand in for the missing Name, even though this device is connected.
    objects[object("/org/bluez/hci0/dev_3")][device] = {
        {QStringLiteral("Alias"), QStringLiteral("AA-BB")}, {QStringLiteral("Connected"), true}};
    objects[object("/org/bluez/hci0/dev_4")][device] = {
        {QStringLiteral("Name"), QStringLiteral("Fare")}};
    // A Name that is present but empty counts the same as no Name at all.
    objects[object("/org/bluez/hci0/dev_5")][device] = {{QStringLiteral("Name"), QString()},
                                                        {QStringLiteral("Connected"), true}};

    // The adapter is no device, a device that is not connected (or does not say) is left out,
    // and so is one without a name.
    EXPECT_EQ(connectedBlueZDeviceNames(objects), QSet<QString>{QStringLiteral("Kulaklık")});
    EXPECT_TRUE(connectedBlueZDeviceNames({}).isEmpty());
}

// Asked as the keep-awake's sampling asks, off the interface thread.
QSet<QString> connected(BluetoothDevices& devices) {
    // Capturing by reference is sound because the helper hands back the result, so the call has
    // finished before this returns.
    return testsupport::offInterfaceThread([&devices] { return devices.connectedDeviceNames(); });
}

class BlueZService : public ::testing::Test {
protected:
    testsupport::PrivateBus bus{testsupport::PrivateBus::Role::system};
};

// One reader lives through the whole test, so it must cope with the service arriving after its
// construction and leaving again.
TEST_F(BlueZService, ConnectedDevicesFollowTheServiceUntilItVanishes) {
    ASSERT_TRUE(bus.isRunning());
    FreedesktopBluetoothDevices devices(bus.connection());
    EXPECT_TRUE(connected(devices).isEmpty()) << "no service yet";

    auto& services = bus.startServices({QStringLiteral("bluez")});
    ASSERT_TRUE(services.isReady());
    EXPECT_TRUE(connected(devices).isEmpty()) << "only the adapter";

    services.control(QStringLiteral("bluez"), QStringLiteral("SetDevice"),
                     {QStringLiteral("00:11:22:33:44:55"), QStringLiteral("Kulaklık"), true});
    services.control(QStringLiteral("bluez"), QStringLiteral("SetDevice"),
                     {QStringLiteral("00:11:22:33:44:66"), QStringLiteral("Klavye"), false});
    services.control(QStringLiteral("bluez"), QStringLiteral("SetDevice"),
                     {QStringLiteral("00:11:22:33:44:77"), QString(), true});
    EXPECT_EQ(connected(devices), QSet<QString>{QStringLiteral("Kulaklık")});

    // The address is the one used for Klavye above, so this changes that device from disconnected
    // to connected instead of adding another.
    services.control(QStringLiteral("bluez"), QStringLiteral("SetDevice"),
                     {QStringLiteral("00:11:22:33:44:66"), QStringLiteral("Klavye"), true});
    EXPECT_EQ(connected(devices),
              (QSet<QString>{QStringLiteral("Kulaklık"), QStringLiteral("Klavye")}));

    services.kill();
    // Waits for the bus to give up the name; querying earlier could still find it owned by the
    // killed process.
    ASSERT_TRUE(bus.waitForName(QStringLiteral("org.bluez"), false));
    EXPECT_TRUE(connected(devices).isEmpty());
}

TEST(InProcessBluetooth, AnswersWhatWasSet) {
    InProcessBluetoothDevices devices;
    devices.setConnected({QStringLiteral("Fare")});
    EXPECT_EQ(connected(devices), QSet<QString>{QStringLiteral("Fare")});
}

} // namespace
