/*
 * Follows power-supply data from the kernel's text to what readers get. The parser turns one
 * uevent text into a PowerSupply, readPowerSupplies does so for a folder of them, and
 * powerSourcesInfo combines the result into one state with its list of sources. The table test
 * runs the last two steps together on a temporary tree, while the capacity test hands PowerSupply
 * values straight to powerSourcesInfo, so no files are involved there.
 */
#include "Platform/PowerSources/PowerSupplyFiles.h"
#include "TestSupport/FakeSystemTree.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A /sys/class/power_supply of its own, one uevent file per supply.
class PowerSupplyTree {
public:
    // The name line is put in front here, so callers pass only the remaining lines, each ending in
    // a newline. The separate type file is written only when a type is given.
    void add(const QString& name, const QByteArray& uevent, const QByteArray& type = {}) {
        m_root.write(name + QStringLiteral("/uevent"),
                     "POWER_SUPPLY_NAME=" + name.toUtf8() + '\n' + uevent);
        if (!type.isEmpty()) {
            m_root.write(name + QStringLiteral("/type"), type + '\n');
        }
    }
    [[nodiscard]] QString path() const { return m_root.path(); }

private:
    testsupport::FakeSystemTree m_root;
};

const QByteArray mainsOnline = "POWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=1\n";
const QByteArray mainsOffline = "POWER_SUPPLY_TYPE=Mains\nPOWER_SUPPLY_ONLINE=0\n";

// Takes whole Wh and W and writes the millionths the kernel uses, so 30 becomes 30000000; in int
// this works up to 2147. The capacity of 99 fits none of the energies used below, so a result
// taken from it instead of the energy values would stand out.
QByteArray energyBattery(const char* status, int nowWh, int fullWh, int powerW) {
    return QByteArray("POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_SCOPE=System\n"
                      "POWER_SUPPLY_PRESENT=1\nPOWER_SUPPLY_STATUS=") +
           status + "\nPOWER_SUPPLY_ENERGY_NOW=" + QByteArray::number(nowWh * 1'000'000) +
           "\nPOWER_SUPPLY_ENERGY_FULL=" + QByteArray::number(fullWh * 1'000'000) +
           "\nPOWER_SUPPLY_POWER_NOW=" + QByteArray::number(powerW * 1'000'000) +
           "\nPOWER_SUPPLY_CAPACITY=99\n";
}

} // namespace

// A single bad value must not spoil the rest: "8x" leaves only the capacity absent, and the
// DEVTYPE line, which lacks the usual prefix, is passed over.
TEST(PowerSupplyUevent, ReadsTheKeysItKnowsAndLeavesBadNumbersAbsent) {
    const PowerSupply supply = parsePowerSupplyUevent("POWER_SUPPLY_NAME=BAT0\n"
                                                      "POWER_SUPPLY_TYPE=Battery\n"
                                                      "POWER_SUPPLY_STATUS=Not charging\n"
                                                      "POWER_SUPPLY_PRESENT=1\n"
                                                      "POWER_SUPPLY_CAPACITY=8x\n"
                                                      "POWER_SUPPLY_CHARGE_NOW=2000000\n"
                                                      "POWER_SUPPLY_CURRENT_NOW=-1500000\n"
                                                      "POWER_SUPPLY_MODEL_NAME=5B10W13975\n"
                                                      "DEVTYPE=power_supply\n");
    EXPECT_EQ(supply.name, QStringLiteral("BAT0"));
    EXPECT_EQ(supply.type, "Battery");
    // The value runs to the end of the line, so the space inside it is kept.
    EXPECT_EQ(supply.status, "Not charging");
    EXPECT_EQ(supply.present, true);
    EXPECT_EQ(supply.capacity, std::nullopt);
    EXPECT_EQ(supply.chargeNow, 2000000);
    // Some drivers give a discharging current as negative.
    EXPECT_EQ(supply.currentNow, 1500000);
}

TEST(PowerSupplies, WhatTheFolderSaysTogether) {
    // The expected descriptions are shared by several cases below. Fields that are not set keep
    // their defaults, which are compared as well.
    PowerSourceDescription onBattery;
    onBattery.name = QStringLiteral("BAT0");
    onBattery.state = PowerSourceState::batteryPower;
    // The raw energy in millionths of a Wh, not a percentage; readers get the share from both
    // numbers, here 30 of 60.
    onBattery.currentCapacity = 30'000'000;
    onBattery.maxCapacity = 60'000'000;
    onBattery.minutesToEmpty = 120; // 30 Wh at 15 W

    PowerSourceDescription charging = onBattery;
    charging.state = PowerSourceState::acPower;
    charging.isCharging = true;
    // The copy brought along the time to empty, which a charging battery must not report.
    charging.minutesToEmpty.reset();
    charging.minutesToFullCharge = 60; // 30 Wh to go at 30 W

    PowerSourceDescription both;
    both.name = QStringLiteral("BAT0+BAT1");
    both.state = PowerSourceState::batteryPower;
    // The sums of the two batteries in the case below: 30 + 10 of 60 + 20 Wh, drained at 15 + 5 W,
    // which leaves 40 / 20 = 2 hours.
    both.currentCapacity = 40'000'000;
    both.maxCapacity = 80'000'000;
    both.minutesToEmpty = 120; // 40 Wh at 20 W

    PowerSourceDescription ups;
    ups.name = QStringLiteral("ups0");
    ups.type = PowerSourceType::ups;
    ups.state = PowerSourceState::acPower;
    // Without energy or charge values the per cent figure is used, on a scale of 100.
    ups.currentCapacity = 100;
    ups.maxCapacity = 100;

    const struct {
        const char* name;
        std::function<void(PowerSupplyTree&)> fill;
        bool external;
        QList<PowerSourceDescription> sources;
    } cases[] = {
        {"a desktop without supplies", [](PowerSupplyTree&) {}, true, {}},
        {"a desktop with only its mains",
         [](PowerSupplyTree& tree) { tree.add(QStringLiteral("AC"), mainsOnline); },
         true,
         {}},
        {"a laptop on battery",
         [](PowerSupplyTree& tree) {
             tree.add(QStringLiteral("AC"), mainsOffline);
             tree.add(QStringLiteral("BAT0"), energyBattery("Discharging", 30, 60, 15));
         },
         false,
         {onBattery}},
        {"a laptop charging",
         [](PowerSupplyTree& tree) {
             // The mains being online is what makes this external power; the battery's status then
             // only tells that it is charging.
             tree.add(QStringLiteral("AC"), mainsOnline);
             tree.add(QStringLiteral("BAT0"), energyBattery("Charging", 30, 60, 30));
         },
         true,
         {charging}},
        {"two batteries count as one",
         [](PowerSupplyTree& tree) {
             tree.add(QStringLiteral("AC"), mainsOffline);
             tree.add(QStringLiteral("BAT0"), energyBattery("Discharging", 30, 60, 15));
             // One battery with an unknown status does not spoil the pair: its energy and power
             // are still added, and the combined state is battery power.
             tree.add(QStringLiteral("BAT1"), energyBattery("Unknown", 10, 20, 5));
         },
         false,
         {both}},
        {"a mouse battery and an empty battery bay are not the machine's",
         [](PowerSupplyTree& tree) {
             // Both extra batteries must be left out for different reasons, one because it is not
             // present, the other because its scope is a device. If either counted, the name or
             // the sums would differ from those of the single battery.
             tree.add(QStringLiteral("AC"), mainsOffline);
             tree.add(QStringLiteral("BAT0"), energyBattery("Discharging", 30, 60, 15));
             tree.add(QStringLiteral("BAT1"),
                      "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_PRESENT=0\n");
             tree.add(QStringLiteral("hidpp_battery_0"),
                      "POWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_SCOPE=Device\n"
                      "POWER_SUPPLY_STATUS=Discharging\nPOWER_SUPPLY_CAPACITY=5\n");
         },
         false,
         {onBattery}},
        {"no mains supply: a discharging battery means battery power",
         [](PowerSupplyTree& tree) {
             // With no mains entry to ask, the discharging battery has to settle it. Compare the
             // first case, where no supplies at all mean external power.
             tree.add(QStringLiteral("BAT0"), energyBattery("Discharging", 30, 60, 15));
         },
         false,
         {onBattery}},
        {"the type file of older kernels, and a UPS after the battery",
         [](PowerSupplyTree& tree) {
             // Neither uevent text names a type here, so it has to come from the type file beside
             // it.
             tree.add(QStringLiteral("AC"), "POWER_SUPPLY_ONLINE=1\n", "Mains");
             tree.add(QStringLiteral("ups0"),
                      "POWER_SUPPLY_STATUS=Full\nPOWER_SUPPLY_CAPACITY=100\n", "UPS");
         },
         true,
         {ups}},
    };
    for (const auto& testCase : cases) {
        // A new tree for every case, so supplies of an earlier case cannot be found by a later
        // one.
        PowerSupplyTree tree;
        testCase.fill(tree);
        const PowerSourcesInfo info = powerSourcesInfo(readPowerSupplies(tree.path()));
        EXPECT_EQ(info.isOnExternalPower, testCase.external) << testCase.name;
        // Stops at a different length, since the loop below uses the same index for both lists.
        ASSERT_EQ(info.sources.size(), testCase.sources.size()) << testCase.name;
        for (qsizetype index = 0; index < info.sources.size(); ++index) {
            const auto& got = info.sources[index];
            const auto& want = testCase.sources[index];
            // Fields are compared one by one so that a failure names the field as well as the
            // case.
            EXPECT_EQ(got.name, want.name) << testCase.name;
            EXPECT_EQ(got.type, want.type) << testCase.name;
            EXPECT_EQ(got.state, want.state) << testCase.name;
            EXPECT_EQ(got.currentCapacity, want.currentCapacity) << testCase.name;
            EXPECT_EQ(got.maxCapacity, want.maxCapacity) << testCase.name;
            EXPECT_EQ(got.minutesToEmpty, want.minutesToEmpty) << testCase.name;
            EXPECT_EQ(got.minutesToFullCharge, want.minutesToFullCharge) << testCase.name;
            EXPECT_EQ(got.isCharging, want.isCharging) << testCase.name;
        }
    }
}

// The three supplies hold less and less data, so each one reaches the next step of the fallback.
TEST(PowerSupplies, CapacityUnitsFallBackFromEnergyToChargeToPerCent) {
    PowerSupply charge;
    charge.name = QStringLiteral("BAT0");
    charge.type = "Battery";
    charge.status = "Discharging";
    charge.chargeNow = 1'500'000;
    charge.chargeFull = 3'000'000;
    // 1500000 left at a current of 750000 lasts 2 hours, hence the 120 minutes expected below; the
    // calculation is the same as with energy and power.
    charge.currentNow = 750'000;
    auto battery = powerSourcesInfo({charge}).internalBattery();
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->currentCapacity, 1'500'000);
    EXPECT_EQ(battery->maxCapacity, 3'000'000);
    EXPECT_EQ(battery->minutesToEmpty, 120);

    PowerSupply percent;
    percent.name = QStringLiteral("BAT0");
    percent.type = "Battery";
    percent.capacity = 57;
    // Given in seconds: 185 * 60 = 11100 comes back as 185 minutes. There is no current or power
    // here from which a time could be worked out.
    percent.timeToEmptyNow = 185 * 60;
    battery = powerSourcesInfo({percent}).internalBattery();
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->currentCapacity, 57);
    EXPECT_EQ(battery->maxCapacity, 100);
    // The kernel's own estimate wins over none.
    EXPECT_EQ(battery->minutesToEmpty, 185);

    // A battery without any figures is still reported, with absent capacities instead of zeros, so
    // readers can tell "unknown" from "empty".
    PowerSupply nothing;
    nothing.name = QStringLiteral("BAT0");
    nothing.type = "Battery";
    battery = powerSourcesInfo({nothing}).internalBattery();
    ASSERT_TRUE(battery);
    EXPECT_EQ(battery->currentCapacity, std::nullopt);
    EXPECT_EQ(battery->maxCapacity, std::nullopt);
}
