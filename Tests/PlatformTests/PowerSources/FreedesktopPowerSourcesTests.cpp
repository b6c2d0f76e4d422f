/*
 * Checks how UPower's device properties become power source descriptions, and how
 * FreedesktopPowerSources chooses between UPower and the kernel's power-supply files. The
 * conversion is tested as a plain function on property maps. For the choice, the fixture offers a
 * private system bus without UPower and a folder with one battery. Time and posted work stand
 * still until a test moves the ManualScheduler, so a test has to call runPosted for a finished
 * file read to arrive and advance for the next one to fall due.
 */
#include "Platform/PowerSources/FreedesktopPowerSources.h"

#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

TEST(UPowerDevice, OnlyPresentBatteriesThatPowerTheMachineAndSuppliesAreSources) {
    // A discharging battery that passes every filter. The cases below change one property at a
    // time, so a refusal can come only from that property.
    const QVariantMap battery{{QStringLiteral("Type"), 2u},
                              {QStringLiteral("PowerSupply"), true},
                              {QStringLiteral("IsPresent"), true},
                              {QStringLiteral("Percentage"), 12.5},
                              {QStringLiteral("State"), 2u},
                              {QStringLiteral("TimeToEmpty"), qlonglong(89)},
                              {QStringLiteral("TimeToFull"), qlonglong(0)}};
    // Works on a copy, so the changes of one case do not reach the next.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap changed = battery;
        changed.insert(key, value);
        return changed;
    };
    EXPECT_FALSE(
        upowerDeviceDescription(QStringLiteral("m"), with(QStringLiteral("Type"), 5u), true))
        << "a mouse";
    EXPECT_FALSE(upowerDeviceDescription(QStringLiteral("b"),
                                         with(QStringLiteral("IsPresent"), false), true))
        << "an empty bay";
    EXPECT_FALSE(upowerDeviceDescription(QStringLiteral("b"),
                                         with(QStringLiteral("PowerSupply"), false), true))
        << "a battery that does not power the machine";

    // The same map unchanged is accepted, which shows that the refusals above were not caused by
    // something else in it.
    const auto description = upowerDeviceDescription(QStringLiteral("BAT0"), battery, true);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->type, PowerSourceType::internalBattery);
    EXPECT_EQ(description->state, PowerSourceState::batteryPower);
    EXPECT_EQ(description->currentCapacity, 13); // half away from zero
    EXPECT_EQ(description->maxCapacity, 100);
    EXPECT_EQ(description->minutesToEmpty, 1);                 // 89 s
    EXPECT_EQ(description->minutesToFullCharge, std::nullopt); // 0: no estimate
    EXPECT_FALSE(description->isCharging);

    // A UPS says for itself whether it runs on its battery.
    const auto ups = upowerDeviceDescription(QStringLiteral("ups"),
                                             with(QStringLiteral("Type"), 3u), /*onBattery*/ false);
    // The map still has State 2, discharging, while the onBattery argument is false. For a UPS the
    // device's own state decides, so it reports battery power.
    ASSERT_TRUE(ups);
    EXPECT_EQ(ups->type, PowerSourceType::ups);
    EXPECT_EQ(ups->state, PowerSourceState::batteryPower);
}

namespace {

// No UPower on the system bus (until a test starts it), and a power-supply folder of its own.
class PowerSupplyFallback : public ::testing::Test {
protected:
    // The battery file has to exist before a test makes its sources, because they start their
    // first read when they are constructed.
    void SetUp() override {
        ASSERT_TRUE(bus.isRunning());
        writeBattery("Discharging", 40);
    }

    // Replaces the whole file, so no line of an earlier state survives. It returns void because
    // the ASSERT macros can only be used in functions that do.
    void writeBattery(const QByteArray& status, int capacity) {
        ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/BAT0")));
        QFile file(root.path() + QStringLiteral("/BAT0/uevent"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("POWER_SUPPLY_NAME=BAT0\nPOWER_SUPPLY_TYPE=Battery\nPOWER_SUPPLY_STATUS=" +
                   status + "\nPOWER_SUPPLY_CAPACITY=" + QByteArray::number(capacity) + '\n');
    }

    // The 60 is the number of seconds between two reads of the files; the polling test below steps
    // the clock around it.
    std::unique_ptr<FreedesktopPowerSources> make(QDBusConnection connection, QString folder) {
        return std::make_unique<FreedesktopPowerSources>(
            connection, scheduler, FreedesktopPowerSources::Options{std::move(folder), 60});
    }

    // The battery's per cent, once the posted answer of the file read has run.
    bool reportsPercent(FreedesktopPowerSources& sources, std::int64_t percent) {
        // Posted work is run again on every try, since the worker thread may finish its read
        // between two tries.
        return testsupport::waitUntil([&] {
            scheduler.runPosted();
            const auto info = sources.info();
            return info && info->internalBattery() &&
                   info->internalBattery()->currentCapacity == percent;
        });
    }

    // The sources that a test makes are its locals, so they are destroyed before the scheduler,
    // the bus and the folder they were given.
    ManualScheduler scheduler;
    testsupport::PrivateBus bus{testsupport::PrivateBus::Role::system};
    QTemporaryDir root;
};

} // namespace

TEST_F(PowerSupplyFallback, WithoutUPowerTheFilesAreReadAndReadAgainEveryMinute) {
    // A working bus without UPower and no bus at all must both end in reading the files.
    for (const bool connected : {true, false}) {
        auto sources = make(connected ? bus.connection() : QDBusConnection(QStringLiteral("none")),
                            root.path());
        ASSERT_TRUE(reportsPercent(*sources, 40)) << connected;
        EXPECT_FALSE(sources->isUsingUPower());
        EXPECT_FALSE(sources->info()->isOnExternalPower);

        QSignalSpy changed(sources.get(), &PowerSources::changed);
        // Writing the file announces nothing by itself; the new value is noticed only at the next
        // timed read.
        writeBattery("Discharging", 39);
        // One second short of the interval. The next step brings the clock to 59 + 7 = 66 seconds,
        // past the minute and the tolerance the timer is allowed.
        scheduler.advance(59);
        scheduler.runPosted();
        EXPECT_EQ(changed.count(), 0) << "read again before the minute is up";
        scheduler.advance(7); // the minute and its tolerance
        ASSERT_TRUE(reportsPercent(*sources, 39)) << connected;
        EXPECT_EQ(changed.count(), 1);
        // Puts back the value that the second pass of the loop expects to read first.
        writeBattery("Discharging", 40);
    }
}

// The files say 40 and UPower says 77, so the percentage alone tells which of the two is being
// read.
TEST_F(PowerSupplyFallback, UPowerTakesOverWhenItStartsAndTheFilesReturnWhenItQuits) {
    auto sources = make(bus.connection(), root.path());
    ASSERT_TRUE(reportsPercent(*sources, 40));

    auto& services = bus.startServices({QStringLiteral("upower")});
    ASSERT_TRUE(services.isReady());
    services.control(
        QStringLiteral("upower"), QStringLiteral("SetDevice"),
        {QStringLiteral("DisplayDevice"), QVariantMap{{QStringLiteral("Type"), 2u},
                                                      {QStringLiteral("IsPresent"), true},
                                                      {QStringLiteral("Percentage"), 77.0}}});
    ASSERT_TRUE(reportsPercent(*sources, 77));
    EXPECT_TRUE(sources->isUsingUPower());
    // The timer for the next file read must be gone once UPower has taken over, or the files would
    // still be read in the background.
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no polling while UPower reports changes";

    // Ends the service without an orderly goodbye, so the sources have to notice that its name has
    // left the bus and read the files again.
    services.kill();
    ASSERT_TRUE(reportsPercent(*sources, 40));
    EXPECT_FALSE(sources->isUsingUPower());
}

TEST_F(PowerSupplyFallback, NothingIsKnownWhenThereIsNoPowerSupplyClass) {
    auto sources =
        make(QDBusConnection(QStringLiteral("none")), root.path() + QStringLiteral("/missing"));
    // The answer is delivered by runPosted, which has not been called yet, so the spies miss
    // nothing by being attached after construction.
    QSignalSpy changed(sources.get(), &PowerSources::changed);
    QSignalSpy answered(sources.get(), &PowerSources::answered);
    EXPECT_FALSE(sources->hasAnswered()) << "the first read is on a worker thread";
    // The read is done once its answer has been posted and the next read scheduled.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return scheduler.pendingCount() == 1;
    }));
    // An unreadable folder gives no information at all, which is not the same as a machine without
    // batteries, and as nothing was known before either, no change is announced.
    EXPECT_EQ(sources->info(), std::nullopt);
    EXPECT_EQ(changed.count(), 0);
    // Readers that wait for the first answer learn that nothing can be read.
    EXPECT_TRUE(sources->hasAnswered());
    EXPECT_EQ(answered.count(), 1);
}
