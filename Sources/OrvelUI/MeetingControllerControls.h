#pragma once

#include "OverlayKit/OverlayContent.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class MeetingController;
class MeetingModel;
class SettingsStore;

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

    // The takeover's readiness rows as the takeover opens, without waiting: the microphone is
    // ready unless muted (unknown while nobody can tell), the sound while the output can be
    // heard, the camera while it is in use. They show the last reading of the desktop (being
    // read, before the first) and a fresh reading starts; what it finds, and every later change
    // of the controller's state, goes to the readiness handler.
    [[nodiscard]] OverlayReadiness readiness(bool cameraInUse);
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
};

} // namespace orvel
