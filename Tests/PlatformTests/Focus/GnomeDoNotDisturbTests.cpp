/*
 * Checks how GNOME's do-not-disturb switch is read and how FreedesktopFocusStatusCenter joins it
 * with the notification service's inhibited state. The GnomeSettings tests run the GSettings
 * reader on an in-memory backend, while the timing tests hand the centre a FakeGnome factory that
 * counts how often a switch is asked for. The centre is given a factory and not a finished switch,
 * so the moment of making it can be tested too. Answers that need the event loop are awaited with
 * waitUntil.
 */
#include "Platform/Focus/FreedesktopFocusStatusCenter.h"
#include "Platform/Focus/GSettingsDoNotDisturb.h"
#include "Platform/Focus/GnomeDoNotDisturb.h"

#include "MemoryNotificationSettings.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include "OrvelBase/LoadableModule.h"

#include <QDBusPendingCallWatcher>

#include <thread>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A skip in SetUp also skips the test body, so the tests use settings and backend without a null
// check. The backend pointer is borrowed from settings, which has to outlive every switch made on
// it; switches local to a test body go first.
class GnomeSettings : public ::testing::Test {
protected:
    void SetUp() override {
        settings = testsupport::MemoryNotificationSettings::create();
        if (!settings) {
            GTEST_SKIP() << "GNOME's notification settings are not installed";
        }
        backend = settings->backend();
    }
    void showBanners(bool show) { settings->setShowBanners(show); }
    // GNOME's switch on the test's settings, as the centre makes it.
    [[nodiscard]] FreedesktopFocusStatusCenter::GnomeSwitch gnomeSwitch() const {
        // Captures a copy of the pointer and not the fixture, and takes no reference of its own,
        // so it is usable only while settings lives.
        return [backend = backend](GnomeDoNotDisturb::OnChange onChange) {
            return makeGSettingsDoNotDisturb(std::move(onChange), backend);
        };
    }

    std::unique_ptr<testsupport::MemoryNotificationSettings> settings;
    _GSettingsBackend* backend = nullptr;
};

// GNOME's switch as the test sets it, with the centre's requests for it counted.
struct FakeGnome {
    // Reads the owner's flag at each call, so a test changes the answer by setting on, without a
    // new switch. The FakeGnome must outlive its switches.
    struct Switch final : GnomeDoNotDisturb {
        explicit Switch(FakeGnome& owner)
            : owner(owner) {}
        bool isOn() const override { return owner.on; }
        FakeGnome& owner;
    };

    // The factory captures this and may be called long after it is handed over, so the FakeGnome
    // is declared before the centre that takes it.
    FreedesktopFocusStatusCenter::GnomeSwitch make(bool present = true) {
        return [this, present](GnomeDoNotDisturb::OnChange changed) {
            // Counted even when no switch is given, which tells a switch that was asked for and
            // refused from one never asked for.
            ++made;
            onChange = std::move(changed);
            return present ? std::make_unique<Switch>(*this) : nullptr;
        };
    }

    bool on = true;
    int made = 0;
    GnomeDoNotDisturb::OnChange onChange;
};

} // namespace

TEST_F(GnomeSettings, BannersHeldBackAreDoNotDisturbAndChangesAreFollowed) {
    int changes = 0;
    auto gnome = makeGSettingsDoNotDisturb([&] { ++changes; }, backend);
    ASSERT_NE(gnome, nullptr);
    EXPECT_FALSE(gnome->isOn()) << "banners are shown by default";
    // The stored flag is the reverse of the switch: banners off means do not disturb is on.
    showBanners(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 1; }));
    EXPECT_TRUE(gnome->isOn());
    showBanners(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 2; }));
    EXPECT_FALSE(gnome->isOn());
}

TEST_F(GnomeSettings, TheCentreCombinesGnomeWithTheInhibitedProperty) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FreedesktopFocusStatusCenter center(bus.connection(), gnomeSwitch());
    // No notification service: GNOME alone answers.
    EXPECT_EQ(center.isFocused(), false);
    showBanners(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));

    // A service that does not inhibit leaves GNOME's switch in force.
    auto& service = bus.startServices({QStringLiteral("notifications")});
    ASSERT_TRUE(service.isReady());
    // Waits until no call to the service is pending, so that the next reading includes the
    // service's answer. Without this the check could pass on GNOME's switch alone. It relies on
    // the call watchers being children of the centre.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return center.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }));
    EXPECT_EQ(center.isFocused(), true);
    showBanners(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == false; }));
    // Either one on is enough.
    service.control(QStringLiteral("notifications"), QStringLiteral("SetInhibited"), {true});
    // Banners are shown again by now, so a yes can come only from the service.
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));
}

// The value is a list separated by colons, and letter case does not matter. One entry has to equal
// the name as a whole: ubuntu:GNOME matches by its second entry, while GNOME-Flashback only begins
// with the name and does not match.
TEST(GnomeDesktop, ReadOnlyInAGnomeSession) {
    const struct {
        const char* currentDesktop;
        bool gnome;
    } cases[] = {
        {"GNOME", true},
        {"ubuntu:GNOME", true},
        {"GNOME-Classic:GNOME", true},
        {"gnome", true},
        {"KDE", false},
        {"XFCE", false},
        {"", false},
        {"GNOME-Flashback", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(isGnomeDesktop(QByteArray(each.currentDesktop)), each.gnome)
            << each.currentDesktop;
    }
}

TEST(GnomeSwitchTiming, MadeAtTheFirstReadingOnTheCentresThreadAndAnnouncedAfterIt) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeGnome gnome;
    // The delay of an hour cannot run out during the test, so the switch can only be made by the
    // reading below.
    FreedesktopFocusStatusCenter center(bus.connection(), gnome.make(), std::chrono::hours(1));
    EXPECT_EQ(gnome.made, 0) << "nothing read while the centre is made";
    int changes = 0;
    QObject::connect(&center, &FreedesktopFocusStatusCenter::focusChanged, [&] { ++changes; });

    EXPECT_EQ(center.isFocused(), true) << "the first reading has GNOME's switch";
    EXPECT_EQ(gnome.made, 1);
    EXPECT_EQ(changes, 0) << "not announced in the middle of the reading";
    ASSERT_TRUE(testsupport::waitUntil([&] { return changes == 1; }));
    EXPECT_EQ(center.gnomeReader()(), true);

    // The stored callback is called directly, so the centre passes the change on within the call:
    // changes goes from 1 to 2 with no waiting. The same switch is read again, so made stays at 1.
    gnome.on = false;
    gnome.onChange();
    EXPECT_EQ(center.isFocused(), false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(gnome.made, 1);
}

TEST(GnomeSwitchTiming, MadeAfterTheDelayWhenNothingReadsOnTheCentresThread) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeGnome gnome;
    FreedesktopFocusStatusCenter center(bus.connection(), gnome.make(),
                                        std::chrono::milliseconds(50));
    const auto reader = center.gnomeReader();
    // A reader on another thread does not make it, and goes without it meanwhile.
    std::optional<bool> early = true;
    // early starts as true, so an empty value has to come from the reader. This thread blocks in
    // join and turns no event loop before waitUntil below.
    std::thread([&] { early = reader(); }).join();
    EXPECT_EQ(early, std::nullopt);
    EXPECT_EQ(gnome.made, 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return gnome.made == 1; }));
    // The reader was taken before the switch existed and finds it now, so it need not be fetched
    // again.
    EXPECT_EQ(reader(), true);
}

TEST(GnomeSwitchTiming, NoSwitchLeavesTheNotificationServiceAlone) {
    testsupport::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakeGnome gnome;
    FreedesktopFocusStatusCenter center(bus.connection(), gnome.make(false), std::chrono::hours(1));
    // With no source to ask, the answer is empty and not false, so callers can tell unknown from
    // not focused.
    EXPECT_EQ(center.isFocused(), std::nullopt) << "neither GNOME nor a service answers";
    EXPECT_EQ(gnome.made, 1);
    EXPECT_EQ(center.gnomeReader()(), std::nullopt);
}

// A module that cannot be found is an ordinary null result, which callers have to check for.
TEST(GSettingsModuleTest, AMissingModuleGivesNoSwitch) {
    int changes = 0;
    EXPECT_EQ(
        GSettingsModule::gnomeDoNotDisturb([&] { ++changes; }, {QStringLiteral("/nonexistent")}),
        nullptr);
}

TEST(GSettingsModuleTest, TheBuiltModuleReadsTheDesktopsSwitch) {
    // Made only to learn whether the schema is installed, and dropped at once; the module makes
    // its own settings object.
    if (!testsupport::MemoryNotificationSettings::create()) {
        GTEST_SKIP() << "GNOME's notification settings are not installed";
    }
    // The settings store in memory, so that the desktop's real setting is not read.
    testsupport::EnvironmentGuard store("GSETTINGS_BACKEND", QByteArray("memory"));
    // The variable has to be set by now, because GLib reads it when the process first makes its
    // default backend.
    const auto gnome = GSettingsModule::gnomeDoNotDisturb({}, LoadableModule::searchFolders());
    ASSERT_NE(gnome, nullptr);
    EXPECT_FALSE(gnome->isOn()) << "banners are shown by default";
}
