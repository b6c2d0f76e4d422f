#include "Platform/PrivilegedIPC/PeerCheck.h"

#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel::ipc {

std::optional<PeerCredentials> peerCredentials(const Descriptor& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.pid <= 0) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

std::expected<void, QString> isInstalledProgram(const QString& program) {
    struct stat status {};
    if (!program.startsWith(QLatin1Char('/')) ||
        ::stat(QFile::encodeName(program).constData(), &status) != 0) {
        return std::unexpected(QStringLiteral("no program at %1").arg(program));
    }
    if (!S_ISREG(status.st_mode)) {
        return std::unexpected(QStringLiteral("%1 is not a regular file").arg(program));
    }
    if (status.st_uid != 0) {
        return std::unexpected(QStringLiteral("%1 is not owned by root").arg(program));
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return std::unexpected(QStringLiteral("%1 is writable by others").arg(program));
    }
    return {};
}

std::expected<void, QString> runsProgram(pid_t pid, const QString& program) {
    if (auto installed = isInstalledProgram(program); !installed) {
        return installed;
    }
    const QByteArray executable = "/proc/" + QByteArray::number(pid) + "/exe";
    char target[4096];
    const ssize_t length = ::readlink(executable.constData(), target, sizeof target - 1);
    if (length < 0) {
        return std::unexpected(QStringLiteral("process %1 cannot be examined").arg(pid));
    }
    // A deleted or replaced program reads as "<path> (deleted)": never equal.
    const QString running = QFile::decodeName(QByteArray(target, length));
    if (running != program) {
        return std::unexpected(QStringLiteral("process %1 runs %2").arg(pid).arg(running));
    }
    struct stat runningStatus {};
    struct stat programStatus {};
    if (::stat(executable.constData(), &runningStatus) != 0 ||
        ::stat(QFile::encodeName(program).constData(), &programStatus) != 0 ||
        runningStatus.st_dev != programStatus.st_dev ||
        runningStatus.st_ino != programStatus.st_ino) {
        return std::unexpected(
            QStringLiteral("process %1 does not run the file %2").arg(pid).arg(program));
    }
    return {};
}

} // namespace orvel::ipc
