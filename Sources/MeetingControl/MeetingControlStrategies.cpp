/*
 * Turns a meeting service and a snapshot of the desktop into one strategy each for muting, leaving
 * and the camera. Mute and exit have a fallback for every case, the input device and the meeting
 * link, while the camera can end up unavailable. The browser table decides which browsers the
 * camera rule accepts. The hashes combine the same fields that the equality operators compare, so
 * equal values hash alike.
 */
#include "MeetingControl/MeetingControlStrategies.h"

#include <QHashFunctions>

#include <utility>

namespace orvel {

namespace {

// Prefixes must be lower case, since browserScriptFamily lowers the identifier before comparing.
// The first match wins, so a longer prefix needing another family would have to come before a
// shorter one that also matches.
constexpr std::pair<QLatin1StringView, BrowserScriptFamily> browserFamilies[] = {
    {QLatin1StringView("com.apple.safari"), BrowserScriptFamily::safari},
    {QLatin1StringView("com.google.chrome"), BrowserScriptFamily::chromium},
    {QLatin1StringView("com.microsoft.edgemac"), BrowserScriptFamily::chromium},
    {QLatin1StringView("com.brave.browser"), BrowserScriptFamily::chromium},
    {QLatin1StringView("company.thebrowser.browser"), BrowserScriptFamily::chromium},
    {QLatin1StringView("com.vivaldi.vivaldi"), BrowserScriptFamily::chromium},
    // The desktop entries of the browsers installed here: their front tab shows in the title of
    // their active window.
    {QLatin1StringView("firefox"), BrowserScriptFamily::windowTitle},
    {QLatin1StringView("chromium"), BrowserScriptFamily::windowTitle},
    {QLatin1StringView("google-chrome"), BrowserScriptFamily::windowTitle},
    {QLatin1StringView("microsoft-edge"), BrowserScriptFamily::windowTitle},
    {QLatin1StringView("brave-browser"), BrowserScriptFamily::windowTitle},
};

} // namespace

// has_value is hashed beside the text because value_or makes a missing browser and an empty
// identifier look the same.
std::size_t qHash(const MeetingControlEnvironment& environment, std::size_t seed) {
    return qHashMulti(seed, environment.isAccessibilityTrusted, environment.isNativeAppRunning,
                      environment.browserBundleIdentifier.value_or(QString()),
                      environment.browserBundleIdentifier.has_value());
}

std::size_t qHash(const ExitStrategy& strategy, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(strategy.kind), strategy.bundleIdentifier);
}

std::size_t qHash(const CameraStrategy& strategy, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(strategy.kind), strategy.bundleIdentifier,
                      strategy.keystroke);
}

std::optional<BrowserScriptFamily> browserScriptFamily(const QString& bundleIdentifier) {
    QString lowered = bundleIdentifier.toLower();
    if (lowered.endsWith(QLatin1StringView(".desktop"))) {
        // Eight is the length of ".desktop": "Firefox.desktop" becomes "firefox" and matches the
        // windowTitle family.
        lowered.chop(8);
    }
    for (const auto& [prefix, family] : browserFamilies) {
        if (lowered.startsWith(prefix)) {
            return family;
        }
    }
    return std::nullopt;
}

std::optional<Keystroke> browserCameraKeystroke(MeetingProvider provider) {
    switch (provider) {
    case MeetingProvider::googleMeet:
        return Keystroke::meetToggleVideo;
    case MeetingProvider::microsoftTeams:
        return Keystroke::teamsToggleVideo;
    default:
        return std::nullopt;
    }
}

// Every other case mutes the input device: another service, Zoom without its application running,
// or no permission to send keystrokes.
MuteStrategy muteStrategy(MeetingProvider provider, const MeetingControlEnvironment& environment) {
    const std::optional<QString> native = nativeAppBundleIdentifier(provider);
    if (provider == MeetingProvider::zoom && native && environment.isAccessibilityTrusted &&
        environment.isNativeAppRunning) {
        return MuteStrategy::appKeystroke(*native);
    }
    return MuteStrategy::systemDevice();
}

// A running native application comes before the browser. Zoom running with keystrokes allowed is
// left by shortcut; without that permission it is brought forward. With no native application
// running, the browser is activated, and with no browser known either, the link is opened again.
ExitStrategy exitStrategy(MeetingProvider provider, const MeetingControlEnvironment& environment) {
    if (const std::optional<QString> native = nativeAppBundleIdentifier(provider);
        native && environment.isNativeAppRunning) {
        if (provider == MeetingProvider::zoom && environment.isAccessibilityTrusted) {
            return ExitStrategy::leaveWithKeystroke(*native);
        }
        // A running Teams (or other) application is brought forward, never sent a leave key.
        return ExitStrategy::activateApp(*native);
    }
    if (environment.browserBundleIdentifier) {
        return ExitStrategy::activateApp(*environment.browserBundleIdentifier);
    }
    return ExitStrategy::reopenLink();
}

CameraStrategy cameraStrategy(MeetingProvider provider,
                              const MeetingControlEnvironment& environment) {
    if (!environment.isAccessibilityTrusted) {
        return CameraStrategy::unavailable();
    }
    // Google Meet and Teams are settled inside this branch, so a running Teams application does
    // not make the camera controllable: without a listed browser the answer is unavailable.
    if (const std::optional<Keystroke> keystroke = browserCameraKeystroke(provider)) {
        // The web clients' camera is controlled only in a browser whose tab can be checked.
        const std::optional<QString>& browser = environment.browserBundleIdentifier;
        if (browser && browserScriptFamily(*browser)) {
            return CameraStrategy::browserKeystroke(*browser, *keystroke);
        }
        return CameraStrategy::unavailable();
    }
    // Only Zoom's own application gets here with a shortcut; a Zoom meeting in a browser has no
    // camera control.
    if (const std::optional<QString> native = nativeAppBundleIdentifier(provider);
        provider == MeetingProvider::zoom && native && environment.isNativeAppRunning) {
        return CameraStrategy::appKeystroke(*native);
    }
    return CameraStrategy::unavailable();
}

} // namespace orvel
