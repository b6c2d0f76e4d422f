#include "DirarIvezuzIri/PrivilegedHelperService.h"

#include "DirarIvezuzIri/ImmutableFlags.h"
#include "DirarIvezuzIri/ProtectedPaths.h"
#include "OrvelBase/Logging.h"
#include "Platform/FileSystem/FileTree.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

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

// Opens an absolute folder path one component at a time, refusing any symbolic link on the way
// and, for `user`, any entry of a sticky folder that is neither the user's nor in a folder of
// the user's.
std::pair<Opened, ipc::Descriptor> openWithoutFollowing(const QString& folder,
                                                        std::optional<std::uint32_t> user) {
    ipc::Descriptor current(::open("/", folderFlags));
    for (const QString& component : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!current) {
            break;
        }
        const QByteArray name = QFile::encodeName(component);
        if (user && !stickyAllows(current.get(), name, *user)) {
            return {Opened::refused, ipc::Descriptor()};
        }
        current = ipc::Descriptor(::openat(current.get(), name.constData(), folderFlags));
    }
    if (!current) {
        return {Opened::failed, ipc::Descriptor()};
    }
    return {Opened::folder, std::move(current)};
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

bool passesStickyFolders(const RemovalTarget& target, std::uint32_t user) {
    auto [opened, parent] = openWithoutFollowing(target.parent, user);
    if (opened == Opened::refused) {
        return false;
    }
    // A parent that cannot be opened is the removal's failure to report, not a refusal.
    return opened == Opened::failed ||
           stickyAllows(parent.get(), QFile::encodeName(target.name), user);
}

std::expected<void, QString> removeTargetExactly(const RemovalTarget& target, std::uint32_t user) {
    auto [opened, parent] = openWithoutFollowing(target.parent, user);
    if (opened == Opened::failed) {
        return std::unexpected(systemError(QStringLiteral("open"), target.parent));
    }
    const QByteArray name = QFile::encodeName(target.name);
    if (opened == Opened::refused || !stickyAllows(parent.get(), name, user)) {
        return std::unexpected(QString::fromUtf8(privilegedhelper::unauthorizedText));
    }
    struct stat status {};
    if (::fstatat(parent.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(systemError(QStringLiteral("lstat"), target.path()));
    }
    // Through the opened folder's own descriptor, whatever happens to its path meanwhile, and
    // inside the item each entry through its own opened folder.
    if (!clearImmutableFlagsAt(parent.get(), name)) {
        qCWarning(lcForceDeleteHelper, "kilit kök yetkisiyle de açılamadı");
    }
    const QString anchored = QStringLiteral("/proc/self/fd/%1/").arg(parent.get()) + target.name;
    if (const auto removed = removeTree(anchored); !removed) {
        QString description = removed.error().description;
        description.replace(QStringLiteral("/proc/self/fd/%1").arg(parent.get()), target.parent);
        return std::unexpected(description);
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

HelperReply PrivilegedHelperService::authorize(const QString& path, const HelperPeer& peer) {
    const auto target = resolveRemovalTarget(path);
    const QStringList roots = m_protectedRoots(peer.uid);
    if (!target || isPathSIPProtected(target->path(), roots, sipExemptRoots) ||
        !passesStickyFolders(*target, peer.uid)) {
        qCWarning(lcForceDeleteHelper, "SIP korumalı yol yetkilendirilmedi");
        return HelperReply{{}, std::nullopt, false, {}};
    }
    // Outside the lock: the administrator may take a while to answer, and other connections go
    // on meanwhile. The authority logs why it said no.
    if (m_authority && !m_authority(peer)) {
        return HelperReply{{}, std::nullopt, false, {}};
    }
    std::optional<QString> token;
    {
        const std::lock_guard guard(m_lock);
        token = m_allowlist.authorize(target->path(), peer.uid, roots, peer.connection);
    }
    if (!token) {
        qCWarning(lcForceDeleteHelper, "SIP korumalı yol yetkilendirilmedi");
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
        return HelperReply{{}, {}, false, removed.error()};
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
