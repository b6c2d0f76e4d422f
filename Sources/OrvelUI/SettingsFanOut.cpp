/*
 * Turns writes to the settings store and changes of the Focus filter into passes that hand the
 * filtered settings on. A signal merely queues work with the scheduler; the pass reads store and
 * filter afresh, so it needs no data from the signal. Usage events are worked out from the
 * unfiltered snapshot, while the consumers get the filtered one. `m_activeFocusMask` ties the
 * triggers together: a pass stores the filter it used, and the Focus watch compares against it.
 * Module switches and the login item can be held back from the passes and released later.
 */
#include "OrvelUI/SettingsFanOut.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelBase/UserDefaults.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/MenuBarText.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/AlertCoordinator.h"
#include "OrvelUI/LoginItem.h"
#include "OrvelUI/MeetingModel.h"
#include "SubsystemSeams/AutomationSeam.h"
#include "SubsystemSeams/KeepAwakeSeam.h"
#include "SubsystemSeams/NotchSeams.h"
#include "SubsystemSeams/ShortcutSeam.h"
#include "SubsystemSeams/SystemStatusItemSeam.h"

#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace orvel {

SettingsFanOut::SettingsFanOut(SettingsStore& settings, UserDefaults& standardDefaults,
                               Scheduler& scheduler, Consumers consumers, Environment environment,
                               QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_standardDefaults(standardDefaults)
    , m_scheduler(scheduler)
    , m_consumers(consumers)
    , m_environment(std::move(environment)) {
    assertInterfaceThread();
    // Filled in once here, because the trust check calls it without testing and calling an empty
    // std::function throws.
    if (!m_environment.isAccessibilityTrusted) {
        m_environment.isAccessibilityTrusted = [] { return true; };
    }
    // The baseline for the check on activation: trust that already exists now is not reported as
    // newly granted.
    m_lastAccessibilityTrust = m_environment.isAccessibilityTrusted();
}

SettingsFanOut::~SettingsFanOut() {
    assertInterfaceThread();
    QObject::disconnect(m_settingsWatch);
    QObject::disconnect(m_focusWatch);
    QObject::disconnect(m_trustWatch);
}

// Set this before the first pass. The switch value is recorded even without a callback, so one set
// later hears nothing until the value changes again.
void SettingsFanOut::setOnUsageSettingChanged(std::function<void(bool)> callback) {
    assertInterfaceThread();
    m_onUsageSettingChanged = std::move(callback);
}

void SettingsFanOut::apply() {
    assertInterfaceThread();
    // Compares the raw snapshot, before the filter is laid over it; otherwise a Focus filter
    // coming on would be reported as the user changing settings.
    reportChanges(m_settings.snapshot());

    const FocusFilterState filter = FocusFilterState::read(m_standardDefaults);
    const Settings effective = filter.applied(m_settings.snapshot());
    // The mask is stored before the signal, so a listener that calls `activeFocusMask()` gets the
    // new filter. The consumers still hold the previous settings at that moment.
    if (!(filter == m_activeFocusMask)) {
        m_activeFocusMask = filter;
        emit activeFocusMaskChanged();
    }
    applyToConsumers(effective);
    if (!m_modulesDeferred) {
        applyLoginItem(effective.launchesAtLogin);
    }
    applyTaskbarEntry(effective.showsDockIcon);
}

void SettingsFanOut::deferModuleSettings() {
    assertInterfaceThread();
    m_modulesDeferred = true;
}

void SettingsFanOut::applyDeferredModuleSettings() {
    assertInterfaceThread();
    // The exchange clears the flag even when the watch has stopped, and makes a second call return
    // here.
    if (!std::exchange(m_modulesDeferred, false) || m_stopped) {
        return;
    }
    // Uses the filter of the last pass rather than reading it again, so the modules match what the
    // other consumers were given. Before a first pass that mask is the unrestricted one.
    const Settings effective = m_activeFocusMask.applied(m_settings.snapshot());
    applyToModules(effective);
    applyLoginItem(effective.launchesAtLogin);
}

void SettingsFanOut::applyToConsumers(const Settings& effective) {
    const Consumers& to = m_consumers;
    to.calendarStore.setSelectedCalendarIDs(effective.selectedCalendarIDs);
    // Whole days; an imported value outside any sensible range reads one day to a year.
    to.calendarStore.setLookAhead(
        TimeInterval(std::clamp<std::int64_t>(effective.lookAheadDays, 1, 366)) * 86'400);
    to.model.setFilter(effective.eventFilter());
    to.model.setStatusBarStyle(effective.statusBarStyle());
    to.model.setImminentThreshold(effective.imminentThreshold);
    to.model.setUpcomingLimit(effective.upcomingLimit);
    to.model.setPrefersNativeApp(effective.prefersNativeApp);
    to.model.setBrowserBundleIdentifier(effective.browserBundleIdentifier);
    to.alerts.applyPreferences(effective);
    to.notch.host->applySettings(effective);
    if (!m_modulesDeferred) {
        applyToModules(effective);
    }
    // Comes after the settings and the module switches, so a host that is switched on here already
    // has its settings. The comparison keeps passes that change nothing from switching it again.
    if (effective.notchEnabled != to.notch.host->isEnabled()) {
        to.notch.host->setEnabled(effective.notchEnabled);
    }
    to.shortcuts.apply(effective.shortcuts);
    applyUsageSwitch(effective.sendsUsageStatistics);
    to.automation.setRules(effective.automationRules);
    to.keepAwake.setTriggers(effective.awakeTriggers);
    qCInfo(lcApp).noquote()
        << QStringLiteral("uyanık tutma: %1 tetikleyici").arg(effective.awakeTriggers.size());
}

void SettingsFanOut::applyToModules(const Settings& effective) {
    const Consumers& to = m_consumers;
    // The menu-bar hooks are optional; without them the separator setting has no effect. The
    // setter runs only when the state differs.
    if (const std::optional<NotchMenuBarHooks>& menuBar = to.notch.hooks.menuBar;
        menuBar && effective.menuBarSeparatorEnabled != menuBar->isSeparatorEnabled()) {
        menuBar->setSeparatorEnabled(effective.menuBarSeparatorEnabled);
    }
    // Handed over before the install, so the item does not appear with the previous metrics.
    to.systemStatusItem.setMetrics(effective.systemStatusItemMetrics);
    // Nothing here remembers the last state: each pass that reaches this calls install or remove
    // again, so both must put up with repeated calls.
    if (effective.systemStatusItemEnabled) {
        to.systemStatusItem.install();
    } else {
        to.systemStatusItem.remove();
    }
    // An override wins over the separator switch above: it comes after it.
    for (const auto& [id, isEnabled] : to.notch.registry->moduleStates()) {
        // A module without an override keeps its present state, so deleting an override does not
        // switch the module back. An override for an id the registry does not list is ignored.
        const auto override = effective.moduleOverrides.constFind(id);
        if (override != effective.moduleOverrides.cend() && *override != isEnabled) {
            to.notch.registry->setModuleEnabled(id, *override);
        }
    }
}

void SettingsFanOut::applyUsageSwitch(bool sendsUsageStatistics) {
    // An empty optional means no pass has run yet, so the first value goes through whether it is
    // true or false.
    if (m_lastUsageSetting && *m_lastUsageSetting == sendsUsageStatistics) {
        return;
    }
    if (m_onUsageSettingChanged) {
        m_onUsageSettingChanged(sendsUsageStatistics);
    }
    m_lastUsageSetting = sendsUsageStatistics;
}

void SettingsFanOut::applyLoginItem(bool launchesAtLogin) {
    // Asked for on each call instead of remembered, so the decision rests on the item's present
    // state and not on what was last requested.
    const LoginItem::State state = LoginItem::state();
    if (state == LoginItem::State::enabled && !launchesAtLogin) {
        LoginItem::setEnabled(false);
    } else if (state != LoginItem::State::enabled && launchesAtLogin) {
        // Also while it waits for approval: asking again is how the user gets the prompt back.
        LoginItem::setEnabled(true);
    }
}

void SettingsFanOut::applyTaskbarEntry(bool showsDockIcon) {
    // The application starts without a taskbar entry.
    if (showsDockIcon == m_showsDockIcon.value_or(false)) {
        return;
    }
    m_showsDockIcon = showsDockIcon;
    if (m_environment.setActivationPolicy) {
        m_environment.setActivationPolicy(showsDockIcon);
    }
}

void SettingsFanOut::reportChanges(const Settings& snapshot) {
    // The first snapshot is just the baseline; without this, settings stored in earlier runs would
    // be reported as fresh changes at launch.
    if (!m_lastReportedSettings) {
        m_lastReportedSettings = snapshot;
        return;
    }
    if (snapshot == *m_lastReportedSettings) {
        return;
    }
    // Takes the old snapshot out and stores the new one in one step, so the next pass compares
    // with this one.
    const Settings previous = *std::exchange(m_lastReportedSettings, snapshot);

    // Reports overrides that are new or have flipped. From {a: true} to {a: false, b: true} it
    // sends one disabled and one enabled event; an override that was removed sends nothing.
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
    // These fields share one event: changing three of them before a pass still sends a single
    // `alertSettingChanged`.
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
    // Sends one event per action whose key or modifiers are new or different; clearing a shortcut
    // sends none.
    for (auto entry = snapshot.shortcuts.cbegin(); entry != snapshot.shortcuts.cend(); ++entry) {
        const auto old = previous.shortcuts.constFind(entry.key());
        if (old == previous.shortcuts.cend() || old->keyCode != entry->keyCode ||
            old->modifiers != entry->modifiers) {
            Usage::send(UsageEvent::shortcutAssigned);
        }
    }
    // Compares sizes, so editing a rule or swapping one for another goes unreported, and going
    // from 1 rule to 4 sends one event. The awake triggers below work the same way.
    if (snapshot.automationRules.size() > previous.automationRules.size()) {
        Usage::send(UsageEvent::automationRuleAdded);
    }
    if (snapshot.awakeTriggers.size() > previous.awakeTriggers.size()) {
        Usage::send(UsageEvent::awakeTriggerAdded);
    }
}

// Runs no pass itself; the caller applies the settings once on its own. Calling it again is
// harmless, since each watch drops its old connection first, but after `stopWatching` it does
// nothing.
void SettingsFanOut::startWatching() {
    assertInterfaceThread();
    if (m_stopped) {
        return;
    }
    watchSettings();
    watchFocusFilter();
    watchAccessibilityTrust();
}

void SettingsFanOut::stopWatching() {
    assertInterfaceThread();
    // Checked by queued passes and by the deferred module pass. A direct call of `apply` does not
    // look at it and still runs.
    m_stopped = true;
    QObject::disconnect(m_settingsWatch);
    QObject::disconnect(m_focusWatch);
    QObject::disconnect(m_trustWatch);
}

// Takes member pointers so that both watches share this logic with a flag of their own. With three
// writes in a row, the first sets the flag and posts, the other two return early, and the one pass
// reads the result of all three.
void SettingsFanOut::queuePass(bool SettingsFanOut::*queued, void (SettingsFanOut::*pass)()) {
    if (this->*queued) {
        return;
    }
    this->*queued = true;
    // The scheduler outlives this object, so a posted task can run after its destruction; the
    // guarded pointer turns that into a no-op.
    QPointer<SettingsFanOut> self(this);
    m_scheduler.post([self, queued, pass] {
        if (!self) {
            return;
        }
        // Cleared before the pass runs: a write made during the pass then queues another one.
        // Clearing it afterwards would lose that write.
        self->*queued = false;
        if (!self->m_stopped) {
            (self.data()->*pass)();
        }
    });
}

void SettingsFanOut::watchSettings() {
    // Prevents a second connection when watching is started twice; on the first call the handle is
    // empty and this does nothing.
    QObject::disconnect(m_settingsWatch);
    // Each accepted write asks for one pass; writes made before the pass runs (also during
    // another pass) are applied by it together, never lost.
    m_settingsWatch = connect(&m_settings, &SettingsStore::changed, this, [this] {
        queuePass(&SettingsFanOut::m_settingsPassQueued, &SettingsFanOut::apply);
    });
}

void SettingsFanOut::watchFocusFilter() {
    QObject::disconnect(m_focusWatch);
    // Every write to the domain wakes the watch; only a changed filter leads to a pass.
    m_focusWatch = connect(&m_standardDefaults, &UserDefaults::valuesChanged, this, [this] {
        queuePass(&SettingsFanOut::m_focusCheckQueued, &SettingsFanOut::applyIfFocusFilterChanged);
    });
}

void SettingsFanOut::applyIfFocusFilterChanged() {
    // Compares with the filter the last pass used, so if a settings pass has already picked up the
    // new filter, this check ends without a second pass.
    if (!(FocusFilterState::read(m_standardDefaults) == m_activeFocusMask)) {
        apply();
    }
}

void SettingsFanOut::watchAccessibilityTrust() {
    QObject::disconnect(m_trustWatch);
    // Acts on the step from untrusted to trusted. Staying trusted sends nothing, while losing
    // trust is recorded, so a later grant is reported again.
    auto check = [this] {
        const bool trusted = m_environment.isAccessibilityTrusted();
        if (trusted && !m_lastAccessibilityTrust) {
            Usage::send(UsageEvent::accessibilityPermissionGranted);
        }
        m_lastAccessibilityTrust = trusted;
    };
    // A supplied observer replaces the Qt signal below, so one activation does not run the check
    // twice.
    if (m_environment.observeActivation) {
        m_trustWatch = m_environment.observeActivation(this, check);
        return;
    }
    // The cast gives null when there is no application object or it is not a GUI one; trust is
    // then not watched.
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
