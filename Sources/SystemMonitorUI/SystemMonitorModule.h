#pragma once

#include "NotchKit/NotchController.h"
#include "NotchKit/NotchModule.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/MetricRules.h"
#include "SystemMetrics/MetricAlerts.h"
#include "SystemMetrics/MetricDemand.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class SystemMetricsStore;

// The system monitor in the notch (id "systemmonitor"). It holds the notch's demand on the one
// shared metrics store (a summary demand while the notch is expanded, a detail demand while the
// dashboard is wanted), evaluates the alert rules on every snapshot the store publishes and
// shows the first alert in the hint band for 5 s, and supplies the summary card, the dashboard
// and a tile in the Tools tab. It measures nothing itself. Once it knows the notch controller,
// it follows the notch: the detail demand ends when the notch leaves the dashboard, the summary
// demand lasts while the notch is expanded. Interface thread only.
class SystemMonitorModule : public NotchModule {
    Q_OBJECT
public:
    static constexpr const char* moduleID = "systemmonitor";
    static constexpr TimeInterval alertDuration = 5;
    // Snapshots come every 1, 2 or 5 s while anyone samples. Between two evaluations further
    // apart than this the figures were not watched, so a breach is not known to have lasted:
    // it starts again.
    static constexpr TimeInterval maximumEvaluationGap = 15;
    // How often an alert waiting behind a higher band looks whether the band is free.
    static constexpr TimeInterval bandRecheckInterval = 1;
    static QSizeF dashboardSize() { return QSizeF(1060, 300); }

    // `scheduler` clears the alert and gives the monotonic clock of the evaluation.
    SystemMonitorModule(std::shared_ptr<SystemMetricsStore> store, Scheduler& scheduler,
                        QObject* parent = nullptr);
    ~SystemMonitorModule() override;

    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    // Starts the store (once) and the alert watch; the first evaluation follows the first
    // snapshot published afterwards.
    void activate() override;
    // Ends the watch, the alert and both demands; the store keeps running for its other users
    // and the alert bookkeeping is kept, so cooldowns carry over.
    void deactivate() override;

    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] NotchPlacement expandedPlacement() const override {
        return NotchPlacement::chrome;
    }
    [[nodiscard]] double expandedMaxWidth() const override { return 200; }
    [[nodiscard]] int expandedOrder() const override { return 25; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override { return dashboardSize(); }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    // The processor and memory shares, "12% · 48%".
    [[nodiscard]] QString toolMeta() const override;
    // Asks for detail sampling, then focuses the dashboard.
    void activateTool(NotchController& controller) override;

    [[nodiscard]] SystemMetricsStore& store() const { return *m_store; }
    // The user's rules; empty stands for the built-in ones.
    [[nodiscard]] const QList<MetricAlertRule>& alertRules() const { return m_alertRules; }
    void setAlertRules(const QList<MetricAlertRule>& rules);
    [[nodiscard]] const std::optional<MetricAlert>& currentAlert() const { return m_currentAlert; }
    // The current alert has been in the band where the user could see it.
    [[nodiscard]] bool isCurrentAlertShown() const { return m_currentAlert && m_alertShown; }

    // Whether the notch's band is free for this module's event now (no meeting band, no
    // higher event, not opened, not hidden). Without it, an alert counts as shown as soon as it
    // asks for the band. An alert that a higher band hides waits: it is shown, for its full
    // time, when the band frees, and its rule's quiet period starts then. One whose metric is
    // back on the safe side before that is withdrawn, and its rule's quiet period is as if it
    // had never fired.
    void setBandAvailability(std::function<bool()> isBandFree);
    // Every alert that fires, in the order of the rules, whether or not it is shown (the
    // notifications' history).
    void setOnAlert(std::function<void(const MetricAlert&)> onAlert) {
        m_onAlert = std::move(onAlert);
    }
    // Looks again whether a waiting alert can be shown now.
    void checkAlertVisibility();
    [[nodiscard]] const AlertState& alertState() const { return m_alertState; }

    // The notch controller the summary card focuses; the notch coordinator sets it. The module
    // follows its state and focus from then on (at once, then on every change).
    [[nodiscard]] NotchController* controller() const { return m_controller.data(); }
    void setController(NotchController* controller);
    // One pass of the focus watch: no detail demand unless the dashboard is focused, a summary
    // demand exactly while the notch is expanded.
    void followNotch();

    // Opening the dashboard from outside the notch (the tray item): detail sampling, then the
    // notch focused on the dashboard.
    void openSystemMonitorDashboard();

    // Demand: each holds at most one token and may be called any number of times.
    void beginSummary();
    void endSummary();
    void beginDetail();
    void endDetail();
    [[nodiscard]] bool holdsSummary() const { return m_summaryToken.has_value(); }
    [[nodiscard]] bool holdsDetail() const { return m_detailToken.has_value(); }

    // One evaluation of the rules on the store's current snapshot.
    void evaluateAlerts();
    [[nodiscard]] bool isWatchingAlerts() const { return static_cast<bool>(m_alertWatch); }

signals:
    void currentAlertChanged();
    void alertRulesChanged();

private:
    void watchForAlerts();
    void showAlert(const MetricAlert& alert, std::optional<TimeInterval> previousFiredAt);
    void withdrawAlert();
    // Gives an alert that was never seen its rule's earlier firing back.
    void restoreQuietPeriod();
    void presentAlertEvent();
    void setCurrentAlert(const std::optional<MetricAlert>& alert);
    void snapshotChanged();

    std::shared_ptr<SystemMetricsStore> m_store;
    Scheduler& m_scheduler;
    QString m_displayName;
    QList<MetricAlertRule> m_alertRules;
    std::optional<MetricAlert> m_currentAlert;
    TaskHandle m_eventClearTask;
    TaskHandle m_bandRecheck;
    AlertState m_alertState;
    std::optional<TimeInterval> m_lastEvaluation;
    std::function<bool()> m_isBandFree;
    std::function<void(const MetricAlert&)> m_onAlert;
    bool m_alertShown = false;
    // The band was asked for while it was taken: ask again once it is free.
    bool m_alertAskedWhileTaken = false;
    std::optional<TimeInterval> m_alertPreviousFiredAt;
    QMetaObject::Connection m_alertWatch;
    QMetaObject::Connection m_metaWatch;
    QString m_lastToolMeta;
    std::optional<DemandToken> m_summaryToken;
    std::optional<DemandToken> m_detailToken;
    QPointer<NotchController> m_controller;
    QMetaObject::Connection m_focusWatch;
};

} // namespace orvel
