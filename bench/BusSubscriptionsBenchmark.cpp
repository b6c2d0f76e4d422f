// Each case makes one object on the interface thread while the bus daemon is stopped for
// `stallMilliseconds` (SIGSTOP, then SIGCONT from another thread), and times the making alone
// (manual time). An object that asks the bus something and waits for the answer takes at least
// the stall; one that never waits takes microseconds. The "naming the service" case is a single
// QDBusConnection::connect with a well-known name, which makes QtDBus ask the bus for the name's
// owner and wait: the classes made one or more of those each before they subscribed without a
// service name.
//
// Runs its own dbus-daemon (session configuration) and needs nothing else.

#include "OrvelBase/ManualScheduler.h"
#include "Platform/Bluetooth/FreedesktopBluetoothCenter.h"
#include "Platform/DBus/BusNameOwner.h"
#include "Platform/Focus/FreedesktopFocusStatusCenter.h"
#include "Platform/PowerSources/FreedesktopPowerSources.h"
#include "Platform/ScreenLock/FreedesktopScreenLockSource.h"
#include "Platform/SessionEvents/LogindWatcher.h"
#include "Platform/SessionEvents/TimeZoneWatcher.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <signal.h>

using namespace orvel;

namespace {

constexpr int stallMilliseconds = 200;

class Bus {
public:
    Bus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(5000)) {
            return;
        }
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_connection = QDBusConnection::connectToBus(address, QStringLiteral("bench-bus"));
    }
    ~Bus() {
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-bus"));
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    [[nodiscard]] QDBusConnection connection() const { return m_connection; }
    [[nodiscard]] qint64 daemon() const { return m_daemon.processId(); }

private:
    QProcess m_daemon;
    QDBusConnection m_connection{QString()};
};

Bus& bus() {
    static Bus instance;
    return instance;
}

class Receiver final : public QObject {
    Q_OBJECT
public slots:
    void onSignal() {}
};

// Times `make` with the daemon stopped; what it made is destroyed once the daemon runs again.
void measure(benchmark::State& state, const std::function<std::shared_ptr<void>()>& make) {
    if (!bus().connection().isConnected()) {
        state.SkipWithError("no dbus-daemon");
        return;
    }
    const auto daemon = static_cast<pid_t>(bus().daemon());
    for (auto _ : state) {
        ::kill(daemon, SIGSTOP);
        std::thread resume([daemon] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stallMilliseconds));
            ::kill(daemon, SIGCONT);
        });
        QElapsedTimer timer;
        timer.start();
        std::shared_ptr<void> made = make();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        resume.join();
        // Let the answers to what it asked arrive before it goes.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 20) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        made.reset();
        QCoreApplication::processEvents();
    }
}

void NamingTheService(benchmark::State& state) {
    measure(state, [] {
        auto receiver = std::make_shared<Receiver>();
        bus().connection().connect(QStringLiteral("org.freedesktop.Notifications"),
                                   QStringLiteral("/org/freedesktop/Notifications"),
                                   QStringLiteral("org.freedesktop.Notifications"),
                                   QStringLiteral("ActionInvoked"), receiver.get(),
                                   SLOT(onSignal()));
        return receiver;
    });
}
BENCHMARK(NamingTheService)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BusNameOwnerAlone(benchmark::State& state) {
    measure(state, [] {
        return std::make_shared<BusNameOwner>(bus().connection(),
                                              QStringLiteral("org.freedesktop.Notifications"));
    });
}
BENCHMARK(BusNameOwnerAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void NotificationCenter(benchmark::State& state) {
    ManualScheduler scheduler;
    measure(state, [&] {
        return std::make_shared<FreedesktopUserNotificationCenter>(bus().connection(), scheduler,
                                                                   [] { return Date(0); });
    });
}
BENCHMARK(NotificationCenter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void FocusStatusCenter(benchmark::State& state) {
    measure(state,
            [] { return std::make_shared<FreedesktopFocusStatusCenter>(bus().connection()); });
}
BENCHMARK(FocusStatusCenter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void SessionWatchers(benchmark::State& state) {
    measure(state, [] {
        struct Both {
            LogindWatcher logind{bus().connection(), {}};
            TimeZoneWatcher timeZone{
                bus().connection(), QStringLiteral("/nonexistent/localtime"), {}};
        };
        return std::make_shared<Both>();
    });
}
BENCHMARK(SessionWatchers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ScreenLockSource(benchmark::State& state) {
    measure(state, [] {
        return std::make_shared<FreedesktopScreenLockSource>(bus().connection(),
                                                             bus().connection());
    });
}
BENCHMARK(ScreenLockSource)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void PowerSourcesUPower(benchmark::State& state) {
    ManualScheduler scheduler;
    measure(state, [&] {
        FreedesktopPowerSources::Options options;
        options.powerSupplyRoot = QStringLiteral("/nonexistent");
        return std::make_shared<FreedesktopPowerSources>(bus().connection(), scheduler, options);
    });
}
BENCHMARK(PowerSourcesUPower)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BluetoothObserving(benchmark::State& state) {
    measure(state, [] {
        auto center = std::make_shared<FreedesktopBluetoothCenter>(bus().connection());
        center->startObserving();
        return center;
    });
}
BENCHMARK(BluetoothObserving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "BusSubscriptionsBenchmark.moc"
