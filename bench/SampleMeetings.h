#pragma once

// A calendar week of meetings for the benchmarks: starts on five-minute slots (so many share a
// start), some all-day or declined, some copied from a second calendar.

#include "OrvelCore/MeetingEvent.h"

#include <QList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace orvel::benchsupport {

inline const Date weekStart(800000000);

inline QList<MeetingEvent> sampleMeetings(int count) {
    std::mt19937 random(20260302);
    std::uniform_int_distribution<int> slot(0, 7 * 24 * 12);
    std::uniform_int_distribution<int> length(1, 12);
    std::uniform_int_distribution<int> percent(0, 99);
    QList<MeetingEvent> events;
    events.reserve(count);
    while (events.size() < count) {
        const int index = static_cast<int>(events.size());
        const Date start = weekStart + slot(random) * 300.0;
        const Date end = start + length(random) * 300.0;
        MeetingEvent event(
            QStringLiteral("evt-%1-%2").arg(random() % 100000).arg(index),
            QStringLiteral("Toplantı %1").arg(index % 700), start, end, percent(random) < 3,
            QStringLiteral("calendar-%1").arg(index % 4), std::nullopt, std::nullopt, std::nullopt,
            percent(random) < 5 ? ParticipantStatus::declined : ParticipantStatus::accepted,
            std::nullopt, std::int64_t{3});
        events.append(event);
        if (percent(random) < 5 && events.size() < count) {
            event.id += QStringLiteral("-copy");
            event.calendarID = QStringLiteral("calendar-shared");
            events.append(event);
        }
    }
    return events;
}

// The shared sample of 10,000 meetings, built once.
inline const QList<MeetingEvent>& tenThousandMeetings() {
    static const QList<MeetingEvent> value = sampleMeetings(10000);
    return value;
}

// The baseline the planning benchmarks are read against: one stable sort of the same events by
// start, timed without the copy.
inline void stableSortByStart(benchmark::State& state, const QList<MeetingEvent>& events) {
    const std::vector<MeetingEvent> source(events.cbegin(), events.cend());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<MeetingEvent> copy = source;
        state.ResumeTiming();
        std::stable_sort(
            copy.begin(), copy.end(),
            [](const MeetingEvent& lhs, const MeetingEvent& rhs) { return lhs.start < rhs.start; });
        benchmark::DoNotOptimize(copy.data());
    }
}

} // namespace orvel::benchsupport
