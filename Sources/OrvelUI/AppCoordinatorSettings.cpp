// The settings fan-out: the stored settings with the Focus filter laid over them, pushed into
// every consumer; the usage events for what the user changed; and the three watch loops.

#include "OrvelUI/AppCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/UserDefaults.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/AppCoordinatorPrivate.h"
#include "OrvelUI/LoginItem.h"

#include <QGuiApplication>

namespace orvel {

void AppCoordinator::applySettings() {
    reportSettingsChanges(m_settings->snapshot());

    const FocusFilterState filter = FocusFilterState::read(m_standardDefaults);
    const Settings effective = filter.applied(m_settings->snapshot());
    if (!(filter == m_activeFocusMask)) {
        m_activeFocusMask = filter;
        emit activeFocusMaskChanged();
    }

    m_calendarStore->setSelectedCalendarIDs(effective.selectedCalendarIDs);
    m_model->setFilter(effective.eventFilter());
    m_model->setStatusBarStyle(effective.statusBarStyle());
    m_model->setImminentThreshold(effective.imminentThreshold);
    m_model->setUpcomingLimit(effective.upcomingLimit);
    m_model->setPrefersNativeApp(effective.prefersNativeApp);
    m_model->setBrowserBundleIdentifier(effective.browserBundleIdentifier);
    m_alerts->applyPreferences(effective);
    notch().applySettings(effective);
    if (effective.menuBarSeparatorEnabled != notch().isMenuBarSeparatorEnabled()) {
        notch().setMenuBarSeparatorEnabled(effective.menuBarSeparatorEnabled);
    }
    systemStatusItem().setMetrics(effective.systemStatusItemMetrics);
    if (effective.systemStatusItemEnabled) {
        systemStatusItem().install();
    } else {
        systemStatusItem().remove();
    }
    // An override wins over the separator switch above: it comes after it.
    for (const auto& [id, isEnabled] : notch().moduleStates()) {
        const auto override = effective.moduleOverrides.constFind(id);
        if (override != effective.moduleOverrides.cend() && *override != isEnabled) {
            notch().setModuleEnabled(id, *override);
        }
    }
    if (effective.notchEnabled != notch().isEnabled()) {
        notch().setEnabled(effective.notchEnabled);
    }
    shortcuts().apply(effective.shortcuts);
    if (!m_lastUsageSetting || *m_lastUsageSetting != effective.sendsUsageStatistics) {
        if (m_onUsageSettingChanged) {
            m_onUsageSettingChanged(effective.sendsUsageStatistics);
        }
        m_lastUsageSetting = effective.sendsUsageStatistics;
    }
    automation().setRules(effective.automationRules);
    awakeTriggers().setTriggers(effective.awakeTriggers);
    qCInfo(lcApp).noquote()
        << QStringLiteral("uyanık tutma: %1 tetikleyici").arg(effective.awakeTriggers.size());
    applyLoginItem(effective.launchesAtLogin);
    // The application starts without a taskbar entry.
    if (effective.showsDockIcon != m_showsDockIcon.value_or(false)) {
        m_showsDockIcon = effective.showsDockIcon;
        if (m_setActivationPolicy) {
            m_setActivationPolicy(effective.showsDockIcon);
        }
    }
}

void AppCoordinator::applyLoginItem(bool launchesAtLogin) {
    const LoginItem::State state = LoginItem::state();
    if (state == LoginItem::State::enabled && !launchesAtLogin) {
        LoginItem::setEnabled(false);
    } else if (state != LoginItem::State::enabled && launchesAtLogin) {
        // Also while it waits for approval: asking again is how the user gets the prompt back.
        LoginItem::setEnabled(true);
    }
}

void AppCoordinator::reportSettingsChanges(const Settings& snapshot) {
    if (!m_lastReportedSettings) {
        m_lastReportedSettings = snapshot;
        return;
    }
    if (snapshot == *m_lastReportedSettings) {
        return;
    }
    const Settings previous = *std::exchange(m_lastReportedSettings, snapshot);

    for (auto entry = snapshot.moduleOverrides.cbegin(); entry != snapshot.moduleOverrides.cend();
         ++entry) {
        const auto old = previous.moduleOverrides.constFind(entry.key());
        if (old == previous.moduleOverrides.cend() || *old != entry.value()) {
            Usage::send(entry.value() ? UsageEvent::moduleEnabled : UsageEvent::moduleDisabled);
        }
    }
    if (snapshot.interfaceLanguage != previous.interfaceLanguage) {
        Usage::send(UsageEvent::languageChanged);
    }
    const bool alertChanged =
        snapshot.noticeLeadTime != previous.noticeLeadTime ||
        snapshot.takeoverEnabled != previous.takeoverEnabled ||
        snapshot.takeoverLeadTime != previous.takeoverLeadTime ||
        snapshot.escalationDelay != previous.escalationDelay ||
        snapshot.imminentThreshold != previous.imminentThreshold ||
        snapshot.overlayScrimOpacity != previous.overlayScrimOpacity ||
        snapshot.overlayArmingDelay != previous.overlayArmingDelay ||
        snapshot.overlayPrimaryScreenOnly != previous.overlayPrimaryScreenOnly ||
        snapshot.suppressesDuringScreenSharing != previous.suppressesDuringScreenSharing ||
        snapshot.suppressesDuringFocus != previous.suppressesDuringFocus ||
        snapshot.suppressesWhenScreenLocked != previous.suppressesWhenScreenLocked ||
        snapshot.suppressesDuringFullScreen != previous.suppressesDuringFullScreen;
    if (alertChanged) {
        Usage::send(UsageEvent::alertSettingChanged);
    }
    for (auto entry = snapshot.shortcuts.cbegin(); entry != snapshot.shortcuts.cend(); ++entry) {
        const auto old = previous.shortcuts.constFind(entry.key());
        if (old == previous.shortcuts.cend() || old->keyCode != entry->keyCode ||
            old->modifiers != entry->modifiers) {
            Usage::send(UsageEvent::shortcutAssigned);
        }
    }
    if (snapshot.automationRules.size() > previous.automationRules.size()) {
        Usage::send(UsageEvent::automationRuleAdded);
    }
    if (snapshot.awakeTriggers.size() > previous.awakeTriggers.size()) {
        Usage::send(UsageEvent::awakeTriggerAdded);
    }
}

void AppCoordinator::watchSettings() {
    QObject::disconnect(m_settingsWatch);
    // Each accepted write asks for one pass; writes made before the pass runs (also during
    // another pass) are applied by it together, never lost.
    m_settingsWatch = connect(m_settings.get(), &SettingsStore::changed, this, [this] {
        if (m_settingsPassQueued) {
            return;
        }
        m_settingsPassQueued = true;
        QPointer<AppCoordinator> self(this);
        m_scheduler.post([self] {
            if (!self || !self->m_settingsPassQueued) {
                return;
            }
            self->m_settingsPassQueued = false;
            if (!self->m_stopped) {
                self->applySettings();
            }
        });
    });
}

void AppCoordinator::watchFocusFilter() {
    QObject::disconnect(m_focusWatch);
    // Every write to the domain wakes the watch; only a changed filter leads to a pass.
    m_focusWatch = connect(&m_standardDefaults, &UserDefaults::valuesChanged, this, [this] {
        if (m_focusCheckQueued) {
            return;
        }
        m_focusCheckQueued = true;
        QPointer<AppCoordinator> self(this);
        m_scheduler.post([self] {
            if (!self || !self->m_focusCheckQueued) {
                return;
            }
            self->m_focusCheckQueued = false;
            if (self->m_stopped) {
                return;
            }
            if (!(FocusFilterState::read(self->m_standardDefaults) == self->m_activeFocusMask)) {
                self->applySettings();
            }
        });
    });
}

void AppCoordinator::watchAccessibilityTrust() {
    QObject::disconnect(m_trustWatch);
    auto check = [this] {
        const bool trusted = m_isAccessibilityTrusted();
        if (trusted && !m_lastAccessibilityTrust) {
            Usage::send(UsageEvent::accessibilityPermissionGranted);
        }
        m_lastAccessibilityTrust = trusted;
    };
    if (m_observeActivation) {
        m_trustWatch = m_observeActivation(this, check);
        return;
    }
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_trustWatch = connect(application, &QGuiApplication::applicationStateChanged, this,
                               [check](Qt::ApplicationState state) {
                                   if (state == Qt::ApplicationActive) {
                                       check();
                                   }
                               });
    }
}

} // namespace orvel
