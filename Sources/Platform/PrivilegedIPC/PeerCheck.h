#pragma once

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>
#include <sys/types.h>

namespace orvel::ipc {

class Descriptor;

// Who is at the other end of a Unix-domain socket, as the kernel recorded it at connect time.
struct PeerCredentials {
    pid_t pid = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
};

[[nodiscard]] std::optional<PeerCredentials> peerCredentials(const Descriptor& socket);

// The very process that connected to a socket, held by a process descriptor (a pidfd), so that a
// process that later takes over its number is never taken for it.
struct PeerProcess {
    int handle = -1; // the pidfd; owned by whoever holds the PeerProcess's Descriptor
    pid_t pid = 0;
    std::uint32_t uid = 0;
    std::uint64_t startTime = 0; // clock ticks after boot, as /proc/PID/stat says
};

// The connected process of `socket`: the kernel's own process descriptor of the peer
// (SO_PEERPIDFD) where it has one, else a pidfd opened for the peer's process id, taken only from
// a process that had started by the time the connection was examined (one that took the number
// since the peer ended had not). Its user is the one the kernel recorded at connect time, and it
// must still run as that user. None when the peer is gone or cannot be examined. `handle` owns
// the process descriptor.
[[nodiscard]] std::optional<PeerProcess> peerProcess(const Descriptor& socket, Descriptor& handle);

// Whether `process` is still running as it was when it connected: not ended (its pidfd says so,
// before and after its number is looked up), with the same start time and running as the same
// user (real and effective).
[[nodiscard]] bool isStillTheSame(const PeerProcess& process);

// Whether `program` may be trusted as a client's program: a regular file owned by root that
// neither its group nor others may write. The reason when not.
[[nodiscard]] std::expected<void, QString> isInstalledProgram(const QString& program);

// Whether process `pid` runs exactly `program` (the very file: same path and same inode), and
// that file is an installed program. A copy elsewhere, another program, a process that has
// ended, or a program replaced since it was started are refused, with the reason.
[[nodiscard]] std::expected<void, QString> runsProgram(pid_t pid, const QString& program);

} // namespace orvel::ipc
