// dayAgenda over a week of 10,000 events (one day's share lands on the axis) against one stable
// sort of all of them by start; and the headings of a week's days, as the agenda and the today
// tab label them, in the interface's language.

#include "OrvelCore/DayAgenda.h"
#include "OrvelCore/DayGrouping.h"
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

void BM_DayAgenda(benchmark::State& state) {
    const auto& input = events();
    const Calendar calendar(QTimeZone("Europe/Berlin"));
    for (auto _ : state) {
        auto agenda = dayAgenda(input, midWeek, calendar, midWeek, EventFilter::defaultValue());
        benchmark::DoNotOptimize(agenda);
    }
}
BENCHMARK(BM_DayAgenda)->Unit(benchmark::kMicrosecond);

void BM_WeekDayLabels(benchmark::State& state) {
    const Calendar calendar(QTimeZone("Europe/Istanbul"));
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    for (auto _ : state) {
        for (int day = 0; day < 7; ++day) {
            auto label = dayLabel(benchsupport::weekStart + day * 86400.0, benchsupport::weekStart,
                                  calendar, turkish);
            benchmark::DoNotOptimize(label);
        }
    }
}
BENCHMARK(BM_WeekDayLabels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
