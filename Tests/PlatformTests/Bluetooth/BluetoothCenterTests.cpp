/*
 * Tests Bluetooth centres in three ways: the translation of BlueZ's objects into adapters and
 * devices without a bus, the D-Bus centre against a test BlueZ service on a private bus, and a
 * contract that the D-Bus centre and the in-memory one must both meet. On the bus, a change is
 * made through control() and comes back to the centre as a signal, so the tests wait for the new
 * state instead of reading it at once. In the contract, a BluetoothDriver makes the change on the
 * far side. refresh() reads the state that already exists, and startObserving() makes the centre
 * follow what changes afterwards.
 */
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"
#include "Platform/Bluetooth/InProcessBluetoothCenter.h"

#include "PlatformTests/DBus/BusClient.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusMetaType>

#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;

namespace {

// The two addresses differ only in their last part, so a lookup has to compare them whole.
const QString headset = u"00:11:22:33:44:55"_s;
const QString keyboard = u"00:11:22:33:44:66"_s;

QDBusObjectPath object(const QString& path) {
    return QDBusObjectPath(path);
}

TEST(BlueZObjects, AdaptersAndDevicesWithTheirBatteries) {
    // Shaped like the answer of BlueZ's object manager: an object path, then an interface name,
    // then its properties. One path can carry several interfaces, as dev_1 does with its device
    // and its battery.
    DBusManagedObjects objects;
    // The adapter's expected name below comes from Alias, while a device's comes from Name.
    objects[object(u"/org/bluez/hci0"_s)][u"org.bluez.Adapter1"_s] = {
        {u"Address"_s, u"AA:BB"_s}, {u"Alias"_s, u"dizüstü"_s}, {u"Powered"_s, true}};
    objects[object(u"/org/bluez/hci0/dev_1"_s)][u"org.bluez.Device1"_s] = {
        {u"Address"_s, headset}, {u"Name"_s, u"Kulaklık"_s}, {u"Icon"_s, u"audio-headset"_s},
        {u"Class"_s, 0x240404u}, {u"Paired"_s, true},        {u"Connected"_s, true}};
    // BlueZ sends the percentage as a byte, hence the uchar instead of an int.
    objects[object(u"/org/bluez/hci0/dev_1"_s)][u"org.bluez.Battery1"_s] = {
        {u"Percentage"_s, QVariant::fromValue(uchar(80))}};
    // Only the address is given. The missing properties must come out as empty strings, a class of
    // 0 and false, and the device must still be listed.
    objects[object(u"/org/bluez/hci0/dev_2"_s)][u"org.bluez.Device1"_s] = {
        {u"Address"_s, keyboard}};
    // A battery out of range is no reading.
    objects[object(u"/org/bluez/hci0/dev_2"_s)][u"org.bluez.Battery1"_s] = {{u"Percentage"_s, 140}};

    const QList<BluetoothAdapter> adapters = blueZAdapters(objects);
    ASSERT_EQ(adapters.size(), 1);
    EXPECT_EQ(adapters.first(),
              (BluetoothAdapter{u"/org/bluez/hci0"_s, u"AA:BB"_s, u"dizüstü"_s, true}));

    const QList<BluetoothDevice> devices = blueZDevices(objects);
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices.at(0), (BluetoothDevice{u"/org/bluez/hci0/dev_1"_s, headset, u"Kulaklık"_s,
                                              u"audio-headset"_s, 0x240404u, true, true, 80}));
    EXPECT_EQ(devices.at(1), (BluetoothDevice{u"/org/bluez/hci0/dev_2"_s, keyboard, QString(),
                                              QString(), 0, false, false, std::nullopt}));
    EXPECT_EQ(connectedPairedDevices(devices), QList<BluetoothDevice>{devices.at(0)});
}

class BlueZCenter : public ::testing::Test {
protected:
    // Can be called again after kill() to let BlueZ come back. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    testsupport::TestServices& start(const QString& mode = u"bluez"_s) {
        EXPECT_TRUE(bus.isRunning());
        auto& services = bus.startServices({mode});
        EXPECT_TRUE(services.isReady());
        return services;
    }
    // Turns the asynchronous refresh into one call. False means that no answer came in time; a
    // refused read and a missing service still answer, and isAccessDenied() tells those apart.
    bool refreshed() {
        bool done = false;
        center.refresh([&] { done = true; });
        return testsupport::waitUntil([&] { return done; });
    }
    // Gives a copy of the device as it is now, so the tests call it again each time they want the
    // newer state.
    [[nodiscard]] std::optional<BluetoothDevice> device(const QString& address) const {
        for (const BluetoothDevice& each : center.devices()) {
            if (each.address == address) {
                return each;
            }
        }
        return std::nullopt;
    }

    testsupport::PrivateBus bus{testsupport::PrivateBus::Role::system};
    // Takes its connection from the bus, which must therefore be declared first. No service runs
    // yet at this point; start() brings one up when a test asks for it.
    FreedesktopBluetoothCenter center{bus.connection()};
};

TEST_F(BlueZCenter, FollowsDevicesBatteriesAndTheServiceGoing) {
    auto& services = start();
    // Set before the centre observes, so the headset reaches it through the refresh and not
    // through a signal.
    services.control(u"bluez"_s, u"SetDevice"_s, {headset, u"Kulaklık"_s, true});
    ASSERT_TRUE(center.startObserving());
    int changes = 0;
    QObject::connect(&center, &BluetoothCenter::changed, [&] { ++changes; });
    ASSERT_TRUE(refreshed());
    ASSERT_EQ(center.adapters().size(), 1);
    EXPECT_EQ(center.adapters().first().name, u"orvel-test"_s);
    // ASSERT, because the next lines dereference the result.
    ASSERT_TRUE(device(headset));
    EXPECT_TRUE(device(headset)->isConnected);
    // A device that never reported a battery has no value, which is different from 0 percent.
    EXPECT_FALSE(device(headset)->batteryPercentage);

    // A new device, its properties and its battery arrive as signals, without another read.
    services.control(u"bluez"_s, u"SetDevice"_s, {keyboard, u"Klavye"_s, false});
    ASSERT_TRUE(testsupport::waitUntil([&] { return device(keyboard).has_value(); }));
    services.control(u"bluez"_s, u"SetDeviceProperties"_s,
                     {keyboard, QVariantMap{{u"Icon"_s, u"input-keyboard"_s},
                                            {u"Class"_s, QVariant::fromValue(0x2540u)},
                                            {u"Connected"_s, true}}});
    services.control(u"bluez"_s, u"SetBattery"_s, {headset, 64});
    // The two changes concern different devices, so both are awaited. Icon and class were sent in
    // the same call as the connection and need no wait of their own.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return device(keyboard)->isConnected && device(headset)->batteryPercentage == 64; }));
    EXPECT_EQ(device(keyboard)->icon, u"input-keyboard"_s);
    EXPECT_EQ(device(keyboard)->deviceClass, 0x2540u);
    services.control(u"bluez"_s, u"SetBattery"_s, {headset, 20});
    ASSERT_TRUE(testsupport::waitUntil([&] { return device(headset)->batteryPercentage == 20; }));
    // A negative percentage makes the test service withdraw the battery, and the centre must
    // forget the 20 it showed before.
    services.control(u"bluez"_s, u"SetBattery"_s, {headset, -1});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !device(headset)->batteryPercentage; }));
    services.control(u"bluez"_s, u"RemoveDevice"_s, {keyboard});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !device(keyboard); }));
    // Since the refresh, five waits have each seen a new state, and each of those needs at least
    // one signal. The count is a lower bound because six changes were made and two of them were
    // awaited together.
    EXPECT_GE(changes, 5);

    // No device is removed beforehand, so the centre has to empty its lists because the service
    // itself is gone.
    services.kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.devices().isEmpty(); }))
        << "with BlueZ gone no device is connected";
    EXPECT_TRUE(center.adapters().isEmpty());

    // BlueZ returning is read again at once.
    auto& again = start();
    again.control(u"bluez"_s, u"SetDevice"_s, {headset, u"Kulaklık"_s, true});
    // Neither refresh() nor startObserving() was called again; the centre is still observing and
    // has to do the reading itself.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !center.adapters().isEmpty(); }));
}

// Any client of the system bus can announce objects and property changes on BlueZ's paths; only
// BlueZ's own announcements change the devices the centre shows.
TEST_F(BlueZCenter, AnnouncementsFromAnyoneButBlueZAreIgnored) {
    auto& services = start();
    services.control(u"bluez"_s, u"SetDevice"_s, {headset, u"Kulaklık"_s, true});
    ASSERT_TRUE(center.startObserving());
    ASSERT_TRUE(refreshed());
    ASSERT_TRUE(device(headset));
    // A path the centre already knows, so a forged change to it fits a real device and can be told
    // apart only by its sender.
    const QString headsetPath = device(headset)->path;
    // Stands for the keyboard, which BlueZ itself does not announce in this test.
    const QString strangerPath = u"/org/bluez/hci0/dev_00_11_22_33_44_66"_s;
    const QString objectManager = u"org.freedesktop.DBus.ObjectManager"_s;
    // Builds the second argument of InterfacesAdded, which maps an interface name to that
    // interface's properties.
    const auto interfaces = [](const QString& name, const QVariantMap& properties) {
        return QVariant::fromValue(QMap<QString, QVariantMap>{{name, properties}});
    };
    // Each entry is one signal in the form BlueZ would use: three from the object manager at the
    // root path and one from the headset's own path. If believed, each would leave a trace: an
    // extra device, a battery of 5 percent, a lost connection or a missing headset.
    const struct {
        const char* what;
        QString path;
        QString interface;
        QString member;
        QVariantList arguments;
    } forgeries[] = {
        {"a new device",
         u"/"_s,
         objectManager,
         u"InterfacesAdded"_s,
         {QVariant::fromValue(object(strangerPath)),
          interfaces(u"org.bluez.Device1"_s, {{u"Address"_s, keyboard},
                                              {u"Name"_s, u"Klavye"_s},
                                              {u"Paired"_s, true},
                                              {u"Connected"_s, true}})}},
        {"a battery",
         u"/"_s,
         objectManager,
         u"InterfacesAdded"_s,
         {QVariant::fromValue(object(headsetPath)),
          interfaces(u"org.bluez.Battery1"_s,
                     {{u"Percentage"_s, QVariant::fromValue(static_cast<uchar>(5))}})}},
        {"a disconnection",
         headsetPath,
         u"org.freedesktop.DBus.Properties"_s,
         u"PropertiesChanged"_s,
         {u"org.bluez.Device1"_s, QVariantMap{{u"Connected"_s, false}}, QStringList()}},
        {"a removal",
         u"/"_s,
         objectManager,
         u"InterfacesRemoved"_s,
         {QVariant::fromValue(object(headsetPath)), QStringList{u"org.bluez.Device1"_s}}},
    };
    // Counting begins after the first read, so the changes of the setup are not included.
    int changes = 0;
    QObject::connect(&center, &BluetoothCenter::changed, [&] { ++changes; });
    // A separate client on the same bus, so its signals carry a different sender from BlueZ's.
    testsupport::BusClient forger(bus);
    ASSERT_TRUE(forger.isConnected());
    for (const auto& forgery : forgeries) {
        ASSERT_TRUE(forger.send(forgery.path, forgery.interface, forgery.member, forgery.arguments,
                                bus.connection()))
            << forgery.what;
        // Checked after each signal, so a failure names the one that got through.
        EXPECT_EQ(changes, 0) << forgery.what;
    }
    EXPECT_FALSE(device(keyboard));
    ASSERT_TRUE(device(headset));
    EXPECT_TRUE(device(headset)->isConnected);
    EXPECT_FALSE(device(headset)->batteryPercentage);

    // BlueZ's own still count.
    services.control(u"bluez"_s, u"SetDeviceProperties"_s,
                     {headset, QVariantMap{{u"Connected"_s, false}}});
    // The same disconnection is followed when BlueZ sends it, which shows that the centre was
    // listening and had not merely missed the forged one.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !device(headset)->isConnected; }));
}

TEST_F(BlueZCenter, ADeviceOutOfReachFailsToConnect) {
    auto& services = start(u"bluez=refuse-connect"_s);
    services.control(u"bluez"_s, u"SetDevice"_s, {headset, u"Kulaklık"_s, false});
    // Makes the headset known to the centre first; otherwise the failure could come from an
    // unknown device instead of from the refused connection.
    ASSERT_TRUE(refreshed());
    // Empty until the callback runs, so a missing answer is not mistaken for a refusal.
    std::optional<bool> answer;
    center.connectDevice(headset, [&](bool succeeded) { answer = succeeded; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(device(headset)->isConnected);
}

TEST_F(BlueZCenter, ARefusalIsToldApartFromAMissingService) {
    // No service has been started yet, and the refresh must still answer instead of leaving its
    // caller waiting.
    ASSERT_TRUE(refreshed());
    EXPECT_TRUE(center.devices().isEmpty());
    EXPECT_FALSE(center.isAccessDenied()) << "no service is no refusal";

    start(u"bluez=deny"_s);
    ASSERT_TRUE(refreshed());
    // The device list is empty in both situations, so this flag is the only thing that separates
    // them.
    EXPECT_TRUE(center.isAccessDenied());
    EXPECT_TRUE(center.devices().isEmpty());
}

// MARK: what every centre does

// Changes the devices on the far side of a centre: on the fake through its setters, on the BlueZ
// centre through the test BlueZ service.
class BluetoothDriver {
public:
    virtual ~BluetoothDriver() = default;
    virtual BluetoothCenter& center() = 0;
    virtual void setDevice(const QString& address, const QString& name, bool connected) = 0;
    // A negative percentage takes the battery away.
    virtual void setBattery(const QString& address, int percentage) = 0;
    virtual void removeDevice(const QString& address) = 0;
    // The connection calls the far side received.
    virtual QStringList calls() = 0;
};

class InProcessDriver final : public BluetoothDriver {
public:
    BluetoothCenter& center() override { return m_center; }
    void setDevice(const QString& address, const QString& name, bool connected) override {
        // Each change here copies the current list, edits the copy and hands it back whole, since
        // setDevices() replaces the list.
        QList<BluetoothDevice> devices = m_center.devices();
        auto found = std::find_if(devices.begin(), devices.end(),
                                  [&](const BluetoothDevice& d) { return d.address == address; });
        if (found == devices.end()) {
            // A new device is paired, with no icon, class 0 and no battery. The contract expects
            // it to be paired right after this call, so both drivers have to agree on that.
            devices.append(BluetoothDevice{
                u"/org/bluez/hci0/dev_"_s + address, address, name, {}, 0, true, connected, {}});
        } else {
            // A known device keeps its battery and its other properties; only the name and the
            // connection change.
            found->name = name;
            found->isConnected = connected;
        }
        m_center.setDevices(devices);
    }
    void setBattery(const QString& address, int percentage) override {
        QList<BluetoothDevice> devices = m_center.devices();
        // An address that is not in the list changes nothing, though the same list is still set
        // again.
        for (BluetoothDevice& device : devices) {
            if (device.address == address) {
                device.batteryPercentage =
                    percentage < 0 ? std::nullopt : std::optional<int>(percentage);
            }
        }
        m_center.setDevices(devices);
    }
    void removeDevice(const QString& address) override {
        QList<BluetoothDevice> devices = m_center.devices();
        devices.removeIf([&](const BluetoothDevice& d) { return d.address == address; });
        m_center.setDevices(devices);
    }
    QStringList calls() override { return m_center.calls(); }

private:
    InProcessBluetoothCenter m_center;
};

class BlueZDriver final : public BluetoothDriver {
public:
    // EXPECT only notes a failure and goes on; ASSERT cannot be used in a constructor.
    BlueZDriver() {
        EXPECT_TRUE(m_bus.isRunning());
        m_services = &m_bus.startServices({u"bluez"_s});
        EXPECT_TRUE(m_services->isReady());
    }
    BluetoothCenter& center() override { return m_center; }
    void setDevice(const QString& address, const QString& name, bool connected) override {
        m_services->control(u"bluez"_s, u"SetDevice"_s, {address, name, connected});
    }
    void setBattery(const QString& address, int percentage) override {
        m_services->control(u"bluez"_s, u"SetBattery"_s, {address, percentage});
    }
    void removeDevice(const QString& address) override {
        m_services->control(u"bluez"_s, u"RemoveDevice"_s, {address});
    }
    // Asked of the service itself, so the list holds the calls that really crossed the bus.
    QStringList calls() override {
        return m_services->controlValue(u"bluez"_s, u"Calls"_s).toStringList();
    }

private:
    // Declared before the centre, which takes its connection, and therefore destroyed after it.
    // The pointer to the services does not own them.
    testsupport::PrivateBus m_bus{testsupport::PrivateBus::Role::system};
    testsupport::TestServices* m_services = nullptr;
    FreedesktopBluetoothCenter m_center{m_bus.connection()};
};

struct BluetoothBackend {
    const char* name;
    // A factory and not a finished driver, because parameters are made when the tests are
    // registered, while each test needs a fresh far side.
    std::function<std::unique_ptr<BluetoothDriver>()> make;
};

// GoogleTest finds this function by the argument's namespace and prints the name where it would
// otherwise dump the struct's bytes.
void PrintTo(const BluetoothBackend& backend, std::ostream* out) {
    *out << backend.name;
}

class BluetoothCenterContract : public ::testing::TestWithParam<BluetoothBackend> {
protected:
    void SetUp() override {
        driver = GetParam().make();
        ASSERT_TRUE(driver->center().startObserving());
        bool read = false;
        // The first read is waited for, so that its answer cannot arrive in the middle of a test's
        // own changes.
        driver->center().refresh([&] { read = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return read; }));
    }
    [[nodiscard]] std::optional<BluetoothDevice> device(const QString& address) {
        for (const BluetoothDevice& each : driver->center().devices()) {
            if (each.address == address) {
                return each;
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<BluetoothDriver> driver;
};

TEST_P(BluetoothCenterContract, AnnouncesDevicesConnectionsBatteriesAndRemovals) {
    int changes = 0;
    QObject::connect(&driver->center(), &BluetoothCenter::changed, [&] { ++changes; });
    driver->setDevice(headset, u"Kulaklık"_s, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return device(headset).has_value(); }));
    EXPECT_TRUE(device(headset)->isPaired);
    EXPECT_FALSE(device(headset)->isConnected);
    // Being paired is not enough: the headset is left out as long as it is not connected.
    EXPECT_TRUE(connectedPairedDevices(driver->center().devices()).isEmpty());

    driver->setDevice(headset, u"Kulaklık"_s, true);
    // The lambda dereferences without a check, which holds because the headset was seen above and
    // is removed only in the last step.
    ASSERT_TRUE(testsupport::waitUntil([&] { return device(headset)->isConnected; }));
    driver->setBattery(headset, 55);
    ASSERT_TRUE(testsupport::waitUntil([&] { return device(headset)->batteryPercentage == 55; }));
    driver->setBattery(headset, -1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !device(headset)->batteryPercentage; }));
    driver->removeDevice(headset);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !device(headset); }));
    // Five states were awaited one after another: added, connected, 55 percent, no battery and
    // removed. Each needs at least one signal, and a centre may send more.
    EXPECT_GE(changes, 5);
}

TEST_P(BluetoothCenterContract, ConnectsAndDisconnectsKnownDevicesOnly) {
    driver->setDevice(headset, u"Kulaklık"_s, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return device(headset).has_value(); }));

    std::optional<bool> answer;
    driver->center().connectDevice(headset, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    // Awaited apart from the answer, since the changed property may arrive after it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return device(headset)->isConnected; }));

    // Emptied before the next call, or the wait below would end at once on the earlier answer.
    answer.reset();
    driver->center().disconnectDevice(headset, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !device(headset)->isConnected; }));

    answer.reset();
    // The keyboard was never added on the far side in this test.
    driver->center().connectDevice(keyboard, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer) << "an unknown device";
    // The attempt on the keyboard is missing here: an unknown device is turned down without a
    // connection call being recorded on the far side.
    EXPECT_EQ(driver->calls(), (QStringList{u"Connect "_s + headset, u"Disconnect "_s + headset}));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, BluetoothCenterContract,
    ::testing::Values(BluetoothBackend{"InProcess",
                                       [] { return std::make_unique<InProcessDriver>(); }},
                      BluetoothBackend{"BlueZ", [] { return std::make_unique<BlueZDriver>(); }}),
    [](const ::testing::TestParamInfo<BluetoothBackend>& info) {
        return std::string(info.param.name);
    });

TEST(InProcessBluetoothCenter, AnnouncesOnlyWhileObservingAndCanRefuseToObserve) {
    InProcessBluetoothCenter center;
    int changes = 0;
    QObject::connect(&center, &BluetoothCenter::changed, [&] { ++changes; });
    center.setDevices({BluetoothDevice{u"/d"_s, headset, u"Kulaklık"_s, {}, 0, true, false, {}}});
    // The list was set before startObserving(), so no signal may have come.
    EXPECT_EQ(changes, 0);
    // Lets a test play a system that cannot be watched; startObserving() then reports it by
    // returning false.
    center.setCanObserve(false);
    EXPECT_FALSE(center.startObserving());
}

} // namespace
