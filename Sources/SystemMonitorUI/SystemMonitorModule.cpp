#include "SystemMonitorUI/SystemMonitorModule.h"

#include "NotchKit/NotchController.h"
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
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}
} // namespace

SystemMonitorModule::SystemMonitorModule(std::shared_ptr<SystemMetricsStore> store,
                                         Scheduler& scheduler, QObject* parent)
    : NotchModule(true, parent)
    , m_store(std::move(store))
    , m_scheduler(scheduler)
    , m_displayName(localized("SystemMonitorUI", QStringLiteral("Sistem"))) {
    // The tile's figures follow the store whether or not the module runs.
    m_lastToolMeta = toolMeta();
    m_metaWatch = connect(m_store.get(), &SystemMetricsStore::snapshotChanged, this, [this] {
        const QString meta = toolMeta();
        if (meta != m_lastToolMeta) {
            m_lastToolMeta = meta;
            notifyChanged();
        }
    });
}

SystemMonitorModule::~SystemMonitorModule() {
    disconnect(m_focusWatch);
    disconnect(m_metaWatch);
    disconnect(m_alertWatch);
    m_eventClearTask.cancel();
    // Demand outlives no module: the shared store would otherwise sample for nobody.
    endSummary();
    endDetail();
}

QString SystemMonitorModule::id() const {
    return QString::fromLatin1(moduleID);
}

void SystemMonitorModule::activate() {
    m_store->start();
    watchForAlerts();
}

void SystemMonitorModule::deactivate() {
    disconnect(m_alertWatch);
    m_alertWatch = {};
    m_eventClearTask.cancel();
    endSummary();
    endDetail();
    setPendingEvent(std::nullopt);
    setCurrentAlert(std::nullopt);
}

void SystemMonitorModule::watchForAlerts() {
    disconnect(m_alertWatch);
    // The store signals after it has stored the new snapshot, so each pass sees it.
    m_alertWatch = connect(m_store.get(), &SystemMetricsStore::snapshotChanged, this,
                           &SystemMonitorModule::snapshotChanged);
}

void SystemMonitorModule::snapshotChanged() {
    if (!m_alertWatch) {
        return;
    }
    evaluateAlerts();
}

void SystemMonitorModule::evaluateAlerts() {
    const QList<MetricAlertRule>& rules =
        m_alertRules.isEmpty() ? MetricAlertRule::defaults() : m_alertRules;
    const QList<MetricAlert> alerts =
        evaluate(rules, m_store->snapshot(), m_alertState, m_scheduler.monotonicNow());
    if (!alerts.isEmpty()) {
        showAlert(alerts.first());
    }
}

void SystemMonitorModule::showAlert(const MetricAlert& alert) {
    setCurrentAlert(alert);
    setPendingEvent(NotchEvent{QStringLiteral("systemmonitor.alert.") + rawText(alert.metric),
                               NotchPriority::system, alertDuration});
    m_eventClearTask.cancel();
    QPointer<SystemMonitorModule> self(this);
    m_eventClearTask = m_scheduler.schedule(alertDuration, 0.2, [self] {
        if (self) {
            self->setPendingEvent(std::nullopt);
            self->setCurrentAlert(std::nullopt);
        }
    });
}

void SystemMonitorModule::setCurrentAlert(const std::optional<MetricAlert>& alert) {
    if (m_currentAlert == alert) {
        return;
    }
    m_currentAlert = alert;
    emit currentAlertChanged();
    notifyChanged();
}

void SystemMonitorModule::setAlertRules(const QList<MetricAlertRule>& rules) {
    if (m_alertRules == rules) {
        return;
    }
    m_alertRules = rules;
    emit alertRulesChanged();
}

void SystemMonitorModule::beginSummary() {
    if (m_summaryToken) {
        return;
    }
    m_summaryToken = m_store->subscribe(
        MetricDemand::cpu | MetricDemand::memory | MetricDemand::network, MetricPace::glance);
}

void SystemMonitorModule::endSummary() {
    if (m_summaryToken) {
        m_store->release(*m_summaryToken);
        m_summaryToken.reset();
    }
}

void SystemMonitorModule::beginDetail() {
    if (m_detailToken) {
        return;
    }
    m_detailToken = m_store->subscribe(MetricDemand::all, MetricPace::detail);
}

void SystemMonitorModule::endDetail() {
    if (m_detailToken) {
        m_store->release(*m_detailToken);
        m_detailToken.reset();
    }
}

QWidget* SystemMonitorModule::eventView(QWidget* parent) {
    if (!m_currentAlert) {
        return emptyView(parent);
    }
    return new SystemAlertView(*m_currentAlert, parent);
}

QWidget* SystemMonitorModule::expandedView(QWidget* parent) {
    if (!m_controller) {
        return emptyView(parent);
    }
    return new SystemSummaryCard(*this, *m_controller, parent);
}

QWidget* SystemMonitorModule::focusedView(QWidget* parent) {
    return new SystemDashboardView(*this, parent);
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
    disconnect(m_focusWatch);
    m_controller = controller;
    if (controller == nullptr) {
        return;
    }
    m_focusWatch = connect(controller, &NotchController::presentationChanged, this,
                           &SystemMonitorModule::followNotch);
    followNotch();
}

void SystemMonitorModule::followNotch() {
    if (!m_controller) {
        return;
    }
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
    beginDetail();
    if (m_controller) {
        m_controller->focus(id(), dashboardSize());
    }
}

void SystemMonitorModule::activateTool(NotchController& controller) {
    beginDetail();
    controller.focus(id(), dashboardSize());
}

} // namespace orvel
