#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace orvel {

// The one agreement between the application and OrvelHelper, the root service that removes what
// the user's own rights cannot: its names, its messages and its one-time tokens.
namespace privilegedhelper {

// The service's label: the name of its systemd units, its log tag.
inline constexpr char label[] = "com.qelvoran.OrvelHelper";
inline constexpr char version[] = "1";
// The systemd units the application installs and starts.
inline constexpr char socketUnit[] = "com.qelvoran.OrvelHelper.socket";
inline constexpr char serviceUnit[] = "com.qelvoran.OrvelHelper.service";
// Where the socket unit listens.
inline constexpr char socketPath[] = "/run/com.qelvoran.OrvelHelper.sock";
// The largest message either side accepts; anything longer ends the connection unread.
inline constexpr int maximumMessageSize = 64 * 1024;
// How long the client waits for a token. The helper asks the administrator first, and the
// desktop may show a password dialog for that: the person has to notice it, find the password
// and type it. Five minutes leaves room for that while a helper that never answers is still
// given up on.
inline constexpr int authorizeReplyTimeoutMilliseconds = 5 * 60 * 1000;
// The fixed reply text to a removal that was not authorised.
inline constexpr char unauthorizedText[] = "Yetkisiz yol";
// The polkit actions the helper asks the administrator about before it issues a token; the
// package's policy file declares them. Their messages name the item and the requester; the
// second's also say what the item holds beyond the requester's own (entries of root's, files
// with other names, volumes mounted inside), for an item that holds any: not every
// authentication agent shows a question's details, but every one shows its message. Before the
// second, the helper asks for the first of polkit's rules alone: a site's rules are written for
// the first, and a rule that refuses it refuses the second too.
inline constexpr char authorizationAction[] = "com.qelvoran.Orvel.delete-protected-item";
inline constexpr char authorizationActionTellingContents[] =
    "com.qelvoran.Orvel.delete-protected-item-with-contents";

} // namespace privilegedhelper

// Why the helper gives no token for an item, or does not remove it: sent with the reply, and
// said in the item's row.
enum class PrivilegedRefusal {
    // The system's folders, what lies directly in "/", the mount places of other volumes.
    protectedPlace,
    // The item, or a folder on its way, belongs to another user.
    otherUsersItem,
    // The item holds entries of another user.
    holdsOtherUsersEntries,
    // The requester's home folder itself, or a folder that holds it.
    homeFolder,
    // An item of root's that lies in none of the requester's own folders (in a shared folder
    // such as /tmp, or in another user's home).
    outsideOwnFolders,
    // The administrator did not agree, or could not be asked.
    notAllowed,
    // The process that asked is no longer the one that connected.
    requesterChanged,
    // Too many questions to the administrator are waiting for an answer already.
    busy,
    // Another volume is mounted on the item: its contents are that volume's.
    mountPoint,
    // The item, or an entry inside it, is not the requester's and has other names elsewhere:
    // unlocking it would unlock those names too.
    linkedElsewhere,
    // Entries that are not the requester's turned up in the item after the administrator was
    // asked: they stay, as the administrator was not told of them.
    changedSinceAsked,
    // The item is not there for the helper: gone, or seen only by the requester (on a volume
    // mounted in a mount namespace of theirs).
    notFound,
};

// An entry of the item that is not the requester's, as the administrator was told of it: its
// inode, and how many names it had then (all of them inside the item).
struct AnnouncedEntry {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    friend auto operator<=>(const AnnouncedEntry&, const AnnouncedEntry&) = default;
};

// The entries an administrator's yes covers beyond the requester's own, ordered by device and
// inode.
using AnnouncedEntries = std::vector<AnnouncedEntry>;

// The entry of `announced` for this device and inode; none when the administrator was not told
// of it.
[[nodiscard]] const AnnouncedEntry* findAnnounced(const AnnouncedEntries& announced,
                                                  std::uint64_t device, std::uint64_t inode);

// The reason, for the interface.
[[nodiscard]] QString message(PrivilegedRefusal refusal);

// Whether `path` may be judged at all: absolute, free of NUL characters, shorter than PATH_MAX
// bytes in the file name encoding, and encoded without loss, so that the checks on the text and
// the system calls on its bytes see the very same path.
[[nodiscard]] bool isJudgeablePath(const QString& path);

// Why privileged removal cannot be offered.
struct PrivilegedHelperFailure {
    struct NotInstalled {
        friend bool operator==(const NotInstalled&, const NotInstalled&) = default;
    };
    struct DeniedByUser {
        friend bool operator==(const DeniedByUser&, const DeniedByUser&) = default;
    };
    struct Registration {
        QString description;
        friend bool operator==(const Registration&, const Registration&) = default;
    };
    std::variant<NotInstalled, DeniedByUser, Registration> value;

    static PrivilegedHelperFailure notInstalled() { return {NotInstalled{}}; }
    static PrivilegedHelperFailure deniedByUser() { return {DeniedByUser{}}; }
    static PrivilegedHelperFailure registration(QString description) {
        return {Registration{std::move(description)}};
    }

    // The reason, for the interface.
    [[nodiscard]] QString message() const;
    friend bool operator==(const PrivilegedHelperFailure&,
                           const PrivilegedHelperFailure&) = default;
};

// The application's view of the helper.
struct PrivilegedHelperStatus {
    enum class State {
        ready,            // installed and running: privileged removal may be tried
        awaitingApproval, // installed, not yet started (the administrator's approval is pending)
        notRegistered,    // not registered yet (the initial state)
        unavailable,      // cannot be offered; `failure` says why
    };
    State state = State::notRegistered;
    std::optional<PrivilegedHelperFailure> failure;

    static PrivilegedHelperStatus ready() { return {State::ready, std::nullopt}; }
    static PrivilegedHelperStatus awaitingApproval() {
        return {State::awaitingApproval, std::nullopt};
    }
    static PrivilegedHelperStatus notRegistered() { return {State::notRegistered, std::nullopt}; }
    static PrivilegedHelperStatus unavailable(PrivilegedHelperFailure failure) {
        return {State::unavailable, std::move(failure)};
    }

    [[nodiscard]] bool canDelete() const { return state == State::ready; }
    friend bool operator==(const PrivilegedHelperStatus&, const PrivilegedHelperStatus&) = default;
};

// The helper's one-time tokens: each is issued for one path, to one user, and admits one
// removal of exactly that path by that user. Unused tokens are bounded: each issuer (one
// connection) holds at most `perIssuer` and everybody together at most `total`; past either
// bound the oldest token goes. A plain value: its owner serializes every call.
class PrivilegedPathAllowlist {
public:
    static constexpr qsizetype defaultPerIssuer = 8;
    static constexpr qsizetype defaultTotal = 256;

    explicit PrivilegedPathAllowlist(qsizetype perIssuer = defaultPerIssuer,
                                     qsizetype total = defaultTotal);

    // A new token for `path` (standardized first), or none when the path cannot be judged
    // (isJudgeablePath) or lies in the system's folders or beneath another protected root
    // (`protectedRoots`, as seen by `user`). `issuer` names who asked, for its bound;
    // `announced`, what beyond the user's own the token's removal may take.
    std::optional<QString> authorize(const QString& path, std::uint32_t user,
                                     const QStringList& protectedRoots, std::uint64_t issuer = 0,
                                     AnnouncedEntries announced = {});
    // Whether `token` was issued to `user` for this very path (after standardizing), and the
    // path is still not protected. Never consumes the token.
    [[nodiscard]] bool isAuthorized(const QString& path, const QString& token, std::uint32_t user,
                                    const QStringList& protectedRoots) const;
    // What the token was issued with beyond the user's own; nothing for an unknown token.
    [[nodiscard]] AnnouncedEntries announced(const QString& token) const;
    // Withdraws the token; nothing happens when it is not there.
    void consume(const QString& token);
    [[nodiscard]] qsizetype count() const { return m_entries.size(); }

private:
    struct Entry {
        QString path;
        std::uint32_t user = 0;
        std::uint64_t issuer = 0;
        AnnouncedEntries announced;
    };
    void dropOldest(const std::optional<std::uint64_t>& issuer);

    qsizetype m_perIssuer;
    qsizetype m_total;
    QHash<QString, Entry> m_entries;
    QList<QString> m_order; // tokens, oldest first
};

// The messages on the helper's socket: one request, one reply, each a JSON object.
struct HelperRequest {
    enum class Kind { version, authorize, remove };
    Kind kind = Kind::version;
    QString path;
    QString token;

    [[nodiscard]] QByteArray encoded() const;
    // None for anything that is not a well-formed request, including a path that cannot be
    // judged (isJudgeablePath): such a request never reaches a check.
    [[nodiscard]] static std::optional<HelperRequest> decoded(const QByteArray& message);
    friend bool operator==(const HelperRequest&, const HelperRequest&) = default;
};

struct HelperReply {
    QString version;              // to `version`
    std::optional<QString> token; // to `authorize`
    bool removed = false;         // to `remove`
    std::optional<QString> error; // to `remove`, when it failed
    // To `authorize` without a token and to `remove` that failed: why, when the helper refused.
    std::optional<PrivilegedRefusal> refusal;

    [[nodiscard]] QByteArray encoded() const;
    [[nodiscard]] static std::optional<HelperReply> decoded(const QByteArray& message);
    friend bool operator==(const HelperReply&, const HelperReply&) = default;
};

} // namespace orvel
