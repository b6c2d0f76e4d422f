#pragma once

#include "MeetingLinks/MeetingProvider.h"
#include "OrvelUI/Notch/NotchLiveView.h"
#include "SubsystemSeams/NotchSeams.h"

#include <QMetaObject>

#include <memory>

namespace orvel {

class MeetingController;
class SettingsStore;

// The meeting controller as the app coordinator reaches it: the takeover's readiness row asks it
// for the microphone and the output (refreshed for the service of the model's meeting, so a
// Zoom meeting muted by its own shortcut keeps the state the controller recorded), and the tab
// diagnostic for the browser. Keeps the controller's browser equal to the user's setting.
class MeetingControllerControls final : public MeetingControls {
public:
    MeetingControllerControls(std::shared_ptr<MeetingController> controller, MeetingModel& model,
                              SettingsStore& settings);
    ~MeetingControllerControls() override;
    MeetingControllerControls(const MeetingControllerControls&) = delete;
    MeetingControllerControls& operator=(const MeetingControllerControls&) = delete;

    [[nodiscard]] std::optional<bool> isMicrophoneMuted() const override;
    [[nodiscard]] std::optional<bool> isOutputAudible() const override;
    [[nodiscard]] std::optional<QString> defaultBrowserBundleIdentifier() const override;
    [[nodiscard]] bool canScriptBrowser(const QString& bundleIdentifier) const override;
    [[nodiscard]] std::function<std::optional<QUrl>(const QString& bundleIdentifier)>
    frontmostTabReader() const override;

    [[nodiscard]] const std::shared_ptr<MeetingController>& controller() const {
        return m_controller;
    }

private:
    // The service of the meeting the model follows; unknown without one.
    [[nodiscard]] MeetingProvider currentProvider() const;

    std::shared_ptr<MeetingController> m_controller;
    MeetingModel& m_model;
    QMetaObject::Connection m_settingsWatch;
};

// What the notch's live band needs to enable and label its controls for a meeting of
// `provider`, read from the controller as it stands (the microphone as last refreshed).
[[nodiscard]] NotchLiveEnvironment notchLiveEnvironment(const MeetingController& controller,
                                                        MeetingProvider provider);

} // namespace orvel
