#pragma once

#include "OrvelBase/Scheduler.h"
#include "Platform/PowerSources/PowerSources.h"
#include "SystemMetrics/MetricSource.h"

#include <QMetaObject>

#include <condition_variable>

#include <functional>
#include <memory>
#include <mutex>

namespace orvel {

// The internal battery's reading from the power sources' descriptions: the first internal
// battery in the list decides; without one, the empty reading (nothing present). The percentage
// is current ÷ maximum capacity × 100 rounded half away from zero (0 without a usable maximum,
// not clamped); on external power the battery counts as charging and the time is the one to
// full charge, otherwise to empty; a time that is not above 0 is no estimate.
[[nodiscard]] BatteryReading batteryReading(const QList<PowerSourceDescription>& descriptions);

// The battery metric, and the battery feed of the notch's battery module. It does not poll: it
// reads the power sources when it starts observing and again whenever they change, keeps the
// latest reading behind its lock, and hands a copy to every pass.
//
// Built, observed and destroyed on the interface thread; sample() runs on the sampler's thread.
class BatterySource final : public MetricSource {
public:
    using ChangeHandler = std::function<void()>;

    // How long the first pass waits for the power sources' first answer (the system's come
    // asynchronously, shortly after start-up).
    static constexpr TimeInterval defaultFirstAnswerWait = 2;

    // Observes `powerSources`; with none, the reading stays empty until apply().
    explicit BatterySource(std::shared_ptr<PowerSources> powerSources,
                           TimeInterval firstAnswerWait = defaultFirstAnswerWait);
    ~BatterySource() override;
    BatterySource(const BatterySource&) = delete;
    BatterySource& operator=(const BatterySource&) = delete;

    // A copy of the latest reading. Valid as soon as the constructor returns when the power
    // sources already know their state; the system's arrive shortly after start-up, and that
    // first answer counts as a change.
    //
    // Until the power sources have answered, the empty reading would say "no battery" on a
    // laptop: the first sample() on another thread waits up to `firstAnswerWait` for the
    // answer, and a sample without an answer leaves the snapshot's battery absent (unknown).
    [[nodiscard]] BatteryReading reading() const;
    // Called, without the lock held, after each change: on the interface thread after a change
    // of the power sources, on the caller's thread after apply(). A handler set after a change
    // does not hear of it.
    [[nodiscard]] ChangeHandler onChange() const;
    void setOnChange(ChangeHandler handler);
    // Takes a reading from elsewhere, with the same effect as a change of the power sources.
    void apply(const BatteryReading& reading);

    [[nodiscard]] MetricID id() const override { return MetricID::battery; }
    // 0: the reading is already at hand, so every pass that demands it copies it.
    [[nodiscard]] TimeInterval interval(MetricPace) const override { return 0; }
    void sample(MetricsSnapshot& snapshot) override;

private:
    void refresh();
    void notify();

    mutable std::mutex m_lock;
    std::condition_variable m_answerArrived;
    BatteryReading m_storage;
    // The reading stands for an answer of the power sources (or of apply()).
    bool m_hasAnswer = true;
    // The first sample still waits for the answer.
    bool m_waitsForAnswer = false;
    TimeInterval m_firstAnswerWait = defaultFirstAnswerWait;
    ChangeHandler m_changeHandler;
    std::shared_ptr<PowerSources> m_powerSources;
    QMetaObject::Connection m_connection;
    QMetaObject::Connection m_answerConnection;
};

} // namespace orvel
