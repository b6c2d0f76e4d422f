/*
 * Works out when a timer started now ends, which pomodoro phase comes next, how a day streak goes
 * on, and how modes and presets are worded. The functions take the state, the current time and the
 * zone as arguments and return new values, so nothing here reads the clock or remembers a run.
 * Minute totals, steps, rounds and streaks are added and multiplied with saturation, so extreme
 * input stops at the 64-bit limits instead of overflowing.
 */
#include "OrvelCore/TimerPlan.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace orvel {

using namespace Qt::StringLiterals;

namespace {

constexpr const char* module = "OrvelCore";

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    // The builtin returns true on overflow. A sum can overflow only when both operands have the
    // same sign, so the sign of b alone tells which limit was passed.
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max()
                     : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

QString totalHoursText(const PomodoroPreset& preset) {
    // Rest counts in every round, the last included: 25-5-4 gives 4 × (25 + 5) = 120 minutes,
    // shown as hours only, while three such rounds give 90, shown as 1 hour 30.
    const std::int64_t total =
        saturatingMultiply(preset.rounds, saturatingAdd(preset.work, preset.rest));
    const std::int64_t hours = total / 60;
    const std::int64_t minutes = total % 60;
    if (minutes != 0) {
        return localizedFormat(module, u"%lld sa %lld dk"_s, {hours, minutes});
    }
    return localizedFormat(module, u"%lld sa"_s, {hours});
}

// The local calendar day of an instant, if the instant can be placed in the zone.
std::optional<QDate> localDay(Date instant, const QTimeZone& zone) {
    const QDateTime utc = instant.toQDateTime();
    if (!utc.isValid() || !zone.isValid()) {
        return std::nullopt;
    }
    const QDateTime local = utc.toTimeZone(zone);
    if (!local.isValid()) {
        return std::nullopt;
    }
    return local.date();
}

} // namespace

QString title(TimerMode mode) {
    switch (mode) {
    case TimerMode::duration:
        return localized(module, u"Süre"_s);
    case TimerMode::until:
        return localized(module, u"Bitiş saati"_s);
    case TimerMode::pomodoro:
        return localized(module, u"Pomodoro"_s);
    }
    return {};
}

QString explanation(TimerMode mode) {
    switch (mode) {
    case TimerMode::duration:
        return localized(module, u"Uzun süreler için ok tuşları 15 dakika atlar."_s);
    case TimerMode::until:
        return localized(module, u"Saat gelince biter — uyku ve saat dilimi değişse bile."_s);
    case TimerMode::pomodoro:
        return localized(module, u"Tur bitince mola kendiliğinden başlar."_s);
    }
    return {};
}

std::size_t qHash(TimerMode mode, std::size_t seed) {
    return hashing::text(seed, rawText(mode));
}

QString PomodoroPreset::id() const {
    return QString::number(work) + u'-' + QString::number(rest) + u'-' + QString::number(rounds);
}

QString PomodoroPreset::title() const {
    if (rounds > 1) {
        return localizedFormat(module, u"%lld tur · %@"_s, {rounds, totalHoursText(*this)});
    }
    return QString::number(work) + u'/' + QString::number(rest);
}

std::size_t qHash(const PomodoroPreset& preset, std::size_t seed) {
    seed = hashing::plain(seed, static_cast<qint64>(preset.work));
    seed = hashing::plain(seed, static_cast<qint64>(preset.rest));
    return hashing::plain(seed, static_cast<qint64>(preset.rounds));
}

std::size_t qHash(PomodoroState::Phase phase, std::size_t seed) {
    return hashing::text(seed, rawText(phase));
}

std::size_t qHash(const PomodoroState& state, std::size_t seed) {
    seed = qHash(state.phase, seed);
    seed = hashing::plain(seed, static_cast<qint64>(state.round));
    return qHash(state.preset, seed);
}

std::int64_t timerStep(std::int64_t minutes, std::int64_t by) {
    // The step depends on the value before the press: 60 goes down to 45, but 55 goes up to 60.
    // From 5 a press down gives 0, which is raised to 1.
    const std::int64_t step = minutes >= 60 ? 15 : 5;
    return std::max<std::int64_t>(1, saturatingAdd(minutes, saturatingMultiply(by, step)));
}

Date timerEnd(TimerMode mode, std::int64_t minutes, std::optional<Date> until,
              const PomodoroPreset& pomodoro, Date now) {
    const auto afterMinutes = [now](std::int64_t count) {
        return now + static_cast<double>(count) * 60.0;
    };
    switch (mode) {
    case TimerMode::until:
        if (until) {
            return *until > now ? *until : *until + 86400.0;
        }
        // Without a chosen clock time this mode counts down the given minutes.
        [[fallthrough]];
    case TimerMode::duration:
        return afterMinutes(std::max<std::int64_t>(minutes, 1));
    case TimerMode::pomodoro:
        // Covers the first work phase, not the whole run: 25-5-4 ends 25 minutes after now, not
        // 120.
        return afterMinutes(pomodoro.work);
    }
    return now;
}

PomodoroState pomodoroAdvance(const PomodoroState& state) {
    if (state.phase == PomodoroState::Phase::work) {
        return {PomodoroState::Phase::rest, state.round, state.preset};
    }
    // The round rises only after a rest, so a one-round run goes work 1, rest 1, work 2, and only
    // then does isFinished hold. Nothing stops here at the last round; the caller has to check.
    return {PomodoroState::Phase::work, saturatingAdd(state.round, 1), state.preset};
}

PomodoroStreak pomodoroStreak(std::int64_t current, std::optional<Date> lastDay, Date today,
                              const QTimeZone& zone) {
    const std::optional<QDate> todayDate = localDay(today, zone);
    if (!todayDate) {
        // An instant the calendar cannot place has no day; count it as a fresh start.
        return {1, today};
    }
    const Date day = Date::fromQDateTime(todayDate->startOfDay(zone));
    if (!lastDay) {
        return {1, day};
    }
    const std::optional<QDate> lastDate = localDay(*lastDay, zone);
    if (!lastDate) {
        return {1, day};
    }
    // A recorded last day is worth at least 1, so a current of 0 with a last day of yesterday
    // becomes 2.
    const std::int64_t kept = std::max<std::int64_t>(current, 1);
    // Counts calendar dates, not 86,400-second spans, so a day of 23 or 25 hours at a clock change
    // is still one day.
    const qint64 days = lastDate->daysTo(*todayDate);
    if (days == 0) {
        return {kept, day};
    }
    if (days == 1) {
        return {saturatingAdd(kept, 1), day};
    }
    // Reached after a gap of two days or more, and also when the last day lies after today, where
    // the difference is negative.
    return {1, day};
}

} // namespace orvel
