// alertPlan over 10,000 events against one stable sort of the same events by start; the plan
// should cost at most three times the sort.

#include "OrvelCore/AlertPlan.h"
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

void BM_AlertPlan(benchmark::State& state) {
    const auto& input = events();
    AlertSettings settings = AlertSettings::defaultValue();
    settings.mutedEventIDs = {input[10].id, input[20].id};
    settings.joinedEventIDs = {input[30].id};
    settings.snoozedUntil = {{input[40].id, midWeek + 600}};
    const auto limit = state.range(0);
    for (auto _ : state) {
        auto plan = alertPlan(input, settings, midWeek, limit);
        benchmark::DoNotOptimize(plan);
    }
}
BENCHMARK(BM_AlertPlan)->Arg(32)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
