#pragma once

#include "OrvelBase/Scheduler.h"

#include <QDate>
#include <QDateTime>

#include <functional>

namespace orvel {

// Tells when the local calendar day changes: a timer at the next local midnight, and a check
// whenever something may have moved the day (a clock or time-zone change, waking up).
class DayChangeTimer final {
public:
    // `now` gives the local wall-clock time; `onDayChange` runs once per change of date.
    DayChangeTimer(Scheduler& scheduler, std::function<QDateTime()> now,
                   std::function<void()> onDayChange);
    DayChangeTimer(const DayChangeTimer&) = delete;
    DayChangeTimer& operator=(const DayChangeTimer&) = delete;

    // Compares today's date with the one last seen, reports a change and aims the timer at the
    // next midnight again.
    void recheck();

    [[nodiscard]] QDate lastSeenDate() const { return m_date; }

private:
    void aim();

    Scheduler& m_scheduler;
    std::function<QDateTime()> m_now;
    std::function<void()> m_onDayChange;
    QDate m_date;
    TaskHandle m_timer;
};

} // namespace orvel
