/*
 * Answers what has to be known about an item before deleting it: who holds it, which flags lock
 * it, what volume it lies on, who may delete it and whether the rules protect it. Mounts, rights
 * and protection are judged on the standardized path, flags and tree walks on the path as given.
 * Walks stop at a shared threshold, so huge folders stay affordable. Apart from the options, only
 * the looked-up protected roots are kept between calls; the rest is read anew each time.
 */
#include "DirarIvezuzIri/SystemFileEnvironment.h"

#include "DirarIvezuzIri/ProtectedPaths.h"
#include "DirarIvezuzIri/SystemProcessProbe.h"
#include "Platform/FileSystem/FileTree.h"
#include "Platform/FileSystem/InodeFlags.h"
#include "Platform/FileSystem/MountTable.h"
#include "Platform/FileSystem/PathStandardization.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orvel {

namespace {

FileFlags flagsOf(const ImmutableAttributes& attributes) {
    return FileFlags{attributes.appendOnly, attributes.immutable};
}

// Uses lstat so that a link to a folder is not a folder here; the walks that depend on this check
// therefore never start through a link.
bool isFolder(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// "/tmp/a" gives "/tmp". For "/tmp" the only slash is at 0, and cutting there would leave an empty
// string, so the answer is "/".
QString folderOf(const QString& standardized) {
    const qsizetype slash = standardized.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : standardized.left(slash);
}

} // namespace

// The item's own mode plays no part, because deleting changes the folder and not the item. In a
// sticky folder owned by 0, user 1000 may delete an item owned by 1000 but not one owned by 1001.
// Root is excused from the sticky rule only, not from the first test.
bool isDeletableByUser(const DeletionRights& rights) {
    if (!rights.folderIsWritableAndSearchable) {
        return false;
    }
    return !rights.folderIsSticky || rights.user == 0 || rights.itemOwner == rights.user ||
           rights.folderOwner == rights.user;
}

SystemFileEnvironment::SystemFileEnvironment()
    : SystemFileEnvironment(Options{}) {}

SystemFileEnvironment::SystemFileEnvironment(Options options)
    : m_options(std::move(options)) {}

qint64 SystemFileEnvironment::currentProcessID() {
    return ::getpid();
}

std::uint32_t SystemFileEnvironment::currentUser() {
    return ::getuid();
}

QStringList SystemFileEnvironment::protectedRootsOf(std::uint32_t user) {
    return protectedRootsForUser(user);
}

const QStringList& SystemFileEnvironment::protectedRoots() const {
    // A list that is set wins even when it is empty; only an unset one leads to the lookup.
    if (m_options.protectedRoots) {
        return *m_options.protectedRoots;
    }
    // Threads arriving during the first lookup wait for it. The list is not changed afterwards,
    // which is why a reference to it can be returned without a lock.
    std::call_once(m_protectedRootsLookedUp,
                   [this] { m_lookedUpProtectedRoots = protectedRootsOf(m_options.user); });
    return m_lookedUpProtectedRoots;
}

QStringList SystemFileEnvironment::defaultExemptRoots() {
    return sipExemptRoots;
}

std::vector<HoldingProcess> SystemFileEnvironment::holdingProcesses(const QUrl& url) const {
    // The values are matched by position, so their order must follow the fields of the probe's
    // Options.
    return SystemProcessProbe::processesHolding(
        url, {m_options.processRoot, m_options.ownProcessID, m_options.runningApplication});
}

FileFlags SystemFileEnvironment::flags(const QUrl& url) const {
    const auto attributes = readImmutableAttributes(url.toLocalFile());
    // Attributes that cannot be read count as no flags.
    return attributes ? flagsOf(*attributes) : FileFlags::none;
}

std::optional<LockedEntry> SystemFileEnvironment::lockedDescendant(const QUrl& url) const {
    const QString path = url.toLocalFile();
    if (!isFolder(path)) {
        // Only entries beneath a folder are examined; the item's own flags are the business of
        // flags().
        return std::nullopt;
    }
    std::optional<LockedEntry> found;
    std::int64_t examined = 0;
    walkBeneath(path, {}, [&](const TreeEntry& entry) {
        // Tested before counting, so exactly the threshold number of entries is examined. An empty
        // result therefore means none was found among those, not that the whole tree has none.
        if (examined >= forceDeleteManyChildrenThreshold) {
            return WalkStep::stop;
        }
        ++examined;
        const auto attributes = readImmutableAttributes(entry.path);
        if (attributes && attributes->any()) {
            found = LockedEntry{QUrl::fromLocalFile(entry.path), flagsOf(*attributes)};
            return WalkStep::stop;
        }
        return WalkStep::proceed;
    });
    return found;
}

std::optional<MountInfo> SystemFileEnvironment::mountPoint(const QUrl& url) const {
    const QString path = standardizedPath(url.toLocalFile());
    struct stat status {};
    std::optional<std::pair<quint32, quint32>> device;
    // The mount table names devices by major and minor number, hence the split. Errors other than
    // a missing path do not end the search: the device stays unset and the path alone finds the
    // mount, so a volume that no longer responds can still be reported.
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0) {
        device = std::pair<quint32, quint32>{major(status.st_dev), minor(status.st_dev)};
    } else if (errno == ENOENT || errno == ENOTDIR) {
        return std::nullopt;
    }
    const auto mounts = readMountInfo(m_options.mountInfoPath);
    auto entry = mountHolding(mounts, path, device);
    if (!entry && device) {
        // A device the table does not list (a subvolume's own device): go by the path.
        entry = mountHolding(mounts, path, std::nullopt);
    }
    // The root file system is answered as no mount, like an item for which no entry is found.
    if (!entry || entry->mountPoint == QLatin1String("/")) {
        return std::nullopt;
    }
    struct stat pointStatus {};
    MountInfo mount;
    mount.mountPoint = QUrl::fromLocalFile(entry->mountPoint);
    mount.isNetworkVolume = isNetworkFileSystem(entry->fileSystemType);
    mount.isDiskImage = !mount.isNetworkVolume && isLoopDevice(entry->source);
    mount.isReachable = ::stat(QFile::encodeName(entry->mountPoint).constData(), &pointStatus) == 0;
    mount.source = entry->source;
    mount.fileSystemType = entry->fileSystemType;
    return mount;
}

Ownership SystemFileEnvironment::ownership(const QUrl& url) const {
    const QString path = standardizedPath(url.toLocalFile());
    struct stat item {};
    if (::lstat(QFile::encodeName(path).constData(), &item) != 0) {
        // Gone (as after a privileged removal) is no reason to ask for privilege; unexaminable
        // (a folder on the way cannot be searched) is the case privilege helps with.
        return Ownership{m_options.user, errno == ENOENT || errno == ENOTDIR};
    }
    const QByteArray folder = QFile::encodeName(folderOf(path));
    struct stat folderStatus {};
    DeletionRights rights;
    rights.user = m_options.user;
    rights.itemOwner = item.st_uid;
    // If the folder cannot be examined, the defaults stand: not writable, and so not deletable.
    if (::stat(folder.constData(), &folderStatus) == 0) {
        rights.folderOwner = folderStatus.st_uid;
        rights.folderIsSticky = (folderStatus.st_mode & S_ISVTX) != 0;
        // Asking access() rather than reading mode bits takes access lists and read-only mounts
        // into account. It judges the real user of the calling process, which is also what
        // currentUser() returns.
        rights.folderIsWritableAndSearchable = ::access(folder.constData(), W_OK | X_OK) == 0;
    }
    return Ownership{item.st_uid, isDeletableByUser(rights)};
}

bool SystemFileEnvironment::isSIPProtected(const QUrl& url) const {
    const QString path = standardizedPath(url.toLocalFile());
    if (isPathSIPProtected(path, protectedRoots(), m_options.exemptRoots)) {
        return true;
    }
    // Only the folder is resolved, not the last component, because deleting a link removes the
    // link and not its target. If /home/u/link points to /usr, then /home/u/link/bin is judged a
    // second time as /usr/bin.
    const QString folder = QFileInfo(folderOf(path)).canonicalFilePath();
    if (folder.isEmpty() || path == QLatin1String("/")) {
        return false;
    }
    const QString name = path.section(QLatin1Char('/'), -1);
    // A root folder is replaced by an empty string, as "/" + "/" + name would start with two
    // slashes.
    const QString resolved =
        (folder == QLatin1String("/") ? QString() : folder) + QLatin1Char('/') + name;
    return isPathSIPProtected(resolved, protectedRoots(), m_options.exemptRoots);
}

std::int64_t SystemFileEnvironment::childCount(const QUrl& url) const {
    const QString path = url.toLocalFile();
    if (!isFolder(path)) {
        return 0;
    }
    std::int64_t count = 0;
    walkBeneath(path, WalkOptions{.skipsHidden = true}, [&](const TreeEntry&) {
        ++count;
        // The count is capped: a result equal to the threshold means at least that many.
        return count >= forceDeleteManyChildrenThreshold ? WalkStep::stop : WalkStep::proceed;
    });
    return count;
}

} // namespace orvel
