// What readers of PowerSources rely on, run against the in-process fake and against UPower on
// the system bus (the test services' upower mode), so that the fake cannot drift from the
// daemon: the first state, each change announced once, and nothing for announcements that
// change nothing the readers see.

#include "Platform/PowerSources/FreedesktopPowerSources.h"
#include "Platform/PowerSources/InProcessPowerSources.h"

#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

using namespace orvel;

namespace {

// A laptop's power as a person would describe it.
struct Laptop {
    bool onBattery = true;
    double percentage = 57;
    // Decides which of the two estimates secondsLeft stands for; the other one is then absent.
    bool charging = false;
    // Seconds left to empty (on battery) or to full (charging); 0 while estimating.
    qlonglong secondsLeft = 7200;
    bool withUps = false;

    // What every implementation must report for it.
    [[nodiscard]] PowerSourcesInfo info() const {
        // Builds the expected value by hand rather than with the code under test. The battery's
        // type is left at its default, and the UPS comes after the battery because the sources are
        // compared in order.
        PowerSourcesInfo info;
        info.isOnExternalPower = !onBattery;
        PowerSourceDescription battery;
        battery.name = QStringLiteral("DisplayDevice");
        battery.state = onBattery ? PowerSourceState::batteryPower : PowerSourceState::acPower;
        // Rounds to the nearest whole per cent, halves away from zero.
        battery.currentCapacity = std::llround(percentage);
        battery.maxCapacity = 100;
        battery.isCharging = charging;
        // Adding 30 before dividing rounds to the nearest minute: 7200 s gives 7230 / 60 = 120.
        // With 0 both estimates stay absent rather than becoming 0 minutes.
        if (secondsLeft > 0) {
            (charging ? battery.minutesToFullCharge : battery.minutesToEmpty) =
                int((secondsLeft + 30) / 60);
        }
        info.sources << battery;
        if (withUps) {
            PowerSourceDescription ups;
            ups.name = QStringLiteral("ups_hiddev0");
            ups.type = PowerSourceType::ups;
            ups.state = PowerSourceState::acPower;
            ups.currentCapacity = 100;
            ups.maxCapacity = 100;
            info.sources << ups;
        }
        return info;
    }
};

// Lets the same tests steer different implementations. Start has to come first: the UPower driver
// creates its sources there, and sources() dereferences them.
class PowerDriver {
public:
    virtual ~PowerDriver() = default;
    virtual void start(const Laptop& laptop) = 0;
    virtual void change(const Laptop& laptop) = 0;
    // The daemon announces a change of something the readers do not see (its update time, the
    // energy rate) or repeats what it said.
    virtual void announceNothingNew() = 0;
    virtual PowerSources& sources() = 0;
};

class InProcessDriver final : public PowerDriver {
public:
    void start(const Laptop& laptop) override { m_sources.setInfo(laptop.info()); }
    void change(const Laptop& laptop) override { m_sources.setInfo(laptop.info()); }
    // Sets the state it already has, the nearest thing to a repeated announcement for an
    // implementation without a daemon.
    void announceNothingNew() override { m_sources.setInfo(m_sources.info()); }
    PowerSources& sources() override { return m_sources; }

private:
    InProcessPowerSources m_sources;
};

// Translates a Laptop into properties of a fake UPower on a private bus and reads them back
// through the real client, so that the whole way over D-Bus is covered.
class UPowerDriver final : public PowerDriver {
public:
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow them to do.
    UPowerDriver() { EXPECT_TRUE(m_bus.isRunning()); }

    void start(const Laptop& laptop) override {
        m_services = &m_bus.startServices({QStringLiteral("upower")});
        ASSERT_TRUE(m_services->isReady());
        // A mouse, which is not the machine's.
        setDevice(QStringLiteral("mouse_dev_F0_1A"), {{QStringLiteral("Type"), uint(5)},
                                                      {QStringLiteral("IsPresent"), true},
                                                      {QStringLiteral("Percentage"), 30.0}});
        // The devices are in place before the client is created, so the state it finds at the
        // start is already the laptop's.
        apply(laptop);
        // Nothing drives this scheduler, so work posted to it does not run and the tests see only
        // what comes over the bus.
        m_sources = std::make_unique<FreedesktopPowerSources>(m_bus.connection(), m_scheduler);
    }
    void change(const Laptop& laptop) override { apply(laptop); }
    void announceNothingNew() override {
        // The update time has no place in PowerSourcesInfo, and the OnBattery value below is the
        // one last applied, so neither may lead to a changed signal.
        setDevice(QStringLiteral("DisplayDevice"), {{QStringLiteral("UpdateTime"), qulonglong(9)}});
        m_services->control(QStringLiteral("upower"), QStringLiteral("SetOnBattery"),
                            {m_laptop.onBattery});
    }
    PowerSources& sources() override { return *m_sources; }

private:
    // Checks the reply, so that a property map the fake rejects fails here and not later as a
    // timeout.
    void setDevice(const QString& name, const QVariantMap& properties) {
        const QDBusMessage reply = m_services->control(
            QStringLiteral("upower"), QStringLiteral("SetDevice"), {name, properties});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    }
    void apply(const Laptop& laptop) {
        // Kept so that announceNothingNew can repeat the current OnBattery value.
        m_laptop = laptop;
        // UPower's numbers for charging (1), discharging (2) and fully charged (4). A laptop on
        // its adapter that is not charging therefore counts as full.
        const uint state = laptop.charging ? 1 : (laptop.onBattery ? 2 : 4);
        const QVariantMap battery{
            {QStringLiteral("Type"), uint(2)},
            {QStringLiteral("PowerSupply"), true},
            {QStringLiteral("IsPresent"), true},
            {QStringLiteral("Percentage"), laptop.percentage},
            {QStringLiteral("State"), state},
            {QStringLiteral("TimeToEmpty"), laptop.charging ? 0 : laptop.secondsLeft},
            {QStringLiteral("TimeToFull"), laptop.charging ? laptop.secondsLeft : 0},
        };
        // The battery and UPower's combined display device get the same values, yet the expected
        // info lists only DisplayDevice. A client that reported both would fail the comparison.
        setDevice(QStringLiteral("battery_BAT0"), battery);
        setDevice(QStringLiteral("DisplayDevice"), battery);
        m_services->control(QStringLiteral("upower"), QStringLiteral("SetOnBattery"),
                            {laptop.onBattery});
        if (laptop.withUps) {
            setDevice(QStringLiteral("ups_hiddev0"),
                      {{QStringLiteral("Type"), uint(3)},
                       {QStringLiteral("IsPresent"), true},
                       {QStringLiteral("Percentage"), 100.0},
                       {QStringLiteral("State"), uint(4)},
                       {QStringLiteral("NativePath"), QStringLiteral("ups_hiddev0")}});
        } else {
            // Also sent when no UPS was ever added, which is why the reply is not checked here as
            // setDevice would do.
            m_services->control(QStringLiteral("upower"), QStringLiteral("RemoveDevice"),
                                {QStringLiteral("ups_hiddev0")});
        }
    }

    // Members are destroyed in reverse order, so m_sources goes before the scheduler and the bus
    // connection it was given.
    ManualScheduler m_scheduler;
    testsupport::PrivateBus m_bus{testsupport::PrivateBus::Role::system};
    testsupport::TestServices* m_services = nullptr;
    std::unique_ptr<FreedesktopPowerSources> m_sources;
    Laptop m_laptop;
};

// Holds a factory instead of a driver, because the parameter is shared by the tests while each of
// them needs a driver in its first state.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<PowerDriver>()> make;
};

// GoogleTest finds this function by its name and argument type and prints the backend's name where
// it would otherwise dump the bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

class PowerSourcesContract : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { driver = GetParam().make(); }

    // Compares the complete info, so a state seen halfway through a change, such as a new battery
    // state with the old power supply, only prolongs the wait.
    bool reports(const PowerSourcesInfo& expected) {
        return testsupport::waitUntil([&] { return driver->sources().info() == expected; });
    }

    std::unique_ptr<PowerDriver> driver;
};

TEST_P(PowerSourcesContract, ReportsTheStateItStartsWith) {
    // In order: 7200 s to empty is 120 minutes; 1800 s to full is 30 minutes, with a UPS beside
    // the battery; and 0 leaves both estimates absent.
    const Laptop laptops[] = {
        {true, 57, false, 7200, false},
        {false, 80, true, 1800, true},
        {false, 100, false, 0, false}, // full on the adapter, no estimate
    };
    for (const Laptop& laptop : laptops) {
        // Replaces the driver from SetUp or from the previous laptop, since a start state can be
        // observed only once per set of sources.
        driver = GetParam().make();
        driver->start(laptop);
        EXPECT_TRUE(reports(laptop.info())) << laptop.percentage;
    }
}

TEST_P(PowerSourcesContract, EachChangeIsAnnouncedAndNothingNewIsNot) {
    Laptop laptop;
    driver->start(laptop);
    ASSERT_TRUE(reports(laptop.info()));
    // Attached after the first state has arrived, so that state is not counted as a change.
    QSignalSpy changed(&driver->sources(), &PowerSources::changed);

    laptop.onBattery = false;
    laptop.charging = true;
    // Now counts towards full: 3600 s becomes 60 minutes to full charge, and the estimate to empty
    // has to disappear.
    laptop.secondsLeft = 3600;
    driver->change(laptop);
    ASSERT_TRUE(reports(laptop.info()));

    laptop.withUps = true;
    driver->change(laptop);
    ASSERT_TRUE(reports(laptop.info()));
    // A lower bound, because the UPower driver makes one change with several calls and the client
    // may announce states in between.
    EXPECT_GE(changed.count(), 2);

    // Announcements that change nothing the readers see, then one change of the charge alone:
    // exactly that one is announced, once every read has settled on it.
    const auto before = changed.count();
    // No wait follows, so a wrong signal from this call would be counted together with the real
    // change below and make the total too high.
    driver->announceNothingNew();
    laptop.percentage = 58;
    driver->change(laptop);
    ASSERT_TRUE(reports(laptop.info()));
    EXPECT_EQ(changed.count(), before + 1);
}

// The last argument names the test instances after their backend instead of numbering them;
// GoogleTest requires such names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Backends, PowerSourcesContract,
    ::testing::Values(Backend{"InProcess", [] { return std::make_unique<InProcessDriver>(); }},
                      Backend{"UPower", [] { return std::make_unique<UPowerDriver>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
