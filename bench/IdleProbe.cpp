// Measures the application at rest: it starts an X server (Xvfb) and a session bus of its own,
// plays the desktop's tray on that bus, starts the application on the demo calendar and reports
// the time from launch to the first countdown in the tray, then, over an idle period, the CPU
// used, the wake-ups (context switches of all the application's threads) per second and the
// resident memory. With --all-modules the application starts with every notch module switched
// on (and its first-run window already done), as a user who turned them all on would start it.
// Not a test: run it through bench/idle.
//
//   OrvelIdleProbe <application> [idle seconds, default 60] [--all-modules]

#include "OrvelBase/FileUserDefaults.h"
#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/SettingsStore.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// org.kde.StatusNotifierWatcher with a host: what the application's tray item talks to.
class Watcher final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    explicit Watcher(QObject* parent)
        : QDBusAbstractAdaptor(parent) {}
    [[nodiscard]] bool isHostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    [[nodiscard]] QStringList items() const { return m_items; }
    std::function<void(const QString& service)> onItem;

public slots:
    void RegisterStatusNotifierItem(const QString& service) {
        m_items.append(service);
        emit StatusNotifierItemRegistered(service);
        if (onItem) {
            onItem(service);
        }
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

class Tray final : public QObject {
    Q_OBJECT
public:
    explicit Tray(QDBusConnection bus)
        : m_bus(std::move(bus))
        , m_watcher(new Watcher(this)) {
        m_watcher->onItem = [this](const QString& service) { readLabel(service); };
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this);
        m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.connect(QString(), QString(), QStringLiteral("org.kde.StatusNotifierItem"),
                      QStringLiteral("XAyatanaNewLabel"), this, SLOT(onNewLabel(QString, QString)));
    }
    std::function<void(const QString& label)> onLabel;

public slots:
    void onNewLabel(const QString& label, const QString&) { report(label); }

private:
    void readLabel(const QString& service) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service, QStringLiteral("/StatusNotifierItem"),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("XAyatanaLabel");
        auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
        connect(
            pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    report(reply.arguments().first().value<QDBusVariant>().variant().toString());
                }
            });
    }
    void report(const QString& label) {
        if (onLabel) {
            onLabel(label);
        }
    }

    QDBusConnection m_bus;
    Watcher* m_watcher;
};

QByteArray readLineFrom(QProcess& process, int boundMilliseconds) {
    QDeadlineTimer deadline(boundMilliseconds);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return process.readLine().trimmed();
}

// Context switches of one thread: voluntary ones are the thread going to sleep (one per
// wake-up); involuntary ones are the kernel preempting it, which grows with the machine's load
// rather than with anything the application does.
struct Switches {
    qint64 voluntary = 0;
    qint64 involuntary = 0;
    [[nodiscard]] qint64 total() const { return voluntary + involuntary; }
};

struct Sample {
    double cpuSeconds = 0;
    qint64 residentKiB = 0;
    // Per thread: "id name" to its context switches so far.
    QMap<QString, Switches> threads;
};

std::optional<Sample> sample(qint64 pid) {
    Sample result;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the name: state(0) ppid ... utime(11) stime(12).
    result.cpuSeconds = double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
                        double(::sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    static const QRegularExpression voluntary(
        QStringLiteral("\\nvoluntary_ctxt_switches:\\s+(\\d+)"));
    static const QRegularExpression involuntary(
        QStringLiteral("\\nnonvoluntary_ctxt_switches:\\s+(\\d+)"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString text = QString::fromLatin1(status.readAll());
        const Switches switches{voluntary.match(text).captured(1).toLongLong(),
                                involuntary.match(text).captured(1).toLongLong()};
        const QString name = text.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char('\t'), 1);
        result.threads.insert(task + QLatin1Char(' ') + name, switches);
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+) kB"));
        const auto match = rss.match(QString::fromLatin1(status.readAll()));
        result.residentKiB = match.hasMatch() ? match.captured(1).toLongLong() : 0;
    }
    return result;
}

// The switches of every thread seen during the idle period, including threads that started or
// ended within it (a pool thread timing out, say): each counts from its first sighting (zero for
// one born during the period) to its last.
class SwitchLedger {
public:
    explicit SwitchLedger(const Sample& start) {
        for (auto thread = start.threads.cbegin(); thread != start.threads.cend(); ++thread) {
            m_first.insert(thread.key(), thread.value());
        }
        record(start);
    }
    void record(const Sample& now) {
        for (auto thread = now.threads.cbegin(); thread != now.threads.cend(); ++thread) {
            m_last.insert(thread.key(), thread.value());
        }
    }
    // Per thread, the switches within the period.
    [[nodiscard]] QMap<QString, Switches> deltas() const {
        QMap<QString, Switches> result;
        for (auto thread = m_last.cbegin(); thread != m_last.cend(); ++thread) {
            const Switches first = m_first.value(thread.key());
            result.insert(thread.key(), {thread.value().voluntary - first.voluntary,
                                         thread.value().involuntary - first.involuntary});
        }
        return result;
    }

private:
    QMap<QString, Switches> m_first;
    QMap<QString, Switches> m_last;
};

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication probe(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const bool allModules = arguments.removeAll(QStringLiteral("--all-modules")) > 0;
    if (arguments.size() < 2) {
        std::fprintf(stderr,
                     "usage: OrvelIdleProbe <application> [idle seconds] [--all-modules]\n");
        return 2;
    }
    const int idleSeconds = arguments.size() > 2 ? arguments[2].toInt() : 60;

    QTemporaryDir home;
    if (allModules) {
        // The settings the application starts with: every notch module on, past the first run.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
        orvel::FileUserDefaults defaults(
            orvel::FileUserDefaults::standardFilePath(QStringLiteral("com.qelvoran.Orvel")));
        orvel::Settings settings = orvel::SettingsCodec::load(defaults);
        settings.hasCompletedOnboarding = true;
        for (const QLatin1StringView id : orvel::notchModuleIDs) {
            settings.moduleOverrides.insert(QString(id), true);
        }
        orvel::SettingsCodec::write(settings, defaults);
        if (!defaults.synchronize()) {
            std::fprintf(stderr, "idle: could not write the settings\n");
            return 1;
        }
    }
    QProcess display;
    display.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    const QByteArray displayNumber =
        display.waitForStarted(10'000) ? readLineFrom(display, 10'000) : QByteArray();
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    const QString address =
        daemon.waitForStarted(10'000) ? QString::fromUtf8(readLineFrom(daemon, 10'000)) : QString();
    if (displayNumber.isEmpty() || address.isEmpty()) {
        std::fprintf(stderr, "idle: Xvfb or dbus-daemon did not start\n");
        stop(daemon);
        stop(display);
        return 1;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("idle-probe"));
    Tray tray(bus);

    QProcess application;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("DISPLAY"),
                       QStringLiteral(":") + QString::fromLatin1(displayNumber));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    application.setProcessEnvironment(environment);
    application.setProcessChannelMode(QProcess::ForwardedChannels);

    QElapsedTimer sinceLaunch;
    std::optional<qint64> firstCountdown;
    QString firstLabel;
    static const QRegularExpression digit(QStringLiteral("\\d"));
    tray.onLabel = [&](const QString& label) {
        if (!firstCountdown && label.contains(digit)) {
            firstCountdown = sinceLaunch.elapsed();
            firstLabel = label;
        }
    };
    sinceLaunch.start();
    application.start(arguments[1], {});
    if (!application.waitForStarted(10'000)) {
        std::fprintf(stderr, "idle: the application did not start\n");
        stop(daemon);
        stop(display);
        return 1;
    }
    const qint64 pid = application.processId();

    QDeadlineTimer launchBound(30'000);
    while (!firstCountdown && !launchBound.hasExpired() &&
           application.state() == QProcess::Running) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // Let start-up settle before the idle period begins.
    QDeadlineTimer settle(3000);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    const std::optional<Sample> before = sample(pid);
    if (!before) {
        std::fprintf(stderr, "idle: the application ended before the measurement\n");
        stop(daemon);
        stop(display);
        return 1;
    }
    SwitchLedger ledger(*before);
    qint64 peakKiB = before->residentKiB;
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < qint64(idleSeconds) * 1000 &&
           application.state() == QProcess::Running) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        if (const auto now = sample(pid)) {
            peakKiB = std::max(peakKiB, now->residentKiB);
            ledger.record(*now);
        }
    }
    const std::optional<Sample> after = sample(pid);
    const double seconds = double(idle.elapsed()) / 1000.0;

    if (!after) {
        std::fprintf(stderr, "idle: the application ended during the measurement\n");
        stop(daemon);
        stop(display);
        return 1;
    }
    ledger.record(*after);
    const QMap<QString, Switches> threads = ledger.deltas();
    Switches all;
    for (const Switches& thread : threads) {
        all.voluntary += thread.voluntary;
        all.involuntary += thread.involuntary;
    }
    std::printf(
        "first countdown in the tray: %s",
        firstCountdown
            ? qPrintable(QStringLiteral("%1 ms (\"%2\")").arg(*firstCountdown).arg(firstLabel))
            : "none within 30 s");
    std::printf("\nmodules: %s\n", allModules ? "every notch module on" : "the first run's");
    std::printf("idle period: %.1f s\n", seconds);
    std::printf("cpu: %.3f %% of one core\n",
                100.0 * (after->cpuSeconds - before->cpuSeconds) / seconds);
    std::printf("wake-ups: %.2f per second (context switches of all threads: %.2f voluntary, "
                "%.2f preempted)\n",
                double(all.total()) / seconds, double(all.voluntary) / seconds,
                double(all.involuntary) / seconds);
    std::printf("resident memory: %.1f MiB at the end, %.1f MiB at most\n",
                double(after->residentKiB) / 1024.0, double(peakKiB) / 1024.0);
    for (auto thread = threads.cbegin(); thread != threads.cend(); ++thread) {
        std::printf("  thread %s: %.2f wake-ups per second (%.2f voluntary)\n",
                    qPrintable(thread.key()), double(thread.value().total()) / seconds,
                    double(thread.value().voluntary) / seconds);
    }
    std::fflush(stdout);

    stop(application);
    std::printf("exit code after SIGTERM: %d\n", application.exitCode());
    QDBusConnection::disconnectFromBus(QStringLiteral("idle-probe"));
    stop(daemon);
    stop(display);
    return 0;
}

#include "IdleProbe.moc"
