#pragma once

#include "AXKit/Keystroke.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvel {

// What dictation asks of the desktop: whether the microphone may be used, who is in front as a
// dictation starts and as its text is delivered, and typing the paste shortcut there. Interface
// thread only.
class DictationDesktop {
public:
    virtual ~DictationDesktop() = default;

    // Whether this program may record from the microphone.
    [[nodiscard]] virtual bool isMicrophoneAllowed() = 0;
    // Whether synthetic keystrokes may be sent.
    [[nodiscard]] virtual bool isAccessibilityTrusted() = 0;
    // The desktop entry id of the application in front; none when no application can be named.
    [[nodiscard]] virtual std::optional<QString> frontmostBundleIdentifier() = 0;
    // The window the user is typing in (its X11 id); none when it cannot be read or is one of
    // this program's own.
    [[nodiscard]] virtual std::optional<quint64> frontmostWindow() = 0;
    // Types `keystroke` into a running instance of the application; false when it could not be
    // sent.
    virtual bool sendKeystroke(const Keystroke& keystroke, const QString& bundleIdentifier) = 0;
    // Types `keystroke` into that window, whatever program owns it; false when it could not be
    // sent.
    virtual bool sendKeystrokeToWindow(const Keystroke& keystroke, quint64 window) = 0;
};

} // namespace orvel
