// selectNextMeeting over 10,000 events against one stable sort of the same events by
// (start, id); the selection should cost at most twice the sort.

#include "OrvelCore/EventFilter.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <algorithm>
#include <random>
#include <vector>

using namespace orvel;

namespace {

constexpr int eventCount = 10000;
const Date weekStart(800000000);

// A calendar week of meetings on five-minute slots (so many share a start), some all-day,
// declined or copied from a second calendar.
QList<MeetingEvent> sampleEvents() {
    std::mt19937 random(20260302);
    std::uniform_int_distribution<int> slot(0, 7 * 24 * 12);
    std::uniform_int_distribution<int> length(1, 12);
    std::uniform_int_distribution<int> percent(0, 99);
    QList<MeetingEvent> events;
    events.reserve(eventCount);
    while (events.size() < eventCount) {
        const int index = static_cast<int>(events.size());
        const Date start = weekStart + slot(random) * 300.0;
        const Date end = start + length(random) * 300.0;
        MeetingEvent event(QStringLiteral("evt-%1-%2").arg(random() % 100000).arg(index),
                           QStringLiteral("Toplantı %1").arg(index % 700), start, end,
                           percent(random) < 3, QStringLiteral("calendar-%1").arg(index % 4),
                           std::nullopt, std::nullopt, std::nullopt,
                           percent(random) < 5 ? ParticipantStatus::declined
                                               : ParticipantStatus::accepted,
                           std::nullopt, std::int64_t{3});
        events.append(event);
        if (percent(random) < 5 && events.size() < eventCount) {
            event.id += QStringLiteral("-copy");
            event.calendarID = QStringLiteral("calendar-shared");
            events.append(event);
        }
    }
    return events;
}

const QList<MeetingEvent>& events() {
    static const QList<MeetingEvent> value = sampleEvents();
    return value;
}

const Date midWeek = weekStart + 3.5 * 86400;

void BM_StableSortByStartThenID(benchmark::State& state) {
    const std::vector<MeetingEvent> source(events().cbegin(), events().cend());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<MeetingEvent> copy = source;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end(), [](const MeetingEvent& lhs, const MeetingEvent& rhs) {
            if (lhs.start != rhs.start) {
                return lhs.start < rhs.start;
            }
            return lhs.id < rhs.id;
        });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StableSortByStartThenID)->Unit(benchmark::kMicrosecond);

void BM_SelectNextMeeting(benchmark::State& state) {
    const auto& input = events();
    const EventFilter filter = EventFilter::defaultValue();
    const std::optional<QString> preferred = input[42].id;
    for (auto _ : state) {
        auto chosen = selectNextMeeting(input, midWeek, filter, preferred);
        benchmark::DoNotOptimize(chosen);
    }
}
BENCHMARK(BM_SelectNextMeeting)->Unit(benchmark::kMicrosecond);

void BM_UpcomingMeetings(benchmark::State& state) {
    const auto& input = events();
    const EventFilter filter = EventFilter::defaultValue();
    for (auto _ : state) {
        auto upcoming = upcomingMeetings(input, midWeek, filter, 8);
        benchmark::DoNotOptimize(upcoming);
    }
}
BENCHMARK(BM_UpcomingMeetings)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
