#include "OrvelCore/CountdownTicker.h"

#include "OrvelBase/Numeric.h"
#include "OrvelCore/Countdown.h"

#include <cmath>

namespace orvel {

namespace {
constexpr TimeInterval idleSleep = 60;
}

TimeInterval countdownSleep(Date now, TimeInterval remaining, TimeInterval secondsThreshold) {
    const auto granularity = tickGranularity(remaining, secondsThreshold);
    const Date wakeUp = nextBoundary(now, granularity).value_or(now + idleSleep);
    const TimeInterval sleep = wakeUp - now;
    // A clock reading that is not finite, or so large that 60 s vanish in its precision, would
    // otherwise give a sleep of 0 or NaN and spin the loop.
    if (!std::isfinite(sleep) || !(sleep > 0)) {
        return idleSleep;
    }
    return sleep;
}

TimeInterval countdownTolerance(TimeInterval sleep) {
    return static_cast<double>(saturatingInt64(std::floor(sleep * 100))) / 1000.0;
}

CountdownTicker::CountdownTicker(Scheduler& scheduler, Clock now)
    : m_scheduler(scheduler)
    , m_now(std::move(now)) {}

CountdownTicker::~CountdownTicker() {
    stop();
}

void CountdownTicker::start(std::function<TimeInterval()> remaining, TimeInterval secondsThreshold,
                            std::function<void()> onTick) {
    stop();
    m_loop =
        std::make_shared<Loop>(Loop{std::move(remaining), secondsThreshold, std::move(onTick)});
    scheduleNextPass();
}

void CountdownTicker::resynchronize(std::function<TimeInterval()> remaining,
                                    TimeInterval secondsThreshold, std::function<void()> onTick) {
    if (onTick) {
        // A copy: the tick may replace the closure's owner.
        auto tick = onTick;
        tick();
    }
    start(std::move(remaining), secondsThreshold, std::move(onTick));
}

void CountdownTicker::stop() {
    m_task.cancel();
    m_loop.reset();
}

void CountdownTicker::scheduleNextPass() {
    const TimeInterval remaining = m_loop->remaining ? m_loop->remaining() : 0;
    const Date now = m_now ? m_now() : Date(std::nan(""));
    const TimeInterval sleep = countdownSleep(now, remaining, m_loop->secondsThreshold);
    std::weak_ptr<Loop> loop = m_loop;
    m_task = m_scheduler.schedule(sleep, countdownTolerance(sleep),
                                  [this, loop = std::move(loop)] { runPass(loop); });
}

void CountdownTicker::runPass(const std::weak_ptr<Loop>& loop) {
    std::function<void()> onTick;
    if (auto current = loop.lock()) {
        onTick = current->onTick;
    } else {
        return;
    }
    if (onTick) {
        onTick();
    }
    // The tick may have stopped, restarted or destroyed the ticker; then this loop ends and
    // `this` must not be touched.
    if (loop.expired()) {
        return;
    }
    scheduleNextPass();
}

} // namespace orvel
