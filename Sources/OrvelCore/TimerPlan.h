#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class QTimeZone;

namespace orvel {

// How the timer counts down.
enum class TimerMode { duration, until, pomodoro };

template <> struct EnumCases<TimerMode> {
    static constexpr std::array all{TimerMode::duration, TimerMode::until, TimerMode::pomodoro};
    static constexpr std::string_view raw(TimerMode value) {
        switch (value) {
        case TimerMode::duration:
            return "duration";
        case TimerMode::until:
            return "until";
        case TimerMode::pomodoro:
            return "pomodoro";
        }
        return "duration";
    }
};

[[nodiscard]] QString title(TimerMode mode);
[[nodiscard]] QString explanation(TimerMode mode);
std::size_t qHash(TimerMode mode, std::size_t seed = 0);

// The minute presets offered as chips.
inline constexpr std::array<std::int64_t, 16> timerDurationPresets{
    1, 3, 5, 10, 15, 20, 25, 30, 45, 60, 90, 120, 180, 240, 360, 480};

// Minutes of work, minutes of rest, and how many work-and-rest rounds.
struct PomodoroPreset {
    std::int64_t work = 0;
    std::int64_t rest = 0;
    std::int64_t rounds = 0;

    // "25-5-4".
    [[nodiscard]] QString id() const;
    // "25/5" for a single round; otherwise the localized rounds and total time.
    [[nodiscard]] QString title() const;

    friend constexpr bool operator==(const PomodoroPreset&, const PomodoroPreset&) = default;
};

// The presets offered, the first being the timer's initial choice.
inline constexpr std::array<PomodoroPreset, 5> pomodoroPresets{{
    {25, 5, 1},
    {50, 10, 1},
    {90, 20, 1},
    {25, 5, 4},
    {25, 5, 6},
}};

// Where a pomodoro run stands.
struct PomodoroState {
    enum class Phase { work, rest };

    Phase phase = Phase::work;
    // Counted from 1.
    std::int64_t round = 1;
    PomodoroPreset preset;

    [[nodiscard]] bool isFinished() const { return round > preset.rounds; }
    // The minutes of the phase now counting down.
    [[nodiscard]] std::int64_t minutes() const {
        return phase == Phase::work ? preset.work : preset.rest;
    }

    friend constexpr bool operator==(const PomodoroState&, const PomodoroState&) = default;
};

template <> struct EnumCases<PomodoroState::Phase> {
    using Phase = PomodoroState::Phase;
    static constexpr std::array all{Phase::work, Phase::rest};
    static constexpr std::string_view raw(Phase value) {
        return value == Phase::work ? "work" : "rest";
    }
};

std::size_t qHash(const PomodoroPreset& preset, std::size_t seed = 0);
std::size_t qHash(PomodoroState::Phase phase, std::size_t seed = 0);
std::size_t qHash(const PomodoroState& state, std::size_t seed = 0);

// The minutes after one press of a step control (`by` is -1 or 1): steps of 15 from 60 minutes
// up, of 5 below, never less than 1.
[[nodiscard]] std::int64_t timerStep(std::int64_t minutes, std::int64_t by);

// The projected end of a timer started now. A clock time not after `now` is moved on by exactly
// 86,400 seconds, once (a day of seconds, not a calendar day, so across a clock change the end
// is an hour off the wall-clock time the user picked).
[[nodiscard]] Date timerEnd(TimerMode mode, std::int64_t minutes, std::optional<Date> until,
                            const PomodoroPreset& pomodoro, Date now);

// The next phase: work → rest of the same round, rest → work of the next round.
[[nodiscard]] PomodoroState pomodoroAdvance(const PomodoroState& state);

struct PomodoroStreak {
    std::int64_t streak = 0;
    // The start of the day the streak was last counted on.
    Date day;

    friend constexpr bool operator==(const PomodoroStreak&, const PomodoroStreak&) = default;
};

// The day streak after a work round finished at `today`, with days of the Gregorian calendar in
// `zone`: the same day keeps the streak, the next day adds one, anything else starts again at 1.
[[nodiscard]] PomodoroStreak pomodoroStreak(std::int64_t current, std::optional<Date> lastDay,
                                            Date today, const QTimeZone& zone);

} // namespace orvel
