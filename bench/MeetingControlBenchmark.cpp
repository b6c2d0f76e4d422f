// Before: one refresh of the meeting controls on the interface thread, with the desktop's own
// effects.

#include "MeetingControl/MeetingController.h"
#include "MeetingControl/SystemMeetingEffects.h"
#include "OrvelBase/ManualScheduler.h"

#include <benchmark/benchmark.h>

namespace orvel {
namespace {

void BM_RefreshOnTheInterfaceThread(benchmark::State& state) {
    ManualScheduler scheduler;
    MeetingController controller(std::make_shared<SystemMeetingEffects>(), scheduler);
    const QList<DetectedLink> zoom{{QUrl(QStringLiteral("https://us02web.zoom.us/j/123456789")),
                                    MeetingProvider::zoom, LinkSource::conferenceData}};
    controller.setMeetingLinks([zoom] { return zoom; });
    for (auto _ : state) {
        controller.refresh();
        scheduler.runPosted();
    }
}
BENCHMARK(BM_RefreshOnTheInterfaceThread)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvel
