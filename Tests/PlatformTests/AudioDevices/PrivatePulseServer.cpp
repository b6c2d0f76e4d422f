/*
 * Starts a PulseAudio daemon as a child process, waits until its socket accepts connections, and
 * ends it again. The constructor does the whole setup and, rather than throwing, stores a reason
 * in m_failure when a checked step fails. The startup script and the child's environment have to
 * be complete before the process starts. pactl() and startRecording() run PulseAudio's tools as
 * further children, which find the server through PULSE_SERVER in this process's environment.
 * Recorders are kept in a list so that the destructor can end them before the server.
 */
#include "PlatformTests/AudioDevices/PrivatePulseServer.h"

#include "TestSupport/PeerProcess.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace orvel::testsupport {

namespace {

// Applied twice, to the launch of the program and then to its socket, so the waits for a start can
// add up to 30 seconds.
constexpr int startBoundMilliseconds = 15000;
// Bounds a whole pactl run, but only the launch of pacat, which goes on recording.
constexpr int toolBoundMilliseconds = 15000;

// A successful connection shows that something listens, which the mere presence of a socket file
// would not. The probe is closed again at once.
bool acceptsConnections(const QString& socketPath) {
    const QByteArray encoded = QFile::encodeName(socketPath);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and the last byte is never written, so the path stays
    // null-terminated. A longer path would be cut short here, but the constructor has already
    // refused it.
    std::strncpy(address.sun_path, encoded.constData(), sizeof(address.sun_path) - 1);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// Ends `process` by its id: politely first, then for certain.
void end(QProcess& process) {
    // Read before any waiting, because QProcess gives 0 as the id once the process has finished.
    const qint64 id = process.processId();
    // An id of 0 would make kill() signal this process's own group, and a negative one other
    // processes as well, so neither may get past here.
    if (process.state() == QProcess::NotRunning || id <= 0) {
        return;
    }
    ::kill(static_cast<pid_t>(id), SIGTERM);
    // Allows five seconds for an orderly exit. SIGKILL cannot be caught, so the second wait mainly
    // collects the ended child.
    if (!process.waitForFinished(5000)) {
        ::kill(static_cast<pid_t>(id), SIGKILL);
        process.waitForFinished(5000);
    }
}

// A file that cannot be opened gives an empty string, and the failure message then simply ends
// without log text.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

// socketPath() reads m_folder, so m_folder must stay declared before m_server. The variable is set
// even when a later step of the setup fails.
PrivatePulseServer::PrivatePulseServer()
    : m_server("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(socketPath())) {
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the sound server");
        return;
    }
    // The limit counts encoded bytes and leaves room for the closing null: with the 108 bytes of
    // sun_path on Linux, 107 is the longest path accepted.
    if (QFile::encodeName(socketPath()).size() >=
        static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) {
        m_failure = QStringLiteral("the socket path %1 is too long").arg(socketPath());
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        m_failure = QStringLiteral("pulseaudio is not installed (scripts/setup installs it)");
        return;
    }

    // Tools started by the test must not start a server of the user's when this one is gone.
    QDir().mkpath(m_home.configHome() + QStringLiteral("/pulse"));
    QFile clientConfig(m_home.configHome() + QStringLiteral("/pulse/client.conf"));
    if (clientConfig.open(QIODevice::WriteOnly)) {
        clientConfig.write("autospawn = no\n");
        clientConfig.close();
    }

    const QString root = m_folder.path();
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Closed to everyone but the owner, as is required of a folder named by XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The socket module comes last, so a server that accepts connections has every device.
    const QString scriptPath = root + QStringLiteral("/start.pa");
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly)) {
        m_failure = QStringLiteral("cannot write %1").arg(scriptPath);
        return;
    }
    // The devices are loaded before the lines that make them defaults. Each null sink also brings
    // a monitor source, so the default source is named outright to keep recordings of the default
    // input off a sink's output.
    script.write("load-module module-null-sink sink_name=speakers "
                 "sink_properties=device.description=Speakers\n"
                 "load-module module-null-sink sink_name=headset "
                 "sink_properties=device.description=Headset\n"
                 "load-module module-null-source source_name=microphone description=Microphone\n"
                 "set-default-sink speakers\n"
                 "set-default-source microphone\n");
    script.write("load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                 QFile::encodeName(socketPath()) + '\n');
    script.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.configHome());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime);
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), root + QStringLiteral("/state"));
    // A bus that is not there: otherwise the server would announce itself on the test's bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + root + QStringLiteral("/no-bus"));
    // m_server has already set this variable to the socket the daemon has yet to open. The address
    // is meant for clients, so the child does not inherit it.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DISPLAY"));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(root);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // Kept in a file so that the failure messages below can quote what the server said.
    const QString logPath = root + QStringLiteral("/server.log");
    m_process.setStandardErrorFile(logPath);
    endWithThisProcess(m_process);
    // Without daemonizing, the server remains the direct child, so the state and id of m_process
    // are the server's own and end() signals the right process.
    m_process.start(program, {
                                 QStringLiteral("-n"), // no default script: only the devices above
                                 QStringLiteral("--file=") + scriptPath,
                                 QStringLiteral("--daemonize=no"),
                                 QStringLiteral("--exit-idle-time=-1"),
                                 QStringLiteral("--use-pid-file=no"),
                                 QStringLiteral("--disable-shm=yes"),
                                 QStringLiteral("--realtime=no"),
                                 QStringLiteral("--high-priority=no"),
                                 QStringLiteral("--no-cpu-limit=yes"),
                                 QStringLiteral("--log-target=stderr"),
                             });
    if (!m_process.waitForStarted(startBoundMilliseconds)) {
        m_failure = QStringLiteral("pulseaudio did not start: %1").arg(m_process.errorString());
        return;
    }
    // A launched program need not be listening yet, so the socket is tried as well. An exit ends
    // the wait too; otherwise a server that died at once would use up the full bound.
    const bool answers = waitUntil(
        [&] { return m_process.state() != QProcess::Running || acceptsConnections(socketPath()); },
        startBoundMilliseconds);
    // Looked at before the result of the wait, since an exit also makes that wait succeed.
    if (m_process.state() != QProcess::Running) {
        m_failure = QStringLiteral("pulseaudio exited at start: %1").arg(readAll(logPath));
    } else if (!answers) {
        m_failure = QStringLiteral("pulseaudio did not open its socket: %1").arg(readAll(logPath));
        end(m_process);
    }
}

PrivatePulseServer::~PrivatePulseServer() {
    for (const auto& recorder : m_recorders) {
        end(*recorder);
    }
    end(m_process);
}

QString PrivatePulseServer::socketPath() const {
    return m_folder.path() + QStringLiteral("/native");
}

bool PrivatePulseServer::pactl(const QStringList& arguments) {
    QProcess tool;
    endWithThisProcess(tool);
    tool.start(QStringLiteral("pactl"), arguments);
    // waitForFinished() is false for a tool that could not be launched as well as for one that
    // overran, so both are reported like a nonzero exit.
    if (!tool.waitForFinished(toolBoundMilliseconds) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        ADD_FAILURE() << "pactl " << arguments.join(u' ').toStdString()
                      << " failed: " << tool.errorString().toStdString() << ' '
                      << tool.readAllStandardError().toStdString();
        // Only a run that overran still has a process to kill; after the other failures these two
        // calls have nothing to do.
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    return true;
}

std::optional<qint64> PrivatePulseServer::startRecording(const QString& device) {
    auto recorder = std::make_unique<QProcess>();
    recorder->setStandardOutputFile(QProcess::nullDevice());
    recorder->setStandardErrorFile(QProcess::nullDevice());
    endWithThisProcess(*recorder);
    recorder->start(QStringLiteral("pacat"), {QStringLiteral("--record"), QStringLiteral("--raw"),
                                              QStringLiteral("--device=") + device});
    if (!recorder->waitForStarted(toolBoundMilliseconds)) {
        ADD_FAILURE() << "pacat did not start: " << recorder->errorString().toStdString();
        return std::nullopt;
    }
    const qint64 id = recorder->processId();
    // The list takes ownership so that the recorder outlives this call; destroying its QProcess
    // here would kill it.
    m_recorders.push_back(std::move(recorder));
    return id;
}

void PrivatePulseServer::stop() {
    // end() returns at once for a process that is not running, so the destructor's later call does
    // nothing more.
    end(m_process);
}

} // namespace orvel::testsupport
