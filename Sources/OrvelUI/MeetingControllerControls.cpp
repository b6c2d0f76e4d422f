#include "OrvelUI/MeetingControllerControls.h"

#include "MeetingControl/MeetingController.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/MeetingModel.h"

#include <QPointer>

namespace orvel {

OverlayReadiness meetingReadiness(const MeetingControlState& state, bool isReading,
                                  bool cameraInUse) {
    OverlayReadiness readiness = OverlayReadiness::unknown();
    if (state.muteState != MuteState::unknown) {
        readiness.microphone = state.muteState == MuteState::unmuted;
    }
    // Until the devices are read the output holds its initial value, which nobody read; a mute
    // the user set is known all the same.
    if (state.devicesRead) {
        readiness.audio = state.isOutputAudible;
    } else {
        readiness.isReading = isReading;
    }
    readiness.camera = cameraInUse;
    return readiness;
}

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
                                      [target] { target->meetingChanged(); });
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
    // Each show ends up showing the devices as they are at that moment, not as a reading the
    // notch took a few seconds before found them; it shows that one meanwhile. The new demand is
    // taken before the last one goes, so a takeover that follows another keeps the loop going.
    m_takeoverDemand = m_controller->demand(MeetingControlNeed::devicesFromNow);
    return currentReadiness();
}

void MeetingControllerControls::takeoverClosed() {
    m_takeoverDemand.reset();
}

void MeetingControllerControls::setOnReadinessChanged(
    std::function<void(const OverlayReadiness&)> onReadinessChanged) {
    m_onReadinessChanged = std::move(onReadinessChanged);
}

OverlayReadiness MeetingControllerControls::currentReadiness() const {
    return meetingReadiness(m_controller->state(), m_controller->isReading(), m_cameraInUse);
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
