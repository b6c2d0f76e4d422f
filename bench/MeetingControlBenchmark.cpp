// The interface thread's share of the meeting controller's passes, with the desktop's own effects
// (the process list, the desktop's handler lists and the sound server as they are where it
// runs; start a sound server for the figures of a desktop that has one). The controller passes
// once a second while the meeting tab holds its demand; each pass here is a demand for the
// devices taken (its first pass runs at once) and let go.
//
// BM_RefreshWithinTheReadingsLifetime: a pass that finds the last reading standing (four in
// every five seconds): the rules only.
// BM_RefreshThatStartsAReading: a pass once the reading has aged: starting the reading and,
// once it is back, applying it; the reading itself runs on the pool and is not timed.
// BM_RenewReading: the takeover's share as it opens (its demand taken): a fresh reading
// started, then applied once it is back; the reading itself runs on the pool.
// BM_RenewReadingUntilItArrives: how long the takeover's readiness rows wait for the fresh
// reading (wall time, the reading included), which is what the interface thread spent when the
// takeover read the desktop itself.

#include "MeetingControl/MeetingController.h"
#include "MeetingControl/SystemMeetingEffects.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/Workspace/RunningApplications.h"
#include "Platform/Workspace/XdgWorkspace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace orvel {
namespace {

const QList<DetectedLink> zoomMeeting{{QUrl(QStringLiteral("https://us02web.zoom.us/j/123456789")),
                                       MeetingProvider::zoom, LinkSource::conferenceData}};

// A controller for a Zoom meeting (so the process list is searched for its application) with
// its first reading in.
struct Controls {
    Controls() {
        controller.setMeetingLinks([] { return zoomMeeting; });
        waitForTheReading();
    }
    void waitForTheReading() {
        while (controller.isReading()) {
            scheduler.runPosted();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    // One pass of the controller for the meeting tab.
    void pass() { controller.demand(MeetingControlNeed::devices).reset(); }
    // A takeover's show.
    void renew() { controller.demand(MeetingControlNeed::devicesFromNow).reset(); }
    ManualScheduler scheduler;
    MeetingController controller{
        std::make_shared<SystemMeetingEffects>(SystemMeetingEffects::Desktop{
            AudioDevices::system(), Accessibility::shared(), RunningApplications::shared(),
            WindowActions::shared(), XdgWorkspace::shared()}),
        scheduler};
};

void BM_RefreshWithinTheReadingsLifetime(benchmark::State& state) {
    Controls controls;
    for (auto _ : state) {
        controls.pass();
        controls.scheduler.runPosted();
    }
    if (controls.controller.isReading()) {
        state.SkipWithError("a pass within the lifetime started a reading");
    }
}
BENCHMARK(BM_RefreshWithinTheReadingsLifetime)->Unit(benchmark::kMicrosecond);

void BM_RefreshThatStartsAReading(benchmark::State& state) {
    Controls controls;
    for (auto _ : state) {
        controls.scheduler.advance(MeetingController::readingLifetime);
        auto start = std::chrono::steady_clock::now();
        controls.pass();
        auto spent = std::chrono::steady_clock::now() - start;
        while (controls.controller.isReading()) {
            start = std::chrono::steady_clock::now();
            controls.scheduler.runPosted();
            spent += std::chrono::steady_clock::now() - start;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
}
BENCHMARK(BM_RefreshThatStartsAReading)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

void BM_RenewReading(benchmark::State& state) {
    Controls controls;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        controls.renew();
        auto spent = std::chrono::steady_clock::now() - start;
        while (controls.controller.isReading()) {
            start = std::chrono::steady_clock::now();
            controls.scheduler.runPosted();
            spent += std::chrono::steady_clock::now() - start;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
}
BENCHMARK(BM_RenewReading)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void BM_RenewReadingUntilItArrives(benchmark::State& state) {
    Controls controls;
    for (auto _ : state) {
        controls.renew();
        controls.waitForTheReading();
    }
}
BENCHMARK(BM_RenewReadingUntilItArrives)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orvel
