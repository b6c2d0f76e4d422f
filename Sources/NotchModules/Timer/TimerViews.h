#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/TimerPlan.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;

namespace orvel {

class NotchText;

// The timer as its views show it, read at one moment.
struct TimerSnapshot {
    // The timer's clock when read.
    Date now;
    bool isRunning = false;
    // Ended and not yet answered.
    bool isFinished = false;
    // Seconds to the end while running, and as the glyph and the expanded row say them.
    TimeInterval remaining = 0;
    QString remainingText;
    QString displayName;
    // The running countdown's end, or where a start from the selection would end now.
    Date endsAt;
    // The minutes a start would run.
    std::int64_t selectedDurationMinutes = 0;
    TimerMode mode = TimerMode::duration;
    std::int64_t selectedMinutes = 0;
    std::optional<Date> untilDate;
    PomodoroPreset pomodoroPreset = pomodoroPresets.front();
    // The machine can be kept awake (the switch shows), and whether a start will.
    bool offersKeepAwake = false;
    bool keepsAwake = false;
    std::int64_t roundsToday = 0;
    std::int64_t streak = 0;

    friend bool operator==(const TimerSnapshot&, const TimerSnapshot&) = default;
};

// What the timer's views do to the timer.
struct TimerActions {
    // The timer as it is now; the views' one-second clock reads it.
    std::function<TimerSnapshot()> read;
    std::function<void()> start;
    std::function<void()> stop;
    std::function<void(std::int64_t minutes)> startMinutes;
    std::function<void(std::int64_t minutes)> addMinutes;
    std::function<void(std::int64_t by)> adjustSelection;
    std::function<void(bool)> setKeepsAwake;
    std::function<void(TimerMode)> setMode;
    std::function<void(std::int64_t minutes)> setSelectedMinutes;
    std::function<void(Date)> setUntilDate;
    std::function<void(const PomodoroPreset&)> setPomodoroPreset;
};

// The timer beside the calm notch: its symbol and the remaining time, each second.
class TimerGlyphView final : public QWidget {
    Q_OBJECT
public:
    TimerGlyphView(const TimerSnapshot& snapshot, TimerActions actions, QWidget* parent = nullptr);
    void setSnapshot(const TimerSnapshot& snapshot);

private:
    TimerActions m_actions;
    QLabel* m_text;
    QTimer m_tick;
};

// The hint band once the countdown is over: "Tamam" ends it, "+5 dk" runs five more minutes.
class TimerFinishedBand final : public QWidget {
    Q_OBJECT
public:
    explicit TimerFinishedBand(TimerActions actions, QWidget* parent = nullptr);

private:
    TimerActions m_actions;
};

// The timer in the expanded notch: the remaining time and "Durdur" while it runs, otherwise
// three quick starts (after "Tamam" while a finished countdown waits for its answer).
class TimerExpandedView final : public QWidget {
    Q_OBJECT
public:
    TimerExpandedView(const TimerSnapshot& snapshot, TimerActions actions,
                      QWidget* parent = nullptr);
    void setSnapshot(const TimerSnapshot& snapshot);

protected:
    // The clock runs only while the row shows: a row kept out of sight reads nothing.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void apply();
    // Reads a running timer anew.
    void tick();

    TimerSnapshot m_snapshot;
    TimerActions m_actions;
    QTimer m_tick;
    QWidget* m_running;
    NotchText* m_remaining;
    QWidget* m_idle;
    NotchText* m_title;
    QWidget* m_done;
};

} // namespace orvel
