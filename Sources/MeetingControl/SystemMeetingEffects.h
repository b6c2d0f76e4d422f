#pragma once

#include "MeetingControl/MeetingEffects.h"
#include "Platform/AudioDevices/AudioDevices.h"

#include <memory>

namespace orvel {

class MeetingLauncher;

// The meeting controller's effects on this desktop: X11 keystrokes and window activation, the
// sound server's default devices, the running applications and the desktop entries (the default
// browser, the handlers of meeting links). Only the composition root builds it.
class SystemMeetingEffects final : public MeetingEffects {
public:
    explicit SystemMeetingEffects(AudioDevices& sound = AudioDevices::system());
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
    AudioDevices& m_sound;
    std::unique_ptr<MeetingLauncher> m_launcher;
};

} // namespace orvel
