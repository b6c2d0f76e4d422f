// The alert coordinator's answers: what happens when the takeover timer fires, and how the
// overlay's buttons and keys, the notifications' actions and the shortcuts are recorded.

#include "OrvelUI/AlertCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "NotificationsKit/AlertActions.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/MeetingModel.h"
#include "Presence/PresenceMonitor.h"

#include <QPointer>

namespace orvel {

template <typename Change> void AlertCoordinator::changeSettings(Change&& change) {
    AlertSettings changed = m_settings;
    std::forward<Change>(change)(changed);
    setSettings(std::move(changed));
}

void AlertCoordinator::fireTakeover(const PlannedAlert& alert) {
    const std::optional<MeetingEvent> found = event(alert.eventID);
    if (!found) {
        // The meeting left the calendar; its time has passed, so no later plan holds it.
        return;
    }
    const SuppressionContext context = m_presence->currentContext(m_lastJoinedAt);
    const std::optional<SuppressionReason> reason =
        suppressionReason(*found, context, m_suppressionRules, now());

    if (reason) {
        Usage::send(UsageEvent::alertSuppressedByPresence);
        qCInfo(lcAlerts).noquote()
            << QStringLiteral("overlay bastırıldı: %1").arg(rawText(*reason));
        m_shownTakeovers.insert(alert.id);
        if (m_onNotchNotification) {
            m_onNotchNotification(*found, m_model.links(*found));
        }
        rescheduleNow();
        return;
    }

    m_shownTakeovers.insert(alert.id);
    Usage::send(alert.kind == AlertKind::escalation ? UsageEvent::alertRepeated
                                                    : UsageEvent::alertShown);
    setVisibleEventID(found->id);
    const QList<DetectedLink> links = m_model.links(*found);
    std::optional<MeetingEvent> next;
    const Date shownAt = now();
    for (const MeetingEvent& upcoming : m_model.upcoming()) {
        // A meeting already under way is not what comes next.
        if (upcoming.id != found->id && upcoming.start > shownAt) {
            next = upcoming;
            break;
        }
    }
    OverlayContent content(*found, links, now(), next);
    content.offersCameraSettings = static_cast<bool>(m_openCameraSettings);
    const OverlayReadiness readiness = m_readiness();
    QPointer<AlertCoordinator> self(this);
    const MeetingEvent shown = *found;
    m_overlay->show(content, readiness, [self, shown](const OverlayAction& action) {
        if (self) {
            self->handle(action, shown);
        }
    });

    // Nothing else may change before the next takeover or escalation falls due (an unanswered
    // takeover, a back-to-back meeting), so the timer waits for it now. Only alerts still ahead
    // count, as in a fresh plan: of two takeovers due together only the first fires.
    const Date at = now();
    QList<PlannedAlert> remaining;
    for (const PlannedAlert& planned : std::as_const(m_currentPlan)) {
        if (planned.fireDate > at) {
            remaining.append(planned);
        }
    }
    scheduleNextTakeover(remaining);
}

void AlertCoordinator::hideOverlay() {
    m_overlay->hide();
    setVisibleEventID(std::nullopt);
}

void AlertCoordinator::join(const DetectedLink& link, const MeetingEvent& event) {
    m_lastJoinedAt.insert(event.id, now());
    changeSettings([&](AlertSettings& settings) { settings.joinedEventIDs.insert(event.id); });
    // Through the model, which tells the user when the link does not open.
    m_model.join(link);
}

void AlertCoordinator::handle(const OverlayAction& action, const MeetingEvent& event) {
    switch (action.kind()) {
    case OverlayAction::Kind::join: {
        const DetectedLink link = *action.joinLink();
        m_lastJoinedAt.insert(event.id, now());
        changeSettings([&](AlertSettings& settings) { settings.joinedEventIDs.insert(event.id); });
        Usage::send(UsageEvent::alertJoinedFrom);
        if (m_model.links(event).size() > 1) {
            Usage::send(UsageEvent::joinAmbiguityResolved);
        }
        m_model.join(link);
        hideOverlay();
        return;
    }
    case OverlayAction::Kind::snooze: {
        const double seconds = action.snoozeSeconds().value_or(0);
        Usage::send(UsageEvent::alertSnoozed);
        changeSettings([&](AlertSettings& settings) {
            settings.snoozedUntil.insert(event.id, now() + seconds);
        });
        // The snoozed takeover may fire again.
        m_shownTakeovers.remove(PlannedAlert(event.id, AlertKind::takeover, Date()).id);
        hideOverlay();
        rescheduleNow();
        return;
    }
    case OverlayAction::Kind::choose:
        // The overlay offers the links itself and answers with the chosen one as a join.
        return;
    case OverlayAction::Kind::dismiss:
        Usage::send(UsageEvent::alertDismissed);
        changeSettings(
            [&](AlertSettings& settings) { settings.dismissedEventIDs.insert(event.id); });
        hideOverlay();
        rescheduleNow();
        return;
    case OverlayAction::Kind::skipToday:
        Usage::send(UsageEvent::alertDismissed);
        changeSettings([&](AlertSettings& settings) {
            settings.dismissedEventIDs.insert(event.id);
            settings.snoozedUntil.insert(event.id, event.end);
        });
        hideOverlay();
        rescheduleNow();
        return;
    case OverlayAction::Kind::fixCamera:
        if (m_openCameraSettings) {
            m_openCameraSettings();
        }
        return;
    }
}

void AlertCoordinator::snooze(const QString& eventID, TimeInterval seconds) {
    assertInterfaceThread();
    Usage::send(UsageEvent::runningLateSent);
    changeSettings(
        [&](AlertSettings& settings) { settings.snoozedUntil.insert(eventID, now() + seconds); });
}

void AlertCoordinator::snoozeVisibleAlert(TimeInterval seconds) {
    assertInterfaceThread();
    if (!m_overlay->isVisible()) {
        return;
    }
    if (const std::optional<MeetingEvent> shown = visibleEvent()) {
        handle(OverlayAction::snooze(seconds), *shown);
    }
}

void AlertCoordinator::dismissVisibleAlert() {
    assertInterfaceThread();
    if (!m_overlay->isVisible()) {
        return;
    }
    if (const std::optional<MeetingEvent> shown = visibleEvent()) {
        handle(OverlayAction::dismiss(), *shown);
    }
}

void AlertCoordinator::handleNotificationAction(
    const NotificationDelegate::Interaction& interaction) {
    assertInterfaceThread();
    const std::optional<QString> id = eventID(interaction.alertIdentifier);
    if (!id) {
        return;
    }
    const std::optional<MeetingEvent> found = event(*id);
    if (!found) {
        return;
    }
    Usage::send(UsageEvent::notificationActioned);
    const std::optional<AlertAction> action = fromRaw<AlertAction>(interaction.action);
    if (action == AlertAction::dismiss) {
        changeSettings([&](AlertSettings& settings) { settings.dismissedEventIDs.insert(*id); });
    } else if (action == AlertAction::snooze5) {
        changeSettings(
            [&](AlertSettings& settings) { settings.snoozedUntil.insert(*id, now() + 300); });
    } else if (action == AlertAction::join) {
        const QList<DetectedLink> links = m_model.links(*found);
        // With several links the user has to choose, which a notification cannot offer.
        if (links.size() == 1) {
            join(links.first(), *found);
        }
    }
    // A visible overlay of the same meeting stays: the answer came from elsewhere.
    rescheduleNow();
}

} // namespace orvel
