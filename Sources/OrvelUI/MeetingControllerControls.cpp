#include "OrvelUI/MeetingControllerControls.h"

#include "MeetingControl/MeetingController.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/AlertCoordinatorOverlay.h"
#include "OrvelUI/MeetingModel.h"

#include <QPointer>

namespace orvel {

MeetingControllerControls::MeetingControllerControls(std::shared_ptr<MeetingController> controller,
                                                     MeetingModel& model, SettingsStore& settings)
    : m_controller(std::move(controller)) {
    MeetingController* target = m_controller.get();
    m_controller->setMeetingLinks([model = QPointer(&model)] {
        if (!model || !model->nextMeeting()) {
            return QList<DetectedLink>();
        }
        return model->links(*model->nextMeeting());
    });
    m_meetingWatch = QObject::connect(&model, &MeetingModel::nextMeetingChanged, target,
                                      [target] { target->reassess(); });
    m_controller->setBrowserBundleIdentifier(settings.snapshot().browserBundleIdentifier);
    SettingsStore* store = &settings;
    m_settingsWatch = QObject::connect(store, &SettingsStore::changed, target, [target, store] {
        target->setBrowserBundleIdentifier(store->snapshot().browserBundleIdentifier);
    });
}

MeetingControllerControls::~MeetingControllerControls() {
    QObject::disconnect(m_settingsWatch);
    QObject::disconnect(m_meetingWatch);
}

OverlayReadiness MeetingControllerControls::readiness(bool cameraInUse) const {
    // The takeover opens once per meeting and shows the devices as they are at that moment, not
    // as the last reading of the notch's refresh found them.
    m_controller->refreshNow();
    const MeetingControlState& state = m_controller->state();
    std::optional<bool> muted;
    if (state.muteState != MuteState::unknown) {
        muted = state.muteState == MuteState::muted;
    }
    return takeoverReadiness(muted, state.isOutputAudible, cameraInUse);
}

std::optional<QString> MeetingControllerControls::defaultBrowserBundleIdentifier() const {
    return m_controller->environment(MeetingProvider::unknown).browserBundleIdentifier;
}

bool MeetingControllerControls::canScriptBrowser(const QString& bundleIdentifier) const {
    return browserScriptFamily(bundleIdentifier).has_value();
}

std::function<std::optional<QUrl>(const QString&)>
MeetingControllerControls::frontmostTabReader() const {
    return [effects = m_controller->effects()](const QString& bundleIdentifier) {
        return effects->frontmostTabURL(bundleIdentifier);
    };
}

} // namespace orvel
