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

// Whether `program` may be trusted as a client's program: a regular file owned by root that
// neither its group nor others may write. The reason when not.
[[nodiscard]] std::expected<void, QString> isInstalledProgram(const QString& program);

// Whether process `pid` runs exactly `program` (the very file: same path and same inode), and
// that file is an installed program. A copy elsewhere, another program, a process that has
// ended, or a program replaced since it was started are refused, with the reason.
[[nodiscard]] std::expected<void, QString> runsProgram(pid_t pid, const QString& program);

} // namespace orvel::ipc
