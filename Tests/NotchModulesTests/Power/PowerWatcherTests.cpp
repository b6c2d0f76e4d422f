/*
 * Checks how a change of external power becomes an activity, first through the static functions
 * that turn a power description into a reading and a reading into an activity, then through a
 * running watcher. The watcher takes its source in the constructor and its callback before
 * start(); the tests then change the source and look at what the callback received. Some tests set
 * an in-process source by hand, so a change is seen at once. Others talk to a UPower service on a
 * private bus, where answers come later and the test waits while running the scheduler's posted
 * work.
 */
#include "NotchModules/Power/PowerWatcher.h"

#include "NotchKit/NotchActivity.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/PowerSources/FreedesktopPowerSources.h"
#include "Platform/PowerSources/InProcessPowerSources.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Builds a description with one source and keeps both places that tell where the power comes from
// in step: the overall flag and the source's own state follow `external`. The capacities go in
// unchecked, so a case can leave one out or give a maximum of zero or less.
PowerSourcesInfo battery(bool external, std::optional<std::int64_t> current,
                         std::optional<std::int64_t> maximum = 100) {
    PowerSourceDescription source;
    source.name = QStringLiteral("BAT0");
    source.state = external ? PowerSourceState::acPower : PowerSourceState::batteryPower;
    source.currentCapacity = current;
    source.maxCapacity = maximum;
    PowerSourcesInfo info;
    info.isOnExternalPower = external;
    info.sources = {source};
    return info;
}

} // namespace

TEST(PowerWatcherReading, PercentRoundsHalvesAwayAndNeedsAPositiveMaximum) {
    struct Case {
        std::optional<std::int64_t> current;
        std::optional<std::int64_t> maximum;
        std::optional<int> percent;
    };
    // 1 of 8 is 12.5 percent and must become 13; cutting off the fraction or rounding to the
    // nearest even number would give 12. A maximum of 0 or -3, or a missing number on either side,
    // leaves no percentage.
    const Case cases[] = {
        {1, 8, 13},
        {80, 100, 80},
        {5, 0, std::nullopt},
        {5, -3, std::nullopt},
        {std::nullopt, 100, std::nullopt},
        {50, std::nullopt, std::nullopt},
    };
    for (const Case& each : cases) {
        // The description says external power in each row, so a reading must come back and say
        // charging even where no percentage can be worked out. A missing level must not hide the
        // state of the plug.
        const auto reading = PowerWatcher::reading(battery(true, each.current, each.maximum));
        ASSERT_TRUE(reading);
        EXPECT_TRUE(reading->isCharging);
        EXPECT_EQ(reading->percent, each.percent)
            << each.current.value_or(-1) << "/" << each.maximum.value_or(-1);
    }
    // Knowing nothing has to stay apart from being unplugged: a state made up here could later
    // pass for a flip in the watcher.
    EXPECT_EQ(PowerWatcher::reading(std::nullopt), std::nullopt);
    EXPECT_EQ(PowerWatcher::reading(PowerSourcesInfo{}), std::nullopt) << "no source at all";

    // One percentage feeds two fields: 13 becomes the text "%13" and the fraction 0.13.
    const NotchActivity withPercent = PowerWatcher::activity({true, 13}, Date(1000));
    EXPECT_EQ(withPercent.id, QStringLiteral("power.state"));
    EXPECT_EQ(withPercent.systemImage, QStringLiteral("bolt.fill"));
    EXPECT_EQ(withPercent.title, QStringLiteral("Şarj bağlandı"));
    EXPECT_EQ(withPercent.detail, QStringLiteral("%13"));
    // A missing progress becomes -1 here, so it fails the comparison instead of being read while
    // empty.
    EXPECT_DOUBLE_EQ(withPercent.progress.value_or(-1), 0.13);
    EXPECT_EQ(withPercent.startedAt, Date(1000));
    const NotchActivity without = PowerWatcher::activity({false, std::nullopt}, Date(0));
    EXPECT_EQ(without.systemImage, QStringLiteral("battery.100"));
    EXPECT_EQ(without.title, QStringLiteral("Şarj ayrıldı"));
    EXPECT_EQ(without.detail, std::nullopt);
    EXPECT_EQ(without.progress, std::nullopt);
}

// The checks build on each other and `published` is not emptied in between, so the sizes are
// running totals: 0 after the start and a change of level, 1 after unplugging, 2 after plugging in
// again.
TEST(PowerWatcherFlips, OnlyChangesOfExternalPowerAreReported) {
    auto sources = std::make_shared<InProcessPowerSources>(battery(true, 50));
    PowerWatcher watcher(sources, [] { return Date(5); });
    QList<NotchActivity> published;
    watcher.setOnActivity([&](const NotchActivity& activity) { published.append(activity); });
    watcher.start();
    watcher.start(); // twice: still one watch
    EXPECT_TRUE(published.isEmpty()) << "the state at start is the baseline";

    sources->setInfo(battery(true, 51));
    EXPECT_TRUE(published.isEmpty()) << "the level alone";
    sources->setInfo(battery(false, 51));
    ASSERT_EQ(published.size(), 1) << "one watch, one report";
    EXPECT_EQ(published.last().title, QStringLiteral("Şarj ayrıldı"));
    // Unplugged, then no reading, then unplugged again. If the empty description counted as a
    // state of its own, entering or leaving it would look like a flip and raise the total above 1.
    sources->setInfo(std::nullopt);
    sources->setInfo(battery(false, 49));
    EXPECT_EQ(published.size(), 1) << "a gap without reading keeps the last state";
    sources->setInfo(battery(true, 49));
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.last().systemImage, QStringLiteral("bolt.fill"));

    // Stopping twice is allowed. The change after it goes from plugged in to unplugged, which
    // would be a third report if the watch were still on.
    watcher.stop();
    watcher.stop();
    sources->setInfo(battery(false, 49));
    EXPECT_EQ(published.size(), 2) << "stopped";
}

// The power sources may answer only after the watcher started (UPower answers asynchronously):
// that first reading is the baseline, not a plug event; only later flips are announced.
TEST(PowerWatcherFlips, TheFirstReadingAfterStartIsTheBaseline) {
    // Both directions are needed: a watcher that assumed "plugged in" before its first reading
    // would pass with `true` but announce the first reading with `false`, and the other way round.
    for (const bool external : {true, false}) {
        auto sources = std::make_shared<InProcessPowerSources>(std::nullopt);
        PowerWatcher watcher(sources, [] { return Date(5); });
        QList<NotchActivity> published;
        watcher.setOnActivity([&](const NotchActivity& activity) { published.append(activity); });
        watcher.start();
        sources->setInfo(battery(external, 80));
        EXPECT_TRUE(published.isEmpty()) << external;
        sources->setInfo(battery(external, 79));
        EXPECT_TRUE(published.isEmpty()) << external;
        // Nothing but the external flag differs from the description before, so the single report
        // can come only from the flip.
        sources->setInfo(battery(!external, 79));
        ASSERT_EQ(published.size(), 1) << external;
        EXPECT_EQ(published.first().title,
                  external ? QStringLiteral("Şarj ayrıldı") : QStringLiteral("Şarj bağlandı"));
        EXPECT_EQ(published.first().detail, QStringLiteral("%79"));
    }
}

// The watcher started at launch, before UPower's first answer came back.
TEST(PowerWatcherOnUPower, StartingBeforeTheFirstAnswerAnnouncesNothing) {
    testsupport::PrivateBus bus(testsupport::PrivateBus::Role::system);
    ASSERT_TRUE(bus.isRunning());
    auto& services = bus.startServices({QStringLiteral("upower")});
    ASSERT_TRUE(services.isReady());
    // Sets properties of one device on the running service. Later calls name just what changes,
    // such as Online alone, and count on the service keeping the rest, such as Type.
    const auto set = [&](const QString& device, const QVariantMap& properties) {
        services.control(QStringLiteral("upower"), QStringLiteral("SetDevice"),
                         {device, properties});
    };
    set(QStringLiteral("DisplayDevice"), {{QStringLiteral("Type"), 2u},
                                          {QStringLiteral("IsPresent"), true},
                                          {QStringLiteral("State"), 2u},
                                          {QStringLiteral("Percentage"), 40.0}});
    set(QStringLiteral("line_power_AC"),
        {{QStringLiteral("Type"), 1u}, {QStringLiteral("Online"), false}});

    ManualScheduler scheduler;
    // The path given to the source is an entry that is never created in this empty folder, so no
    // power-supply files can supply a reading in place of UPower.
    QTemporaryDir noPowerSupplies;
    auto sources = std::make_shared<FreedesktopPowerSources>(
        bus.connection(), scheduler,
        FreedesktopPowerSources::Options{noPowerSupplies.filePath(QStringLiteral("none")), 60});
    PowerWatcher watcher(sources, [] { return Date(5); });
    QList<NotchActivity> published;
    watcher.setOnActivity([&](const NotchActivity& activity) { published.append(activity); });
    // The watcher starts before any wait, so the bus answer cannot have been handled yet. The
    // assertion below stops the test if a reading is already there, since start() would then have
    // had a baseline to take.
    watcher.start();
    ASSERT_FALSE(sources->info().has_value()) << "the answer is still on its way";
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return sources->info().has_value();
    }));
    EXPECT_TRUE(published.isEmpty()) << "the launch is no plug event";

    set(QStringLiteral("line_power_AC"), {{QStringLiteral("Online"), true}});
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return !published.isEmpty();
    }));
    // The baseline was taken with the adapter offline, so the first report has to be the one for
    // plugging in.
    EXPECT_EQ(published.first().title, QStringLiteral("Şarj bağlandı"));
}

// The source is shared and outlives the watcher, whose block ends without a call to stop(). Its
// destruction therefore has to end the watch; the change afterwards is a real flip and would be
// counted otherwise.
TEST(PowerWatcherFlips, AWatcherThatIsGoneHearsNothing) {
    auto sources = std::make_shared<InProcessPowerSources>(battery(true, 50));
    int calls = 0;
    {
        PowerWatcher watcher(sources, [] { return Date(5); });
        watcher.setOnActivity([&](const NotchActivity&) { ++calls; });
        watcher.start();
    }
    sources->setInfo(battery(false, 50));
    EXPECT_EQ(calls, 0);
}

// The charger against a UPower on a private system bus, published into an activity centre.
TEST(PowerWatcherOnUPower, PlugUnplugFullAndTheServiceVanishing) {
    testsupport::PrivateBus bus(testsupport::PrivateBus::Role::system);
    ASSERT_TRUE(bus.isRunning());
    auto& services = bus.startServices({QStringLiteral("upower")});
    ASSERT_TRUE(services.isReady());
    const auto set = [&](const QString& device, const QVariantMap& properties) {
        services.control(QStringLiteral("upower"), QStringLiteral("SetDevice"),
                         {device, properties});
    };
    set(QStringLiteral("DisplayDevice"), {{QStringLiteral("Type"), 2u},
                                          {QStringLiteral("IsPresent"), true},
                                          {QStringLiteral("State"), 1u},
                                          {QStringLiteral("Percentage"), 62.0}});
    set(QStringLiteral("line_power_AC"),
        {{QStringLiteral("Type"), 1u}, {QStringLiteral("Online"), true}});

    ManualScheduler scheduler;
    // The centre and the watcher both read this variable by reference, so moving it later moves
    // the time for both.
    Date now(10'000);
    QTemporaryDir noPowerSupplies;
    auto sources = std::make_shared<FreedesktopPowerSources>(
        bus.connection(), scheduler,
        FreedesktopPowerSources::Options{noPowerSupplies.filePath(QStringLiteral("none")), 60});
    // Waiting for the first answer before start() gives the watcher the plugged-in state as its
    // baseline, so the unplugging further down is a flip.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sources->info().has_value(); }));

    NotchActivityCenter center(scheduler, [&] { return now; });
    PowerWatcher watcher(sources, [&] { return now; });
    watcher.setOnActivity([&](const NotchActivity& activity) { center.publish(activity); });
    watcher.start();
    // Waits for title and detail together, so a report with the right text but an old level does
    // not pass.
    const auto shows = [&](const QString& title, const QString& detail) {
        return testsupport::waitUntil([&] {
            scheduler.runPosted();
            const auto winner = center.winner();
            return winner && winner->title == title && winner->detail == detail;
        });
    };

    set(QStringLiteral("DisplayDevice"),
        {{QStringLiteral("State"), 2u}, {QStringLiteral("Percentage"), 61.0}});
    set(QStringLiteral("line_power_AC"), {{QStringLiteral("Online"), false}});
    // The level went from 62 to 61 before the adapter went offline, so the report has to carry the
    // newer one.
    ASSERT_TRUE(shows(QStringLiteral("Şarj ayrıldı"), QStringLiteral("%61")));

    set(QStringLiteral("line_power_AC"), {{QStringLiteral("Online"), true}});
    ASSERT_TRUE(shows(QStringLiteral("Şarj bağlandı"), QStringLiteral("%61")));
    EXPECT_EQ(center.activities().size(), 1) << "one id, replaced in place";

    // Full: still on the adapter, so nothing new.
    set(QStringLiteral("DisplayDevice"),
        {{QStringLiteral("State"), 4u}, {QStringLiteral("Percentage"), 100.0}});
    // Replaces the callback while the watcher runs. From here on reports land in `later`, and the
    // centre receives nothing more from the watcher.
    QList<NotchActivity> later;
    watcher.setOnActivity([&](const NotchActivity& activity) { later.append(activity); });
    // No report is expected, so there is none to wait for. The level of 100 showing up in the
    // source proves that the change arrived before the check that nothing was announced.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto info = sources->info();
        return info && info->internalBattery() && info->internalBattery()->currentCapacity == 100;
    }));
    EXPECT_TRUE(later.isEmpty());

    // UPower goes; without power-supply files nothing is known, and nothing is reported.
    services.kill();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        scheduler.runPosted();
        return !sources->info().has_value();
    }));
    EXPECT_TRUE(later.isEmpty());

    // The charger's activity leaves by itself.
    now = now + NotchActivityCenter::maximumAge + 1;
    scheduler.advance(NotchActivityCenter::maximumAge + 1);
    EXPECT_TRUE(center.activities().isEmpty());
}
