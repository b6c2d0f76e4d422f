// What a volume change costs the interface thread. One default-device read over a connection
// opened for it (what every call of PulseAudioDevices does) against one over the change
// listener's connection, already open; and a burst of 50 sound-server notices reaching the system
// display: the time the interface thread spends in the notices themselves, then how long until
// the display shows the new volume and the interface thread's processor time meanwhile. All
// against a private PulseAudio server, so nothing touches the user's own.

#include "NotchModules/SystemHUD/SystemHUDModule.h"
#include "OrvelBase/QtScheduler.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "Platform/HotKeys/MediaKeys.h"
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <functional>
#include <memory>

// Present once the display reads over its listener's connection.
#if __has_include("Platform/Backlight/Backlight.h")
#define ORVEL_BENCH_LISTENER_READER 1
#include "Platform/Backlight/InProcessBacklight.h"
#endif

using namespace orvel;

namespace {

constexpr int burstLength = 50;

testsupport::PrivatePulseServer& server() {
    static testsupport::PrivatePulseServer pulse;
    return pulse;
}

bool serverAnswers(benchmark::State& state) {
    if (!server().failure().isEmpty()) {
        state.SkipWithError(server().failure().toStdString().c_str());
        return false;
    }
    return true;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the interface thread's events until `done` holds or five seconds pass.
bool runEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 5000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
    return true;
}

// The sound server as the display sees it, with the listener's notice kept so that the benchmark
// can deliver a burst of notices itself.
class ForwardingAudioDevices final : public AudioDevices {
public:
    std::optional<AudioDeviceState> defaultDevice(AudioScope scope) override {
        return m_inner.defaultDevice(scope);
    }
    bool setDefaultDeviceMuted(AudioScope scope, bool muted) override {
        return m_inner.setDefaultDeviceMuted(scope, muted);
    }
    bool setDefaultDeviceVolume(AudioScope scope, double volume) override {
        return m_inner.setDefaultDeviceVolume(scope, volume);
    }
    std::optional<std::vector<CaptureStream>> captureStreams() override {
        return m_inner.captureStreams();
    }
    std::unique_ptr<AudioDeviceChangeListener>
    listenForChanges(Scheduler& scheduler, std::function<void()> onChange) override {
        notice = onChange;
        return m_inner.listenForChanges(scheduler, std::move(onChange));
    }

    std::function<void()> notice;

private:
    PulseAudioDevices m_inner{std::chrono::milliseconds(2000)};
};

void readOverOwnConnection(benchmark::State& state) {
    if (!serverAnswers(state)) {
        return;
    }
    PulseAudioDevices devices(std::chrono::milliseconds(2000));
    for (auto _ : state) {
        auto device = devices.defaultDevice(AudioScope::output);
        if (!device) {
            state.SkipWithError("no default output");
            return;
        }
        benchmark::DoNotOptimize(device);
    }
}
BENCHMARK(readOverOwnConnection)->Unit(benchmark::kMicrosecond);

#ifdef ORVEL_BENCH_LISTENER_READER
void readOverListenerConnection(benchmark::State& state) {
    if (!serverAnswers(state)) {
        return;
    }
    PulseAudioDevices devices(std::chrono::milliseconds(2000));
    QtScheduler scheduler;
    auto listener = devices.listenForChanges(scheduler, [] {});
    const auto reader = listener->reader();
    if (!runEventsUntil([&] { return reader->defaultDevice(AudioScope::output).has_value(); })) {
        state.SkipWithError("the listener did not connect");
        return;
    }
    for (auto _ : state) {
        auto device = reader->defaultDevice(AudioScope::output);
        benchmark::DoNotOptimize(device);
    }
}
BENCHMARK(readOverListenerConnection)->Unit(benchmark::kMicrosecond);
#endif

// Each iteration changes the volume, then hands the display 50 notices at once, as dragging a
// slider does. Timed: the notices' own time on the interface thread. Counters: until the display
// shows the new volume, and the interface thread's processor time for the whole burst.
void burstOfNoticesOnTheInterfaceThread(benchmark::State& state) {
    if (!serverAnswers(state)) {
        return;
    }
    QtScheduler scheduler;
    ForwardingAudioDevices devices;
    SystemHUDModule::Environment environment;
    environment.audio = &devices;
    environment.mediaKeys = std::make_shared<InProcessMediaKeySource>();
#ifdef ORVEL_BENCH_LISTENER_READER
    environment.backlight = std::make_shared<InProcessBacklight>();
#else
    environment.backlightLevel = [](BacklightKind) -> std::optional<double> { return {}; };
#endif
    SystemHUDModule hud(std::move(environment), scheduler);
    devices.setDefaultDeviceVolume(AudioScope::output, 0.5);
    hud.activate();
    const auto shows = [&hud](double volume) {
        return hud.reading() && hud.reading()->level &&
               std::abs(*hud.reading()->level - volume) < 0.01;
    };
    if (!runEventsUntil([&] { return shows(0.5); })) {
        state.SkipWithError("the display did not learn the volume");
        return;
    }
    double settleSeconds = 0;
    double interfaceSeconds = 0;
    double volume = 0.5;
    for (auto _ : state) {
        state.PauseTiming();
        volume = volume == 0.5 ? 0.3 : 0.5;
        devices.setDefaultDeviceVolume(AudioScope::output, volume);
        const double cpuBefore = threadSeconds();
        QElapsedTimer settle;
        settle.start();
        state.ResumeTiming();
        for (int notice = 0; notice < burstLength; ++notice) {
            devices.notice();
        }
        state.PauseTiming();
        runEventsUntil([&] { return shows(volume); });
        settleSeconds += static_cast<double>(settle.nsecsElapsed()) / 1e9;
        interfaceSeconds += threadSeconds() - cpuBefore;
        // The server's own notices of the change too, so that the next burst starts from rest.
        QElapsedTimer drain;
        drain.start();
        while (drain.elapsed() < 30) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.ResumeTiming();
    }
    const double bursts = static_cast<double>(state.iterations());
    state.counters["settle_ms"] = settleSeconds / bursts * 1000;
    state.counters["interface_cpu_ms"] = interfaceSeconds / bursts * 1000;
    hud.deactivate();
}
BENCHMARK(burstOfNoticesOnTheInterfaceThread)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
