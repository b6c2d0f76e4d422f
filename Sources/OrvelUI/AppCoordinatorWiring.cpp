// The callbacks between the services once they are built: the model, the alert coordinator and
// the meeting controller's readiness; the notch's host and the notifications it presents; the
// tray item, installed at start and removed at stop.

#include "OrvelUI/AppCoordinator.h"

#include "NotificationsKit/AlertActions.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/AlertCoordinatorOverlay.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/StatusItemController.h"
#include "Presence/PresenceMonitor.h"

#include <QLocale>

namespace orvel {

// The handlers hold guarded pointers, so one that fires after the alert coordinator or this object
// is gone does nothing. The model, the alerts, the meeting controls and the system status item
// must already exist, since all four are dereferenced here without a check.
void AppCoordinator::wireCallbacks() {
    QPointer<AlertCoordinator> alerts(m_alerts.get());
    QPointer<AppCoordinator> self(this);

    connect(m_model.get(), &MeetingModel::launchFailed, this, &AppCoordinator::reportLaunchFailure);
    m_model->setOnEventsChanged([alerts] {
        if (alerts) {
            alerts->rescheduleSoon();
        }
    });
    connectNotch();
    m_alerts->setOnNotchNotification(
        [self](const MeetingEvent& event, const QList<DetectedLink>& links) {
            if (self) {
                self->presentNotchNotification(event, links);
            }
        });
    // With the coordinator gone the answer is unknown, so no row claims a state that nobody read.
    m_alerts->setReadiness(
        [self] { return self ? self->readiness() : OverlayReadiness::unknown(); });
    // The takeover opens with the last reading of the devices and follows the fresh one.
    m_meetingControls->setOnReadinessChanged([alerts](const OverlayReadiness& readiness) {
        if (alerts) {
            alerts->updateReadiness(readiness);
        }
    });
    // The takeover's demand on the meeting controller lasts as long as a takeover shows.
    connect(m_alerts.get(), &AlertCoordinator::visibleEventIDChanged, this, [this] {
        // The identifier also changes when one takeover replaces another. Only an empty one lets
        // the demand go, so back-to-back takeovers keep the device readings running between them.
        if (!m_alerts->visibleEventID()) {
            m_meetingControls->takeoverClosed();
        }
    });
    m_systemStatusItem->setOnOpenDashboard([self] {
        // The hook is looked up at each call rather than copied here, so one set or replaced after
        // the wiring still takes effect.
        if (self && self->m_notch.hooks.openSystemMonitorDashboard) {
            self->m_notch.hooks.openSystemMonitorDashboard();
        }
    });
}

void AppCoordinator::connectNotch() {
    QPointer<AlertCoordinator> alerts(m_alerts.get());
    QPointer<AppCoordinator> self(this);
    NotchHost::Callbacks callbacks;
    callbacks.onStreakChanged = [self](std::int64_t streak, Date day) {
        if (self) {
            // The streak and its day belong together: connectNotch() hands both back to the host
            // as its starting values, so saving one without the other would pair a count with the
            // wrong day.
            self->m_settings->set(&Settings::pomodoroStreak, streak);
            self->m_settings->set(&Settings::pomodoroLastDay, std::optional<Date>(day));
        }
    };
    callbacks.onOpenForceDelete = [self] {
        if (self) {
            self->m_forceDelete->present({});
        }
    };
    callbacks.onNotificationAction = [alerts](const QString& id, const QString& action) {
        if (alerts) {
            // The notch returns the bare identifier it was given, which presentNotchNotification()
            // sets to the event's. The alert coordinator is handed the prefixed form: "42" becomes
            // the prefix followed by "notch.42". The prefix is read with its explicit length, so
            // it needs no terminating null.
            const QString prefix =
                QString::fromLatin1(PlannedAlert::identifierPrefix.data(),
                                    qsizetype(PlannedAlert::identifierPrefix.size()));
            alerts->handleNotificationAction({prefix + QStringLiteral("notch.") + id, action});
        }
    };
    callbacks.onSendToForceDelete = [self](const QList<QUrl>& urls) {
        if (self) {
            self->m_forceDelete->present(urls);
        }
    };
    callbacks.onRunningLate = [alerts](const MeetingEvent& event) {
        if (alerts) {
            alerts->snooze(event.id, 300);
        }
    };
    callbacks.onAwakeOptionsChanged = [self](const AwakeOptions& options) {
        if (self) {
            self->m_settings->set(&Settings::awakeOptions, options);
        }
    };
    callbacks.postNotice = [self](const DesktopNotice& notice, std::function<void()> onAnswered) {
        if (self) {
            self->postNotice(notice, std::move(onAnswered));
        }
    };
    callbacks.withdrawNotice = [self](const QString& identifier) {
        if (self) {
            self->withdrawNotice(identifier);
        }
    };
    // One snapshot supplies both values, so the streak and the day come from the same reading of
    // the settings.
    const Settings snapshot = m_settings->snapshot();
    m_notch.host->connect(*m_model, m_alerts->presence(), std::move(callbacks),
                          snapshot.pomodoroStreak, snapshot.pomodoroLastDay);
}

// Any earlier item is removed first, so a repeated call never leaves two. With the setting off,
// that removal still happens and the dispatcher is left without an item.
void AppCoordinator::installStatusItem(std::function<void()> onQuit) {
    removeStatusItems();
    // Read here only: a change takes effect at the next launch.
    if (!m_settings->snapshot().showsStatusItem) {
        return;
    }
    QPointer<AppCoordinator> self(this);
    StatusItemController::Environment environment;
    environment.makeStatusItem = m_makeStatusItem;
    environment.scheduler = &m_scheduler;
    environment.now = m_now;
    m_statusItem = std::make_unique<StatusItemController>(
        *m_model,
        [self](bool visible) {
            // The notch is suppressed for as long as the controller reports true, and released by
            // the matching false.
            if (self) {
                self->m_notch.host->setSuppressed(visible);
            }
        },
        std::move(onQuit), std::move(environment));
    m_statusItem->setOnForceDelete([self] {
        if (self) {
            self->m_forceDelete->present({});
        }
    });
    m_statusItem->install();
    // The dispatcher gets a bare pointer and no ownership, which is why removeStatusItems() has to
    // clear it before the item is destroyed.
    m_actions->setStatusItem(m_statusItem.get());
}

// The dispatcher loses its pointer before the item is destroyed, otherwise it would keep a
// dangling one. Calling this with no item installed is harmless.
void AppCoordinator::removeStatusItems() {
    m_actions->setStatusItem(nullptr);
    if (m_statusItem) {
        m_statusItem->remove();
        m_statusItem.reset();
    }
}

// The event's identifier becomes the notification's, which lets onNotificationAction lead an
// answer back to the alert. The detail is the start in the user's own zone and locale: 12:00 UTC
// reads as 15:00 at UTC+3. One link gives three actions; none or several give two.
void AppCoordinator::presentNotchNotification(const MeetingEvent& event,
                                              const QList<DetectedLink>& links) {
    NotchNotification notification;
    notification.id = event.id;
    notification.title = event.title;
    notification.detail =
        QLocale().toString(event.start.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
    // "Katıl" only where joining can open the meeting: with several links the user must choose,
    // which a button in the notch cannot offer.
    if (links.size() == 1) {
        notification.actions.append({rawText(AlertAction::join), title(AlertAction::join), true});
    }
    notification.actions.append(
        {rawText(AlertAction::snooze5), title(AlertAction::snooze5), false});
    notification.actions.append(
        {rawText(AlertAction::dismiss), title(AlertAction::dismiss), false});
    notification.createdAt = m_now();
    m_notch.host->present(notification);
}

// Although const, this is more than a read: the controls remember the camera value and take a
// fresh demand on the devices, held until takeoverClosed(). Call it only as a takeover opens.
OverlayReadiness AppCoordinator::readiness() const {
    return m_meetingControls->readiness(m_alerts->presence().isCameraInUse());
}

} // namespace orvel
