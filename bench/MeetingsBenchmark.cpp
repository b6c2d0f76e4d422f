// selectNextMeeting over 10,000 events against one stable sort of the same events by
// (start, id); the selection should cost at most twice the sort.

#include "OrvelCore/EventFilter.h"
#include "SampleMeetings.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <algorithm>
#include <vector>

using namespace orvel;

namespace {

using benchsupport::weekStart;

const QList<MeetingEvent>& events() {
    // Generated once, on the first call. Each benchmark calls events() ahead of its timed loop, so
    // generating the 10,000 meetings is not measured.
    static const QList<MeetingEvent> value = benchsupport::sampleMeetings(10000);
    return value;
}

// Three and a half days, 302,400 seconds, after the start of the week.
const Date midWeek = weekStart + 3.5 * 86400;

void BM_StableSortByStartThenID(benchmark::State& state) {
    const std::vector<MeetingEvent> source(events().cbegin(), events().cend());
    for (auto _ : state) {
        // The sort works in place, so each iteration needs a fresh copy in the source's order; a
        // second sort of the same vector would meet sorted input. The pause keeps the copying out
        // of the sort's time.
        state.PauseTiming();
        std::vector<MeetingEvent> copy = source;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end(),
                         [](const MeetingEvent& lhs, const MeetingEvent& rhs) {
                             // The id decides only between equal starts.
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
    // Takes an id that is present in the input, so the selection runs with a preferred meeting.
    // The index needs at least 43 events.
    const std::optional<QString> preferred = input[42].id;
    for (auto _ : state) {
        auto chosen = selectNextMeeting(input, midWeek, filter, preferred);
        benchmark::DoNotOptimize(chosen);
    }
}
BENCHMARK(BM_SelectNextMeeting)->Unit(benchmark::kMicrosecond);

// Uses the same events, moment and filter as BM_SelectNextMeeting, so the two times can be
// compared directly.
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
