#include "OrvelUI/MeetingControllerControls.h"

#include "MeetingControl/MeetingController.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/MeetingModel.h"

namespace orvel {

MeetingControllerControls::MeetingControllerControls(std::shared_ptr<MeetingController> controller,
                                                     MeetingModel& model, SettingsStore& settings)
    : m_controller(std::move(controller))
    , m_model(model) {
    m_controller->setBrowserBundleIdentifier(settings.snapshot().browserBundleIdentifier);
    MeetingController* target = m_controller.get();
    SettingsStore* store = &settings;
    m_settingsWatch = QObject::connect(store, &SettingsStore::changed, target, [target, store] {
        target->setBrowserBundleIdentifier(store->snapshot().browserBundleIdentifier);
    });
}

MeetingControllerControls::~MeetingControllerControls() {
    QObject::disconnect(m_settingsWatch);
}

MeetingProvider MeetingControllerControls::currentProvider() const {
    const std::optional<MeetingEvent>& meeting = m_model.nextMeeting();
    if (!meeting) {
        return MeetingProvider::unknown;
    }
    const QList<DetectedLink> links = m_model.links(*meeting);
    return links.isEmpty() ? MeetingProvider::unknown : links.first().provider;
}

std::optional<bool> MeetingControllerControls::isMicrophoneMuted() const {
    m_controller->refresh(currentProvider());
    switch (m_controller->muteState()) {
    case MuteState::muted:
        return true;
    case MuteState::unmuted:
        return false;
    case MuteState::unknown:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> MeetingControllerControls::isOutputAudible() const {
    m_controller->refresh(currentProvider());
    return m_controller->isOutputAudible();
}

std::optional<QString> MeetingControllerControls::defaultBrowserBundleIdentifier() const {
    return m_controller->environment(MeetingProvider::unknown).browserBundleIdentifier;
}

bool MeetingControllerControls::canScriptBrowser(const QString& bundleIdentifier) const {
    return browserScriptFamily(bundleIdentifier).has_value();
}

std::function<std::optional<QUrl>(const QString&)>
MeetingControllerControls::frontmostTabReader() const {
    return m_controller->effects().frontmostTabURL;
}

NotchLiveEnvironment notchLiveEnvironment(const MeetingController& controller,
                                          MeetingProvider provider) {
    const MeetingControlEnvironment environment = controller.environment(provider);
    NotchLiveEnvironment live;
    live.isAccessibilityTrusted = environment.isAccessibilityTrusted;
    live.isNativeAppRunning = environment.isNativeAppRunning;
    live.browserTakesCameraKeystroke = environment.browserBundleIdentifier &&
                                       browserScriptFamily(*environment.browserBundleIdentifier);
    switch (controller.muteState()) {
    case MuteState::muted:
        live.isMicrophoneMuted = true;
        break;
    case MuteState::unmuted:
        live.isMicrophoneMuted = false;
        break;
    case MuteState::unknown:
        break;
    }
    return live;
}

} // namespace orvel
