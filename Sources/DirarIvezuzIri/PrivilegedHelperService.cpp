#include "DirarIvezuzIri/PrivilegedHelperService.h"

#include "DirarIvezuzIri/ImmutableFlags.h"
#include "DirarIvezuzIri/ProtectedPaths.h"
#include "OrvelBase/Logging.h"
#include "Platform/FileSystem/FileTree.h"
#include "Platform/FileSystem/PathStandardization.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether `owner` is a user other than `user` and root.
bool isAnotherUser(uid_t owner, std::uint32_t user) {
    return owner != user && owner != 0;
}

// Whether, in the folder open at `folder`, the entry `name` may go for `user` as far as the
// sticky bit goes: not sticky, or the folder or the entry is the user's. An entry that is not
// there is not refused here.
bool stickyAllows(int folder, const QByteArray& name, std::uint32_t user) {
    struct stat folderStatus {};
    if (::fstat(folder, &folderStatus) != 0) {
        return false;
    }
    if ((folderStatus.st_mode & S_ISVTX) == 0 || user == 0 || folderStatus.st_uid == user) {
        return true;
    }
    struct stat entry {};
    if (::fstatat(folder, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT;
    }
    return entry.st_uid == user;
}

enum class Opened { folder, refused, failed };

// A folder opened on the way to an item, and what the folders on that way say about the item.
struct OpenedWay {
    Opened state = Opened::failed;
    ipc::Descriptor folder;
    std::optional<PrivilegedRefusal> refusal; // when refused
    bool throughOwnFolder = false;            // a folder on the way is the user's
};

// Opens an absolute folder path one component at a time, refusing any symbolic link on the way
// and, for `user`, any folder of another user and any entry of a sticky folder that is neither
// the user's nor in a folder of the user's. A folder of the user's makes the way theirs only on
// its own volume: what another volume mounted beneath it holds is that volume's.
OpenedWay openWithoutFollowing(const QString& folder, std::uint32_t user) {
    OpenedWay way;
    ipc::Descriptor current(::open("/", folderFlags));
    // The volume of the folder opened last (none when it could not be opened).
    auto volume = mountOfOpened(current.get());
    for (const QString& component : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!current) {
            break;
        }
        const QByteArray name = QFile::encodeName(component);
        if (!stickyAllows(current.get(), name, user)) {
            way.state = Opened::refused;
            way.refusal = PrivilegedRefusal::outsideOwnFolders;
            return way;
        }
        current = ipc::Descriptor(::openat(current.get(), name.constData(), folderFlags));
        struct stat status {};
        if (current && ::fstat(current.get(), &status) == 0) {
            if (isAnotherUser(status.st_uid, user)) {
                way.state = Opened::refused;
                way.refusal = PrivilegedRefusal::otherUsersItem;
                return way;
            }
            if (const auto mount = mountOfOpened(current.get()); mount != volume) {
                volume = mount;
                way.throughOwnFolder = false;
            }
            way.throughOwnFolder = way.throughOwnFolder || status.st_uid == user;
        }
    }
    if (!current) {
        return way;
    }
    way.state = Opened::folder;
    way.folder = std::move(current);
    return way;
}

// The user's home folder with every link resolved; empty when the user has none on this system.
QString homeFolderOf(std::uint32_t user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < 1024 * 1024) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    char resolved[PATH_MAX];
    if (::realpath(found->pw_dir, resolved) == nullptr ||
        QByteArray(resolved) == QByteArrayLiteral("/")) {
        return {};
    }
    return QFile::decodeName(resolved);
}

// The folders that hold homes, with every link resolved: /home, and the folder that holds the
// user's home. "/" is none of them (what lies there is refused anyway).
QStringList homesFolders(std::uint32_t user) {
    QStringList folders;
    char resolved[PATH_MAX];
    if (::realpath("/home", resolved) != nullptr && QByteArray(resolved) != "/") {
        folders.append(QFile::decodeName(resolved));
    }
    if (const QString home = homeFolderOf(user); !home.isEmpty()) {
        const QString holder =
            home.left(std::max<qsizetype>(home.lastIndexOf(QLatin1Char('/')), 1));
        if (holder != QLatin1String("/")) {
            folders.append(holder);
        }
    }
    return folders;
}

// Whether `status`, an entry that is not `user`'s, is a file whose inode other names share:
// clearing its flags would clear theirs.
bool isSharedWithOthers(const struct stat& status, std::uint32_t user) {
    return status.st_uid != user && !S_ISDIR(status.st_mode) && status.st_nlink > 1;
}

void count(ItemContents* contents, const struct stat& status) {
    if (contents != nullptr) {
        ++contents->entries;
        ++contents->owners[status.st_uid];
        if (!S_ISDIR(status.st_mode) && status.st_nlink > 1) {
            ++contents->otherLinks;
        }
    }
}

// Why the folder open at `descriptor` (which it closes) may not go for `user` for what it holds
// on the volume `mount` (another user's entry, or a file of root's with other names), counting
// what it holds into `contents`. Links are not followed, and volumes mounted inside are left out,
// as the removal leaves them.
std::optional<PrivilegedRefusal> judgeInside(int descriptor, const MountIdentity& mount,
                                             std::uint32_t user, ItemContents* contents) {
    struct Closer {
        void operator()(DIR* directory) const { ::closedir(directory); }
    };
    const std::unique_ptr<DIR, Closer> directory(::fdopendir(descriptor));
    if (!directory) {
        ::close(descriptor);
        return std::nullopt;
    }
    const int folder = ::dirfd(directory.get());
    while (const dirent* entry = ::readdir(directory.get())) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (isAnotherUser(status.st_uid, user)) {
            return PrivilegedRefusal::holdsOtherUsersEntries;
        }
        if (isSharedWithOthers(status, user)) {
            return PrivilegedRefusal::linkedElsewhere;
        }
        count(contents, status);
        if (!S_ISDIR(status.st_mode)) {
            continue;
        }
        const int inner = ::openat(folder, entry->d_name, folderFlags);
        if (inner < 0) {
            continue;
        }
        if (mountOfOpened(inner) != mount) {
            ::close(inner); // another volume mounted here: the removal leaves it
            continue;
        }
        if (const auto refusal = judgeInside(inner, mount, user, contents)) {
            return refusal;
        }
    }
    return std::nullopt;
}

// Judges the entry `name` of the opened folder `way` for `user` (see judgeTarget).
std::optional<PrivilegedRefusal> judgeEntry(const OpenedWay& way, const RemovalTarget& target,
                                            std::uint32_t user, bool lookInside,
                                            ItemContents* contents = nullptr) {
    const QByteArray name = QFile::encodeName(target.name);
    // The entry itself, not followed: what its name leads to, a volume mounted on it included.
    const ipc::Descriptor entry(
        ::openat(way.folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!entry || ::fstat(entry.get(), &status) != 0) {
        return std::nullopt; // nothing there: the removal reports that
    }
    if (isAnotherUser(status.st_uid, user)) {
        return PrivilegedRefusal::otherUsersItem;
    }
    if (const QString home = homeFolderOf(user);
        !home.isEmpty() && isSameOrBeneath(home, target.path())) {
        return PrivilegedRefusal::homeFolder;
    }
    const auto mount = mountOfOpened(entry.get());
    if (!mount || mount != mountOfOpened(way.folder.get())) {
        return PrivilegedRefusal::mountPoint;
    }
    if (status.st_uid != user && !way.throughOwnFolder) {
        return PrivilegedRefusal::outsideOwnFolders;
    }
    // Whoever owns it, a folder in a folder of homes is somebody's home, the user's perhaps,
    // though the user database does not say so (a directory service down, a home moved).
    if ((S_ISDIR(status.st_mode) || S_ISLNK(status.st_mode)) &&
        homesFolders(user).contains(target.parent)) {
        return PrivilegedRefusal::homeFolder;
    }
    if (!stickyAllows(way.folder.get(), name, user)) {
        return PrivilegedRefusal::outsideOwnFolders;
    }
    if (isSharedWithOthers(status, user)) {
        return PrivilegedRefusal::linkedElsewhere;
    }
    if (!lookInside) {
        return std::nullopt;
    }
    count(contents, status);
    if (S_ISDIR(status.st_mode)) {
        const int item = ::openat(way.folder.get(), name.constData(), folderFlags);
        if (item >= 0) {
            return judgeInside(item, *mount, user, contents);
        }
    }
    return std::nullopt;
}

QString systemError(const QString& what, const QString& path) {
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(strerror(errno)));
}

} // namespace

QString RemovalTarget::path() const {
    return (parent == QLatin1String("/") ? parent : parent + QLatin1Char('/')) + name;
}

std::optional<RemovalTarget> resolveRemovalTarget(const QString& requested) {
    if (!isJudgeablePath(requested)) {
        return std::nullopt;
    }
    const QStringList components = requested.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& component : components) {
        if (component == QLatin1String(".") || component == QLatin1String("..")) {
            return std::nullopt;
        }
    }
    const QString parentText =
        QLatin1Char('/') + components.first(components.size() - 1).join(QLatin1Char('/'));
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(parentText).constData(), resolved) == nullptr) {
        return std::nullopt;
    }
    return RemovalTarget{QFile::decodeName(resolved), components.last()};
}

bool ItemContents::isWorthTelling(std::uint32_t user) const {
    return otherLinks > 0 ||
           std::ranges::any_of(owners, [user](const auto& owner) { return owner.first != user; });
}

std::optional<PrivilegedRefusal> judgeTarget(const RemovalTarget& target, std::uint32_t user,
                                             ItemContents* contents) {
    const OpenedWay way = openWithoutFollowing(target.parent, user);
    if (way.state == Opened::refused) {
        return way.refusal;
    }
    // A parent that cannot be opened is the removal's failure to report, not a refusal.
    return way.state == Opened::folder ? judgeEntry(way, target, user, true, contents)
                                       : std::nullopt;
}

std::expected<void, RemovalFailure> removeTargetExactly(const RemovalTarget& target,
                                                        std::uint32_t user) {
    const OpenedWay way = openWithoutFollowing(target.parent, user);
    if (way.state == Opened::failed) {
        return std::unexpected(
            RemovalFailure{systemError(QStringLiteral("open"), target.parent), std::nullopt});
    }
    const auto refusal =
        way.state == Opened::refused ? way.refusal : judgeEntry(way, target, user, false);
    if (refusal) {
        return std::unexpected(
            RemovalFailure{QString::fromUtf8(privilegedhelper::unauthorizedText), refusal});
    }
    const int parent = way.folder.get();
    const QByteArray name = QFile::encodeName(target.name);
    struct stat status {};
    if (::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(
            RemovalFailure{systemError(QStringLiteral("lstat"), target.path()), std::nullopt});
    }
    // Another user's entry, or a file of root's with other names, that turned up inside since
    // the item was judged is left as it is, its flags too.
    std::optional<PrivilegedRefusal> leftBehind;
    const RemovalFilter mayGo = [&](const struct stat& entry) {
        std::optional<PrivilegedRefusal> refusal;
        if (isAnotherUser(entry.st_uid, user)) {
            refusal = PrivilegedRefusal::holdsOtherUsersEntries;
        } else if (isSharedWithOthers(entry, user)) {
            refusal = PrivilegedRefusal::linkedElsewhere;
        }
        if (!leftBehind) {
            leftBehind = refusal;
        }
        return !refusal;
    };
    // Through the opened folder's own descriptor, whatever happens to its path meanwhile, and
    // inside the item each entry through its own opened folder.
    if (!clearImmutableFlagsAt(parent, name, mayGo)) {
        qCWarning(lcForceDeleteHelper, "kilit kök yetkisiyle de açılamadı");
    }
    const QString anchored = QStringLiteral("/proc/self/fd/%1/").arg(parent) + target.name;
    if (const auto removed = removeTree(anchored, mayGo); !removed) {
        QString description = removed.error().description;
        description.replace(QStringLiteral("/proc/self/fd/%1").arg(parent), target.parent);
        return std::unexpected(RemovalFailure{description, leftBehind});
    }
    return {};
}

PrivilegedHelperService::PrivilegedHelperService(ProtectedRoots protectedRoots, Authority authority)
    : m_protectedRoots(std::move(protectedRoots))
    , m_authority(std::move(authority)) {}

HelperReply PrivilegedHelperService::handle(const HelperRequest& request, const HelperPeer& peer) {
    switch (request.kind) {
    case HelperRequest::Kind::version:
        return HelperReply{QString::fromLatin1(privilegedhelper::version), {}, false, {}};
    case HelperRequest::Kind::authorize:
        return authorize(request.path, peer);
    case HelperRequest::Kind::remove:
        return remove(request.path, request.token, peer.uid);
    }
    return {};
}

HelperReply PrivilegedHelperService::refused(PrivilegedRefusal refusal) {
    HelperReply reply;
    reply.refusal = refusal;
    return reply;
}

HelperReply PrivilegedHelperService::authorize(const QString& path, const HelperPeer& peer) {
    const auto target = resolveRemovalTarget(path);
    const QStringList roots = m_protectedRoots(peer.uid);
    if (!target) {
        qCWarning(lcForceDeleteHelper, "SIP korumalı yol yetkilendirilmedi");
        return {};
    }
    if (isPathSIPProtected(target->path(), roots, sipExemptRoots)) {
        qCWarning(lcForceDeleteHelper, "SIP korumalı yol yetkilendirilmedi");
        return refused(PrivilegedRefusal::protectedPlace);
    }
    ItemContents contents;
    if (const auto refusal = judgeTarget(*target, peer.uid, &contents)) {
        qCWarning(lcForceDeleteHelper, "kullanıcının olmayan öğe yetkilendirilmedi (kullanıcı %u)",
                  peer.uid);
        return refused(*refusal);
    }
    // Outside the lock: the administrator may take a while to answer, and other connections go
    // on meanwhile. The authority logs why it said no.
    if (m_authority) {
        if (const auto refusal = m_authority(peer, target->path(), contents)) {
            return refused(*refusal);
        }
    }
    std::optional<QString> token;
    {
        const std::lock_guard guard(m_lock);
        token = m_allowlist.authorize(target->path(), peer.uid, roots, peer.connection);
    }
    if (!token) {
        qCWarning(lcForceDeleteHelper, "SIP korumalı yol yetkilendirilmedi");
        return refused(PrivilegedRefusal::protectedPlace);
    }
    return HelperReply{{}, token, false, {}};
}

HelperReply PrivilegedHelperService::remove(const QString& path, const QString& token,
                                            std::uint32_t user) {
    // The same resolution as at authorising: a folder swapped for a link since then resolves to
    // another path, which the token was not issued for.
    const auto target = resolveRemovalTarget(path);
    bool admitted = false;
    if (target) {
        const QStringList roots = m_protectedRoots(user);
        const std::lock_guard guard(m_lock);
        // Checked and consumed at once: a token admits one removal, however many ask.
        admitted = m_allowlist.isAuthorized(target->path(), token, user, roots);
        if (admitted) {
            m_allowlist.consume(token);
        }
    }
    if (!admitted) {
        qCWarning(lcForceDeleteHelper, "yetkisiz yol reddedildi");
        return HelperReply{{}, {}, false, QString::fromUtf8(privilegedhelper::unauthorizedText)};
    }
    if (const auto removed = removeTargetExactly(*target, user); !removed) {
        if (removed.error().refusal) {
            qCWarning(lcForceDeleteHelper, "kullanıcının olmayan öğe silinmedi (kullanıcı %u)",
                      user);
        }
        return HelperReply{{}, {}, false, removed.error().text, removed.error().refusal};
    }
    return HelperReply{{}, {}, true, {}};
}

void PrivilegedHelperService::serve(const ipc::Descriptor& connection, const HelperPeer& peer,
                                    const ConnectionTiming& timing,
                                    const std::function<void(bool idle)>& idleChanged) {
    // Bounds writing a reply to a peer that reads nothing.
    ipc::setTimeouts(connection, static_cast<int>(timing.request.count()));
    const auto setIdle = [&](bool idle) {
        if (idleChanged) {
            idleChanged(idle);
        }
    };
    for (;;) {
        setIdle(true);
        // A kept connection that asks nothing more is closed without a word: that is no attack.
        if (!ipc::waitUntilReadable(connection.get(), timing.idle)) {
            return;
        }
        setIdle(false);
        const auto frame = ipc::readFrameWithin(
            connection.get(), privilegedhelper::maximumMessageSize, timing.request);
        if (!frame) {
            if (frame.error() != ipc::FrameError::closed) {
                qCWarning(lcForceDeleteHelper, "bozuk istek; bağlantı kapatıldı");
            }
            return;
        }
        const auto request = HelperRequest::decoded(*frame);
        if (!request) {
            qCWarning(lcForceDeleteHelper, "bozuk istek; bağlantı kapatıldı");
            return;
        }
        if (!ipc::writeFrame(connection.get(), handle(*request, peer).encoded())) {
            return;
        }
    }
}

qsizetype PrivilegedHelperService::pendingTokens() {
    const std::lock_guard guard(m_lock);
    return m_allowlist.count();
}

} // namespace orvel
