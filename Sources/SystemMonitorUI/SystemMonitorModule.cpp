/*
 * Connects the shared metrics store to the notch: it holds the store's subscriptions while the
 * summary or the dashboard needs them, creates the views, and turns breached rules into one alert
 * at a time. While the module is active each new snapshot goes through evaluateAlerts(), and the
 * first alert raised becomes both the current alert and the pending event. checkAlertVisibility()
 * then waits for a free band, marks the alert as shown and starts the timer that clears it. The
 * firedAt time in the rule's state follows along: set when the alert is shown, put back when it
 * goes unseen.
 */
#include "SystemMonitorUI/SystemMonitorModule.h"

#include "NotchKit/NotchController.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "SystemMetrics/MetricFormat.h"
#include "SystemMetrics/SystemMetricsStore.h"
#include "SystemMonitorUI/MetricViews.h"
#include "SystemMonitorUI/SystemDashboardView.h"
#include "SystemMonitorUI/SystemSummaryCard.h"

namespace orvel {

namespace {
QString rawText(MetricID metric) {
    const std::string_view raw = toRaw(metric);
    // The length is passed along because a string_view need not end in a terminator.
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}
} // namespace

// The scheduler is kept by reference and must outlive the module; the store is shared. The display
// name is localized once, here.
SystemMonitorModule::SystemMonitorModule(std::shared_ptr<SystemMetricsStore> store,
                                         Scheduler& scheduler, QObject* parent)
    : NotchModule(true, parent)
    , m_store(std::move(store))
    , m_scheduler(scheduler)
    , m_displayName(localized("SystemMonitorUI", QStringLiteral("Sistem"))) {
    assertInterfaceThread();
    // The tile's figures follow the store whether or not the module runs.
    m_lastToolMeta = toolMeta();
    m_metaWatch = connect(m_store.get(), &SystemMetricsStore::snapshotChanged, this, [this] {
        const QString meta = toolMeta();
        // Compares the finished text, so a change too small to alter the formatted figures
        // notifies nobody.
        if (meta != m_lastToolMeta) {
            m_lastToolMeta = meta;
            notifyChanged();
        }
    });
}

SystemMonitorModule::~SystemMonitorModule() {
    assertInterfaceThread();
    // Signals and timers are cut before the subscriptions are released, so nothing the release
    // sets off can call back into a module being destroyed.
    disconnect(m_focusWatch);
    disconnect(m_metaWatch);
    disconnect(m_alertWatch);
    m_eventClearTask.cancel();
    m_bandRecheck.cancel();
    // Demand outlives no module: the shared store would otherwise sample for nobody.
    endSummary();
    endDetail();
}

QString SystemMonitorModule::id() const {
    return QString::fromLatin1(moduleID);
}

void SystemMonitorModule::activate() {
    assertInterfaceThread();
    // Starts the store but subscribes to nothing: demand comes only from beginSummary() and
    // beginDetail().
    m_store->start();
    watchForAlerts();
}

void SystemMonitorModule::deactivate() {
    assertInterfaceThread();
    disconnect(m_alertWatch);
    // The empty connection doubles as the flag that snapshotChanged() tests.
    m_alertWatch = {};
    endSummary();
    endDetail();
    withdrawAlert();
}

void SystemMonitorModule::watchForAlerts() {
    // Dropping the previous connection first keeps a second activate() from evaluating each
    // snapshot twice.
    disconnect(m_alertWatch);
    // The store signals after it has stored the new snapshot, so each pass sees it.
    m_alertWatch = connect(m_store.get(), &SystemMetricsStore::snapshotChanged, this,
                           &SystemMonitorModule::snapshotChanged);
}

void SystemMonitorModule::snapshotChanged() {
    // Without a live watch the module is inactive, and a pass that still arrives must not raise an
    // alert.
    if (!m_alertWatch) {
        return;
    }
    evaluateAlerts();
}

void SystemMonitorModule::evaluateAlerts() {
    assertInterfaceThread();
    // An empty list stands for the default rules, not for no alerts.
    const QList<MetricAlertRule>& rules =
        m_alertRules.isEmpty() ? MetricAlertRule::defaults() : m_alertRules;
    const TimeInterval now = m_scheduler.monotonicNow();
    // Nobody sampled in between (the notch was calm and the status item off, or the module
    // was off): a breach seen before the pause is not known to have lasted through it, so a
    // single high sample afterwards must not count as a long one.
    if (m_lastEvaluation && now - *m_lastEvaluation > maximumEvaluationGap) {
        // Only the start of the breach is forgotten. firedAt and the recovered mark stay, so a gap
        // in sampling does not end a quiet period.
        for (AlertState::Entry& entry : m_alertState.entries) {
            entry.breachStarted.reset();
        }
    }
    m_lastEvaluation = now;
    // Copied before evaluate(), which receives the state by reference and may change it.
    // showAlert() needs the earlier firedAt to put back if the alert is never seen.
    const AlertState before = m_alertState;
    const QList<MetricAlert> alerts = evaluate(rules, m_store->snapshot(), m_alertState, now);
    // The callback receives each alert of the pass, while the notch shows just the first.
    for (const MetricAlert& alert : alerts) {
        if (m_onAlert) {
            m_onAlert(alert);
        }
    }
    if (!alerts.isEmpty()) {
        const MetricAlert& first = alerts.first();
        showAlert(first, before.entries.value(first.id).firedAt);
        return;
    }
    // An alert still waiting behind a higher band would report a load that has passed.
    if (m_currentAlert && !m_alertShown) {
        // Withdrawn when its rule has recovered or has no state any more. An alert already on
        // display does not come here; its timer ends it.
        const auto entry = m_alertState.entries.constFind(m_currentAlert->id);
        if (entry == m_alertState.entries.constEnd() || entry->recovered) {
            withdrawAlert();
        }
    }
}

void SystemMonitorModule::setBandAvailability(std::function<bool()> isBandFree) {
    assertInterfaceThread();
    m_isBandFree = std::move(isBandFree);
    // An alert may be waiting for the old check, so the new one is asked at once instead of at the
    // next recheck.
    checkAlertVisibility();
}

void SystemMonitorModule::showAlert(const MetricAlert& alert,
                                    std::optional<TimeInterval> previousFiredAt) {
    // Has to come before the fields below are overwritten: it needs the outgoing alert's id and
    // its stored firedAt.
    if (m_currentAlert && !m_alertShown) {
        restoreQuietPeriod(); // replaced before anyone saw it
    }
    // Otherwise the timer of the previous alert would clear the new one too early.
    m_eventClearTask.cancel();
    m_bandRecheck.cancel();
    m_alertShown = false;
    m_alertAskedWhileTaken = false;
    m_alertPreviousFiredAt = previousFiredAt;
    // Set before the event is presented, since the event's name and eventView() both read the
    // current alert.
    setCurrentAlert(alert);
    presentAlertEvent();
    checkAlertVisibility();
}

void SystemMonitorModule::presentAlertEvent() {
    if (!m_currentAlert) {
        return;
    }
    // The name is built from the metric, not from the alert's id, so two alerts on one metric
    // share it.
    setPendingEvent(
        NotchEvent{QStringLiteral("systemmonitor.alert.") + rawText(m_currentAlert->metric),
                   NotchPriority::system, alertDuration});
}

void SystemMonitorModule::checkAlertVisibility() {
    assertInterfaceThread();
    // An alert already shown is left alone; going on would restart its timer and move its quiet
    // period.
    if (!m_currentAlert || m_alertShown) {
        return;
    }
    // The scheduled callbacks hold this guarded pointer and do nothing once the module is gone.
    QPointer<SystemMonitorModule> self(this);
    // Without a check installed the band counts as free.
    if (m_isBandFree && !m_isBandFree()) {
        m_alertAskedWhileTaken = true;
        // One recheck is enough: calls that arrive while it is pending do not add further timers.
        if (!m_bandRecheck.isPending()) {
            m_bandRecheck = m_scheduler.schedule(bandRecheckInterval, 0.2, [self] {
                if (self) {
                    self->checkAlertVisibility();
                }
            });
        }
        return;
    }
    m_bandRecheck.cancel();
    if (m_alertAskedWhileTaken) {
        // The notch may have let the earlier request lapse behind the other band: ask anew.
        m_alertAskedWhileTaken = false;
        setPendingEvent(std::nullopt);
        presentAlertEvent();
    }
    m_alertShown = true;
    // The rule's quiet period runs from the moment the alert could be seen.
    const auto entry = m_alertState.entries.find(m_currentAlert->id);
    if (entry != m_alertState.entries.end()) {
        entry->firedAt = m_scheduler.monotonicNow();
    }
    // The time counts from here, not from the moment the alert was raised, so waiting for the band
    // does not shorten the display.
    m_eventClearTask = m_scheduler.schedule(alertDuration, 0.2, [self] {
        if (self) {
            self->m_alertShown = false;
            self->setPendingEvent(std::nullopt);
            self->setCurrentAlert(std::nullopt);
        }
    });
}

// Undoes the firing of an alert nobody saw. If the rule last fired at 100 and a new alert raised
// at 500 is withdrawn while waiting, firedAt returns to 100 and the quiet period is not spent on
// it.
void SystemMonitorModule::restoreQuietPeriod() {
    if (!m_currentAlert) {
        return;
    }
    const auto entry = m_alertState.entries.find(m_currentAlert->id);
    if (entry != m_alertState.entries.end()) {
        entry->firedAt = m_alertPreviousFiredAt;
    }
}

void SystemMonitorModule::withdrawAlert() {
    m_eventClearTask.cancel();
    m_bandRecheck.cancel();
    // Must run before the resets below, which clear the very fields it depends on. An alert that
    // was shown keeps its firedAt, so its quiet period goes on.
    if (m_currentAlert && !m_alertShown) {
        restoreQuietPeriod();
    }
    m_alertShown = false;
    m_alertAskedWhileTaken = false;
    setPendingEvent(std::nullopt);
    setCurrentAlert(std::nullopt);
}

void SystemMonitorModule::setCurrentAlert(const std::optional<MetricAlert>& alert) {
    if (m_currentAlert == alert) {
        return;
    }
    // Stored before the signals go out, so listeners that read the alert see the new one.
    m_currentAlert = alert;
    emit currentAlertChanged();
    notifyChanged();
}

void SystemMonitorModule::setAlertRules(const QList<MetricAlertRule>& rules) {
    assertInterfaceThread();
    if (m_alertRules == rules) {
        return;
    }
    // Nothing is evaluated here; the new rules first apply to the next snapshot, with the existing
    // alert state kept.
    m_alertRules = rules;
    emit alertRulesChanged();
}

void SystemMonitorModule::beginSummary() {
    assertInterfaceThread();
    // Subscribing again would overwrite the token, and the first subscription could then never be
    // released.
    if (m_summaryToken) {
        return;
    }
    // Asks only for what the summary needs; disk, battery and processes come with the detail
    // demand.
    m_summaryToken = m_store->subscribe(
        MetricDemand::cpu | MetricDemand::memory | MetricDemand::network, MetricPace::glance);
}

void SystemMonitorModule::endSummary() {
    assertInterfaceThread();
    if (m_summaryToken) {
        m_store->release(*m_summaryToken);
        m_summaryToken.reset();
    }
}

void SystemMonitorModule::beginDetail() {
    assertInterfaceThread();
    if (m_detailToken) {
        return;
    }
    // Independent of the summary token: both can be held at once, and each is released on its own.
    m_detailToken = m_store->subscribe(MetricDemand::all, MetricPace::detail);
}

void SystemMonitorModule::endDetail() {
    assertInterfaceThread();
    if (m_detailToken) {
        m_store->release(*m_detailToken);
        m_detailToken.reset();
    }
}

QWidget* SystemMonitorModule::eventView(QWidget* parent) {
    assertInterfaceThread();
    if (!m_currentAlert) {
        return emptyView(parent);
    }
    // The view keeps its own copy of the alert, so clearing the current one does not change a view
    // already made.
    return new SystemAlertView(*m_currentAlert, parent);
}

QWidget* SystemMonitorModule::expandedView(QWidget* parent) {
    assertInterfaceThread();
    if (!m_controller) {
        return emptyView(parent);
    }
    // The card opens the dashboard in the notch it was made for.
    return new SystemSummaryCard(
        *m_store,
        [self = QPointer(this), controller = m_controller] {
            // The card can outlive the module, so the click is ignored once the module is gone.
            if (!self) {
                return;
            }
            // Demand comes before focus, so detail sampling is already requested when the notch
            // asks for the dashboard.
            self->beginDetail();
            if (controller) {
                controller->focus(self->id(), dashboardSize());
            }
        },
        parent);
}

QWidget* SystemMonitorModule::focusedView(QWidget* parent) {
    assertInterfaceThread();
    return new SystemDashboardView(*m_store, parent);
}

std::optional<NotchToolDescriptor> SystemMonitorModule::toolDescriptor() const {
    return NotchToolDescriptor{m_displayName,
                               QStringLiteral("gauge.with.dots.needle.bottom.50percent"),
                               NotchToolTint::cobalt, 20};
}

QString SystemMonitorModule::toolMeta() const {
    return MetricFormat::glyphText({MetricID::cpu, MetricID::memory}, m_store->snapshot())
        .join(QStringLiteral(" · "));
}

void SystemMonitorModule::setController(NotchController* controller) {
    assertInterfaceThread();
    // The old notch must stop driving the subscriptions before the new one is followed; with null
    // the module follows none.
    disconnect(m_focusWatch);
    m_controller = controller;
    if (controller == nullptr) {
        return;
    }
    m_focusWatch = connect(controller, &NotchController::presentationChanged, this,
                           &SystemMonitorModule::followNotch);
    // The signal reports only later changes, so a notch that is already expanded has to be picked
    // up here.
    followNotch();
}

void SystemMonitorModule::followNotch() {
    assertInterfaceThread();
    if (!m_controller) {
        return;
    }
    // Only ends the detail demand. It is begun where the dashboard is opened, while the summary
    // demand is both begun and ended below.
    if (m_controller->focusedModuleID() != id()) {
        endDetail();
    }
    if (m_controller->state() == NotchState::expanded) {
        beginSummary();
    } else {
        endSummary();
    }
}

void SystemMonitorModule::openSystemMonitorDashboard() {
    assertInterfaceThread();
    beginDetail();
    if (m_controller) {
        m_controller->focus(id(), dashboardSize());
    }
}

void SystemMonitorModule::activateTool(NotchController& controller) {
    assertInterfaceThread();
    beginDetail();
    // Focuses in the notch the tool was used in, which need not be the one stored in the module.
    controller.focus(id(), dashboardSize());
}

} // namespace orvel
