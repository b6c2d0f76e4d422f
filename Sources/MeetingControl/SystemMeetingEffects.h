#pragma once

#include "MeetingControl/MeetingEffects.h"
#include "Platform/Workspace/RunningApplications.h"

#include <memory>

namespace orvel {

class Accessibility;
class AudioDevices;
class MeetingLauncher;
class RunningApplications;
class WindowActions;
class Workspace;

// The meeting controller's effects on this desktop: X11 keystrokes and window activation, the
// sound server's default devices, the running applications and the desktop entries (the default
// browser, the handlers of meeting links). Only the composition root builds it.
class SystemMeetingEffects final : public MeetingEffects {
public:
    // The desktop services the effects act through; each outlives the effects.
    struct Desktop {
        // The default microphone and output.
        AudioDevices& sound;
        // Trust to send input, and the keystrokes themselves.
        Accessibility& accessibility;
        RunningApplications& applications;
        WindowActions& windows;
        // Opens meeting links, and tells which applications can take them.
        std::shared_ptr<Workspace> workspace;
    };

    explicit SystemMeetingEffects(Desktop desktop);
    ~SystemMeetingEffects() override;

    [[nodiscard]] bool isAccessibilityTrusted() override;
    [[nodiscard]] bool isAppRunning(const QString& bundleIdentifier) override;
    bool sendKeystroke(const Keystroke& keystroke, const QString& bundleIdentifier) override;
    void sendKeystrokeUntilTyped(const Keystroke& keystroke, const QString& bundleIdentifier,
                                 std::function<void(bool typed)> done) override;
    [[nodiscard]] std::optional<bool> readSystemMute() override;
    bool writeSystemMute(bool muted) override;
    [[nodiscard]] std::optional<double> readOutputLevel() override;
    bool activateApp(const QString& bundleIdentifier) override;
    [[nodiscard]] std::optional<QString> defaultBrowserBundleIdentifier() override;
    [[nodiscard]] std::optional<QUrl> frontmostTabURL(const QString& bundleIdentifier) override;
    void openLink(const DetectedLink& link) override;

private:
    [[nodiscard]] QList<RunningApplication> runningInstances(const QString& bundleIdentifier) const;

    AudioDevices& m_sound;
    Accessibility& m_accessibility;
    RunningApplications& m_applications;
    WindowActions& m_windows;
    std::unique_ptr<MeetingLauncher> m_launcher;
};

} // namespace orvel
