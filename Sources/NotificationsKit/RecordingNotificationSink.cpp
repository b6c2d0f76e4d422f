/*
 * Keeps requests in a hash by identifier and answers each call before returning, so a pass over
 * this sink runs straight through without an event loop.
 */
#include "NotificationsKit/RecordingNotificationSink.h"

namespace orvel {

RecordingNotificationSink::RecordingNotificationSink(std::optional<int> silentlyDropsAfter,
                                                     std::function<Date()> now)
    : m_silentlyDropsAfter(silentlyDropsAfter)
    , m_now(std::move(now)) {}

QSet<QString> RecordingNotificationSink::scheduledIdentifiers() const {
    QSet<QString> identifiers;
    for (auto it = m_scheduled.cbegin(); it != m_scheduled.cend(); ++it) {
        identifiers.insert(it.key());
    }
    return identifiers;
}

void RecordingNotificationSink::schedule(const QString& identifier, const QString&, const QString&,
                                         TimeInterval after, const QString&, const QString&,
                                         ScheduleCompletion completion) {
    m_lastInterval = after;
    // A dropped request is answered as a success, so only pendingNotifications() reveals the loss:
    // with a limit of 2, the third identifier is accepted but not listed. A limit of 0 drops every
    // request.
    if (m_silentlyDropsAfter && m_scheduled.size() >= *m_silentlyDropsAfter) {
        completion({});
        return;
    }
    // An identifier already held gets the new due time instead of a second entry. Without a clock
    // the due time is empty, meaning unknown.
    m_scheduled.insert(identifier, m_now ? std::optional<Date>(m_now() + after) : std::nullopt);
    completion({});
}

void RecordingNotificationSink::cancel(const QStringList& identifiers,
                                       std::function<void()> completion) {
    // Identifiers that are not held are passed over without effect.
    for (const QString& identifier : identifiers) {
        m_scheduled.remove(identifier);
    }
    completion();
}

void RecordingNotificationSink::pendingNotifications(
    std::function<void(PendingNotifications)> completion) {
    completion(m_scheduled);
}

} // namespace orvel
