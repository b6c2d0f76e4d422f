#include "DirarIvezuzIri/PrivilegedHelperService.h"

#include "DirarIvezuzIri/ForceDeleteLogging.h"
#include "DirarIvezuzIri/ImmutableFlags.h"
#include "Platform/FileSystem/FileTree.h"
#include "Platform/PrivilegedIPC/Framing.h"
#include "Platform/PrivilegedIPC/UnixSocket.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens an absolute folder path one component at a time, refusing any symbolic link on the way.
ipc::Descriptor openWithoutFollowing(const QString& folder) {
    ipc::Descriptor current(::open("/", folderFlags));
    for (const QString& component : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!current) {
            break;
        }
        current = ipc::Descriptor(
            ::openat(current.get(), QFile::encodeName(component).constData(), folderFlags));
    }
    return current;
}

} // namespace

QString RemovalTarget::path() const {
    return (parent == QLatin1String("/") ? parent : parent + QLatin1Char('/')) + name;
}

std::optional<RemovalTarget> resolveRemovalTarget(const QString& requested) {
    if (!requested.startsWith(QLatin1Char('/'))) {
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

std::expected<void, QString> removeTargetExactly(const RemovalTarget& target) {
    const ipc::Descriptor parent = openWithoutFollowing(target.parent);
    if (!parent) {
        return std::unexpected(QStringLiteral("open %1: %2")
                                   .arg(target.parent, QString::fromLocal8Bit(strerror(errno))));
    }
    struct stat status {};
    if (::fstatat(parent.get(), QFile::encodeName(target.name).constData(), &status,
                  AT_SYMLINK_NOFOLLOW) != 0) {
        return std::unexpected(QStringLiteral("lstat %1: %2")
                                   .arg(target.path(), QString::fromLocal8Bit(strerror(errno))));
    }
    // Through the opened folder's own descriptor, whatever happens to its path meanwhile.
    const QString anchored = QStringLiteral("/proc/self/fd/%1/").arg(parent.get()) + target.name;
    if (!clearImmutableFlags(QUrl::fromLocalFile(anchored))) {
        qCWarning(lcForceDeleteHelper, "kilit kök yetkisiyle de açılamadı");
    }
    if (const auto removed = removeTree(anchored); !removed) {
        QString description = removed.error().description;
        description.replace(QStringLiteral("/proc/self/fd/%1").arg(parent.get()), target.parent);
        return std::unexpected(description);
    }
    return {};
}

PrivilegedHelperService::PrivilegedHelperService(ProtectedRoots protectedRoots)
    : m_protectedRoots(std::move(protectedRoots)) {}

HelperReply PrivilegedHelperService::handle(const HelperRequest& request, std::uint32_t user) {
    switch (request.kind) {
    case HelperRequest::Kind::version:
        return HelperReply{QString::fromLatin1(privilegedhelper::version), {}, false, {}};
    case HelperRequest::Kind::authorize:
        return authorize(request.path, user);
    case HelperRequest::Kind::remove:
        return remove(request.path, request.token, user);
    }
    return {};
}

HelperReply PrivilegedHelperService::authorize(const QString& path, std::uint32_t user) {
    const auto target = resolveRemovalTarget(path);
    std::optional<QString> token;
    if (target) {
        const QStringList roots = m_protectedRoots(user);
        const std::lock_guard guard(m_lock);
        token = m_allowlist.authorize(target->path(), user, roots);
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
    if (const auto removed = removeTargetExactly(*target); !removed) {
        return HelperReply{{}, {}, false, removed.error()};
    }
    return HelperReply{{}, {}, true, {}};
}

void PrivilegedHelperService::serve(const ipc::Descriptor& connection, std::uint32_t user) {
    ipc::setTimeouts(connection, privilegedhelper::replyTimeoutMilliseconds);
    for (;;) {
        const auto frame = ipc::readFrame(connection.get(), privilegedhelper::maximumMessageSize);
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
        if (!ipc::writeFrame(connection.get(), handle(*request, user).encoded())) {
            return;
        }
    }
}

qsizetype PrivilegedHelperService::pendingTokens() {
    const std::lock_guard guard(m_lock);
    return m_allowlist.count();
}

} // namespace orvel
