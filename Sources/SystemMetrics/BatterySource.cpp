/*
 * Turns power source descriptions into a battery reading and shares the latest one between
 * threads. The constructor reads once and then follows two signals: a change refreshes the reading
 * and calls the handler, a first answer only refreshes it. refresh() and apply() store under
 * m_lock and then wake a sample() that may be waiting on m_answerArrived. sample() waits at most
 * once and copies the stored reading into the snapshot.
 */
#include "SystemMetrics/BatterySource.h"

#include <QThread>

#include <chrono>
#include <cmath>

namespace orvel {

BatteryReading batteryReading(const QList<PowerSourceDescription>& descriptions) {
    const auto battery =
        std::find_if(descriptions.begin(), descriptions.end(), [](const auto& description) {
            return description.type == PowerSourceType::internalBattery;
        });
    if (battery == descriptions.end()) {
        return {};
    }
    BatteryReading reading;
    reading.isPresent = true;
    if (battery->currentCapacity && battery->maxCapacity && *battery->maxCapacity > 0) {
        const double share = static_cast<double>(*battery->currentCapacity) /
                             static_cast<double>(*battery->maxCapacity) * 100;
        // std::round rounds halves away from zero.
        const double rounded = std::round(share);
        // 4321 of 5000 is 86.42 and reads as 86; 45 of 40 is 112.5 and reads as 113. Converting a
        // double beyond int's range is undefined, so such a value, like one that is not finite,
        // becomes 0.
        reading.percentage =
            std::isfinite(rounded) && std::abs(rounded) < 1e9 ? static_cast<int>(rounded) : 0;
    }
    // Only the supply decides: a full battery on external power counts as charging too.
    reading.isCharging = battery->state == PowerSourceState::acPower;
    const std::optional<int> minutes =
        reading.isCharging ? battery->minutesToFullCharge : battery->minutesToEmpty;
    if (minutes && *minutes > 0) {
        reading.minutesRemaining = minutes;
    }
    return reading;
}

BatterySource::BatterySource(std::shared_ptr<PowerSources> powerSources,
                             TimeInterval firstAnswerWait)
    : m_firstAnswerWait(firstAnswerWait)
    , m_powerSources(std::move(powerSources)) {
    if (!m_powerSources) {
        return;
    }
    // The flag starts out true so that, without power sources, the empty reading is passed on.
    // Here it has to fall before refresh(), which can only raise it.
    m_hasAnswer = false;
    refresh();
    m_waitsForAnswer = !m_hasAnswer;
    m_connection = QObject::connect(m_powerSources.get(), &PowerSources::changed,
                                    m_powerSources.get(), [this] {
                                        refresh();
                                        notify();
                                    });
    // A first answer that finds nothing to read is no change, but ends the wait.
    m_answerConnection = QObject::connect(m_powerSources.get(), &PowerSources::answered,
                                          m_powerSources.get(), [this] { refresh(); });
}

BatterySource::~BatterySource() {
    // The lambdas capture `this`, but their context object is the power sources, which can outlive
    // this one, so the connections are cut by hand. Without power sources both handles are empty
    // and this does nothing.
    QObject::disconnect(m_connection);
    QObject::disconnect(m_answerConnection);
}

BatteryReading BatterySource::reading() const {
    std::lock_guard lock(m_lock);
    return m_storage;
}

BatterySource::ChangeHandler BatterySource::onChange() const {
    std::lock_guard lock(m_lock);
    return m_changeHandler;
}

void BatterySource::setOnChange(ChangeHandler handler) {
    std::lock_guard lock(m_lock);
    m_changeHandler = std::move(handler);
}

void BatterySource::apply(const BatteryReading& reading) {
    {
        std::lock_guard lock(m_lock);
        m_storage = reading;
        m_hasAnswer = true;
    }
    // The lock is released by now: notify() takes the same mutex through onChange() and would
    // deadlock.
    m_answerArrived.notify_all();
    notify();
}

void BatterySource::sample(MetricsSnapshot& snapshot) {
    std::unique_lock lock(m_lock);
    if (m_waitsForAnswer) {
        // Cleared before the wait, so one pass at most pays for it; after a timeout, later passes
        // go straight to the check below. The wait gives up the lock meanwhile, which lets
        // refresh() store the answer.
        m_waitsForAnswer = false;
        // The answer is delivered on the power sources' thread: waiting there would only block it.
        if (!m_hasAnswer && m_firstAnswerWait > 0 && m_powerSources &&
            QThread::currentThread() != m_powerSources->thread()) {
            m_answerArrived.wait_for(lock, std::chrono::duration<double>(m_firstAnswerWait),
                                     [this] { return m_hasAnswer; });
        }
    }
    if (!m_hasAnswer) {
        return; // not known yet, which is not the same as no battery
    }
    snapshot.battery = m_storage;
}

void BatterySource::refresh() {
    // The power sources are asked before the lock is taken, so no call leaves this class while it
    // is held.
    const auto info = m_powerSources->info();
    const bool answered = m_powerSources->hasAnswered();
    // Power sources that cannot be read count as no battery, not as the last reading.
    const BatteryReading reading = info ? batteryReading(info->sources) : BatteryReading{};
    {
        std::lock_guard lock(m_lock);
        m_storage = reading;
        m_hasAnswer = m_hasAnswer || answered || info.has_value();
    }
    m_answerArrived.notify_all();
}

void BatterySource::notify() {
    const ChangeHandler handler = onChange();
    if (handler) {
        handler();
    }
}

} // namespace orvel
