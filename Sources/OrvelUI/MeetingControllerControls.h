#pragma once

#include "MeetingControl/MeetingController.h"
#include "OverlayKit/OverlayContent.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class MeetingModel;
class SettingsStore;

// The readiness the meeting controller's state gives, the one every surface that shows it draws
// (the notch's meeting tab, the takeover's rows): the microphone is ready unless muted, unknown
// while nobody can tell; the sound while the output can be heard, unknown until the devices have
// been read at all (`isReading`, the controller's, then says that they are being read); the
// camera while one is in use.
[[nodiscard]] OverlayReadiness meetingReadiness(const MeetingControlState& state, bool isReading,
                                                bool cameraInUse);

// The one meeting controller as the composition root wires it. Its meeting is the meeting
// model's next meeting (the links the model finds for it, read each time the controller looks)
// and its browser the user's setting, both kept up to date here. The takeover's readiness rows
// and the browser-tab diagnostic read it through this class; the notch draws the controller's
// state itself.
class MeetingControllerControls final {
public:
    MeetingControllerControls(std::shared_ptr<MeetingController> controller, MeetingModel& model,
                              SettingsStore& settings);
    ~MeetingControllerControls();
    MeetingControllerControls(const MeetingControllerControls&) = delete;
    MeetingControllerControls& operator=(const MeetingControllerControls&) = delete;

    // The takeover's readiness rows as a takeover opens, without waiting (meetingReadiness of
    // the controller's state). The takeover holds a demand from then until takeoverClosed(),
    // taken afresh at each show: it shows the last reading of the desktop (being read, before
    // the first) while a fresh one is read; what that finds, and every later change of the
    // controller's state, goes to the readiness handler.
    [[nodiscard]] OverlayReadiness readiness(bool cameraInUse);
    // No takeover shows any more: its demand is let go.
    void takeoverClosed();
    // Receives the takeover's readiness each time the controller's state changes, with the
    // camera as the last `readiness` call was given it.
    void setOnReadinessChanged(std::function<void(const OverlayReadiness&)> onReadinessChanged);
    // The browser meetings open in: the user's, else the desktop's default.
    [[nodiscard]] std::optional<QString> defaultBrowserBundleIdentifier() const;
    // Whether the browser's front tab can be read.
    [[nodiscard]] bool canScriptBrowser(const QString& bundleIdentifier) const;
    // Reads the address of a browser's front tab. The read blocks on the browser, so it is
    // made to run on any thread and keeps only the controller's effects alive.
    [[nodiscard]] std::function<std::optional<QUrl>(const QString& bundleIdentifier)>
    frontmostTabReader() const;

    [[nodiscard]] const std::shared_ptr<MeetingController>& controller() const {
        return m_controller;
    }

private:
    [[nodiscard]] OverlayReadiness currentReadiness() const;

    std::shared_ptr<MeetingController> m_controller;
    QMetaObject::Connection m_settingsWatch;
    QMetaObject::Connection m_meetingWatch;
    QMetaObject::Connection m_stateWatch;
    std::function<void(const OverlayReadiness&)> m_onReadinessChanged;
    bool m_cameraInUse = false;
    std::unique_ptr<MeetingController::Demand> m_takeoverDemand;
};

} // namespace orvel
