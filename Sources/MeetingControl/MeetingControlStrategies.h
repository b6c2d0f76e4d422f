#pragma once

#include "AXKit/Keystroke.h"
#include "MeetingLinks/MeetingProvider.h"

#include <QString>

#include <optional>

// How the in-meeting controls act for a meeting service, decided afresh from a small snapshot of
// the desktop on every use. Pure functions over values; the meeting controller applies them and
// the notch's live band uses them to enable and label its buttons.
namespace orvel {

// What the rules need to know of the desktop.
struct MeetingControlEnvironment {
    // Synthetic keystrokes may be sent.
    bool isAccessibilityTrusted = false;
    // The service's own desktop application runs.
    bool isNativeAppRunning = false;
    // The browser meetings open in: the user's choice, else the desktop's default browser.
    std::optional<QString> browserBundleIdentifier;

    friend bool operator==(const MeetingControlEnvironment&,
                           const MeetingControlEnvironment&) = default;
};
std::size_t qHash(const MeetingControlEnvironment& environment, std::size_t seed = 0);

// Mute through the service application's own shortcut, or on the default input device.
struct MuteStrategy {
    enum class Kind { appKeystroke, systemDevice };
    Kind kind = Kind::systemDevice;
    QString bundleIdentifier; // appKeystroke only

    static MuteStrategy appKeystroke(QString bundleIdentifier) {
        return {Kind::appKeystroke, std::move(bundleIdentifier)};
    }
    static MuteStrategy systemDevice() { return {}; }
    [[nodiscard]] MuteScope scope() const {
        return kind == Kind::appKeystroke ? MuteScope::app : MuteScope::system;
    }
    friend bool operator==(const MuteStrategy&, const MuteStrategy&) = default;
};

// Leave by the application's shortcut, bring an application (or the browser) forward, or open
// the meeting's link again.
struct ExitStrategy {
    enum class Kind { leaveWithKeystroke, activateApp, reopenLink };
    Kind kind = Kind::reopenLink;
    QString bundleIdentifier; // not for reopenLink

    static ExitStrategy leaveWithKeystroke(QString bundleIdentifier) {
        return {Kind::leaveWithKeystroke, std::move(bundleIdentifier)};
    }
    static ExitStrategy activateApp(QString bundleIdentifier) {
        return {Kind::activateApp, std::move(bundleIdentifier)};
    }
    static ExitStrategy reopenLink() { return {}; }
    [[nodiscard]] MeetingExitAction action() const {
        return kind == Kind::leaveWithKeystroke ? MeetingExitAction::leave
                                                : MeetingExitAction::focusApp;
    }
    friend bool operator==(const ExitStrategy&, const ExitStrategy&) = default;
};
std::size_t qHash(const ExitStrategy& strategy, std::size_t seed = 0);

// Toggle the camera by the application's shortcut, by the web client's shortcut in the browser,
// or not at all.
struct CameraStrategy {
    enum class Kind { appKeystroke, browserKeystroke, unavailable };
    Kind kind = Kind::unavailable;
    QString bundleIdentifier; // not for unavailable
    Keystroke keystroke;      // browserKeystroke only

    static CameraStrategy appKeystroke(QString bundleIdentifier) {
        return {Kind::appKeystroke, std::move(bundleIdentifier), {}};
    }
    static CameraStrategy browserKeystroke(QString bundleIdentifier, Keystroke keystroke) {
        return {Kind::browserKeystroke, std::move(bundleIdentifier), keystroke};
    }
    static CameraStrategy unavailable() { return {}; }
    [[nodiscard]] bool isControllable() const { return kind != Kind::unavailable; }
    friend bool operator==(const CameraStrategy&, const CameraStrategy&) = default;
};
std::size_t qHash(const CameraStrategy& strategy, std::size_t seed = 0);

// How a browser's front tab is addressed: by script (documents of windows, or tabs of windows),
// or read from the title of the browser's active window.
enum class BrowserScriptFamily { safari, chromium, windowTitle };

// The family of the browser known by `bundleIdentifier`, by the prefix of its lower-cased
// identifier (so channel and pre-release builds join their browser's family); none means the
// browser cannot be asked for its tab.
[[nodiscard]] std::optional<BrowserScriptFamily>
browserScriptFamily(const QString& bundleIdentifier);

// The web client's camera shortcut of Google Meet and Microsoft Teams; none for the others.
[[nodiscard]] std::optional<Keystroke> browserCameraKeystroke(MeetingProvider provider);

[[nodiscard]] MuteStrategy muteStrategy(MeetingProvider provider,
                                        const MeetingControlEnvironment& environment);
[[nodiscard]] ExitStrategy exitStrategy(MeetingProvider provider,
                                        const MeetingControlEnvironment& environment);
[[nodiscard]] CameraStrategy cameraStrategy(MeetingProvider provider,
                                            const MeetingControlEnvironment& environment);

} // namespace orvel
