#pragma once

#include "NotificationsKit/NotificationSink.h"

#include <QHash>

#include <optional>

namespace orvel {

// A sink in memory that records what it is asked to schedule, and can imitate a centre that
// silently drops requests beyond a limit. Completions run at once. With a clock it also knows
// when each request is due, as the desktop centre does.
class RecordingNotificationSink final : public NotificationSink {
public:
    explicit RecordingNotificationSink(std::optional<int> silentlyDropsAfter = std::nullopt,
                                       std::function<Date()> now = {});

    [[nodiscard]] QSet<QString> scheduledIdentifiers() const;
    // The `after` of the most recent schedule call, also of a dropped one.
    [[nodiscard]] std::optional<TimeInterval> lastInterval() const { return m_lastInterval; }

    void schedule(const QString& identifier, const QString& title, const QString& body,
                  TimeInterval after, const QString& categoryIdentifier,
                  const QString& threadIdentifier, ScheduleCompletion completion) override;
    void cancel(const QStringList& identifiers, std::function<void()> completion) override;
    void pendingNotifications(std::function<void(PendingNotifications)> completion) override;

private:
    std::optional<int> m_silentlyDropsAfter;
    std::function<Date()> m_now;
    PendingNotifications m_scheduled;
    std::optional<TimeInterval> m_lastInterval;
};

} // namespace orvel
