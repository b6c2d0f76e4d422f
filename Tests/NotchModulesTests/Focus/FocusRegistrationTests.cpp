/*
 * Checks that the factory builds a focus module that is switched on by default, and that the
 * command for the notification settings follows from which settings programs are installed.
 */
#include "NotchModules/Focus/FocusModule.h"
#include "NotchModules/Focus/FocusRegistration.h"
#include "Platform/Focus/InProcessDesktopFocus.h"
#include "TestSupport/NotchFactoryHost.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace Qt::StringLiterals;
using testsupport::NotchFactoryHost;

namespace {

TEST(FocusRegistration, TheFactoryBuildsTheFocusModuleSwitchedOn) {
    NotchFactoryHost stage;
    std::optional<NotchModuleRegistration> made =
        stage.build(focusModuleFactory(std::make_shared<InProcessDesktopFocus>()));
    ASSERT_TRUE(made);
    ASSERT_NE(qobject_cast<FocusModule*>(made->module.get()), nullptr);
    EXPECT_TRUE(made->module->isEnabled());
    EXPECT_TRUE(made->descriptor.isEnabledByDefault);
}

TEST(NotificationSettings, TheDesktopsOwnSettingsProgramOrNothing) {
    // Expected is a program with its arguments, or nothing when none of the known programs is
    // installed. In the first case two are installed and gnome-control-center wins over
    // systemsettings.
    const struct {
        QStringList installed;
        std::optional<std::pair<QString, QStringList>> expected;
    } cases[] = {
        {{u"gnome-control-center"_s, u"systemsettings"_s},
         std::pair{u"gnome-control-center"_s, QStringList{u"notifications"_s}}},
        {{u"systemsettings"_s},
         std::pair{u"systemsettings"_s, QStringList{u"kcm_notifications"_s}}},
        {{u"xfce4-notifyd-config"_s}, std::pair{u"xfce4-notifyd-config"_s, QStringList{}}},
        {{}, std::nullopt},
    };
    for (const auto& each : cases) {
        // The lambda stands in for the search for installed programs, so the result does not
        // depend on the machine running the test.
        EXPECT_EQ(notificationSettingsCommand(
                      [&](const QString& program) { return each.installed.contains(program); }),
                  each.expected)
            << each.installed.join(u',').toStdString();
    }
}

} // namespace
