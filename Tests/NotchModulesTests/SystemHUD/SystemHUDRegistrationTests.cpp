/*
 * Checks which requirement text the system HUD registration carries for five desktop sessions.
 * Each row's session goes through the module factory with in-process devices, and the descriptor
 * of the built registration is compared with the row's expected text or its absence.
 */
#include "NotchModules/SystemHUD/SystemHUDRegistration.h"

#include "Platform/AudioDevices/InProcessAudioDevices.h"
#include "Platform/Backlight/InProcessBacklight.h"
#include "Platform/HotKeys/MediaKeys.h"
#include "TestSupport/NotchFactoryHost.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The settings say beside the switch what the system display lacks in this session, and only
// that: in an X11 session every media key reaches it, so nothing is said there.
TEST(SystemHUDRegistration, TheRequirementIsSaidOnlyWhereTheSessionLacksIt) {
    using Desktop = DesktopSession::Desktop;
    using Kind = DesktopSession::Kind;
    const QString needsX11 = QStringLiteral("Parlaklık tuşları için X11 oturumu ister");
    // Only the session kind separates the expected texts: GNOME appears under both kinds, and the
    // first two Wayland rows have the same true flag as the X11 rows, yet all three Wayland rows
    // expect the text.
    const struct {
        const char* name;
        DesktopSession session;
        std::optional<QString> requirement;
    } cases[] = {
        {"X11", {Kind::x11, Desktop::other, true}, std::nullopt},
        {"X11 under GNOME", {Kind::x11, Desktop::gnome, true}, std::nullopt},
        {"KWin", {Kind::wayland, Desktop::kde, true}, needsX11},
        {"GNOME Shell", {Kind::wayland, Desktop::gnome, true}, needsX11},
        {"Wayland without XWayland", {Kind::wayland, Desktop::other, false}, needsX11},
    };
    InProcessAudioDevices audio;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        testsupport::NotchFactoryHost stage;
        const std::optional<NotchModuleRegistration> made = stage.build(
            systemHUDModuleFactory({.audio = &audio,
                                    .mediaKeys = std::make_shared<InProcessMediaKeySource>(),
                                    .backlight = std::make_shared<InProcessBacklight>()},
                                   each.session));
        // A factory that builds nothing must end the test here, since the next line dereferences
        // the optional.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->descriptor.requirement, each.requirement);
    }
}

} // namespace
