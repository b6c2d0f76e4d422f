#pragma once

#include "DirarIvezuzIri/PrivilegedHelper.h"

#include <QStringList>

#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>

namespace orvel {

namespace ipc {
class Descriptor;
}

// The place a removal request names, with every symbolic link of its folders resolved: the real
// path of the parent folder and the final name. The final name itself is never followed.
struct RemovalTarget {
    QString parent; // real path, no symbolic link in it
    QString name;   // not empty, not "." or ".."
    [[nodiscard]] QString path() const;
    friend bool operator==(const RemovalTarget&, const RemovalTarget&) = default;
};

// None for a relative path, a path with "." or ".." components, or a parent folder that does
// not exist.
[[nodiscard]] std::optional<RemovalTarget> resolveRemovalTarget(const QString& requested);

// Removes exactly `target` (and everything inside it): the parent folder is opened one component
// at a time without following links, so a folder swapped for a link since the target was
// resolved fails instead of leading elsewhere; the immutable flags are cleared and the entry is
// removed relative to that opened folder.
[[nodiscard]] std::expected<void, QString> removeTargetExactly(const RemovalTarget& target);

// What the helper does for its admitted clients. Tokens are issued to a user for a resolved path
// outside the protected roots as seen by that user, and admit one removal of that path. Safe to
// call from several connections' threads at once.
class PrivilegedHelperService {
public:
    using ProtectedRoots = std::function<QStringList(std::uint32_t user)>;

    explicit PrivilegedHelperService(ProtectedRoots protectedRoots);

    HelperReply handle(const HelperRequest& request, std::uint32_t user);
    // Answers the requests of one admitted connection, each frame in turn, until the peer closes
    // it, breaks the framing (an over-long or cut frame, a malformed request) or stays silent
    // past the timeout. Blocks: run it on the connection's own thread.
    void serve(const ipc::Descriptor& connection, std::uint32_t user);

    [[nodiscard]] qsizetype pendingTokens();

private:
    HelperReply authorize(const QString& path, std::uint32_t user);
    HelperReply remove(const QString& path, const QString& token, std::uint32_t user);

    ProtectedRoots m_protectedRoots;
    std::mutex m_lock; // guards m_allowlist, and only it
    PrivilegedPathAllowlist m_allowlist;
};

} // namespace orvel
