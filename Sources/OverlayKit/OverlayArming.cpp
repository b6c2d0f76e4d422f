/*
 * Formats the countdown text, and drives the arming delay as a chain of single waits in which each
 * one updates the state, books the next and then reports the change.
 */
#include "OverlayKit/OverlayArming.h"

#include "OrvelBase/Numeric.h"

#include <cmath>
#include <cstdint>

namespace orvel {

QString overlayCountdownText(double seconds) {
    // Rounding comes before the split into fields, so 59.6 becomes 60 and reads "1:00" rather than
    // "0:60".
    const std::int64_t total = saturatingInt64(roundHalfAwayFromZero(std::abs(seconds)));
    const auto twoDigits = [](std::int64_t value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    if (total < 3600) {
        return QString::number(total / 60) + QLatin1Char(':') + twoDigits(total % 60);
    }
    return QString::number(total / 3600) + QLatin1Char(':') + twoDigits(total % 3600 / 60) +
           QLatin1Char(':') + twoDigits(total % 60);
}

OverlayArming::OverlayArming(Scheduler& scheduler, double delay, std::function<void()> changed)
    : m_scheduler(scheduler)
    , m_delay(delay)
    , m_startedAt(scheduler.monotonicNow())
    , m_changed(std::move(changed)) {
    if (!(delay > 0)) {
        m_armed = true;
        m_progress = 1;
        return;
    }
    scheduleStep(0);
}

// With a delay of 2.4, step 0 ends at 0.1 with progress still 0, and step 24 arms at 2.5.
void OverlayArming::scheduleStep(int step) {
    const TimeInterval deadline = m_startedAt + m_delay * (step + 1) / stepCount;
    m_wait = m_scheduler.after(deadline - m_scheduler.monotonicNow(), [this, step] {
        m_progress = static_cast<double>(step) / stepCount;
        if (step == stepCount) {
            m_armed = true;
        } else {
            scheduleStep(step + 1);
        }
        // Runs last, so a cancel() from the receiver stops the wait just booked.
        if (m_changed) {
            m_changed();
        }
    });
}

} // namespace orvel
