#pragma once

#include "AXKit/Keystroke.h"
#include "MeetingControl/MeetingControlStrategies.h"
#include "MeetingLinks/LinkDetection.h"
#include "OrvelBase/BackgroundRunner.h"
#include "Platform/AudioDevices/AudioDevices.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

class Scheduler;

enum class MuteState { muted, unmuted, unknown };

// Carries out mute, camera and leave for the running meeting and publishes the microphone and
// output state the surfaces show. It decides with the rules of MeetingControlStrategies.h and
// acts only through its effects, so tests drive it with recording effects in place of the
// desktop. Interface thread only; the one blocking effect, the browser's front tab, runs on a
// worker and its answer comes back through the scheduler.
class MeetingController final : public QObject {
    Q_OBJECT

public:
    // Everything the controller does to the desktop.
    struct Effects {
        std::function<bool()> isAccessibilityTrusted;
        std::function<bool(const QString& bundleIdentifier)> isAppRunning;
        // Posted or not.
        std::function<bool(const Keystroke&, const QString& bundleIdentifier)> sendKeystroke;
        // The same, telling later whether the keys reached the application's window (false
        // when it did not come forward and nothing was typed). sendKeystroke stands in when
        // empty.
        std::function<void(const Keystroke&, const QString& bundleIdentifier,
                           std::function<void(bool typed)> done)>
            sendKeystrokeUntilTyped;
        // None: cannot tell.
        std::function<std::optional<bool>()> readSystemMute;
        // Accepted or not.
        std::function<bool(bool muted)> writeSystemMute;
        // The output volume, 0 to 1; none without an output device.
        std::function<std::optional<double>()> readOutputLevel;
        std::function<bool(const QString& bundleIdentifier)> activateApp;
        std::function<std::optional<QString>()> defaultBrowserBundleIdentifier;
        // May run on any thread and may block.
        std::function<std::optional<QUrl>(const QString& bundleIdentifier)> frontmostTabURL;
        std::function<void(const DetectedLink&)> openLink;

        // The desktop's: X11 keystrokes and windows, the sound server's default devices, the
        // desktop entries.
        [[nodiscard]] static Effects system(AudioDevices& sound = AudioDevices::system());
    };

    MeetingController(Effects effects, Scheduler& scheduler, QObject* parent = nullptr);
    // Answers a camera toggle still waiting for its tab query: nothing was sent.
    ~MeetingController() override;

    [[nodiscard]] MuteState muteState() const { return m_muteState; }
    [[nodiscard]] bool isOutputAudible() const { return m_isOutputAudible; }
    // The user's browser; none means the desktop's default browser.
    [[nodiscard]] const std::optional<QString>& browserBundleIdentifier() const {
        return m_browserBundleIdentifier;
    }
    void setBrowserBundleIdentifier(std::optional<QString> browserBundleIdentifier);
    [[nodiscard]] const Effects& effects() const { return m_effects; }

    // Read fresh on every call.
    [[nodiscard]] MeetingControlEnvironment environment(MeetingProvider provider) const;
    [[nodiscard]] MuteStrategy muteStrategy(MeetingProvider provider) const;
    [[nodiscard]] ExitStrategy exitStrategy(MeetingProvider provider) const;
    [[nodiscard]] CameraStrategy cameraStrategy(MeetingProvider provider) const;

    // Re-reads the microphone (unless the meeting's application mutes by its own shortcut, whose
    // state cannot be read) and whether the output can be heard.
    void refresh(MeetingProvider provider);
    // Mutes unless the state is known to be muted. True when carried out.
    bool toggleMute(MeetingProvider provider);
    bool setMuted(bool muted, MeetingProvider provider);
    // Answers on the interface thread, once; false when nothing was sent.
    void toggleCamera(MeetingProvider provider, std::function<void(bool)> completion);
    bool exit(MeetingProvider provider, const std::optional<DetectedLink>& link);

signals:
    void muteStateChanged();
    void outputAudibleChanged();
    void browserBundleIdentifierChanged();

private:
    // Sends the keystroke and tells `completion` whether it was typed.
    void sendUntilTyped(const Keystroke& keystroke, const QString& bundleIdentifier,
                        std::function<void(bool)> completion);
    void setMuteState(MuteState state);
    void setOutputAudible(bool audible);
    bool openLinkInstead(const std::optional<DetectedLink>& link);

    MuteState m_muteState = MuteState::unknown;
    bool m_isOutputAudible = true;
    std::optional<QString> m_browserBundleIdentifier;
    Effects m_effects;
    Scheduler& m_scheduler;
    // The completions of camera toggles whose tab query is under way.
    std::vector<std::shared_ptr<std::function<void(bool)>>> m_owedAnswers;
    // Runs the tab queries; nothing reaches a controller that is gone.
    BackgroundRunner m_background{m_scheduler};
};

} // namespace orvel
