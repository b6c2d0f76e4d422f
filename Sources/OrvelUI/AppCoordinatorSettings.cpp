// The settings' way into the running application: the fan-out that pushes every setting into its
// consumers (and, when asked, holds the notch modules' switches back until the notch starts), the
// interface language and the first application of every setting.

#include "OrvelUI/AppCoordinator.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/SettingsFanOut.h"

namespace orvel {

void AppCoordinator::createSettingsFanOut(Environment& environment) {
    SettingsFanOut::Consumers consumers{
        *m_calendarStore,    *m_model,     *m_alerts,     m_notch,
        *m_systemStatusItem, *m_shortcuts, *m_automation, *m_awakeTriggers};
    SettingsFanOut::Environment fanOutEnvironment{std::move(environment.isAccessibilityTrusted),
                                                  std::move(environment.observeActivation),
                                                  std::move(environment.setActivationPolicy)};
    m_fanOut = std::make_unique<SettingsFanOut>(*m_settings, m_standardDefaults, m_scheduler,
                                                consumers, std::move(fanOutEnvironment));
    connect(m_fanOut.get(), &SettingsFanOut::activeFocusMaskChanged, this,
            &AppCoordinator::activeFocusMaskChanged);
    if (environment.defersModuleSettings) {
        m_fanOut->deferModuleSettings();
    }
}

void AppCoordinator::applyInterfaceLanguage() {
    // The language takes effect at the next launch.
    apply(m_settings->snapshot().interfaceLanguage, m_standardDefaults);
}

void AppCoordinator::applyInitialSettings() {
    // Every setting once; changes are watched only from start() on.
    m_fanOut->apply();
}

const FocusFilterState& AppCoordinator::activeFocusMask() const {
    return m_fanOut->activeFocusMask();
}

void AppCoordinator::setOnUsageSettingChanged(std::function<void(bool)> callback) {
    assertInterfaceThread();
    m_fanOut->setOnUsageSettingChanged(std::move(callback));
}

} // namespace orvel
