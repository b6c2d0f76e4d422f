#pragma once

// Repeating rules judged and, where libical would walk without bound, expanded without it.
// libical finds a rule's next occurrence by stepping one interval at a time until every part of
// the rule matches, with no limit but the year 2582: a rule every second on the 30th of
// February steps through every second of five centuries inside one call, and one every second
// on the 29th walks four years of seconds between its days. Internal to the iCalendar event
// store.

#include <libical/ical.h>

#include <QtGlobal>

#include <functional>
#include <optional>

namespace orvel::ical {

// Seconds on the wall clock of a time's own zone, counted from a fixed day: what libical steps
// by when it repeats a rule.
qint64 wallSeconds(const icaltimetype& time);

// False when the rule can give no occurrence after DTSTART however long it runs: libical
// refuses it, or its parts name only days that do not exist (the 30th of February, the 31st of
// a 30-day month, the 40th day of a month). Decided from the parts alone, without iterating.
[[nodiscard]] bool canEverMatch(const icalrecurrencetype& rule, const icaltimetype& dtstart);

// Whether the rule names a calendar other than the Gregorian (RSCALE, RFC 7529): libical
// expands it through ICU, and nothing Orvel knows of months and days holds for it.
[[nodiscard]] bool isNonGregorian(const icalrecurrencetype& rule);

// The most candidates libical may step through within one call for the rule. libical keeps
// every BY-list of a rule in one period of its frequency (a year of a yearly rule, a day of a
// daily one) and steps through their combinations one by one: the first call from the first
// candidate of DTSTART's period up to DTSTART, a later one across every candidate a contracting
// part (the month of a weekly rule, the days of a daily one) leaves out until the next match.
// Each step costs about a microsecond (an ICU calendar computation), and nothing interrupts a
// call: a yearly rule naming every second of the year steps through 30 million of them, ten
// seconds and more, before its first occurrence when DTSTART is not the first second of a year.
// Judged from the parts alone: the times a day lists, times the days a period holds plus the
// longest run of days the contracting parts leave out. A rule Orvel expands itself (see
// needsDayWalk) costs libical nothing.
[[nodiscard]] qint64 mostCandidatesPerCall(const icalrecurrencetype& rule);
// Above this, a rule is not handed to libical at all (about 50 ms of one call on the development
// machine). The densest real rules list a few times of a working day (weekdays at 9, 12, 15 and
// 18 h: 4 candidates a day, 1,464 a year); a rule past the bound names over a hundred times of
// every day of a year, or dozens of times of every day of the weeks its month leaves out.
inline constexpr qint64 maximumCandidatesPerCall = 50'000;
[[nodiscard]] inline bool isTooCostly(const icalrecurrencetype& rule) {
    return mostCandidatesPerCall(rule) > maximumCandidatesPerCall;
}

// Whether the rule steps below a day and restricts its days (month, day of the month or year,
// weekday) or the hours and minutes above its step: libical then walks second by second (or
// minute by minute) across whatever does not match, so such rules are expanded by
// walkSubDaily() instead. Never for a rule of another calendar than the Gregorian.
[[nodiscard]] bool needsDayWalk(const icalrecurrencetype& rule);

struct DayWalkLimits {
    // Wall seconds (see wallSeconds) from which occurrences are wanted: whole steps before it
    // are skipped without being made. Ignored for a rule with COUNT, which counts from DTSTART.
    std::optional<qint64> from;
    // Wall seconds after which no occurrence is wanted.
    qint64 until = 0;
    // Units of work (a step of the rule or a skip over days or hours that cannot match) the
    // walk may spend.
    int work = 0;
};

enum class DayWalkEnd {
    finished,  // the rule, its COUNT or UNTIL, or the limits ended it
    stopped,   // `take` wanted no more
    exhausted, // the work ran out first
};

// The occurrences libical would yield for a sub-daily rule (needsDayWalk()), in libical's
// order, without walking across days and hours that cannot match: the days are checked first,
// and the rule's steps are made only within the days that match. Each occurrence carries
// DTSTART's zone. `take` returns false to stop.
DayWalkEnd walkSubDaily(const icalrecurrencetype& rule, const icaltimetype& dtstart,
                        const DayWalkLimits& limits,
                        const std::function<bool(const icaltimetype&)>& take);

} // namespace orvel::ical
