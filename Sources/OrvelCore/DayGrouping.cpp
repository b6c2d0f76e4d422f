/*
 * Turns a flat list of meetings into headed sections, one for each day on which a meeting starts.
 * Grouping first pairs every meeting with the start of its day, then sorts the pairs, then walks
 * them once, opening a section whenever the day changes. The headings come from the day label
 * function, which counts days from `now` in the same calendar that did the grouping.
 */
#include "OrvelCore/DayGrouping.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"

#include <algorithm>
#include <vector>

namespace orvel {

bool operator==(const DaySection& lhs, const DaySection& rhs) {
    return lhs.id == rhs.id && text::canonicallyEqual(lhs.label, rhs.label) &&
           lhs.events == rhs.events;
}

std::size_t qHash(const DaySection& section, std::size_t seed) {
    seed = hashing::real(seed, section.id.secondsSinceReference);
    seed = hashing::text(seed, section.label);
    seed = hashing::plain(seed, static_cast<qint64>(section.events.size()));
    for (const auto& event : section.events) {
        seed = hashing::combine(seed, qHash(event));
    }
    return seed;
}

QList<DaySection> groupByDay(const QList<MeetingEvent>& events, Date now, const Calendar& calendar,
                             const QLocale& locale) {
    struct Entry {
        Date dayStart;
        // Points into `events`, so sorting moves small entries and a meeting is copied only when
        // it joins its section.
        const MeetingEvent* event;
    };
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(events.size()));
    for (const auto& event : events) {
        if (const auto dayStart = calendar.startOfDay(event.start)) {
            entries.push_back({*dayStart, &event});
        }
    }
    // Every kept start is a finite instant, so plain comparisons order them strictly.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& lhs, const Entry& rhs) {
        // The day decides first, which puts the meetings of one day next to each other; the loop
        // below relies on that.
        if (lhs.dayStart != rhs.dayStart) {
            return lhs.dayStart < rhs.dayStart;
        }
        return lhs.event->start < rhs.event->start;
    });

    QList<DaySection> sections;
    for (const auto& entry : entries) {
        // Comparing with the last section is enough because the days are sorted: starts on Monday
        // 09:00, Monday 14:00 and Tuesday 08:00 give two sections, of two meetings and one.
        if (sections.isEmpty() || sections.back().id != entry.dayStart) {
            sections.append({entry.dayStart, dayLabel(entry.dayStart, now, calendar, locale), {}});
        }
        sections.back().events.append(*entry.event);
    }
    return sections;
}

QString dayLabel(Date day, Date now, const Calendar& calendar, const QLocale& locale) {
    const auto days = calendar.daysBetween(now, day);
    // When no day count can be had, the label falls back to today's.
    if (!days || *days == 0) {
        return localized("OrvelCore", QStringLiteral("Bugün"));
    }
    if (*days == 1) {
        return localized("OrvelCore", QStringLiteral("Yarın"));
    }
    if (*days == -1) {
        return localized("OrvelCore", QStringLiteral("Dün"));
    }
    // Named in the calendar's own zone: the day that was grouped, not its neighbour elsewhere.
    const QDate date = *calendar.day(day);
    // Stops at 6 because a day 7 ahead has the same weekday name as today; 7 ahead and 2 back both
    // get the short date.
    if (*days >= 2 && *days <= 6) {
        return formatDay(date, QStringLiteral("EEEE"), locale);
    }
    return formatDay(date, QStringLiteral("dMMMEEE"), locale);
}

} // namespace orvel
