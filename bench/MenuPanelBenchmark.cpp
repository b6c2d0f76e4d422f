// The open menu panel over a day of 21 meetings: building it (what opening the popup costs)
// against one countdown tick's update of the open panel, in the same run. A tick should cost a
// small fraction of a build, since it changes the card's countdown in place.

#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/StubCalendarProvider.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelUI/MeetingModel.h"
#include "OrvelUI/MenuHeroView.h"
#include "OrvelUI/MenuPanelView.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/Workspace/InProcessWorkspace.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvel;

namespace {

constexpr Date start = Date(831'114'000); // 2027-05-03 09:00 UTC

// A meeting model on virtual time over the next meeting (in 90 s, so the countdown ticks every
// second) and 20 later meetings, each with a link.
struct Day {
    ManualScheduler scheduler;
    std::shared_ptr<StubCalendarProvider> provider;
    std::unique_ptr<CalendarStore> store;
    std::unique_ptr<MeetingModel> model;

    Day() {
        QList<MeetingEvent> events;
        for (int i = 0; i < 21; ++i) {
            const Date at = start + (i == 0 ? 90 : 3600 + i * 1800);
            events.append(
                MeetingEvent(QStringLiteral("m%1").arg(i), QStringLiteral("Görüşme %1").arg(i), at,
                             at + 1500, false, QStringLiteral("work"), std::nullopt,
                             QStringLiteral("https://zoom.us/j/%1").arg(1000 + i), std::nullopt,
                             ParticipantStatus::accepted, std::nullopt, std::int64_t{3}));
        }
        provider = std::make_shared<StubCalendarProvider>(
            CalendarAuthorization::fullAccess, true, events,
            QList<CalendarInfo>{CalendarInfo{QStringLiteral("work"), QStringLiteral("İş"),
                                             QStringLiteral("Orvel"),
                                             QList<double>{0.82, 0.27, 0.11, 1.0}, true}},
            std::nullopt, scheduler);
        const auto clock = [this] { return start + scheduler.monotonicNow(); };
        store = std::make_unique<CalendarStore>(provider, clock, scheduler, 2, 604800, 7200);
        auto workspace = std::make_shared<InProcessWorkspace>();
        MeetingLauncher launcher(std::make_shared<SystemAppAvailability>(workspace), workspace);
        model = std::make_unique<MeetingModel>(
            *store, clock, std::move(launcher),
            MeetingModel::Environment{&scheduler, std::make_shared<InProcessSessionEventCenter>()});
        model->setUpcomingLimit(21);
        model->start();
        scheduler.runPosted();
    }

    std::unique_ptr<MenuPanelView> open() {
        auto panel = std::make_unique<MenuPanelView>(
            *model, start + scheduler.monotonicNow(), Calendar(QTimeZone::utc()), [] {}, [] {},
            [] {});
        panel->adjustSize();
        panel->show();
        QCoreApplication::processEvents();
        return panel;
    }
};

void BM_MenuPanelBuild(benchmark::State& state) {
    Day day;
    for (auto _ : state) {
        auto panel = day.open();
        panel->repaint();
        benchmark::DoNotOptimize(panel.get());
        state.PauseTiming();
        panel.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuPanelBuild)->Unit(benchmark::kMicrosecond);

// One tick of the model (one second of virtual time, within the last minute) and the open
// panel's update, laid out and with the card painted.
void BM_MenuPanelTick(benchmark::State& state) {
    // 59 s left: the countdown shows seconds and ticks each second. Every 50 ticks a fresh day
    // (outside the timing), so that every tick stays a countdown tick before the start.
    auto day = std::make_unique<Day>();
    day->scheduler.advance(31);
    auto panel = day->open();
    int ticks = 0;
    for (auto _ : state) {
        day->scheduler.advance(1);
        QCoreApplication::processEvents();
        // The countdown's part of the panel painted anew, as the tick's update asks.
        panel->card()->repaint();
        if (++ticks == 50) {
            state.PauseTiming();
            panel.reset();
            day = std::make_unique<Day>();
            day->scheduler.advance(31);
            panel = day->open();
            ticks = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_MenuPanelTick)->Unit(benchmark::kMicrosecond);

} // namespace
