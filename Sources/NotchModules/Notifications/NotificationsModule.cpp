/*
 * Holds the current notice and a short history of notices, and turns a presented notice into a
 * request for the band. Both present() and record() feed the history, but only present() sets the
 * current notice, the pending event and the dismissal timer. The timer, a chosen button and
 * deactivation all end in dismiss(), which leaves the history alone. The views get functions that
 * read this state, and notifyChanged() tells of its changes.
 */
#include "NotchModules/Notifications/NotificationsModule.h"

#include "NotchKit/NotchController.h"
#include "NotchModules/Notifications/NotificationsFocusedView.h"
#include "NotchModules/Texts.h"
#include "OrvelBase/Localization.h"

#include <QPointer>

namespace orvel {

NotificationsModule::NotificationsModule(Scheduler& scheduler, QObject* parent)
    : NotchModule(true, parent)
    , m_scheduler(scheduler)
    , m_displayName(localized(module, QStringLiteral("Bildirimler"))) {}

NotificationsModule::~NotificationsModule() = default;

QString NotificationsModule::id() const {
    return QStringLiteral("notifications");
}

NotchEvent NotificationsModule::event(const NotchNotification& notification) {
    return NotchEvent{
        QStringLiteral("notification.") + notification.id, NotchPriority::userInitiated,
        notification.actions.isEmpty() ? durationWithoutActions : durationWithActions};
}

void NotificationsModule::present(const NotchNotification& notification) {
    // Cancelled first, so a dismissal started for an earlier notice never clears this one.
    m_dismissTask.cancel();
    m_current = notification;
    addToHistory(notification);
    const NotchEvent band = event(notification);
    // The band is shown anew for every notice, also when it asks for the same band again.
    if (pendingEvent() == band) {
        // Going through an empty request makes the second of two equal ones a change. Presenting
        // the id "a" twice without buttons gives "notification.a" for 4 s both times.
        setPendingEvent(std::nullopt);
    }
    setPendingEvent(band);
    QPointer<NotificationsModule> self(this);
    // The dereference relies on event() always setting a duration. The guarded pointer reads null
    // if the module is destroyed before the timer fires.
    m_dismissTask = m_scheduler.after(*band.duration, [self] {
        if (self) {
            self->dismiss();
        }
    });
    notifyChanged();
}

void NotificationsModule::record(const NotchNotification& notification) {
    addToHistory(notification);
    notifyChanged();
}

void NotificationsModule::addToHistory(const NotchNotification& notification) {
    // Removing first makes a repeated id move to the front with its new content: with c, b, a in
    // the history, a new b gives b, c, a. A 21st distinct id pushes out the oldest entry.
    m_history.removeIf([&](const NotchNotification& entry) { return entry.id == notification.id; });
    m_history.prepend(notification);
    while (m_history.size() > historyLimit) {
        m_history.removeLast();
    }
}

void NotificationsModule::dismiss() {
    m_dismissTask.cancel();
    // Read before the reset, so that a call with nothing current, as deactivate() may make, clears
    // the request without announcing a change.
    const bool hadNotice = m_current.has_value();
    m_current.reset();
    setPendingEvent(std::nullopt);
    if (hadNotice) {
        notifyChanged();
    }
}

void NotificationsModule::clearHistory() {
    m_history.clear();
    notifyChanged();
}

void NotificationsModule::choose(const QString& actionID) {
    if (!m_current) {
        return;
    }
    // A copy, because the handler may change or clear m_current while it runs.
    const QString noticeID = m_current->id;
    if (m_onAction) {
        m_onAction(noticeID, actionID);
    }
    dismiss();
}

QWidget* NotificationsModule::eventView(QWidget* parent) {
    QPointer<NotificationsModule> self(this);
    auto* view = new NotificationBandView(
        m_current,
        [self](const QString& actionID) {
            if (self) {
                self->choose(actionID);
            }
        },
        parent);
    // Reads m_current whenever it is called, so it yields the notice of that moment, or none after
    // dismiss().
    return following(view, [this] { return m_current; });
}

QWidget* NotificationsModule::focusedView(QWidget* parent) {
    QPointer<NotificationsModule> self(this);
    auto* view = new NotificationsFocusedView(
        m_history,
        [self] {
            if (self) {
                self->clearHistory();
            }
        },
        parent);
    return following(view, [this] { return m_history; });
}

std::optional<NotchToolDescriptor> NotificationsModule::toolDescriptor() const {
    NotchToolDescriptor descriptor;
    descriptor.title = m_displayName;
    descriptor.systemImage = QStringLiteral("bell.badge");
    descriptor.tint = NotchToolTint::amber;
    descriptor.order = 100;
    return descriptor;
}

QString NotificationsModule::toolMeta() const {
    return localized(module, QStringLiteral("Orvel'un uyarıları · hızlı eylemler"));
}

void NotificationsModule::activateTool(NotchController& controller) {
    // The same size as focusedSize() reports; the two must stay in step.
    controller.focus(id(), QSizeF(paneWidth, paneHeight));
}

// MARK: band

} // namespace orvel
