#pragma once

#include "MeetingControl/MeetingController.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>

class QSpacerItem;

namespace orvel {

class NotchController;
class NotchLabel;
class OvIconButton;
class OvMonoLabel;
class OvPill;
class OvSpeechIndicator;

// Everything the live band shows for the meeting the user is in.
struct NotchLiveModel {
    // Carried and compared; the band does not draw it.
    QString title;
    // Time since the start ("12:05", "1:02:09").
    QString elapsed;
    // "%lld dk aşım" once the meeting has run a whole minute past its end.
    std::optional<QString> overrun;
    // "Sistem" while muting acts on the system's default input; none when the meeting application
    // mutes itself.
    std::optional<QString> scopeLabel;
    bool showsCameraButton = false;
    QString exitTitle;
    // The exit control leaves the meeting (rather than bringing it forward).
    bool exitIsDestructive = false;
    // Not muted: muted is the only state in which the speech bars rest.
    bool indicatorIsActive = true;
    // Known to be unmuted. Carried and compared; the band does not draw it.
    bool microphoneIsKnownOpen = false;
    bool isMuted = false;

    friend bool operator==(const NotchLiveModel&, const NotchLiveModel&) = default;
};

[[nodiscard]] std::size_t qHash(const NotchLiveModel& model, std::size_t seed = 0);

// The band's model for `event` at `now`, drawn from the meeting controller's state: the mute
// scope of its mute strategy, the camera button while its camera strategy can act, and the exit
// titled by its exit strategy (a leave keystroke leaves, everything else brings the meeting
// forward).
[[nodiscard]] NotchLiveModel notchLiveModel(const MeetingEvent& event,
                                            const MeetingControlState& controls, Date now);

// The live band of the collapsed notch while the user is in a meeting: speech bars, elapsed time
// and overrun left of the housing; mute, the mute scope or the camera, and the exit right of it.
// It draws one model and reports taps through three actions; the surface rebuilds the model and
// hands it over with setModel, which brings the band's widgets to it in place (the mute button
// just clicked stays the same widget). Interface thread only.
class NotchLiveView final : public QWidget {
    Q_OBJECT

public:
    NotchLiveView(NotchController& controller, NotchLiveModel model,
                  std::function<void()> onToggleMute, std::function<void()> onToggleCamera,
                  std::function<void()> onExit, QWidget* parent = nullptr);
    ~NotchLiveView() override;

    [[nodiscard]] const NotchLiveModel& model() const { return m_model; }
    void setModel(const NotchLiveModel& model);

    // The parts as shown now (none where absent), for tests and assistive technologies.
    [[nodiscard]] QString elapsedText() const;
    [[nodiscard]] OvMonoLabel* overrunLabel() const;
    [[nodiscard]] OvSpeechIndicator* speechIndicator() const { return m_indicator; }
    [[nodiscard]] OvIconButton* muteButton() const { return m_mute; }
    [[nodiscard]] OvMonoLabel* scopeLabel() const;
    [[nodiscard]] OvIconButton* cameraButton() const;
    [[nodiscard]] OvPill* exitPill() const { return m_exit; }
    [[nodiscard]] int gapWidth() const;

private:
    // Brings the widgets to the model: the band keeps them all and hides those it has none of.
    void apply();
    void updateGap();

    NotchController& m_controller;
    NotchLiveModel m_model;
    std::function<void()> m_onToggleMute;
    std::function<void()> m_onToggleCamera;
    std::function<void()> m_onExit;

    QWidget* m_leading = nullptr;
    QWidget* m_trailing = nullptr;
    OvSpeechIndicator* m_indicator = nullptr;
    NotchLabel* m_elapsed = nullptr;
    OvMonoLabel* m_overrun = nullptr;
    OvIconButton* m_mute = nullptr;
    OvMonoLabel* m_scope = nullptr;
    OvIconButton* m_camera = nullptr;
    OvPill* m_exit = nullptr;
    QSpacerItem* m_gap = nullptr;
};

} // namespace orvel
