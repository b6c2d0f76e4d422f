#include "TestSupport/PeerProcess.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace orvel::testsupport {

namespace {

// The fields of /proc/<id>/stat after the command name (which may hold spaces and parentheses):
// the state first, then the parent's id.
QList<QByteArray> statFields(qint64 id) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray stat = file.readAll();
    const qsizetype end = stat.lastIndexOf(')');
    return end < 0 ? QList<QByteArray>() : stat.mid(end + 2).split(' ');
}

} // namespace

void endWithThisProcess(QProcess& process, int signal) {
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([parent, signal] {
        ::prctl(PR_SET_PDEATHSIG, signal);
        // The parent may have died before the request took hold; the peer is orphaned already.
        if (::getppid() != parent) {
            ::_exit(127);
        }
    });
}

QList<qint64> childProcesses(qint64 parent) {
    if (parent <= 0) {
        parent = ::getpid();
    }
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isProcess = false;
        const qint64 id = entry.toLongLong(&isProcess);
        if (!isProcess) {
            continue;
        }
        const QList<QByteArray> fields = statFields(id);
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent) {
            children.append(id);
        }
    }
    return children;
}

bool processHasEnded(qint64 id) {
    const QList<QByteArray> fields = statFields(id);
    return fields.isEmpty() || fields.at(0) == "Z" || fields.at(0) == "X";
}

void endGently(QProcess& process, int graceMilliseconds) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(graceMilliseconds)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace orvel::testsupport
