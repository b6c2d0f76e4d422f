#include "SettingsUI/AppRelaunch.h"

#include "OrvelBase/Logging.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvel {

namespace {

// Whether a process with this id still exists (a zombie counts as ended where pidfd is there).
bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

AppRelaunch::Launcher AppRelaunch::processLauncher() {
    return [](const QString& program, const QStringList& arguments,
              const QProcessEnvironment& environment) -> std::optional<qint64> {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessEnvironment(environment);
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            return std::nullopt;
        }
        return pid;
    };
}

void AppRelaunch::now(const Launcher& launch, std::function<void()> quit) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(predecessorVariable),
                       QString::number(QCoreApplication::applicationPid()));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const std::optional<qint64> started =
        launch(QCoreApplication::applicationFilePath(), arguments, environment);
    if (!started) {
        // The new choice is stored; it applies at the next start.
        qCWarning(lcLifecycle) << "yeniden başlatılamadı: yeni kopya açılmadı";
        return;
    }
    qCInfo(lcLifecycle).noquote()
        << QStringLiteral("yeniden başlatılıyor: yeni kopya %1").arg(*started);
    // From the event loop, so that the caller's own work (the alert's button) finishes first;
    // quitting runs the application's normal termination.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [quit = std::move(quit)] {
            if (quit) {
                quit();
            } else {
                QCoreApplication::quit();
            }
        },
        Qt::QueuedConnection);
}

void AppRelaunch::now() {
    now(processLauncher());
}

bool AppRelaunch::awaitPredecessor(std::chrono::milliseconds bound) {
    if (!qEnvironmentVariableIsSet(predecessorVariable)) {
        return true;
    }
    bool valid = false;
    const qint64 value = qgetenv(predecessorVariable).toLongLong(&valid);
    qunsetenv(predecessorVariable);
    if (!valid || value <= 0 || value == QCoreApplication::applicationPid()) {
        return true;
    }
    const auto pid = static_cast<pid_t>(value);
    // A descriptor of the process becomes readable when it ends: the wait costs nothing while
    // the predecessor shuts down.
    const long descriptor = ::syscall(SYS_pidfd_open, pid, 0);
    if (descriptor < 0) {
        return errno == ESRCH || !processRuns(pid);
    }
    pollfd watched{int(descriptor), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&watched, 1, int(bound.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(int(descriptor));
    if (ready <= 0) {
        qCWarning(lcLifecycle).noquote() << QStringLiteral("önceki kopya kapanmadı: %1").arg(value);
        return false;
    }
    return true;
}

} // namespace orvel
