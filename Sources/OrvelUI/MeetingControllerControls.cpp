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
    m_stateWatch = QObject::connect(target, &MeetingController::stateChanged, target, [this] {
        if (m_onReadinessChanged) {
            m_onReadinessChanged(currentReadiness());
        }
    });
}

MeetingControllerControls::~MeetingControllerControls() {
    QObject::disconnect(m_settingsWatch);
    QObject::disconnect(m_meetingWatch);
    QObject::disconnect(m_stateWatch);
}

OverlayReadiness MeetingControllerControls::readiness(bool cameraInUse) {
    m_cameraInUse = cameraInUse;
    // The takeover opens once per meeting and ends up showing the devices as they are at that
    // moment, not as the last reading of the notch's refresh found them; it shows that one
    // meanwhile. The state the renewal publishes at once reaches the handler too.
    m_controller->renewReading();
    return currentReadiness();
}

void MeetingControllerControls::setOnReadinessChanged(
    std::function<void(const OverlayReadiness&)> onReadinessChanged) {
    m_onReadinessChanged = std::move(onReadinessChanged);
}

OverlayReadiness MeetingControllerControls::currentReadiness() const {
    const MeetingControlState& state = m_controller->state();
    std::optional<bool> muted;
    if (state.muteState != MuteState::unknown) {
        muted = state.muteState == MuteState::muted;
    }
    if (!state.devicesRead) {
        // Nobody has read the output yet; a mute the user set is known all the same.
        OverlayReadiness readiness = takeoverReadiness(muted, std::nullopt, m_cameraInUse);
        readiness.isReading = m_controller->isReading();
        return readiness;
    }
    return takeoverReadiness(muted, state.isOutputAudible, m_cameraInUse);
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
