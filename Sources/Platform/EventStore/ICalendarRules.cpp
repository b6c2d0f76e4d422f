#include "Platform/EventStore/ICalendarRules.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

namespace orvel::ical {

namespace {

constexpr qint64 kDay = 86400;
// libical gives up on a rule past this year (its limit for 64-bit times).
constexpr int kLastYear = 2582;

qint64 floorDiv(qint64 value, qint64 divisor) {
    qint64 quotient = value / divisor;
    if (value % divisor != 0 && (value < 0) != (divisor < 0)) {
        --quotient;
    }
    return quotient;
}

qint64 ceilDiv(qint64 value, qint64 divisor) {
    return -floorDiv(-value, divisor);
}

std::vector<int> valuesOf(const short* values, int size) {
    std::vector<int> found;
    for (int index = 0; index < size && values[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index) {
        found.push_back(values[index]);
    }
    return found;
}

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

int daysInMonth(int month) {
    switch (month) {
    case 2:
        return 29;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

// libical numbers weekdays from Sunday (1) to Saturday (7).
int weekdayOf(const QDate& date) {
    return date.dayOfWeek() % 7 + 1;
}

// The day parts a daily or shorter rule checks each day against, compared as libical compares
// them: value by value, so a negative day of the month or of the year, or a weekday with an
// ordinal ("1MO"), never matches a day.
struct DayFilter {
    std::vector<int> months;
    std::vector<int> monthDays;
    std::vector<int> yearDays;
    std::vector<int> weekdays;

    explicit DayFilter(const icalrecurrencetype& rule)
        : months(valuesOf(rule.by_month, ICAL_BY_MONTH_SIZE))
        , monthDays(valuesOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE))
        , yearDays(valuesOf(rule.by_year_day, ICAL_BY_YEARDAY_SIZE))
        , weekdays(valuesOf(rule.by_day, ICAL_BY_DAY_SIZE)) {}

    [[nodiscard]] bool restricts() const {
        return !months.empty() || !monthDays.empty() || !yearDays.empty() || !weekdays.empty();
    }

    [[nodiscard]] bool matches(const QDate& date) const {
        return matchesFields(date.month(), date.day(), date.dayOfYear(), weekdayOf(date));
    }

    [[nodiscard]] bool matchesFields(int month, int day, int yearDay, int weekday) const {
        return (months.empty() || contains(months, month)) &&
               (monthDays.empty() || contains(monthDays, day)) &&
               (yearDays.empty() || contains(yearDays, yearDay)) &&
               (weekdays.empty() || contains(weekdays, weekday));
    }

    // The longest run of days that do not match, read round the 28 years from 2000 (which
    // repeat until 2100); the whole cycle when no day matches.
    [[nodiscard]] qint64 longestGapDays() const {
        constexpr qint64 cycle = 10'227; // 28 years: 1,461 whole weeks
        int year = 2000;
        int month = 1;
        int day = 1;
        int yearDay = 1;
        int weekday = weekdayOf(QDate(2000, 1, 1));
        qint64 first = -1;
        qint64 last = -1;
        qint64 longest = 0;
        for (qint64 index = 0; index < cycle; ++index) {
            if (matchesFields(month, day, yearDay, weekday)) {
                if (first < 0) {
                    first = index;
                } else {
                    longest = std::max(longest, index - last - 1);
                }
                last = index;
            }
            weekday = weekday % 7 + 1;
            ++yearDay;
            if (++day > QDate(year, month, 1).daysInMonth()) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                    yearDay = 1;
                }
            }
        }
        if (first < 0) {
            return cycle;
        }
        return std::max(longest, cycle - last - 1 + first);
    }

    // Whether any day ever matches: the 28 years from 2000 hold every kind of year (leap or
    // not, starting on each weekday), and which days match depends on nothing else.
    [[nodiscard]] bool matchesSomeDay() const {
        if (!restricts()) {
            return true;
        }
        const qint64 first = QDate(2000, 1, 1).toJulianDay();
        const qint64 last = QDate(2027, 12, 31).toJulianDay();
        for (qint64 day = first; day <= last; ++day) {
            if (matches(QDate::fromJulianDay(day))) {
                return true;
            }
        }
        return false;
    }
};

bool hasPart(const short* values) {
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

// Whether some month of `months` (all when empty) has a day numbered as in `days` (from the end
// when negative).
bool someMonthHasDay(const std::vector<int>& months, const std::vector<int>& days) {
    for (int month = 1; month <= 12; ++month) {
        if (!months.empty() && !contains(months, month)) {
            continue;
        }
        for (int day : days) {
            if (day != 0 && std::abs(day) <= daysInMonth(month)) {
                return true;
            }
        }
    }
    return false;
}

// Whether a BYDAY list with nothing but ordinals ("5MO", "-2FR") names one that exists within
// `limit` weeks.
bool ordinalsWithin(const icalrecurrencetype& rule, int limit) {
    const auto entries = valuesOf(rule.by_day, ICAL_BY_DAY_SIZE);
    return entries.empty() || std::any_of(entries.begin(), entries.end(), [limit](int entry) {
               const int position = icalrecurrencetype_day_position(static_cast<short>(entry));
               return position == 0 || std::abs(position) <= limit;
           });
}

bool setPositionsWithin(const icalrecurrencetype& rule, int limit) {
    const auto positions = valuesOf(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
    return positions.empty() || std::any_of(positions.begin(), positions.end(), [limit](int p) {
               return p != 0 && std::abs(p) <= limit;
           });
}

} // namespace

qint64 wallSeconds(const icaltimetype& time) {
    return QDate(time.year, time.month, time.day).toJulianDay() * kDay + time.hour * 3600 +
           time.minute * 60 + time.second;
}

bool canEverMatch(const icalrecurrencetype& rule, const icaltimetype& dtstart) {
    // A start that is no real day (month 0, the 31st of February) gives nothing to step from.
    if (rule.freq == ICAL_NO_RECURRENCE || dtstart.year > kLastYear ||
        !QDate(dtstart.year, dtstart.month, dtstart.day).isValid()) {
        return false;
    }
    if (isNonGregorian(rule)) {
        // Months and days of another calendar (a leap month "5L", a 30th of every month):
        // libical knows them, and refuses a rule it cannot expand.
        return true;
    }
    const auto months = valuesOf(rule.by_month, ICAL_BY_MONTH_SIZE);
    const auto monthDays = valuesOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
    case ICAL_DAILY_RECURRENCE:
        // Weeks of the year only for yearly rules, days of the year not for daily ones: libical
        // refuses the rule.
        if (hasPart(rule.by_week_no) ||
            (rule.freq == ICAL_DAILY_RECURRENCE && hasPart(rule.by_year_day))) {
            return false;
        }
        return DayFilter(rule).matchesSomeDay();
    case ICAL_WEEKLY_RECURRENCE:
        return !hasPart(rule.by_month_day) && !hasPart(rule.by_year_day) &&
               !hasPart(rule.by_week_no);
    case ICAL_MONTHLY_RECURRENCE:
        if (hasPart(rule.by_year_day) || hasPart(rule.by_week_no)) {
            return false;
        }
        if (!monthDays.empty() && !someMonthHasDay(months, monthDays)) {
            return false;
        }
        return ordinalsWithin(rule, 5) && setPositionsWithin(rule, 31);
    case ICAL_YEARLY_RECURRENCE:
        if (!monthDays.empty()) {
            if (!someMonthHasDay(months, monthDays)) {
                return false;
            }
        } else if (!months.empty() && !hasPart(rule.by_day) && !hasPart(rule.by_year_day) &&
                   !hasPart(rule.by_week_no) && !someMonthHasDay(months, {dtstart.day})) {
            return false; // the day of DTSTART in months too short for it
        }
        return ordinalsWithin(rule, months.empty() ? 53 : 5) && setPositionsWithin(rule, 366);
    default:
        return false;
    }
}

bool isNonGregorian(const icalrecurrencetype& rule) {
    return rule.rscale != nullptr && *rule.rscale != '\0' &&
           qstricmp(rule.rscale, "GREGORIAN") != 0;
}

qint64 mostCandidatesPerCall(const icalrecurrencetype& rule) {
    // Runs of days no Gregorian rule's parts leave longer: forty years between two leap days
    // on a Monday across 2100, which is no leap year.
    constexpr qint64 longestPossibleGap = 40 * 366;
    const bool otherCalendar = isNonGregorian(rule);
    const auto listed = [](const short* values, int size) {
        return std::max<qint64>(1, static_cast<qint64>(valuesOf(values, size).size()));
    };
    const qint64 perDay = listed(rule.by_hour, ICAL_BY_HOUR_SIZE) *
                          listed(rule.by_minute, ICAL_BY_MINUTE_SIZE) *
                          listed(rule.by_second, ICAL_BY_SECOND_SIZE);
    qint64 periodDays = 1;
    DayFilter contracting(rule);
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
    case ICAL_MINUTELY_RECURRENCE:
    case ICAL_HOURLY_RECURRENCE:
        if (!otherCalendar) {
            // Restricted ones are walked by Orvel (walkSubDaily); libical steps the others
            // through at most an hour of candidates between two occurrences.
            return needsDayWalk(rule) ? 0 : 3600;
        }
        // libical walks a restricted one step by step to its next match, in a calendar Orvel
        // cannot walk itself.
        return contracting.restricts() || hasPart(rule.by_hour) || hasPart(rule.by_minute)
                   ? std::numeric_limits<qint64>::max()
                   : 3600;
    case ICAL_DAILY_RECURRENCE:
        break; // every day part contracts
    case ICAL_WEEKLY_RECURRENCE:
        periodDays = 7; // the days of the week expand; only the month contracts
        contracting.monthDays.clear();
        contracting.yearDays.clear();
        contracting.weekdays.clear();
        break;
    case ICAL_MONTHLY_RECURRENCE:
        // libical passes over a month the rule leaves out whole, without its candidates.
        return perDay * 31;
    case ICAL_YEARLY_RECURRENCE:
        return perDay * (otherCalendar ? 385 : 366); // a leap year of the Hebrew calendar
    default:
        return 0;
    }
    if (!contracting.restricts()) {
        return perDay * periodDays;
    }
    // The exact run matters only where the longest possible one is too costly.
    const qint64 gap =
        otherCalendar || perDay * (periodDays + longestPossibleGap) <= maximumCandidatesPerCall
            ? longestPossibleGap
            : contracting.longestGapDays();
    return perDay * (periodDays + gap);
}

bool needsDayWalk(const icalrecurrencetype& rule) {
    if (isNonGregorian(rule)) {
        return false; // the walk knows only Gregorian days
    }
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        return DayFilter(rule).restricts() || hasPart(rule.by_minute) || hasPart(rule.by_hour);
    case ICAL_MINUTELY_RECURRENCE:
        return DayFilter(rule).restricts() || hasPart(rule.by_hour);
    case ICAL_HOURLY_RECURRENCE:
        return DayFilter(rule).restricts();
    default:
        return false;
    }
}

namespace {

// libical's stepping of a sub-daily rule, reproduced. Seconds, minutes and hours are levels 0 to
// 2. The rule's own level steps by INTERVAL, unless the rule lists values for it: then it runs
// through that list (INTERVAL ignored) and the level above advances by one. Each level below
// runs through its list (the value of DTSTART when none is given), lowest first, in the order
// written. So the occurrences come in cycles: one unit of the rule's level (or of the level
// above, when the rule's own level has a list), holding every combination of the lower lists;
// cycle k begins k whole steps after the first. A cycle is kept or dropped whole by the day
// parts and by the lists of its fixed levels, which is what lets the walk jump over the cycles
// of a day, hour or minute that cannot match. The first cycle is libical's own: it begins from
// DTSTART with every other listed level set to its first value, and runs through the rest of
// the combinations from there.
class SubDailyWalk {
public:
    SubDailyWalk(const icalrecurrencetype& rule, const icaltimetype& dtstart,
                 const DayWalkLimits& limits, const std::function<bool(const icaltimetype&)>& take)
        : m_rule(rule)
        , m_dtstart(dtstart)
        , m_limits(limits)
        , m_take(take)
        , m_days(rule) {
        m_level = rule.freq == ICAL_SECONDLY_RECURRENCE   ? 0
                  : rule.freq == ICAL_MINUTELY_RECURRENCE ? 1
                                                          : 2;
        m_given[0] = valuesOf(rule.by_second, ICAL_BY_SECOND_SIZE);
        m_given[1] = valuesOf(rule.by_minute, ICAL_BY_MINUTE_SIZE);
        m_given[2] = valuesOf(rule.by_hour, ICAL_BY_HOUR_SIZE);
        const std::array<int, 3> fields = {dtstart.second, dtstart.minute, dtstart.hour};
        for (int level = 0; level < m_level; ++level) {
            m_data[level] =
                m_given[level].empty() ? std::vector<int>{fields[level]} : m_given[level];
        }
        m_data[m_level] = m_given[m_level];
        const bool listed = !m_given[m_level].empty();
        m_cycleLevel = listed ? m_level + 1 : m_level;
        m_cycleUnit = kUnit[m_cycleLevel];
        m_cycleStep =
            listed ? kUnit[m_level + 1] : std::max<qint64>(1, m_rule.interval) * kUnit[m_level];
        m_start = wallSeconds(dtstart);
    }

    DayWalkEnd run() {
        // The first occurrence libical looks at: DTSTART with each other listed level at its
        // first value.
        std::array<int, 3> fields = {m_dtstart.second, m_dtstart.minute, m_dtstart.hour};
        for (int level = 0; level < 3; ++level) {
            if (level != m_level && !m_given[level].empty()) {
                fields[level] = m_given[level].front();
            }
        }
        const qint64 dayStart = floorDiv(m_start, kDay) * kDay;
        const qint64 first = dayStart + fields[2] * 3600 + fields[1] * 60 + fields[0];
        m_base = floorDiv(first, m_cycleUnit) * m_cycleUnit;

        qint64 cycle = 0;
        if (m_rule.count == 0 && m_limits.from) {
            cycle = std::max<qint64>(
                0, ceilDiv(*m_limits.from - m_cycleUnit + 1 - m_base, m_cycleStep));
        }
        if (cycle == 0) {
            if (const auto end = firstCycle(first, fields)) {
                return *end;
            }
            cycle = 1;
        }
        for (;;) {
            const qint64 begin = m_base + cycle * m_cycleStep;
            if (begin > m_limits.until || yearOf(begin) > kLastYear) {
                return DayWalkEnd::finished;
            }
            if (!spend()) {
                return DayWalkEnd::exhausted;
            }
            const auto next = nextPossibleCycleStart(begin);
            if (!next) {
                return DayWalkEnd::exhausted;
            }
            if (*next != begin) {
                cycle = std::max(cycle + 1, ceilDiv(*next - m_base, m_cycleStep));
                continue;
            }
            if (const auto end = wholeCycle(begin)) {
                return *end;
            }
            ++cycle;
        }
    }

private:
    static constexpr std::array<qint64, 4> kUnit = {1, 60, 3600, kDay};

    bool spend() { return ++m_work <= m_limits.work; }

    static int yearOf(qint64 wall) { return QDate::fromJulianDay(floorDiv(wall, kDay)).year(); }

    // The combinations of the first cycle after DTSTART's own, then what follows.
    std::optional<DayWalkEnd> firstCycle(qint64 first, std::array<int, 3> fields) {
        if (const auto end = offer(first)) {
            return end;
        }
        std::array<std::size_t, 3> index = {0, 0, 0};
        for (;;) {
            int level = 0;
            for (; level < m_cycleLevel; ++level) {
                if (++index[level] < m_data[level].size()) {
                    fields[level] = m_data[level][index[level]];
                    break;
                }
                index[level] = 0;
                fields[level] = m_data[level].front();
            }
            if (level == m_cycleLevel) {
                return std::nullopt; // the next cycle begins
            }
            qint64 time = m_base;
            for (int lower = 0; lower < m_cycleLevel; ++lower) {
                time += fields[lower] * kUnit[lower];
            }
            if (!spend()) {
                return DayWalkEnd::exhausted;
            }
            if (const auto end = offer(time)) {
                return end;
            }
        }
    }

    std::optional<DayWalkEnd> wholeCycle(qint64 begin) {
        std::array<std::size_t, 3> index = {0, 0, 0};
        for (;;) {
            qint64 time = begin;
            for (int level = 0; level < m_cycleLevel; ++level) {
                time += m_data[level][index[level]] * kUnit[level];
            }
            if (!spend()) {
                return DayWalkEnd::exhausted;
            }
            if (const auto end = offer(time)) {
                return end;
            }
            int level = 0;
            for (; level < m_cycleLevel; ++level) {
                if (++index[level] < m_data[level].size()) {
                    break;
                }
                index[level] = 0;
            }
            if (level == m_cycleLevel) {
                return std::nullopt;
            }
        }
    }

    // What libical does with one candidate: skip it unless every part matches and it is not
    // before DTSTART, end past the last year or UNTIL, or yield it.
    std::optional<DayWalkEnd> offer(qint64 time) {
        const qint64 day = floorDiv(time, kDay);
        const QDate date = QDate::fromJulianDay(day);
        if (date.year() > kLastYear) {
            return DayWalkEnd::finished;
        }
        const qint64 secondOfDay = time - day * kDay;
        const std::array<int, 3> fields = {static_cast<int>(secondOfDay % 60),
                                           static_cast<int>(secondOfDay / 60 % 60),
                                           static_cast<int>(secondOfDay / 3600)};
        for (int level = m_level; level < 3; ++level) {
            if (!m_given[level].empty() && !contains(m_given[level], fields[level])) {
                return std::nullopt;
            }
        }
        if (!m_days.matches(date) || time < m_start) {
            return std::nullopt;
        }
        // A rule on a date steps through the day's hours as libical does, but yields the date.
        icaltimetype occurrence = m_dtstart;
        occurrence.year = date.year();
        occurrence.month = date.month();
        occurrence.day = date.day();
        if (!occurrence.is_date) {
            occurrence.hour = fields[2];
            occurrence.minute = fields[1];
            occurrence.second = fields[0];
        }
        if (!icaltime_is_null_time(m_rule.until) &&
            icaltime_compare(occurrence, m_rule.until) > 0) {
            return DayWalkEnd::finished;
        }
        ++m_yielded;
        if (!m_take(occurrence)) {
            return DayWalkEnd::stopped;
        }
        if (m_rule.count > 0 && m_yielded >= m_rule.count) {
            return DayWalkEnd::finished;
        }
        return std::nullopt;
    }

    // `begin` when the cycle beginning there can hold an occurrence; otherwise the earliest
    // time at which a later cycle could: the next day that matches, or the next hour or minute
    // that the rule's lists allow. Empty when the work runs out looking for the day.
    std::optional<qint64> nextPossibleCycleStart(qint64 begin) {
        if (begin + m_cycleUnit <= m_start) {
            return m_start - m_cycleUnit + 1;
        }
        qint64 day = floorDiv(begin, kDay);
        if (!m_days.matches(QDate::fromJulianDay(day))) {
            do {
                ++day;
                if (!spend()) {
                    return std::nullopt;
                }
            } while (!m_days.matches(QDate::fromJulianDay(day)));
            return day * kDay;
        }
        const qint64 secondOfDay = begin - day * kDay;
        const int hour = static_cast<int>(secondOfDay / 3600);
        const int minute = static_cast<int>(secondOfDay / 60 % 60);
        // Only levels at or above the cycle's are the same throughout it; only levels at or
        // above the rule's are checked.
        const int lowest = std::max(m_level, m_cycleLevel);
        if (lowest <= 2 && !m_given[2].empty() && !contains(m_given[2], hour)) {
            int later = 24;
            for (int allowed : m_given[2]) {
                if (allowed > hour && allowed < later) {
                    later = allowed;
                }
            }
            return day * kDay + later * 3600;
        }
        if (lowest <= 1 && !m_given[1].empty() && !contains(m_given[1], minute)) {
            int later = 60;
            for (int allowed : m_given[1]) {
                if (allowed > minute && allowed < later) {
                    later = allowed;
                }
            }
            return day * kDay + hour * 3600 + later * 60;
        }
        return begin;
    }

    const icalrecurrencetype& m_rule;
    const icaltimetype m_dtstart;
    const DayWalkLimits& m_limits;
    const std::function<bool(const icaltimetype&)>& m_take;
    const DayFilter m_days;
    int m_level = 0;
    std::array<std::vector<int>, 3> m_given;
    std::array<std::vector<int>, 3> m_data;
    int m_cycleLevel = 0;
    qint64 m_cycleUnit = 1;
    qint64 m_cycleStep = 1;
    qint64 m_start = 0;
    qint64 m_base = 0;
    int m_work = 0;
    int m_yielded = 0;
};

} // namespace

DayWalkEnd walkSubDaily(const icalrecurrencetype& rule, const icaltimetype& dtstart,
                        const DayWalkLimits& limits,
                        const std::function<bool(const icaltimetype&)>& take) {
    return SubDailyWalk(rule, dtstart, limits, take).run();
}

} // namespace orvel::ical
