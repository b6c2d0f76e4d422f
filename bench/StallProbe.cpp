// Measures how long the interface thread stalls during a scripted session of ordinary use. It
// runs the built application as a user does (a home, session and system buses with stand-in
// desktop services, an X server with a window manager), every notch module switched on and the
// application's stall recorder asked for (ORVEL_STALL_PROBE). The session goes through the
// application's named actions on the session bus and through xdotool, xclip and pactl: the
// pointer brought to rest on the notch, the notch on each tab and each module's pane, a 2 MB and
// a 4 MB text copied, search keystrokes in the clipboard's pane, the system dashboard for 30 s,
// volume changes (when PULSE_SERVER names a sound server), a drop of 200 files on the shelf, and
// the settings window's tabs. Then it prints the event loop's lateness (p50, p99, max), the
// longest stalls with what was running, and the CPU the application used. Not a test: run it
// through bench/stalls.
//
//   OrvelStallProbe <application> [--perf <perf.data>] [--dashboard-seconds <n>]
//                   [--preload <libOrvelStallPreload.so>] [--session full|startup|takeover|notch]
//
// --preload records a build that does not carry the recorder (an older one, to compare with).
// --session startup records only the start and the three seconds after it; --session takeover
// the start, then the takeover shown (the debug action) for three seconds and dismissed;
// --session notch the start, then the pointer on the notch and the notch opened once.

#include "OrvelCore/ModuleDescriptor.h"
#include "OrvelCore/Settings.h"
#include "TestSupport/ApplicationRun.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

using namespace orvel;
using namespace orvel::testsupport;

namespace {

QElapsedTimer sinceLaunch;

void say(const QString& text) {
    std::printf("[%7.2f s] %s\n", double(sinceLaunch.elapsed()) / 1000.0, qPrintable(text));
    std::fflush(stdout);
}

// Keeps the probe's own event loop turning (bus replies, child processes) while it waits.
void pause(int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                        int(std::min<qint64>(deadline.remainingTime(), 50)));
    }
}

// Runs a tool to its end (bounded); its standard output, or nothing when it failed.
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment, int bound = 20'000) {
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForStarted(5000)) {
        return std::nullopt;
    }
    QDeadlineTimer deadline(bound);
    while (tool.state() == QProcess::Running && !deadline.hasExpired()) {
        tool.waitForFinished(50);
        QCoreApplication::processEvents();
    }
    if (tool.state() == QProcess::Running) {
        ::kill(pid_t(tool.processId()), SIGKILL);
        tool.waitForFinished(2000);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        return std::nullopt;
    }
    return tool.readAllStandardOutput();
}

double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) /
           double(::sysconf(_SC_CLK_TCK));
}

// A text of about `bytes` bytes: numbered lines of words, some Turkish, so that folding and
// search have work to do.
QByteArray largeText(qsizetype bytes, const QByteArray& tag) {
    static const QByteArray words[] = {"lorem", "ipsum", "dolor", "şehir", "ığdır",   "sit",
                                       "amet",  "çay",   "Öğle",  "elit",  "İstanbul"};
    QByteArray text;
    text.reserve(bytes + 128);
    qsizetype line = 0;
    while (text.size() < bytes) {
        text += tag + ' ' + QByteArray::number(++line) + ':';
        for (int word = 0; word < 12; ++word) {
            text += ' ' + words[(line * 7 + word) % std::size(words)];
        }
        text += '\n';
    }
    return text;
}

// The report's frames without a function name ("<file>+0x<offset>") named by addr2line, one
// call per file.
QString symbolized(const QString& report, const QString& program) {
    static const QRegularExpression frame(QStringLiteral("^    (\\S*)\\+0x([0-9a-f]+)$"),
                                          QRegularExpression::MultilineOption);
    QHash<QString, QStringList> offsets;
    for (auto match = frame.globalMatch(report); match.hasNext();) {
        const auto each = match.next();
        QString file = each.captured(1);
        if (!file.startsWith(u'/')) {
            file = program;
        }
        if (!offsets[file].contains(QStringLiteral("0x") + each.captured(2))) {
            offsets[file].append(QStringLiteral("0x") + each.captured(2));
        }
    }
    QHash<QString, QString> names;
    for (auto file = offsets.cbegin(); file != offsets.cend(); ++file) {
        QStringList arguments{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"),
                              file.key()};
        arguments += file.value();
        const auto output = runTool(QStringLiteral("addr2line"), arguments,
                                    QProcessEnvironment::systemEnvironment(), 60'000);
        if (!output) {
            continue;
        }
        const QStringList lines = QString::fromUtf8(*output).split(u'\n');
        for (qsizetype index = 0; index < file.value().size() && 2 * index + 1 < lines.size();
             ++index) {
            const QString where = lines[2 * index + 1].section(u'/', -1);
            names.insert(file.key() + u'+' + file.value()[index],
                         lines[2 * index] + QStringLiteral(" (") + where + u')');
        }
    }
    QString result;
    for (const QString& line : report.split(u'\n')) {
        const auto match = frame.match(line);
        if (!match.hasMatch()) {
            result += line + u'\n';
            continue;
        }
        QString file = match.captured(1);
        if (!file.startsWith(u'/')) {
            file = program;
        }
        const QString name = names.value(file + QStringLiteral("+0x") + match.captured(2));
        result += name.isEmpty() ? line + u'\n' : QStringLiteral("    ") + name + u'\n';
    }
    return result;
}

double reportFigure(const QString& report, const QString& name) {
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(name) +
                                      QStringLiteral(": ([0-9.]+)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(report).captured(1).toDouble();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication probe(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    QString program;
    QString perfOutput;
    int dashboardSeconds = 30;
    QString preload;
    QString session = QStringLiteral("full");
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == QStringLiteral("--perf") && index + 1 < arguments.size()) {
            perfOutput = QFileInfo(arguments[++index]).absoluteFilePath();
        } else if (arguments[index] == QStringLiteral("--preload") &&
                   index + 1 < arguments.size()) {
            preload = QFileInfo(arguments[++index]).absoluteFilePath();
        } else if (arguments[index] == QStringLiteral("--session") &&
                   index + 1 < arguments.size()) {
            session = arguments[++index];
        } else if (arguments[index] == QStringLiteral("--dashboard-seconds") &&
                   index + 1 < arguments.size()) {
            dashboardSeconds = arguments[++index].toInt();
        } else {
            program = QFileInfo(arguments[index]).absoluteFilePath();
        }
    }
    if (program.isEmpty()) {
        std::fprintf(stderr, "usage: OrvelStallProbe <application> [--perf <perf.data>] "
                             "[--dashboard-seconds <n>] [--preload <library>]\n");
        return 2;
    }

    ApplicationRun::Options options;
    options.program = program;
    options.sessionServices = {QStringLiteral("status-notifier-watcher"),
                               QStringLiteral("notifications"), QStringLiteral("mpris-player")};
    options.systemServices = {QStringLiteral("logind"), QStringLiteral("upower"),
                              QStringLiteral("network-manager"), QStringLiteral("bluez")};
    options.settings = [](Settings& settings) {
        for (const QLatin1StringView id : notchModuleIDs) {
            settings.moduleOverrides.insert(QString(id), true);
        }
        settings.notchEnabled = true;
        settings.systemStatusItemEnabled = true;
    };
    options.environment = {{QStringLiteral("ORVEL_DEBUG_CALENDAR"), QStringLiteral("demo")}};
    if (!preload.isEmpty()) {
        options.environment.append({QStringLiteral("LD_PRELOAD"), preload});
    }
    ApplicationRun run(std::move(options));
    if (!run.isReady()) {
        std::fprintf(stderr, "stalls: the buses, services or X server did not start\n");
        return 1;
    }
    const QString home = run.home().path();
    const QString reportPath = home + QStringLiteral("/stalls.txt");
    // Set here, so that the application (which inherits this environment) finds it.
    qputenv("ORVEL_STALL_PROBE", QFile::encodeName(reportPath));

    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(run.displayName()));
    desktop.insert(QStringLiteral("HOME"), home);
    QProcess windowManager;
    windowManager.setProcessEnvironment(desktop);
    windowManager.setStandardOutputFile(QProcess::nullDevice());
    windowManager.setStandardErrorFile(QProcess::nullDevice());
    windowManager.start(QStringLiteral("openbox"), {});
    if (!windowManager.waitForStarted(5000)) {
        say(QStringLiteral("openbox did not start; going on without a window manager"));
    }

    sinceLaunch.start();
    if (!run.start()) {
        std::fprintf(stderr, "stalls: %s\n", qPrintable(run.failure()));
        return 1;
    }
    const QDBusReply<uint> pidReply = run.sessionBus().connection().interface()->servicePid(
        QString::fromLatin1(ApplicationRun::serviceName));
    const qint64 pid = pidReply.isValid() ? qint64(pidReply.value()) : 0;
    say(QStringLiteral("application answers (pid %1)").arg(pid));

    QProcess perf;
    if (!perfOutput.isEmpty() && pid > 0) {
        perf.setStandardOutputFile(QProcess::nullDevice());
        perf.setStandardErrorFile(QProcess::nullDevice());
        perf.start(QStringLiteral("perf"),
                   {QStringLiteral("record"), QStringLiteral("--call-graph"),
                    QStringLiteral("dwarf,8192"), QStringLiteral("-F"), QStringLiteral("199"),
                    QStringLiteral("-p"), QString::number(pid), QStringLiteral("-o"), perfOutput});
        say(perf.waitForStarted(5000) ? QStringLiteral("perf records into %1").arg(perfOutput)
                                      : QStringLiteral("perf did not start"));
    }
    pause(3000);
    const double cpuAtStart = cpuSeconds(pid);

    const auto act = [&](const QString& action, const QVariantList& parameter = {}) {
        const QDBusMessage reply = run.activate(action, parameter);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            say(QStringLiteral("%1 refused: %2").arg(action, reply.errorMessage()));
        }
    };
    const auto tool = [&](const QString& name, const QStringList& toolArguments) {
        return runTool(name, toolArguments, desktop).has_value();
    };

    // A user's pointer comes to rest on the notch before the click that opens it.
    const auto restPointerOnNotch = [&] {
        const auto geometry =
            runTool(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")}, desktop);
        const int screenWidth =
            geometry ? QString::fromUtf8(*geometry).section(u' ', 0, 0).toInt() : 0;
        if (screenWidth > 0) {
            say(QStringLiteral("the pointer on the notch"));
            tool(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(screenWidth / 2),
                  QStringLiteral("4")});
            pause(400);
        }
    };

    if (session == QStringLiteral("takeover")) {
        say(QStringLiteral("the takeover shown"));
        act(QStringLiteral("debugOverlay"));
        pause(3000);
        tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        say(QStringLiteral("the takeover dismissed"));
        pause(1000);
    } else if (session == QStringLiteral("notch")) {
        restPointerOnNotch();
        say(QStringLiteral("the notch opened"));
        act(QStringLiteral("notch"), {QStringLiteral("meeting")});
        pause(1500);
    } else if (session == QStringLiteral("full")) {
        restPointerOnNotch();
        say(QStringLiteral("the notch on each tab"));
        for (const QString& tab :
             {QStringLiteral("meeting"), QStringLiteral("today"), QStringLiteral("tools")}) {
            act(QStringLiteral("notch"), {tab});
            pause(1500);
        }
        say(QStringLiteral("each module's pane"));
        for (const QLatin1StringView id : notchModuleIDs) {
            act(QStringLiteral("notch"), {QStringLiteral("focus:") + QString(id)});
            pause(1000);
        }

        say(QStringLiteral("a 2 MB and a 4 MB text copied"));
        for (const auto& [megabytes, tag] :
             {std::pair{2, QByteArray("iki")}, std::pair{4, QByteArray("dört")}}) {
            const QString path = home + QStringLiteral("/clip-%1MB.txt").arg(megabytes);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(largeText(qsizetype(megabytes) * 1024 * 1024, tag));
                file.close();
            }
            QProcess copy;
            copy.setProcessEnvironment(desktop);
            copy.setStandardOutputFile(QProcess::nullDevice());
            copy.setStandardErrorFile(QProcess::nullDevice());
            // xclip keeps serving the copy in a process of its own, which ends with the X server.
            copy.start(QStringLiteral("xclip"),
                       {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                        QStringLiteral("-i"), path});
            copy.waitForFinished(10'000);
            // Clipboard polling runs every 2 s: two passes.
            pause(4500);
        }

        say(QStringLiteral("search keystrokes in the clipboard's pane"));
        act(QStringLiteral("notch"), {QStringLiteral("focus:clipboard")});
        pause(1500);
        tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                         QStringLiteral("150"), QStringLiteral("dört 12 lorem")});
        for (int key = 0; key < 6; ++key) {
            tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("BackSpace")});
            pause(150);
        }
        tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                         QStringLiteral("150"), QStringLiteral("ığdır")});
        pause(1500);

        say(QStringLiteral("the system dashboard for %1 s").arg(dashboardSeconds));
        act(QStringLiteral("notch"), {QStringLiteral("focus:systemmonitor")});
        pause(dashboardSeconds * 1000);

        if (qEnvironmentVariableIsSet("PULSE_SERVER")) {
            say(QStringLiteral("volume changes"));
            act(QStringLiteral("notch"), {QStringLiteral("tools")});
            for (int step = 0; step < 20; ++step) {
                tool(QStringLiteral("pactl"),
                     {QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                      step % 2 == 0 ? QStringLiteral("+4%") : QStringLiteral("-3%")});
                pause(80);
            }
            tool(QStringLiteral("pactl"),
                 {QStringLiteral("set-sink-mute"), QStringLiteral("@DEFAULT_SINK@"),
                  QStringLiteral("toggle")});
            pause(1500);
        } else {
            say(QStringLiteral("no sound server (PULSE_SERVER): no volume changes"));
        }

        say(QStringLiteral("a drop of 200 files on the shelf"));
        QStringList dropped;
        QDir().mkpath(home + QStringLiteral("/drop"));
        for (int index = 0; index < 200; ++index) {
            const QString path = home + QStringLiteral("/drop/dosya-%1.txt").arg(index);
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write("içerik\n");
            }
            dropped.append(path);
        }
        act(QStringLiteral("fileShelf"), {dropped});
        pause(2000);

        say(QStringLiteral("the settings window's tabs"));
        act(QStringLiteral("openSettings"));
        pause(2000);
        const auto window = runTool(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), QStringLiteral("Ayarlar|Settings")},
                                    desktop);
        const QString windowID =
            window ? QString::fromUtf8(*window).section(u'\n', 0, 0) : QString();
        if (!windowID.isEmpty()) {
            tool(QStringLiteral("xdotool"),
                 {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windowID});
            for (int tab = 0; tab < 10; ++tab) {
                tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--window"),
                                                 windowID, QStringLiteral("ctrl+Tab")});
                pause(700);
            }
        } else {
            say(QStringLiteral("no settings window found"));
        }
        pause(1000);
    }

    const double cpuUsed = cpuSeconds(pid) - cpuAtStart;
    const double sessionSeconds = double(sinceLaunch.elapsed()) / 1000.0 - 3.0;
    if (perf.state() == QProcess::Running) {
        ::kill(pid_t(perf.processId()), SIGINT);
        perf.waitForFinished(30'000);
    }
    const int exitCode = run.stop();
    windowManager.terminate();
    windowManager.waitForFinished(5000);

    QFile reportFile(reportPath);
    if (!reportFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "stalls: the application wrote no report (exit code %d)\n", exitCode);
        return 1;
    }
    const QString report = QString::fromUtf8(reportFile.readAll());
    std::printf("\n%s\n", qPrintable(symbolized(report, program)));
    std::printf("session: %.1f s, cpu %.2f s of one core (%.1f %%), exit code %d\n", sessionSeconds,
                cpuUsed, 100.0 * cpuUsed / sessionSeconds, exitCode);
    // The goals: no stall longer than two frames at 60 Hz, and 99 % of the loop's turns within
    // half a frame.
    constexpr double p99Goal = 8.0;
    constexpr double maxGoal = 33.0;
    const double p99 = reportFigure(report, QStringLiteral("p99 ms"));
    const double max = reportFigure(report, QStringLiteral("max ms"));
    const auto verdict = [](double figure, double goal) {
        return figure <= goal ? "met" : "NOT met";
    };
    std::printf("stalls: p99 %.1f ms (goal <= %.0f: %s), max %.1f ms (goal <= %.0f: %s)\n", p99,
                p99Goal, verdict(p99, p99Goal), max, maxGoal, verdict(max, maxGoal));
    std::printf("goals: %s\n", p99 <= p99Goal && max <= maxGoal ? "met" : "NOT met");
    return 0;
}
