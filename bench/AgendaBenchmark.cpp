// dayAgenda over a week of 10,000 events (one day's share lands on the axis) against one stable
// sort of all of them by start.

#include "OrvelCore/DayAgenda.h"
#include "SampleMeetings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace orvel;

namespace {

const QList<MeetingEvent>& events() {
    static const QList<MeetingEvent> value = benchsupport::sampleMeetings(10000);
    return value;
}

const Date midWeek = benchsupport::weekStart + 3.5 * 86400;

void BM_StableSortByStart(benchmark::State& state) {
    const std::vector<MeetingEvent> source(events().cbegin(), events().cend());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<MeetingEvent> copy = source;
        state.ResumeTiming();
        std::stable_sort(copy.begin(), copy.end(), [](const MeetingEvent& lhs, const MeetingEvent& rhs) {
            return lhs.start < rhs.start;
        });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_StableSortByStart)->Unit(benchmark::kMicrosecond);

void BM_DayAgenda(benchmark::State& state) {
    const auto& input = events();
    const Calendar calendar(QTimeZone("Europe/Berlin"));
    for (auto _ : state) {
        auto agenda = dayAgenda(input, midWeek, calendar, midWeek, EventFilter::defaultValue());
        benchmark::DoNotOptimize(agenda);
    }
}
BENCHMARK(BM_DayAgenda)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
