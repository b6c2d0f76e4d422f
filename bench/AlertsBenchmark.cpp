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
    return benchsupport::tenThousandMeetings();
}

const Date midWeek = benchsupport::weekStart + 3.5 * 86400;

void BM_StableSortByStart(benchmark::State& state) {
    benchsupport::stableSortByStart(state, events());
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
