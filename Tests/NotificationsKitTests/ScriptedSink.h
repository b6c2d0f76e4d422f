#pragma once

#include "NotificationsKit/NotificationSink.h"

#include <optional>
#include <utility>
#include <vector>

namespace orvel::testsupport {

// A sink that writes down every call, keeps what it is given with its due time, and can fail a
// chosen schedule call or hold every completion until the test releases it.
class ScriptedSink final : public NotificationSink {
public:
    struct ScheduleCall {
        QString identifier;
        QString title;
        QString body;
        TimeInterval after;
        QString category;
        QString thread;
        std::optional<Date> expiresAt;
    };

    explicit ScriptedSink(std::function<Date()> now)
        : m_now(std::move(now)) {}

    PendingNotifications pending;
    // Includes the call chosen to fail, which is logged here although it never reaches pending.
    std::vector<ScheduleCall> schedules;
    std::vector<QStringList> cancels;
    int pendingReads = 0;
    // 1-based number of the schedule call that fails.
    std::optional<int> failingSchedule;
    // Consulted when a call finishes, so clearing it later does not run what is already held;
    // releaseHeld() does that.
    bool holdsCompletions = false;
    std::vector<std::function<void()>> held;
    // What fell due and is on screen, what was taken off it, and the service's state.
    QSet<QString> delivered;
    std::vector<QStringList> withdrawals;
    bool lostService = false;

    // Runs completions in the order they were held. One that calls the sink again while holding is
    // still on appends to the queue, and that answer is released by this same loop.
    void releaseHeld() {
        while (!held.empty()) {
            // Moved out and erased before it runs, because the completion may push to held and
            // invalidate references into it.
            auto next = std::move(held.front());
            held.erase(held.begin());
            next();
        }
    }

    void schedule(const QString& identifier, const QString& title, const QString& body,
                  TimeInterval after, const QString& categoryIdentifier,
                  const QString& threadIdentifier, ScheduleCompletion completion) override {
        // Taking the expiry also clears it, so a plain schedule() after scheduleExpiring() records
        // no expiry.
        schedules.push_back({identifier, title, body, after, categoryIdentifier, threadIdentifier,
                             std::exchange(m_nextExpiry, std::nullopt)});
        // The call is already in the log, so the size is its 1-based number: a value of 2 fails
        // the second call.
        if (failingSchedule && static_cast<int>(schedules.size()) == *failingSchedule) {
            finish([completion] {
                completion(std::unexpected(
                    UserNotificationError{UserNotificationError::Code::serviceConnectionInterrupted,
                                          QStringLiteral("kopuk")}));
            });
            return;
        }
        // Scheduling an identifier again overwrites its due time. With the clock at 100 and a
        // delay of 10 the entry is due at 110.
        pending.insert(identifier, m_now() + after);
        finish([completion] { completion({}); });
    }
    void scheduleExpiring(const QString& identifier, const QString& title, const QString& body,
                          TimeInterval after, Date expiresAt, const QString& categoryIdentifier,
                          const QString& threadIdentifier, ScheduleCompletion completion) override {
        // Handed to schedule() through the member, as its signature has no room for an expiry; it
        // must be set before the call.
        m_nextExpiry = expiresAt;
        schedule(identifier, title, body, after, categoryIdentifier, threadIdentifier,
                 std::move(completion));
    }
    // The set is read when the completion runs, so a held answer reports what is delivered at
    // release, not at the time of the call.
    void deliveredIdentifiers(std::function<void(QSet<QString>)> completion) override {
        finish([this, completion] { completion(delivered); });
    }
    void withdraw(const QStringList& identifiers, std::function<void()> completion) override {
        withdrawals.push_back(identifiers);
        for (const QString& identifier : identifiers) {
            delivered.remove(identifier);
        }
        finish(std::move(completion));
    }
    [[nodiscard]] bool hasLostNotificationService() const override { return lostService; }
    void cancel(const QStringList& identifiers, std::function<void()> completion) override {
        cancels.push_back(identifiers);
        for (const QString& identifier : identifiers) {
            pending.remove(identifier);
        }
        finish(std::move(completion));
    }
    void pendingNotifications(std::function<void(PendingNotifications)> completion) override {
        // Counted at the call, even when the answer is held.
        ++pendingReads;
        finish([this, completion] { completion(pending); });
    }

private:
    void finish(std::function<void()> work) {
        if (holdsCompletions) {
            held.push_back(std::move(work));
        } else {
            work();
        }
    }

    std::function<Date()> m_now;
    std::optional<Date> m_nextExpiry;
};

} // namespace orvel::testsupport
