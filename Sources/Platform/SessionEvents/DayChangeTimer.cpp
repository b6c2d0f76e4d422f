#include "Platform/SessionEvents/DayChangeTimer.h"

#include <QTimeZone>

#include <algorithm>

namespace orvel {

namespace {
// Fire a little after midnight so that the clock reads the new day when the timer runs.
constexpr TimeInterval kPastMidnight = 0.5;
// Re-aim at least this often: the monotonic timer and the wall clock drift apart (suspend,
// clock slewing), and a lost clock-change signal must not leave the day unreported for long.
constexpr TimeInterval kLongestWait = 3600;
} // namespace

DayChangeTimer::DayChangeTimer(Scheduler& scheduler, std::function<QDateTime()> now,
                               std::function<void()> onDayChange)
    : m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_onDayChange(std::move(onDayChange)) {
    m_date = m_now().date();
    aim();
}

void DayChangeTimer::recheck() {
    const QDate today = m_now().date();
    const bool changed = today != m_date;
    m_date = today;
    aim();
    if (changed && m_onDayChange) {
        m_onDayChange();
    }
}

void DayChangeTimer::aim() {
    const QDateTime now = m_now();
    const QDateTime midnight = now.date().addDays(1).startOfDay(now.timeZone());
    const TimeInterval untilMidnight =
        static_cast<TimeInterval>(now.msecsTo(midnight)) / 1000.0 + kPastMidnight;
    const TimeInterval delay = std::clamp(untilMidnight, kPastMidnight, kLongestWait);
    m_timer = m_scheduler.schedule(delay, 0, [this] { recheck(); });
}

} // namespace orvel
