#pragma once

#include "AXKit/Keystroke.h"
#include "MeetingLinks/LinkDetection.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace orvel {

// Everything the meeting controller does to the desktop: Accessibility trust, the meeting
// applications' windows and keys, the default microphone and output, the browser in use and
// its front tab, and opening a meeting link. The desktop's is SystemMeetingEffects, which only
// the composition root builds; tests drive InProcessMeetingEffects. The readings (isAppRunning,
// defaultBrowserBundleIdentifier, readSystemMute, readOutputLevel) and frontmostTabURL run on
// the controller's background executor, one reading at a time; everything else on the interface
// thread.
class MeetingEffects {
public:
    virtual ~MeetingEffects() = default;

    [[nodiscard]] virtual bool isAccessibilityTrusted() = 0;
    // Blocks on the process list.
    [[nodiscard]] virtual bool isAppRunning(const QString& bundleIdentifier) = 0;
    // Posted or not.
    virtual bool sendKeystroke(const Keystroke& keystroke, const QString& bundleIdentifier) = 0;
    // The same, telling `done` later whether the keys reached the application's window (false
    // when it did not come forward and nothing was typed). Where nothing can tell, whether the
    // keys were posted answers at once.
    virtual void sendKeystrokeUntilTyped(const Keystroke& keystroke,
                                         const QString& bundleIdentifier,
                                         std::function<void(bool typed)> done) {
        done(sendKeystroke(keystroke, bundleIdentifier));
    }
    // None: cannot tell.
    [[nodiscard]] virtual std::optional<bool> readSystemMute() = 0;
    // Accepted or not.
    virtual bool writeSystemMute(bool muted) = 0;
    // The output volume, 0 to 1; none without an output device.
    [[nodiscard]] virtual std::optional<double> readOutputLevel() = 0;
    virtual bool activateApp(const QString& bundleIdentifier) = 0;
    [[nodiscard]] virtual std::optional<QString> defaultBrowserBundleIdentifier() = 0;
    // May run on any thread and may block on the browser.
    [[nodiscard]] virtual std::optional<QUrl> frontmostTabURL(const QString& bundleIdentifier) = 0;
    virtual void openLink(const DetectedLink& link) = 0;
};

} // namespace orvel
