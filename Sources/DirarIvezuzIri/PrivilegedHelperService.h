#pragma once

#include "DirarIvezuzIri/PrivilegedHelper.h"

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/types.h>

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

// None for a path that cannot be judged (isJudgeablePath), a path with "." or ".." components,
// or a parent folder that does not exist.
[[nodiscard]] std::optional<RemovalTarget> resolveRemovalTarget(const QString& requested);

// What an item holds (the item itself included, on its own volume): how many entries, whose, how
// many files among them have other names too (a file once, however many of its names lie in the
// item), and how many volumes are mounted inside it (a folder or a file another volume is mounted
// or bound on, which a removal leaves as they are). Told to the administrator; the entries that are
// not the user's are what the administrator's yes covers beyond the user's own.
struct ItemContents {
    qsizetype entries = 0;
    std::map<std::uint32_t, qsizetype> owners; // owner -> entries
    qsizetype otherLinks = 0;
    qsizetype volumes = 0;
    AnnouncedEntries notTheUsers;

    // Whether there is more to it than the user's own entries, each with one name.
    [[nodiscard]] bool isWorthTelling(std::uint32_t user) const;
    friend bool operator==(const ItemContents&, const ItemContents&) = default;
};

// Why the helper will not remove `target` for `user`, judged by who owns what: none when it may.
// The helper removes only what is the user's: an item owned by another user than the user and
// root, or lying in such a user's folder, or holding such a user's entries (at any depth), is
// refused; so are the user's home folder, any folder that holds it, and any folder directly in
// a folder that holds homes (/home, and the one that holds the user's home), whoever owns it; an
// item of root's goes only from inside one of the user's own folders on the item's own volume;
// in sticky folders (/tmp, /var/tmp) the entry must be the user's unless the folder is. An item
// on which another volume is mounted is refused, and so is a file of another user's or root's
// with a name outside the item (at any depth): its flags are that name's too; one whose names
// all lie inside goes with the item. The folders are opened one component at a time without
// following links. A target that is not there, as the helper sees the file system, is refused
// (notFound). `contents`, when given, is filled in for an item that is not refused.
[[nodiscard]] std::optional<PrivilegedRefusal>
judgeTarget(const RemovalTarget& target, std::uint32_t user, ItemContents* contents = nullptr);

// Why a removal did not happen: the text for the log and, when the helper refused, the reason.
struct RemovalFailure {
    QString text;
    std::optional<PrivilegedRefusal> refusal;
};

// Removes exactly `target` (and everything inside it) for `user`: the parent folder is opened one
// component at a time without following links, so a folder swapped for a link since the target
// was resolved fails instead of leading elsewhere; the target is judged again as judgeTarget
// does; the immutable flags are cleared and the entry is removed relative to that opened folder.
// What is the user's goes; of the rest, only what `announced` holds (what the administrator
// agreed to), and a file of those only while it has no more names than it had then and all of
// them, counted again before anything is unlocked, still lie inside the item. Anything else
// found inside meanwhile is neither changed nor removed, and the failure says why
// (changedSinceAsked, holdsOtherUsersEntries, linkedElsewhere); a volume mounted or a file bound
// inside stays too (mountPoint). What is not the user's and was unlocked yet outlives the
// removal (taken out of the item by a folder of the user's moved meanwhile) is locked again, and
// the failure says changedSinceAsked.
[[nodiscard]] std::expected<void, RemovalFailure>
removeTargetExactly(const RemovalTarget& target, std::uint32_t user,
                    const AnnouncedEntries& announced = {});

// Who sent a request: the connecting process as the kernel recorded it at connect time.
struct HelperPeer {
    std::uint32_t uid = 0;
    pid_t pid = 0;                // 0 when unknown (a caller in the same process)
    std::uint64_t startTime = 0;  // the process's start time in clock ticks after boot
    std::uint64_t connection = 0; // which connection, for its share of the tokens
    int process = -1;             // a pidfd of that very process, held by the connection
};

// How long a connection may take: to begin its next request, and to send all of a request once
// its first byte arrived (however slowly the bytes trickle in).
struct ConnectionTiming {
    std::chrono::milliseconds idle{30000};
    std::chrono::milliseconds request{5000};
};

// What the helper does for its admitted clients. Tokens are issued to a user for a resolved path
// outside the protected roots as seen by that user, only after the authority agreed, and admit
// one removal of that path. Safe to call from several connections' threads at once: the
// authority is asked outside any lock, so one slow answer holds up no other connection.
class PrivilegedHelperService {
public:
    using ProtectedRoots = std::function<QStringList(std::uint32_t user)>;
    // None when the administrator lets `peer` have a token for `path`, which holds `contents`,
    // else why not; asked for every authorisation. The token then covers what `contents` says
    // is not the requester's, and nothing more of the kind.
    using Authority = std::function<std::optional<PrivilegedRefusal>(
        const HelperPeer& peer, const QString& path, const ItemContents& contents)>;

    // Without an authority every authorisation that passes the path checks is granted: for a
    // caller in the same process, which already is the user it asks for.
    explicit PrivilegedHelperService(ProtectedRoots protectedRoots, Authority authority = {});

    HelperReply handle(const HelperRequest& request, const HelperPeer& peer);
    HelperReply handle(const HelperRequest& request, std::uint32_t user) {
        return handle(request, HelperPeer{user, 0, 0, 0});
    }
    // Answers the requests of one admitted connection, each frame in turn, until the peer closes
    // it, breaks the framing (an over-long, cut or too slow frame, a malformed request) or lets
    // `timing.idle` pass without beginning a request; only a broken request is logged.
    // `idleChanged` is told when the connection starts and stops waiting for a request. Blocks:
    // run it on the connection's own thread.
    void serve(const ipc::Descriptor& connection, const HelperPeer& peer,
               const ConnectionTiming& timing = {},
               const std::function<void(bool idle)>& idleChanged = {});
    void serve(const ipc::Descriptor& connection, std::uint32_t user) {
        serve(connection, HelperPeer{user, 0, 0, 0});
    }

    [[nodiscard]] qsizetype pendingTokens();

private:
    HelperReply authorize(const QString& path, const HelperPeer& peer);
    HelperReply remove(const QString& path, const QString& token, std::uint32_t user);
    static HelperReply refused(PrivilegedRefusal refusal);

    ProtectedRoots m_protectedRoots;
    Authority m_authority;
    std::mutex m_lock; // guards m_allowlist, and only it
    PrivilegedPathAllowlist m_allowlist;
};

} // namespace orvel
