#include "Platform/Focus/FreedesktopFocusStatusCenter.h"
#include "Platform/Focus/GnomeDoNotDisturb.h"

#include "MemoryNotificationSettings.h"
#include "TestSupport/PrivateBus.h"
#include "TestSupport/TestSupport.h"

#include <QDBusPendingCallWatcher>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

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

    std::unique_ptr<testsupport::MemoryNotificationSettings> settings;
    _GSettingsBackend* backend = nullptr;
};

} // namespace

TEST_F(GnomeSettings, BannersHeldBackAreDoNotDisturbAndChangesAreFollowed) {
    auto gnome = GnomeDoNotDisturb::create(backend);
    ASSERT_NE(gnome, nullptr);
    EXPECT_FALSE(gnome->isOn()) << "banners are shown by default";
    int changes = 0;
    QObject::connect(gnome.get(), &GnomeDoNotDisturb::changed, [&] { ++changes; });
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
    FreedesktopFocusStatusCenter center(bus.connection(), GnomeDoNotDisturb::create(backend));
    // No notification service: GNOME alone answers.
    EXPECT_EQ(center.isFocused(), false);
    showBanners(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));

    // A service that does not inhibit leaves GNOME's switch in force.
    auto& service = bus.startServices({QStringLiteral("notifications")});
    ASSERT_TRUE(service.isReady());
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return center.findChildren<QDBusPendingCallWatcher*>().isEmpty(); }));
    EXPECT_EQ(center.isFocused(), true);
    showBanners(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == false; }));
    // Either one on is enough.
    service.control(QStringLiteral("notifications"), QStringLiteral("SetInhibited"), {true});
    ASSERT_TRUE(testsupport::waitUntil([&] { return center.isFocused() == true; }));
}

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
