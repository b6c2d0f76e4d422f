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
#include <linux/fs.h>
#include <map>
#include <memory>
#include <pwd.h>
#include <set>
#include <sys/ioctl.h>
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

// A walk through an item at authorising: what it has found so far.
struct Judging {
    std::uint32_t user = 0;
    MountIdentity mount;
    ItemContents& contents;
    // Files that are not the user's and have other names: how many names they have, and how
    // many of those lie inside the item.
    struct Names {
        nlink_t all = 0;
        nlink_t inside = 0;
    };
    std::map<std::pair<dev_t, ino_t>, Names> sharedFiles;
    // Files with other names met so far: each is told of once, however many of its names lie
    // in the item.
    std::set<std::pair<dev_t, ino_t>> linkedFiles;

    void count(const struct stat& status) {
        ++contents.entries;
        ++contents.owners[status.st_uid];
        if (!S_ISDIR(status.st_mode) && status.st_nlink > 1 &&
            linkedFiles.insert({status.st_dev, status.st_ino}).second) {
            ++contents.otherLinks;
        }
        if (isSharedWithOthers(status, user)) {
            Names& names = sharedFiles[{status.st_dev, status.st_ino}];
            names.all = status.st_nlink;
            // A file is told of once, however many of its names lie in the item.
            if (++names.inside > 1) {
                return;
            }
        }
        announce(status);
    }

    // An entry the administrator's yes covers, when it is not the user's. The root of a volume
    // mounted inside is among them though no entry of the item's: the removal goes as far as
    // the volume, and leaves it there for being another volume.
    void announce(const struct stat& status) {
        if (status.st_uid != user) {
            contents.notTheUsers.push_back({static_cast<std::uint64_t>(status.st_dev),
                                            static_cast<std::uint64_t>(status.st_ino),
                                            static_cast<std::uint64_t>(status.st_nlink)});
        }
    }

    // Why the item may not go for what the walk found beyond the entries themselves: a file that
    // is not the user's with a name outside the item, which unlocking would unlock too.
    [[nodiscard]] std::optional<PrivilegedRefusal> verdict() const {
        for (const auto& [file, names] : sharedFiles) {
            if (names.inside < names.all) {
                return PrivilegedRefusal::linkedElsewhere;
            }
        }
        return std::nullopt;
    }
};

// Why the folder open at `descriptor` (which it closes) may not go for the walk's user for what
// it holds (another user's entry), counting what it holds. Links are not followed, and volumes
// mounted inside are counted apart and not entered, as the removal leaves them.
std::optional<PrivilegedRefusal> judgeInside(int descriptor, Judging& judging) {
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
        if (isAnotherUser(status.st_uid, judging.user)) {
            return PrivilegedRefusal::holdsOtherUsersEntries;
        }
        if (!S_ISDIR(status.st_mode)) {
            // A file bound onto a file of the item is another volume's, as a folder mounted on
            // one of the item's folders is: the removal leaves it.
            const ipc::Descriptor file(
                ::openat(folder, entry->d_name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (file && mountOfOpened(file.get()) != judging.mount) {
                ++judging.contents.volumes;
                judging.announce(status);
                continue;
            }
            judging.count(status);
            continue;
        }
        const int inner = ::openat(folder, entry->d_name, folderFlags);
        if (inner >= 0 && mountOfOpened(inner) != judging.mount) {
            // Another volume mounted here: the removal leaves it, and its root is not the item's.
            ::close(inner);
            ++judging.contents.volumes;
            judging.announce(status);
            continue;
        }
        judging.count(status);
        if (inner < 0) {
            continue;
        }
        if (const auto refusal = judgeInside(inner, judging)) {
            return refusal;
        }
    }
    return std::nullopt;
}

// Files that are not the user's and have other names: how many of their names lie in the item.
using NamesInside = std::map<std::pair<dev_t, ino_t>, nlink_t>;

// Counts the names inside the folder open at `descriptor` (which it closes) of the files that are
// not `user`'s and have other names, without following links or entering other volumes.
void countNamesInside(int descriptor, const MountIdentity& mount, std::uint32_t user,
                      NamesInside& names) {
    struct Closer {
        void operator()(DIR* directory) const { ::closedir(directory); }
    };
    const std::unique_ptr<DIR, Closer> directory(::fdopendir(descriptor));
    if (!directory) {
        ::close(descriptor);
        return;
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
        if (!S_ISDIR(status.st_mode)) {
            if (isSharedWithOthers(status, user)) {
                ++names[{status.st_dev, status.st_ino}];
            }
            continue;
        }
        const int inner = ::openat(folder, entry->d_name, folderFlags);
        if (inner < 0) {
            continue;
        }
        if (mountOfOpened(inner) != mount) {
            ::close(inner);
            continue;
        }
        countNamesInside(inner, mount, user, names);
    }
}

// An entry that is not the user's, unlocked by a removal and held open with the flags it had, so
// that they can be put back should it outlive the removal.
struct Unlocked {
    ipc::Descriptor entry;
    int flags = 0;
};

// How many entries one removal unlocks and holds open at most; past that, an entry that is not
// the user's keeps its flags (and stays).
constexpr std::size_t unlockedAtMost = 4096;

constexpr int immutableFlags = FS_IMMUTABLE_FL | FS_APPEND_FL;

// Whether the entry is still there, under any name (in the item or outside it); then its
// immutable and append-only flags are set again as they were.
bool relock(const Unlocked& unlocked) {
    struct stat status {};
    if (::fstat(unlocked.entry.get(), &status) != 0 || status.st_nlink == 0) {
        return false;
    }
    int flags = 0;
    if (::ioctl(unlocked.entry.get(), FS_IOC_GETFLAGS, &flags) == 0) {
        const int wanted = flags | (unlocked.flags & immutableFlags);
        if (wanted != flags && ::ioctl(unlocked.entry.get(), FS_IOC_SETFLAGS, &wanted) != 0) {
            qCWarning(lcForceDeleteHelper, "kalan öğenin kilidi geri konamadı");
        }
    }
    return true;
}

// Judges the entry `name` of the opened folder `way` for `user` (see judgeTarget). Without
// `contents`, at removal, the entry itself only, and an entry that is not there is the
// removal's to report.
std::optional<PrivilegedRefusal> judgeEntry(const OpenedWay& way, const RemovalTarget& target,
                                            std::uint32_t user, ItemContents* contents) {
    const QByteArray name = QFile::encodeName(target.name);
    // The entry itself, not followed: what its name leads to, a volume mounted on it included.
    const ipc::Descriptor entry(
        ::openat(way.folder.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!entry || ::fstat(entry.get(), &status) != 0) {
        // Nothing there: perhaps only in the requester's own mount namespace, where the
        // administrator could not be told what it is, nor the helper remove it.
        return contents != nullptr ? std::optional(PrivilegedRefusal::notFound) : std::nullopt;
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
    // The item's one name is the only one inside it.
    if (isSharedWithOthers(status, user)) {
        return PrivilegedRefusal::linkedElsewhere;
    }
    if (contents == nullptr) {
        return std::nullopt;
    }
    Judging judging{user, *mount, *contents, {}, {}};
    judging.count(status);
    if (S_ISDIR(status.st_mode)) {
        const int item = ::openat(way.folder.get(), name.constData(), folderFlags);
        if (item >= 0) {
            if (const auto refusal = judgeInside(item, judging)) {
                return refusal;
            }
        }
    }
    std::ranges::sort(contents->notTheUsers);
    return judging.verdict();
}

// Whether the folder that would hold `path` is not there for the helper.
bool folderIsMissing(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    struct stat status {};
    return slash > 0 && ::stat(QFile::encodeName(path.left(slash)).constData(), &status) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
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
    return otherLinks > 0 || volumes > 0 ||
           std::ranges::any_of(owners, [user](const auto& owner) { return owner.first != user; });
}

std::optional<PrivilegedRefusal> judgeTarget(const RemovalTarget& target, std::uint32_t user,
                                             ItemContents* contents) {
    const OpenedWay way = openWithoutFollowing(target.parent, user);
    if (way.state == Opened::refused) {
        return way.refusal;
    }
    ItemContents unasked;
    // A parent that cannot be opened is the removal's failure to report, not a refusal.
    return way.state == Opened::folder
               ? judgeEntry(way, target, user, contents != nullptr ? contents : &unasked)
               : std::nullopt;
}

std::expected<void, RemovalFailure> removeTargetExactly(const RemovalTarget& target,
                                                        std::uint32_t user,
                                                        const AnnouncedEntries& announced) {
    const OpenedWay way = openWithoutFollowing(target.parent, user);
    if (way.state == Opened::failed) {
        return std::unexpected(
            RemovalFailure{systemError(QStringLiteral("open"), target.parent), std::nullopt});
    }
    const auto refusal =
        way.state == Opened::refused ? way.refusal : judgeEntry(way, target, user, nullptr);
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
    // The names inside the item, counted again now, of the files that are not the user's and
    // have other names: one of those names may have been taken out of the item since the
    // administrator was asked, in a folder of the user's that the user moved out.
    NamesInside namesInside;
    if (S_ISDIR(status.st_mode)) {
        const int item = ::openat(parent, name.constData(), folderFlags);
        const auto mount = item >= 0 ? mountOfOpened(item) : std::nullopt;
        if (mount && mount == mountOfOpened(parent)) {
            countNamesInside(item, *mount, user, namesInside);
        } else if (item >= 0) {
            ::close(item);
        }
    }
    // What the administrator was not told of is left as it is, its flags too: another user's
    // entry, an entry of root's that turned up inside since the administrator was asked (moved
    // in by the user, who may move a folder of root's that is writable by all), a file told
    // of that has gained a name since, which may lie anywhere, and one with a name that now lies
    // outside the item.
    std::optional<PrivilegedRefusal> leftBehind;
    const RemovalFilter mayGo = [&](const struct stat& entry) {
        std::optional<PrivilegedRefusal> refusal;
        if (isAnotherUser(entry.st_uid, user)) {
            refusal = PrivilegedRefusal::holdsOtherUsersEntries;
        } else if (entry.st_uid != user) {
            const AnnouncedEntry* told =
                findAnnounced(announced, static_cast<std::uint64_t>(entry.st_dev),
                              static_cast<std::uint64_t>(entry.st_ino));
            if (told == nullptr) {
                refusal = PrivilegedRefusal::changedSinceAsked;
            } else if (!S_ISDIR(entry.st_mode) && entry.st_nlink > told->links) {
                refusal = PrivilegedRefusal::linkedElsewhere;
            } else if (isSharedWithOthers(entry, user)) {
                const auto inside = namesInside.find({entry.st_dev, entry.st_ino});
                if (inside == namesInside.end() || inside->second < entry.st_nlink) {
                    refusal = PrivilegedRefusal::changedSinceAsked;
                }
            }
        }
        if (!leftBehind) {
            leftBehind = refusal;
        }
        return !refusal;
    };
    // Between the count and the removal, the user may still move a folder of theirs out of the
    // item, with what it holds: whatever of root's is unlocked is held open, and what outlives
    // the removal, inside the item or out of it, is locked again.
    std::vector<Unlocked> unlocked;
    const AttributeWriteCheck holdUnlocked = [&](int descriptor, const struct stat& entry) {
        if (entry.st_uid == user) {
            return true;
        }
        int flags = 0;
        ipc::Descriptor held;
        if (unlocked.size() >= unlockedAtMost ||
            ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0 ||
            !(held = ipc::Descriptor(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0)))) {
            return false;
        }
        unlocked.push_back({std::move(held), flags});
        return true;
    };
    // Through the opened folder's own descriptor, whatever happens to its path meanwhile, and
    // inside the item each entry through its own opened folder.
    if (!clearImmutableFlagsAt(parent, name, mayGo, holdUnlocked)) {
        qCWarning(lcForceDeleteHelper, "kilit kök yetkisiyle de açılamadı");
    }
    const QString anchored = QStringLiteral("/proc/self/fd/%1/").arg(parent) + target.name;
    const auto removed = removeTree(anchored, mayGo);
    bool outlived = false;
    for (const Unlocked& entry : unlocked) {
        outlived = relock(entry) || outlived;
    }
    if (!removed) {
        QString description = removed.error().description;
        description.replace(QStringLiteral("/proc/self/fd/%1").arg(parent), target.parent);
        // A volume mounted inside stays, with the folders that hold it: said as for a volume
        // mounted on the item itself. A file bound onto one of the item's is busy.
        if (!leftBehind && (removed.error().code == EXDEV || removed.error().code == EBUSY)) {
            leftBehind = PrivilegedRefusal::mountPoint;
        }
        return std::unexpected(RemovalFailure{description, leftBehind});
    }
    if (outlived) {
        // The item is gone, yet something of it unlocked lives on: taken out of it meanwhile.
        return std::unexpected(RemovalFailure{QString::fromUtf8(privilegedhelper::unauthorizedText),
                                              PrivilegedRefusal::changedSinceAsked});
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
        if (isJudgeablePath(path) && folderIsMissing(path)) {
            qCWarning(lcForceDeleteHelper, "yardımcının göremediği yol yetkilendirilmedi");
            return refused(PrivilegedRefusal::notFound);
        }
        qCWarning(lcForceDeleteHelper, "SIP korumalı yol yetkilendirilmedi");
        return {};
    }
    if (isPathSIPProtected(target->path(), roots, sipExemptRoots)) {
        qCWarning(lcForceDeleteHelper, "SIP korumalı yol yetkilendirilmedi");
        return refused(PrivilegedRefusal::protectedPlace);
    }
    ItemContents contents;
    if (const auto refusal = judgeTarget(*target, peer.uid, &contents)) {
        if (*refusal == PrivilegedRefusal::notFound) {
            qCWarning(lcForceDeleteHelper, "yardımcının göremediği yol yetkilendirilmedi");
        } else {
            qCWarning(lcForceDeleteHelper,
                      "kullanıcının olmayan öğe yetkilendirilmedi (kullanıcı %u)", peer.uid);
        }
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
        token = m_allowlist.authorize(target->path(), peer.uid, roots, peer.connection,
                                      std::move(contents.notTheUsers));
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
    AnnouncedEntries announced;
    if (target) {
        const QStringList roots = m_protectedRoots(user);
        const std::lock_guard guard(m_lock);
        // Checked and consumed at once: a token admits one removal, however many ask.
        admitted = m_allowlist.isAuthorized(target->path(), token, user, roots);
        if (admitted) {
            announced = m_allowlist.announced(token);
            m_allowlist.consume(token);
        }
    }
    if (!admitted) {
        qCWarning(lcForceDeleteHelper, "yetkisiz yol reddedildi");
        return HelperReply{{}, {}, false, QString::fromUtf8(privilegedhelper::unauthorizedText)};
    }
    if (const auto removed = removeTargetExactly(*target, user, announced); !removed) {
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
