#pragma once

#include "OrvelBase/Scheduler.h"

#include <QString>

#include <functional>

namespace orvel {

// The countdown text for a number of seconds before (negative) or after the start: "m:ss" below
// an hour, "h:mm:ss" from an hour on, rounded to the nearest second (halves away from zero),
// without a sign, so it counts down to the start and up after it. Not localized.
[[nodiscard]] QString overlayCountdownText(double seconds);

// Keeps an overlay's action bar inert for a moment after it appears, so that a click meant for
// another window does not answer the takeover. The wait is cut into 24 steps whose progress the
// join button draws; 25 waits in all, so the overlay arms 25/24 × `delay` after it appears.
// Each wait ends at a fixed offset from the start, so the steps do not drift.
class OverlayArming final {
public:
    static constexpr int stepCount = 24;

    // Starts at once: a delay not above 0 (or not a number) arms before the constructor returns.
    // `changed` runs after every change of progress or armed state, never from the constructor.
    OverlayArming(Scheduler& scheduler, double delay, std::function<void()> changed);
    OverlayArming(const OverlayArming&) = delete;
    OverlayArming& operator=(const OverlayArming&) = delete;

    [[nodiscard]] bool isArmed() const { return m_armed; }
    // 0 to 1, in steps of 1/24.
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] double delay() const { return m_delay; }

    // Stops the waits; the state stays as it is.
    void cancel() { m_wait.cancel(); }

private:
    void scheduleStep(int step);

    Scheduler& m_scheduler;
    double m_delay;
    TimeInterval m_startedAt;
    std::function<void()> m_changed;
    bool m_armed = false;
    double m_progress = 0;
    TaskHandle m_wait;
};

} // namespace orvel
