// Costs of the alert surfaces' hot paths: one reconcile decision and one apply pass over a full
// plan, and how long a default-device call holds its caller when the sound server is missing or
// never answers (it must stay under 100 ms on the interface thread).

#include "NotificationsKit/NotificationReconciler.h"
#include "NotificationsKit/RecordingNotificationSink.h"
#include "OrvelBase/ManualScheduler.h"
#include "Platform/AudioDevices/PulseAudioDevices.h"
#include "SystemAudio/SystemAudio.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace orvel;

namespace {

QList<PlannedAlert> fullPlan(double shift) {
    QList<PlannedAlert> plan;
    for (int index = 0; index < 32; ++index) {
        plan.append(PlannedAlert(QStringLiteral("event-%1").arg(index), AlertKind::notice,
                                 Date(1000 + 60 * index + shift)));
    }
    return plan;
}

void reconcileFullPlan(benchmark::State& state) {
    const QList<PlannedAlert> plan = fullPlan(0);
    PendingNotifications pending;
    for (int index = 0; index < 48; ++index) {
        // Half of the plan pending as planned, a few moved, a few stale ones and others' requests.
        const QString identifier =
            index < 32 ? plan.at(index).id : QStringLiteral("foreign-%1").arg(index);
        pending.insert(identifier, Date(1000 + 60 * index + (index % 5 == 0 ? 600 : 0)));
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(reconcile(plan, pending, Date(500)));
    }
}
BENCHMARK(reconcileFullPlan);

void applyPassOverAFullPlan(benchmark::State& state) {
    RecordingNotificationSink sink(std::nullopt, [] { return Date(500); });
    ManualScheduler scheduler;
    NotificationReconciler reconciler(sink, scheduler, [] { return Date(500); });
    const auto text = [](const PlannedAlert& alert) { return alert.eventID; };
    double shift = 0;
    for (auto _ : state) {
        // Every pass moves every meeting, so all 32 requests are replaced.
        shift = shift == 0 ? 600 : 0;
        reconciler.apply(fullPlan(shift), text, text,
                         [](auto result) { benchmark::DoNotOptimize(result); });
    }
}
BENCHMARK(applyPassOverAFullPlan);

void volumeWithoutSoundServer(benchmark::State& state) {
    QTemporaryDir folder;
    const QByteArray server = "unix:" + QFile::encodeName(folder.path()) + "/missing";
    ::setenv("PULSE_SERVER", server.constData(), 1);
    PulseAudioDevices devices;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SystemVolume::current(devices));
    }
    ::unsetenv("PULSE_SERVER");
}
BENCHMARK(volumeWithoutSoundServer)->Unit(benchmark::kMillisecond);

void volumeWithAHungSoundServer(benchmark::State& state) {
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.path()) + "/native";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 128) != 0) {
        state.SkipWithError("no listening socket");
        return;
    }
    ::setenv("PULSE_SERVER", ("unix:" + path).constData(), 1);
    PulseAudioDevices devices;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SystemVolume::current(devices));
    }
    ::unsetenv("PULSE_SERVER");
    ::close(listener);
}
BENCHMARK(volumeWithAHungSoundServer)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
