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

// At most how many occurrences the rule makes in one period of its frequency (a year of a
// yearly rule, a month of a monthly one; one step of a rule below a day): the days a period can
// hold times the hours, minutes and seconds it lists.
[[nodiscard]] qint64 mostOccurrencesPerPeriod(const icalrecurrencetype& rule);

// Whether the rule steps below a day and restricts its days (month, day of the month or year,
// weekday) or the hours and minutes above its step: libical then walks second by second (or
// minute by minute) across whatever does not match, so such rules are expanded by
// walkSubDaily() instead.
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
