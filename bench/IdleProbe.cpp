// Measures the application at rest: it starts an X server (Xvfb) and a session bus of its own,
// plays the desktop's tray on that bus, starts the application on the demo calendar and reports
// the time from launch to the first countdown in the tray, then, over an idle period, the CPU
// used, the wake-ups (context switches of all the application's threads) per second and the
// resident memory. With --all-modules the application starts with every notch module switched
// on (and its first-run window already done), as a user who turned them all on would start it.
// With --launches N it first starts and ends the application N times and reports each launch's
// time to the first countdown and their median, with the machine's load. The resident memory is
// broken down into its anonymous and file-backed parts and the mappings that hold the most.
// With --wake-sources S it then attaches gdb to the application for S seconds and reports what
// woke each thread (bench/IdleWakeSources.py): the scheduler's tasks by the function that made
// them, Qt's timer, socket and cross-thread events, pool jobs and bus messages by their sender.
// Not a test: run it through bench/idle.
//
//   OrvelIdleProbe <application> [idle seconds, default 60] [--all-modules] [--launches N]
//                  [--wake-sources S]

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
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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
        m_watcher->onItem = [this](const QString& service) {
            if (onRegistered) {
                onRegistered();
            }
            readLabel(service);
        };
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this);
        m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.connect(QString(), QString(), QStringLiteral("org.kde.StatusNotifierItem"),
                      QStringLiteral("XAyatanaNewLabel"), this, SLOT(onNewLabel(QString, QString)));
    }
    std::function<void(const QString& label)> onLabel;
    std::function<void()> onRegistered;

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

// Runs the event loop for `milliseconds`, or until `done` holds (looked at every 10 ms). The
// probe sleeps between events: a probe spinning on a core would slow the launch it times.
void runEvents(int milliseconds, const std::function<bool()>& done = {}) {
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(milliseconds);
    QTimer check;
    if (done) {
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) {
                loop.quit();
            }
        });
        check.start(10);
    }
    if (!done || !done()) {
        loop.exec();
    }
}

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

// The resident memory by what backs it (the heap, the program, each library, each font and
// cache file), largest first, from /proc/<pid>/smaps.
QList<std::pair<QString, qint64>> residentByMapping(qint64 pid) {
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    QMap<QString, qint64> kib;
    if (smaps.open(QIODevice::ReadOnly)) {
        static const QRegularExpression header(
            QStringLiteral("^[0-9a-f]+-[0-9a-f]+ \\S+ \\S+ \\S+ \\S+\\s*(.*)$"));
        QString current;
        for (const QByteArray& raw : smaps.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw);
            if (const auto match = header.match(line); match.hasMatch()) {
                current =
                    match.captured(1).isEmpty() ? QStringLiteral("[anonymous]") : match.captured(1);
            } else if (line.startsWith(QStringLiteral("Rss:"))) {
                kib[current] += line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty)
                                    .section(QLatin1Char(' '), 0, 0)
                                    .toLongLong();
            }
        }
    }
    QList<std::pair<QString, qint64>> sorted;
    for (auto entry = kib.cbegin(); entry != kib.cend(); ++entry) {
        sorted.append({entry.key(), entry.value()});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

// A line of /proc/<pid>/status in KiB ("RssAnon", "RssFile").
qint64 statusKiB(qint64 pid, const QString& field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QRegularExpression line(field + QStringLiteral(":\\s+(\\d+) kB"));
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

void printMemory(qint64 pid) {
    std::printf("  anonymous %.1f MiB, file-backed %.1f MiB\n",
                double(statusKiB(pid, QStringLiteral("RssAnon"))) / 1024.0,
                double(statusKiB(pid, QStringLiteral("RssFile"))) / 1024.0);
    const QList<std::pair<QString, qint64>> mappings = residentByMapping(pid);
    qint64 libraries = 0;
    for (const auto& [name, kib] : mappings) {
        if (name.contains(QStringLiteral(".so"))) {
            libraries += kib;
        }
    }
    std::printf("  shared libraries and modules: %.1f MiB; the largest mappings:\n",
                double(libraries) / 1024.0);
    for (qsizetype index = 0; index < std::min<qsizetype>(25, mappings.size()); ++index) {
        std::printf("    %7lld KiB  %s\n", static_cast<long long>(mappings[index].second),
                    qPrintable(mappings[index].first));
    }
}

QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("?");
    }
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Attaches gdb to the application for `seconds` and prints what woke its threads. gdb's
// breakpoints slow the application, so this comes after the measured period.
void reportWakeSources(qint64 pid, int seconds) {
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"),
              {QStringLiteral("-p"), QString::number(pid), QStringLiteral("-batch"),
               QStringLiteral("-ex"), QStringLiteral("python seconds = %1").arg(seconds),
               QStringLiteral("-x"), QStringLiteral(ORVEL_IDLE_WAKE_SCRIPT)});
    if (!gdb.waitForStarted(10'000)) {
        std::printf("wake sources: gdb did not start\n");
        return;
    }
    runEvents((seconds + 60) * 1000, [&] { return gdb.state() == QProcess::NotRunning; });
    if (gdb.state() != QProcess::NotRunning) {
        gdb.kill();
        gdb.waitForFinished(5000);
    }
    for (const QByteArray& line : gdb.readAll().split('\n')) {
        if (line.contains("/s ") || line.startsWith("wake sources") ||
            line.startsWith("idle wake sources")) {
            std::printf("%s\n", line.constData());
        }
    }
    std::fflush(stdout);
}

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
    int launches = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--launches"));
        at >= 0 && at + 1 < arguments.size()) {
        launches = arguments[at + 1].toInt();
        arguments.remove(at, 2);
    }
    int wakeSourceSeconds = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--wake-sources"));
        at >= 0 && at + 1 < arguments.size()) {
        wakeSourceSeconds = arguments[at + 1].toInt();
        arguments.remove(at, 2);
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: OrvelIdleProbe <application> [idle seconds] [--all-modules] "
                             "[--launches N] [--wake-sources S]\n");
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
    // What the tray saw of the last launch, with the time since the launch.
    QStringList trayEvents;
    tray.onRegistered = [&] {
        trayEvents.append(QStringLiteral("%1 ms: item registered").arg(sinceLaunch.elapsed()));
    };
    tray.onLabel = [&](const QString& label) {
        trayEvents.append(QStringLiteral("%1 ms: \"%2\"").arg(sinceLaunch.elapsed()).arg(label));
        if (!firstCountdown && label.contains(digit)) {
            firstCountdown = sinceLaunch.elapsed();
            firstLabel = label;
        }
    };
    // Starts the application and waits for its first countdown (at most 30 s).
    const auto launch = [&]() -> bool {
        firstCountdown.reset();
        trayEvents.clear();
        timespec boot{};
        ::clock_gettime(CLOCK_BOOTTIME, &boot);
        // To set against the application's log with QT_MESSAGE_PATTERN="%{time boot} ...".
        trayEvents.append(QStringLiteral("launched at boot time %1 s")
                              .arg(double(boot.tv_sec) + double(boot.tv_nsec) / 1e9, 0, 'f', 3));
        sinceLaunch.start();
        application.start(arguments[1], {});
        if (!application.waitForStarted(10'000)) {
            return false;
        }
        runEvents(30'000, [&] {
            return firstCountdown.has_value() || application.state() != QProcess::Running;
        });
        return true;
    };
    QList<qint64> launchTimes;
    const QString loadAtStart = loadAverage();
    for (int round = 0; round < launches; ++round) {
        if (!launch()) {
            break;
        }
        if (firstCountdown) {
            launchTimes.append(*firstCountdown);
        }
        stop(application);
        // The ended instance's last signals are read before the next launch is timed.
        runEvents(500);
    }
    if (!launch()) {
        std::fprintf(stderr, "idle: the application did not start\n");
        stop(daemon);
        stop(display);
        return 1;
    }
    const qint64 pid = application.processId();
    if (firstCountdown) {
        launchTimes.append(*firstCountdown);
    }

    // Let start-up settle before the idle period begins.
    runEvents(3000);
    const std::optional<Sample> before = sample(pid);
    if (!before) {
        std::fprintf(stderr, "idle: the application ended before the measurement\n");
        stop(daemon);
        stop(display);
        return 1;
    }
    SwitchLedger ledger(*before);
    qint64 peakKiB = before->residentKiB;
    // On a longer run, the memory one minute in, against which the end shows any growth, and
    // by mapping, to tell what grew.
    std::optional<qint64> oneMinuteKiB;
    QList<std::pair<QString, qint64>> oneMinuteMappings;
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < qint64(idleSeconds) * 1000 &&
           application.state() == QProcess::Running) {
        runEvents(1000);
        if (const auto now = sample(pid)) {
            peakKiB = std::max(peakKiB, now->residentKiB);
            ledger.record(*now);
            if (!oneMinuteKiB && idle.elapsed() >= 60'000 && idleSeconds > 60) {
                oneMinuteKiB = now->residentKiB;
                oneMinuteMappings = residentByMapping(pid);
            }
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
    if (launchTimes.size() > 1) {
        QList<qint64> sorted = launchTimes;
        std::sort(sorted.begin(), sorted.end());
        QStringList each;
        for (const qint64 time : launchTimes) {
            each.append(QString::number(time));
        }
        std::printf("\nlaunches: %lld, first countdown after %s ms; median %lld ms (load average "
                    "%s at the start, %s at the end)",
                    static_cast<long long>(launchTimes.size()),
                    qPrintable(each.join(QStringLiteral(", "))),
                    static_cast<long long>(sorted[sorted.size() / 2]), qPrintable(loadAtStart),
                    qPrintable(loadAverage()));
    }
    std::printf("\nthe tray, last launch: %s",
                qPrintable(trayEvents.mid(0, 7).join(QStringLiteral("; "))));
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
    if (oneMinuteKiB) {
        std::printf("  %.1f MiB one minute in; %+lld KiB since, of which:\n",
                    double(*oneMinuteKiB) / 1024.0,
                    static_cast<long long>(after->residentKiB - *oneMinuteKiB));
        QMap<QString, qint64> growth;
        for (const auto& [name, kib] : residentByMapping(pid)) {
            growth[name] += kib;
        }
        for (const auto& [name, kib] : oneMinuteMappings) {
            growth[name] -= kib;
        }
        QList<std::pair<QString, qint64>> changes;
        for (auto entry = growth.cbegin(); entry != growth.cend(); ++entry) {
            if (entry.value() != 0) {
                changes.append({entry.key(), entry.value()});
            }
        }
        std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) {
            return std::abs(a.second) > std::abs(b.second);
        });
        for (qsizetype index = 0; index < std::min<qsizetype>(12, changes.size()); ++index) {
            std::printf("    %+7lld KiB  %s\n", static_cast<long long>(changes[index].second),
                        qPrintable(changes[index].first));
        }
    }
    printMemory(pid);
    for (auto thread = threads.cbegin(); thread != threads.cend(); ++thread) {
        std::printf("  thread %s: %.2f wake-ups per second (%.2f voluntary)\n",
                    qPrintable(thread.key()), double(thread.value().total()) / seconds,
                    double(thread.value().voluntary) / seconds);
    }
    std::fflush(stdout);

    if (wakeSourceSeconds > 0) {
        reportWakeSources(pid, wakeSourceSeconds);
    }

    stop(application);
    std::printf("exit code after SIGTERM: %d\n", application.exitCode());
    QDBusConnection::disconnectFromBus(QStringLiteral("idle-probe"));
    stop(daemon);
    stop(display);
    return 0;
}

#include "IdleProbe.moc"
