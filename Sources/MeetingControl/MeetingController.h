#pragma once

#include "MeetingControl/MeetingControlStrategies.h"
#include "MeetingControl/MeetingEffects.h"
#include "MeetingLinks/LinkDetection.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class Scheduler;

enum class MuteState { muted, unmuted, unknown };

// What the in-meeting controls stand on for the current meeting, as the controller last read
// the desktop: the meeting's service, how mute, camera and leave act for it, the microphone's
// state and whether the output can be heard. Every surface with meeting controls (the notch's
// live band and meeting tab, the takeover's readiness rows) draws this one value.
struct MeetingControlState {
    // Unknown without a meeting or a link.
    MeetingProvider service = MeetingProvider::unknown;
    MuteStrategy mute;
    CameraStrategy camera;
    ExitStrategy exit;
    MuteState muteState = MuteState::unknown;
    bool isOutputAudible = true;

    friend bool operator==(const MeetingControlState&, const MeetingControlState&) = default;
};

// The one meeting controller of the application, built by the composition root and shared by
// every surface that shows meeting controls. It follows the current meeting through the links
// it is given, carries out mute, camera and leave for it, and publishes MeetingControlState. It
// decides with the rules of MeetingControlStrategies.h and acts only through its effects.
// Interface thread only; the one blocking effect, the browser's front tab, runs on a worker and
// its answer comes back through the scheduler.
class MeetingController final : public QObject {
    Q_OBJECT

public:
    // The links of the meeting the controls act on, in preference order; empty without one.
    using MeetingLinks = std::function<QList<DetectedLink>()>;

    MeetingController(std::shared_ptr<MeetingEffects> effects, Scheduler& scheduler,
                      QObject* parent = nullptr);

    // Where the current meeting's links are read, each time the controller looks at the
    // meeting; no meeting until it is set. Re-reads the desktop.
    void setMeetingLinks(MeetingLinks links);

    [[nodiscard]] const MeetingControlState& state() const { return m_state; }
    [[nodiscard]] MuteState muteState() const { return m_state.muteState; }
    [[nodiscard]] bool isOutputAudible() const { return m_state.isOutputAudible; }
    // The user's browser; none means the desktop's default browser.
    [[nodiscard]] const std::optional<QString>& browserBundleIdentifier() const {
        return m_browserBundleIdentifier;
    }
    void setBrowserBundleIdentifier(std::optional<QString> browserBundleIdentifier);
    [[nodiscard]] const std::shared_ptr<MeetingEffects>& effects() const { return m_effects; }

    // The desktop as the rules see it for a meeting of `service`, read fresh on every call.
    [[nodiscard]] MeetingControlEnvironment environment(MeetingProvider service) const;

    // Re-reads the meeting, the desktop, the microphone (unless the meeting's application mutes
    // by its own shortcut, whose state cannot be read) and whether the output can be heard.
    void refresh();
    // Re-reads the meeting and the desktop only: the strategies, not the sound devices.
    void reassess();
    // Mutes unless the state is known to be muted. True when carried out.
    bool toggleMute();
    bool setMuted(bool muted);
    // Answers on the interface thread, once; false when nothing was sent.
    void toggleCamera(std::function<void(bool)> completion);
    // Leaves the meeting, brings it forward, or opens its first link again.
    bool exit();

signals:
    // The state changed; written values equal to the held ones notify nobody.
    void stateChanged();
    void browserBundleIdentifierChanged();

private:
    // The current meeting's links, read once per operation.
    [[nodiscard]] QList<DetectedLink> meetingLinks() const;
    // Reads the desktop for the meeting of `links`, publishes the strategies and answers what
    // it read.
    MeetingControlEnvironment reassess(const QList<DetectedLink>& links);
    // Sends the keystroke and tells `completion` whether it was typed.
    void sendUntilTyped(const Keystroke& keystroke, const QString& bundleIdentifier,
                        std::function<void(bool)> completion);
    void publish(MeetingControlState state);
    bool openLinkInstead(const std::optional<DetectedLink>& link);

    MeetingControlState m_state;
    std::optional<QString> m_browserBundleIdentifier;
    std::shared_ptr<MeetingEffects> m_effects;
    Scheduler& m_scheduler;
    MeetingLinks m_meetingLinks;
};

// The service of a meeting with these links: the first link's, unknown without one.
[[nodiscard]] MeetingProvider meetingService(const QList<DetectedLink>& links);

} // namespace orvel
