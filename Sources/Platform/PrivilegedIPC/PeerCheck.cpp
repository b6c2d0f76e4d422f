/*
 * Establishes which process is behind a Unix socket and which program it runs. peerProcess
 * combines the credentials recorded by the kernel with a pidfd, and describe reads start time and
 * users from /proc between two checks that the pidfd's process is alive. The resulting PeerProcess
 * can be tested again later with isStillTheSame, while its descriptor is open. runsProgram works
 * from the bare process id, so it can't itself notice that the number has changed hands; a caller
 * has to pair it with isStillTheSame.
 */
#include "Platform/PrivilegedIPC/PeerCheck.h"

#include "Platform/PrivilegedIPC/PolkitAuthority.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QFile>

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77 // Linux 6.5; the C library's headers may not have it yet
#endif

namespace orvel::ipc {

namespace {

// Whether the process behind `pidfd` has ended (a pidfd becomes readable when it does).
bool hasEnded(int pidfd) {
    pollfd watched{pidfd, POLLIN, 0};
    // A timeout of 0 only asks for the present state and never waits.
    const int ready = ::poll(&watched, 1, 0);
    return ready != 0; // readable, or the descriptor cannot be watched
}

// The real and effective user of process `pid` (the "Uid:" line of /proc/PID/status).
std::optional<std::pair<std::uint32_t, std::uint32_t>> processUsers(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            // The line holds real, effective, saved and filesystem ids separated by tabs;
            // simplified() makes them single spaces. "Uid:\t1000\t0\t0\t0" gives real 1000 and
            // effective 0. A missing field reads as an empty array, fails to parse and leaves the
            // users unknown.
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            bool realOk = false;
            bool effectiveOk = false;
            const uint real = fields.value(0).toUInt(&realOk);
            const uint effective = fields.value(1).toUInt(&effectiveOk);
            if (realOk && effectiveOk) {
                return std::pair<std::uint32_t, std::uint32_t>(real, effective);
            }
        }
    }
    return std::nullopt;
}

// The clock ticks since boot now, as /proc/PID/stat counts a start time.
std::uint64_t ticksSinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const auto perSecond = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
    // At 100 ticks per second, 12.345 s gives 1200 + 34 + 1 = 1235. The extra tick makes the
    // result an upper bound, so a process started within the current tick isn't taken for a later
    // one.
    return static_cast<std::uint64_t>(now.tv_sec) * perSecond +
           static_cast<std::uint64_t>(now.tv_nsec) * perSecond / 1000000000U + 1;
}

// What `pidfd`'s process is now, read through its number while the pidfd says it has not ended
// (so the number cannot have passed to another process meanwhile).
std::optional<std::pair<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>>>
describe(int pidfd, pid_t pid) {
    if (hasEnded(pidfd)) {
        return std::nullopt;
    }
    const auto startTime = processStartTime(pid);
    const auto users = processUsers(pid);
    // The second check has to follow both reads: only a process alive after them is sure to have
    // held the number during them.
    if (!startTime || !users || hasEnded(pidfd)) {
        return std::nullopt;
    }
    return std::pair(*startTime, *users);
}

} // namespace

std::optional<PeerCredentials> peerCredentials(const Descriptor& socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        credentials.pid <= 0) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

std::optional<PeerProcess> peerProcess(const Descriptor& socket, Descriptor& handle) {
    // Must be taken before the peer is looked up. Any process that takes over the number
    // afterwards then has a later start time: with 1235 here, one started at tick 1300 is refused
    // below.
    const std::uint64_t examinedBy = ticksSinceBoot();
    const auto credentials = peerCredentials(socket);
    if (!credentials) {
        return std::nullopt;
    }
    int pidfd = -1;
    socklen_t length = sizeof pidfd;
    bool fromKernel = false;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0 && pidfd >= 0) {
        fromKernel = true;
    } else if (errno == ENOPROTOOPT || errno == EINVAL) {
        // Opening by number may catch a process that has reused it, which is why this path needs
        // the start time comparison and the kernel's own pidfd doesn't.
        pidfd = static_cast<int>(::syscall(SYS_pidfd_open, credentials->pid, 0));
    } else {
        return std::nullopt; // the peer has ended
    }
    if (pidfd < 0) {
        return std::nullopt;
    }
    // handle takes ownership before the checks, so a refusal only has to reset it. The PeerProcess
    // returned carries the bare number and is usable only as long as handle keeps it open.
    handle = Descriptor(pidfd);
    const auto now = describe(pidfd, credentials->pid);
    // Both ids must match the recorded one: a peer recorded as 1000 that now has real 1000 and
    // effective 0 is refused.
    if (!now || now->second.first != credentials->uid || now->second.second != credentials->uid ||
        (!fromKernel && now->first > examinedBy)) {
        handle.reset();
        return std::nullopt;
    }
    return PeerProcess{pidfd, credentials->pid, credentials->uid, now->first};
}

bool isStillTheSame(const PeerProcess& process) {
    const auto now = describe(process.handle, process.pid);
    return now && now->first == process.startTime && now->second.first == process.uid &&
           now->second.second == process.uid;
}

std::expected<void, QString> isInstalledProgram(const QString& program) {
    struct stat status {};
    // A relative path would be resolved against this process's working directory. stat follows
    // symbolic links, so the checks below judge the target.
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
    // Mode 0755 passes, 0775 fails on the group's write bit.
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
    // readlink adds no terminating zero; the returned length delimits the path.
    const ssize_t length = ::readlink(executable.constData(), target, sizeof target - 1);
    if (length < 0) {
        return std::unexpected(QStringLiteral("process %1 cannot be examined").arg(pid));
    }
    // A deleted or replaced program reads as "<path> (deleted)": never equal.
    const QString running = QFile::decodeName(QByteArray(target, length));
    // The kernel's link names the resolved file, so a `program` given through a symbolic link
    // doesn't match.
    if (running != program) {
        return std::unexpected(QStringLiteral("process %1 runs %2").arg(pid).arg(running));
    }
    struct stat runningStatus {};
    struct stat programStatus {};
    // stat on the exe link reaches the file being executed, even if its path now leads to another.
    // Inode numbers are unique only within one filesystem, so the device is compared as well.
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
