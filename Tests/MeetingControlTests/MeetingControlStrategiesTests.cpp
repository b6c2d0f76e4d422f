/*
 * Pins down the pure decision rules behind the meeting controls. Table rows feed a provider and an
 * environment to the three strategy functions and compare the results with values from the
 * strategies' own factories. Further tests cover what those functions build on: browser families,
 * the web clients' camera keys and Zoom's key bindings. The last test covers which application
 * identifiers are accepted. No test shares mutable state or needs a desktop, so order does not
 * matter.
 */
#include "MeetingControl/ApplicationIdentifier.h"
#include "MeetingControl/MeetingControlStrategies.h"
#include "MeetingControl/MeetingKeystrokes.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QString zoom = QStringLiteral("us.zoom.xos");
const QString teams = QStringLiteral("com.microsoft.teams2");
const QString safari = QStringLiteral("com.apple.Safari");
// The browser the tables use as the unsupported one: it belongs to no script family, so it can be
// activated but gets no camera key.
const QString firefox = QStringLiteral("org.mozilla.firefox");

// Both flags are plain bools filled in by position, so swapping them at a call still compiles.
// Leaving out the browser means none is known.
MeetingControlEnvironment environment(bool trusted, bool running,
                                      std::optional<QString> browser = std::nullopt) {
    return {trusted, running, std::move(browser)};
}

// One row: the inputs, then all three expected strategies, so a rule change that helps one control
// and disturbs another shows up.
struct StrategyCase {
    const char* name;
    MeetingProvider provider;
    MeetingControlEnvironment environment;
    MuteStrategy mute;
    CameraStrategy camera;
    ExitStrategy exit;
};

TEST(MeetingControlStrategies, DecideMuteCameraAndExitTogether) {
    // Neighbouring rows mostly differ in one input. Zoom running without trust gets the system
    // microphone, no camera and activation; adding trust alone turns all three into Zoom
    // keystrokes.
    const StrategyCase cases[] = {
        {"zoom running, untrusted", MeetingProvider::zoom, environment(false, true),
         MuteStrategy::systemDevice(), CameraStrategy::unavailable(),
         ExitStrategy::activateApp(zoom)},
        {"zoom running, trusted", MeetingProvider::zoom, environment(true, true),
         MuteStrategy::appKeystroke(zoom), CameraStrategy::appKeystroke(zoom),
         ExitStrategy::leaveWithKeystroke(zoom)},
        {"zoom not running, browser", MeetingProvider::zoom, environment(true, false, safari),
         MuteStrategy::systemDevice(), CameraStrategy::unavailable(),
         ExitStrategy::activateApp(safari)},
        {"teams app running, safari", MeetingProvider::microsoftTeams,
         environment(true, true, safari), MuteStrategy::systemDevice(),
         CameraStrategy::browserKeystroke(safari, Keystroke::teamsToggleVideo),
         ExitStrategy::activateApp(teams)},
        {"meet in an unscriptable browser", MeetingProvider::googleMeet,
         environment(true, false, firefox), MuteStrategy::systemDevice(),
         CameraStrategy::unavailable(), ExitStrategy::activateApp(firefox)},
        {"meet in safari", MeetingProvider::googleMeet, environment(true, false, safari),
         MuteStrategy::systemDevice(),
         CameraStrategy::browserKeystroke(safari, Keystroke::meetToggleVideo),
         ExitStrategy::activateApp(safari)},
        {"meet, no browser", MeetingProvider::googleMeet, environment(true, false),
         MuteStrategy::systemDevice(), CameraStrategy::unavailable(), ExitStrategy::reopenLink()},
        {"teams, nothing", MeetingProvider::microsoftTeams, environment(true, false),
         MuteStrategy::systemDevice(), CameraStrategy::unavailable(), ExitStrategy::reopenLink()},
        {"unknown service", MeetingProvider::unknown, environment(true, true),
         MuteStrategy::systemDevice(), CameraStrategy::unavailable(), ExitStrategy::reopenLink()},
        {"meet untrusted in safari", MeetingProvider::googleMeet, environment(false, false, safari),
         MuteStrategy::systemDevice(), CameraStrategy::unavailable(),
         ExitStrategy::activateApp(safari)},
    };
    for (const StrategyCase& c : cases) {
        // The expectations carry no message of their own; the trace puts the row's name on each
        // failure.
        SCOPED_TRACE(c.name);
        // Only a running, trusted Zoom is muted by its own key. Teams falls to the system device
        // even with its application running.
        EXPECT_EQ(muteStrategy(c.provider, c.environment), c.mute);
        // A running Teams application still gets its camera key through Safari, because the key
        // belongs to the web client.
        EXPECT_EQ(cameraStrategy(c.provider, c.environment), c.camera);
        // Exit prefers the running application, then the browser, then the link. Activation needs
        // no trust, but Zoom's leave key does.
        EXPECT_EQ(exitStrategy(c.provider, c.environment), c.exit);
    }
}

TEST(MeetingControlStrategies, DerivedScopeActionAndControllability) {
    EXPECT_EQ(MuteStrategy::appKeystroke(zoom).scope(), MuteScope::app);
    EXPECT_EQ(MuteStrategy::systemDevice().scope(), MuteScope::system);
    EXPECT_EQ(ExitStrategy::leaveWithKeystroke(zoom).action(), MeetingExitAction::leave);
    EXPECT_EQ(ExitStrategy::activateApp(zoom).action(), MeetingExitAction::focusApp);
    // Reopening the link counts as focusing too; of the three exits only the leave keystroke
    // reports leave.
    EXPECT_EQ(ExitStrategy::reopenLink().action(), MeetingExitAction::focusApp);
    EXPECT_FALSE(CameraStrategy::unavailable().isControllable());
    EXPECT_TRUE(CameraStrategy::appKeystroke(zoom).isControllable());
}

TEST(MeetingControlStrategies, BrowserFamilyByLowerCasedPrefix) {
    // The match is anchored at the start and ignores case: "COM.GOOGLE.CHROME" is chromium, while
    // "x.com.apple.safari" contains a known name but has no family. The same browser can fall into
    // two families by its form: "com.google.Chrome.canary" is chromium, "google-chrome-beta" is
    // windowTitle.
    const std::pair<const char*, std::optional<BrowserScriptFamily>> cases[] = {
        {"com.apple.Safari", BrowserScriptFamily::safari},
        {"com.apple.SafariTechnologyPreview", BrowserScriptFamily::safari},
        {"COM.GOOGLE.CHROME", BrowserScriptFamily::chromium},
        {"com.google.Chrome.canary", BrowserScriptFamily::chromium},
        {"com.microsoft.edgemac.Beta", BrowserScriptFamily::chromium},
        {"com.brave.Browser", BrowserScriptFamily::chromium},
        {"company.thebrowser.Browser", BrowserScriptFamily::chromium},
        {"com.vivaldi.Vivaldi", BrowserScriptFamily::chromium},
        {"firefox-esr.desktop", BrowserScriptFamily::windowTitle},
        {"firefox", BrowserScriptFamily::windowTitle},
        {"chromium.desktop", BrowserScriptFamily::windowTitle},
        {"google-chrome", BrowserScriptFamily::windowTitle},
        {"google-chrome-beta", BrowserScriptFamily::windowTitle},
        {"microsoft-edge.desktop", BrowserScriptFamily::windowTitle},
        {"brave-browser", BrowserScriptFamily::windowTitle},
        {"org.mozilla.firefox", std::nullopt},
        {"epiphany", std::nullopt},
        {"", std::nullopt},
        {"x.com.apple.safari", std::nullopt},
    };
    for (const auto& [identifier, family] : cases) {
        EXPECT_EQ(browserScriptFamily(QString::fromUtf8(identifier)), family) << identifier;
    }
}

TEST(MeetingControlStrategies, CameraKeystrokesOnlyForTheWebClients) {
    EXPECT_EQ(browserCameraKeystroke(MeetingProvider::googleMeet), Keystroke::meetToggleVideo);
    EXPECT_EQ(browserCameraKeystroke(MeetingProvider::microsoftTeams), Keystroke::teamsToggleVideo);
    // Zoom has a camera key, but it goes to the application, so the browser lookup must stay
    // empty.
    EXPECT_EQ(browserCameraKeystroke(MeetingProvider::zoom), std::nullopt);
    EXPECT_EQ(browserCameraKeystroke(MeetingProvider::webex), std::nullopt);
}

// Zoom's Linux client takes Alt combinations; the keystroke must reach it as such (Alt is the
// option flag), and the three actions must not share a key.
TEST(MeetingKeystrokes, ZoomUsesItsLinuxBindings) {
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. Key code 0x00 is a real key here, so zero cannot stand for "no key".
    EXPECT_EQ(zoomKeystroke(MeetingKeyAction::toggleMute),
              (Keystroke{0x00, Keystroke::optionFlag}));
    EXPECT_EQ(zoomKeystroke(MeetingKeyAction::toggleVideo),
              (Keystroke{0x09, Keystroke::optionFlag}));
    EXPECT_EQ(zoomKeystroke(MeetingKeyAction::leave), (Keystroke{0x0C, Keystroke::optionFlag}));
}

TEST(ApplicationIdentifier, AcceptsOnlyLettersDigitsDotsAndHyphens) {
    // Position counts as well as characters: "-rf" holds only permitted ones yet is refused for
    // its leading hyphen, while "firefox-esr" passes. The empty string is refused too.
    const std::pair<const char*, bool> cases[] = {
        {"us.zoom.xos", true},
        {"firefox-esr", true},
        {"org.gnome.Nautilus.desktop", true},
        {"", false},
        {"-rf", false},
        {"a b", false},
        {"a;reboot", false},
        {"$(touch x)", false},
        {"a\"b", false},
        {"../../bin/sh", false},
        {"a/b", false},
        {"ä.app", false},
        {"a\nb", false},
    };
    for (const auto& [identifier, valid] : cases) {
        // Decoded from UTF-8, "ä" is a letter to Unicode, so a check built on QChar::isLetter
        // would wrongly accept "ä.app".
        EXPECT_EQ(applicationidentifier::isValid(QString::fromUtf8(identifier)), valid)
            << identifier;
        // A refused identifier must yield no desktop identifier either. For accepted ones this
        // test leaves the result open.
        if (!valid) {
            EXPECT_EQ(applicationidentifier::desktopIdentifier(QString::fromUtf8(identifier)),
                      std::nullopt)
                << identifier;
        }
    }
}

} // namespace
} // namespace orvel
