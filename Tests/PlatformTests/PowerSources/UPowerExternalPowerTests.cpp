/*
 * Checks how external power is decided from UPower's properties, first by calling
 * upowerIsOnExternalPower on plain maps, then by letting FreedesktopPowerSources read a test
 * service on a private system bus. Both tests build their devices with the same two helpers, so
 * the table and the bus carry the same property shapes. On the bus the devices are set before the
 * source exists, and every expectation polls, because changes arrive asynchronously.
 */
#include "Platform/PowerSources/FreedesktopPowerSources.h"

#include "OrvelBase/ManualScheduler.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {
// The `u` suffix keeps Type a uint, which travels over D-Bus as type `u`; a plain 2 would go out
// as a signed integer.
QVariantMap battery(uint state) {
    return {{QStringLiteral("Type"), 2u},
            {QStringLiteral("IsPresent"), true},
            {QStringLiteral("State"), state}};
}
QVariantMap adapter(bool online) {
    return {{QStringLiteral("Type"), 1u}, {QStringLiteral("Online"), online}};
}
} // namespace

TEST(UPowerExternalPower, TheAdapterDecidesThenTheBatteryStateThenOnBattery) {
    struct Case {
        const char* name;
        bool onBattery;
        std::optional<QVariantMap> display;
        QList<QVariantMap> devices;
        bool external;
    };
    // Each row sets OnBattery against the expected answer where a stronger source should win:
    // state 5 gives true although onBattery is true. State 0 decides nothing, so onBattery true
    // gives false.
    const Case cases[] = {
        {"adapter online, daemon still says battery", true, battery(2), {adapter(true)}, true},
        {"adapter offline, daemon not yet told", false, battery(1), {adapter(false)}, false},
        {"one of two adapters online", true, std::nullopt, {adapter(false), adapter(true)}, true},
        {"no adapter, battery full", true, battery(4), {}, true},
        {"no adapter, charging held back", true, battery(5), {}, true},
        {"no adapter, discharging", false, battery(2), {}, false},
        {"no adapter, battery state unknown", true, battery(0), {}, false},
        {"no battery at all", false, std::nullopt, {}, true},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(upowerIsOnExternalPower(each.onBattery, each.display, each.devices),
                  each.external)
            << each.name;
    }
}

TEST(UPowerExternalPower, TheBatteryFollowsTheAdapterOnThePrivateBus) {
    testsupport::PrivateBus bus(testsupport::PrivateBus::Role::system);
    ASSERT_TRUE(bus.isRunning());
    auto& services = bus.startServices({QStringLiteral("upower")});
    ASSERT_TRUE(services.isReady());
    // The display device stays at state 2 throughout, so only the adapter can flip the answer.
    QVariantMap display = battery(2);
    display.insert(QStringLiteral("Percentage"), 60.0);
    services.control(QStringLiteral("upower"), QStringLiteral("SetDevice"),
                     {QStringLiteral("DisplayDevice"), display});
    services.control(QStringLiteral("upower"), QStringLiteral("SetDevice"),
                     {QStringLiteral("line_power_AC"), adapter(false)});

    ManualScheduler scheduler;
    FreedesktopPowerSources sources(bus.connection(), scheduler);
    const auto external = [&](bool expected) {
        return testsupport::waitUntil([&] {
            const auto info = sources.info();
            // The emptiness check has to come before first(), which needs a non-empty list.
            return info && !info->sources.isEmpty() && info->isOnExternalPower == expected &&
                   info->sources.first().state ==
                       (expected ? PowerSourceState::acPower : PowerSourceState::batteryPower);
        });
    };
    ASSERT_TRUE(external(false));
    services.control(QStringLiteral("upower"), QStringLiteral("SetDevice"),
                     {QStringLiteral("line_power_AC"), adapter(true)});
    EXPECT_TRUE(external(true)) << "the daemon's OnBattery never changed";
}
