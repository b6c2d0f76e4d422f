/*
 * Keeps the list of running activities, picks the one to show and drops those that grow too old.
 * Each publish, withdraw and expire edits the list and then goes through changed(), which sets the
 * expiry task anew before telling listeners. When the task fires it calls expire(), which leads
 * back to changed(), so the waiting goes on until no entry with a usable start is left.
 */
#include "NotchKit/NotchActivity.h"

#include "OrvelBase/InterfaceThread.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// The task fires this long after the earliest expiry, because an entry exactly as old as the
// limit still stays.
constexpr TimeInterval expiryMargin = 0.001;

} // namespace

std::size_t qHash(const NotchActivity& activity, std::size_t seed) {
    QtPrivate::QHashCombine hash;
    seed = hash(seed, activity.id);
    seed = hash(seed, activity.systemImage);
    seed = hash(seed, activity.title);
    // Presence is hashed apart from the value, so an absent progress and a progress of 0 feed
    // different input, as they are unequal under ==. The detail below is treated alike.
    seed = hash(seed, activity.progress.has_value());
    seed = hash(seed, activity.progress.value_or(0));
    seed = hash(seed, activity.detail.has_value());
    seed = hash(seed, activity.detail.value_or(QString()));
    return hash(seed, activity.startedAt.secondsSinceReference);
}

std::optional<NotchActivity> winningActivity(const QList<NotchActivity>& activities) {
    if (activities.isEmpty()) {
        return std::nullopt;
    }
    // Points into the list while searching, so just the winner is copied, on return.
    const NotchActivity* best = &activities.first();
    for (const NotchActivity& activity : activities) {
        if (activity.startedAt > best->startedAt) {
            best = &activity;
        }
    }
    return *best;
}

QString activitySummary(const NotchActivity& activity) {
    if (activity.detail && !activity.detail->isEmpty()) {
        return activity.title + QStringLiteral(" \u00B7 ") + *activity.detail;
    }
    return activity.title;
}

NotchActivityCenter::NotchActivityCenter(Scheduler& scheduler, Clock now, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_now(std::move(now)) {
    assertInterfaceThread();
}

NotchActivityCenter::~NotchActivityCenter() = default;

void NotchActivityCenter::publish(const NotchActivity& activity) {
    assertInterfaceThread();
    const auto found =
        std::find_if(m_activities.begin(), m_activities.end(),
                     [&](const NotchActivity& entry) { return entry.id == activity.id; });
    if (found != m_activities.end()) {
        *found = activity;
    } else {
        m_activities.append(activity);
    }
    changed();
}

void NotchActivityCenter::withdraw(const QString& id) {
    assertInterfaceThread();
    m_activities.removeIf([&](const NotchActivity& entry) { return entry.id == id; });
    changed();
}

void NotchActivityCenter::expire(TimeInterval age, Date now) {
    assertInterfaceThread();
    // A start that makes the difference NaN fails the comparison, so such an entry stays until it
    // is withdrawn or replaced.
    m_activities.removeIf(
        [&](const NotchActivity& entry) { return now.since(entry.startedAt) > age; });
    changed();
}

void NotchActivityCenter::changed() {
    // Comes before the signal, so a listener finds the task matching the list. A listener that
    // publishes in turn simply has it set again.
    scheduleExpiry();
    emit activitiesChanged();
}

void NotchActivityCenter::scheduleExpiry() {
    // The entry the old task waited for may be gone or restarted, so the wait is worked out from
    // scratch each time.
    m_expiryTask.cancel();
    if (m_activities.isEmpty()) {
        return;
    }
    // An entry whose start is not a usable instant never counts as too old, so it needs no task.
    std::optional<Date> earliest;
    for (const NotchActivity& entry : m_activities) {
        if (std::isfinite(entry.startedAt.secondsSinceReference) &&
            (!earliest || entry.startedAt < *earliest)) {
            earliest = entry.startedAt;
        }
    }
    if (!earliest) {
        return;
    }
    // An entry started 590 seconds ago gives -590 + 600 = 10, so the task waits 10.001 seconds.
    // One started 700 seconds ago gives -100, is raised to 0 and goes after 0.001 seconds.
    const TimeInterval remaining = earliest->since(m_now()) + maximumAge;
    const TimeInterval delay =
        (std::isfinite(remaining) ? std::max(remaining, 0.0) : 0.0) + expiryMargin;
    // The clock is read again when the task fires. If it was set back meanwhile, expire() removes
    // nothing and a new wait is scheduled.
    m_expiryTask = m_scheduler.after(delay, [this] { expire(maximumAge, m_now()); });
}

} // namespace orvel
