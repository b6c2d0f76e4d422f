#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "NotificationsKit/NotificationDelegate.h"
#include "OrvelBase/RateControl.h"
#include "OrvelCore/AlertPlan.h"
#include "OrvelCore/Suppression.h"
#include "OrvelUI/AlertCoordinatorOverlay.h"
#include "Presence/PresenceMonitor.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class MeetingModel;
class NotificationReconciler;
class NotificationSink;
class PresenceMonitor;
struct Settings;

// Turns the meeting list into alerts. On every change of the events, the preferences or an
// answer it plans the alerts, hands the notices to the notification reconciler and arms one
// timer for the earliest takeover or escalation not yet fired. When that timer fires it shows
// the takeover, or holds it back when the presence monitor's context says so (the meeting then
// goes to the notch-notification callback). It records for the life of the process what the
// user did with each meeting's alerts (joined, snoozed, dismissed) and which takeovers fired.
// Interface thread only.
class AlertCoordinator final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;
    using NotchNotification =
        std::function<void(const MeetingEvent& event, const QList<DetectedLink>& links)>;

    // How long a reschedule request waits for further requests before it plans.
    static constexpr TimeInterval rescheduleDelay = 0.4;
    // How late the takeover timer may fire, so that wake-ups can be coalesced.
    static constexpr TimeInterval takeoverTolerance = 0.2;
    // How long before a takeover falls due the presence monitor is asked to poll, so that the
    // camera and microphone it reads then are fresh (two passes or more).
    static constexpr TimeInterval presenceLead = 12;
    // The most alerts of all kinds in one plan: the notification sink's planning budget.
    static constexpr std::int64_t planLimit = 32;

    // What the coordinator runs on besides its collaborators; empty members take the
    // application's.
    struct Environment {
        // The debounce and the takeover timer.
        Scheduler* scheduler = nullptr;
        // The takeover overlay controller on the application's screens.
        std::unique_ptr<TakeoverOverlay> overlay;
        // Camera and microphone from the system probes, the desktop's lock, Focus and windows.
        std::unique_ptr<PresenceMonitor> presence;
        // Opens the desktop's camera settings from the takeover's camera row; none: the desktop
        // has none, and the row offers nothing.
        std::function<void()> openCameraSettings;
    };

    // Starts nothing. `model` and `sink` must outlive the coordinator.
    AlertCoordinator(MeetingModel& model, NotificationSink& sink, Clock now,
                     QObject* parent = nullptr);
    AlertCoordinator(MeetingModel& model, NotificationSink& sink, Clock now,
                     Environment environment, QObject* parent = nullptr);
    ~AlertCoordinator() override;

    // MARK: state
    // The preferences with the run-time sets (joined, muted, dismissed, snoozed).
    [[nodiscard]] const AlertSettings& settings() const { return m_settings; }
    [[nodiscard]] const SuppressionRules& suppressionRules() const { return m_suppressionRules; }
    [[nodiscard]] MeetingModel& model() const { return m_model; }
    [[nodiscard]] NotificationReconciler& reconciler() const { return *m_reconciler; }
    [[nodiscard]] TakeoverOverlay& overlay() const { return *m_overlay; }
    [[nodiscard]] PresenceMonitor& presence() const { return *m_presence; }
    [[nodiscard]] const QHash<QString, Date>& lastJoinedAt() const { return m_lastJoinedAt; }
    // Ids of the planned takeovers and escalations that fired, shown or held back.
    [[nodiscard]] const QSet<QString>& shownTakeovers() const { return m_shownTakeovers; }
    [[nodiscard]] const std::optional<QString>& visibleEventID() const { return m_visibleEventID; }
    // The alert the takeover timer waits for, if one is armed.
    [[nodiscard]] const std::optional<PlannedAlert>& armedTakeover() const { return m_armedAlert; }
    [[nodiscard]] bool isReschedulePending() const { return m_rescheduleDebouncer.isPending(); }

    // Asked once each time a takeover is shown; `OverlayReadiness::unknown()` until set. It
    // answers at once with what is known; what it reads afresh arrives through
    // `updateReadiness`.
    void setReadiness(std::function<OverlayReadiness()> readiness);
    // A newer readiness (a reading of the devices arrived): the takeover shown, if any, shows it.
    void updateReadiness(const OverlayReadiness& readiness);
    // Receives a meeting whose takeover was held back; without it the meeting is only recorded.
    void setOnNotchNotification(NotchNotification onNotchNotification);

    // MARK: planning
    // Takes the effective settings (the Focus filter laid over the stored ones): the lead times,
    // takeover switch, escalation delay and event filter (the run-time sets carry over), the
    // suppression rules, and the overlay's scrim, arming delay and screen choice. Always asks
    // for a reschedule, also when nothing changed.
    void applyPreferences(const Settings& settings);
    // Starts the presence monitor, then asks for a reschedule.
    void start();
    // Cancels the timer and a pending reschedule, hides the overlay, stops the presence monitor
    // and withdraws the notices on screen. Pending notification requests are left alone.
    void stop();
    // A reschedule `rescheduleDelay` after the first request of a burst.
    void rescheduleSoon();
    // Plans now, hands the notices to the reconciler and, once it has answered, arms the timer.
    // `completion` runs after the timer is armed.
    void reschedule(std::function<void()> completion = {});

    // MARK: answers
    // The notch's running-late button: the meeting's takeover waits `seconds` more (never past
    // the start). A takeover that already fired does not come back.
    void snooze(const QString& eventID, TimeInterval seconds);
    // The shortcuts: answer the takeover on screen, if any, as its snooze or dismiss button.
    void snoozeVisibleAlert(TimeInterval seconds);
    void dismissVisibleAlert();
    // An answer to one of the application's notifications (the desktop's or the notch's).
    void handleNotificationAction(const NotificationDelegate::Interaction& interaction);

    // The event id inside an alert identifier ("orvel.alert.<kind>.<event id>"): everything
    // after the first dot that follows the prefix. None for identifiers of another form.
    [[nodiscard]] static std::optional<QString> eventID(const QString& alertIdentifier);

signals:
    // Emitted when the alert settings or the suppression rules take a different value.
    void settingsChanged();
    void suppressionRulesChanged();
    void visibleEventIDChanged();
    // A reschedule has armed the timer from its plan.
    void rescheduled();

private:
    [[nodiscard]] Date now() const { return m_now(); }
    void setSettings(AlertSettings settings);
    template <typename Change> void changeSettings(Change&& change);
    [[nodiscard]] QString noticeBody(const MeetingEvent& event) const;
    void scheduleNextTakeover(const QList<PlannedAlert>& plan);
    void fireTakeover(const PlannedAlert& alert);
    void handle(const OverlayAction& action, const MeetingEvent& event);
    void join(const DetectedLink& link, const MeetingEvent& event);
    void hideOverlay();
    void rescheduleNow();
    [[nodiscard]] std::optional<MeetingEvent> event(const QString& id) const;
    [[nodiscard]] std::optional<MeetingEvent> visibleEvent() const;
    void setVisibleEventID(std::optional<QString> id);

    AlertSettings m_settings = AlertSettings::defaultValue();
    SuppressionRules m_suppressionRules = SuppressionRules::defaultValue();
    MeetingModel& m_model;
    Scheduler& m_scheduler;
    std::unique_ptr<NotificationReconciler> m_reconciler;
    std::unique_ptr<TakeoverOverlay> m_overlay;
    std::unique_ptr<PresenceMonitor> m_presence;
    Clock m_now;
    std::function<void()> m_openCameraSettings;
    TaskHandle m_takeoverTask;
    // Asks for presence polling `presenceLead` before the armed takeover; the demand it holds.
    TaskHandle m_presenceLeadTask;
    std::unique_ptr<PresenceMonitor::Demand> m_presenceDemand;
    std::optional<PlannedAlert> m_armedAlert;
    Debouncer m_rescheduleDebouncer;
    QHash<QString, Date> m_lastJoinedAt;
    QSet<QString> m_shownTakeovers;
    std::function<OverlayReadiness()> m_readiness;
    NotchNotification m_onNotchNotification;
    std::optional<QString> m_visibleEventID;
    // The plan the timer was last armed from; after a takeover is shown the timer is armed again
    // from it for the next takeover or escalation.
    QList<PlannedAlert> m_currentPlan;
};

} // namespace orvel
