#pragma once

#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace orvel {

// A piece of long-running work the activity band shows (a download arriving, the charger).
struct NotchActivity {
    // Publishing an activity with the same id replaces the earlier one.
    QString id;
    QString systemImage;
    QString title;
    // 0 to 1; absent when the work has no measurable progress.
    std::optional<double> progress;
    std::optional<QString> detail;
    // Wall clock; decides the winner and the expiry.
    Date startedAt;

    friend bool operator==(const NotchActivity&, const NotchActivity&) = default;
};

[[nodiscard]] std::size_t qHash(const NotchActivity& activity, std::size_t seed = 0);

// The most recently started activity; at equal starts the one earlier in the list.
[[nodiscard]] std::optional<NotchActivity> winningActivity(const QList<NotchActivity>& activities);
// "title · detail", or the title alone when the detail is absent or empty.
[[nodiscard]] QString activitySummary(const NotchActivity& activity);

// The current activities, one entry per id, in order of first publication. Nothing withdraws
// some activities (the charger's), so every entry also expires by itself once it is older than
// `maximumAge`: one task on the scheduler waits for the earliest expiry. Interface thread only.
class NotchActivityCenter final : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Date()>;

    static constexpr TimeInterval maximumAge = 600;

    // `now` is the wall clock the activities' starts are measured on.
    NotchActivityCenter(Scheduler& scheduler, Clock now, QObject* parent = nullptr);
    ~NotchActivityCenter() override;

    [[nodiscard]] const QList<NotchActivity>& activities() const { return m_activities; }
    [[nodiscard]] std::optional<NotchActivity> winner() const {
        return winningActivity(m_activities);
    }

    // Replaces the entry with the same id in place (every field, also the start), or appends.
    void publish(const NotchActivity& activity);
    // Removes every entry with `id`.
    void withdraw(const QString& id);
    // Removes every entry started strictly more than `age` seconds before `now`.
    void expire(TimeInterval age, Date now);

    // Whether the expiry task is waiting (for tests and diagnostics).
    [[nodiscard]] bool isExpiryScheduled() const { return m_expiryTask.isPending(); }

signals:
    // Sent on every publish, withdraw and expire, changed or not.
    void activitiesChanged();

private:
    void changed();
    void scheduleExpiry();

    Scheduler& m_scheduler;
    Clock m_now;
    QList<NotchActivity> m_activities;
    TaskHandle m_expiryTask;
};

} // namespace orvel
