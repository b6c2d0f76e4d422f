/*
 * Walks, removes and overwrites files through open descriptors, so that a name replaced along the
 * way does not lead elsewhere. Walking and removal both note the mount of the starting folder and
 * compare each opened subfolder with it, which keeps them from entering another volume. Folders
 * are opened without following a link in the last part of the name, and children are reached
 * relative to their parent's descriptor. Removal carries on after an error and reports the first
 * one, while overwriting stops at the first failure. Errors carry the errno value, the call and
 * the path.
 */
#include "Platform/FileSystem/FileTree.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

namespace {

// O_NOFOLLOW makes the open fail when the name is a symbolic link, and O_DIRECTORY when it is
// anything else but a folder.
constexpr int folderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Takes the code as an argument so that callers can also report errors of their own, such as
// EACCES or EXDEV. The text reads like "open /a/b: " followed by the system's message.
FileError errorOf(int code, const char* call, const QString& path) {
    return {code, QStringLiteral("%1 %2: %3")
                      .arg(QLatin1String(call), path, QString::fromLocal8Bit(std::strerror(code)))};
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

TreeEntry::Kind kindOf(int folder, const dirent* entry) {
    switch (entry->d_type) {
    case DT_DIR:
        return TreeEntry::Kind::folder;
    case DT_REG:
        return TreeEntry::Kind::regularFile;
    case DT_LNK:
        return TreeEntry::Kind::symbolicLink;
    // Some file systems do not fill in the type, so the entry is looked up below. A failed lookup
    // counts as `other`, which keeps the walk from entering it.
    case DT_UNKNOWN:
        break;
    default:
        return TreeEntry::Kind::other;
    }
    struct stat status {};
    if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return TreeEntry::Kind::other;
    }
    if (S_ISDIR(status.st_mode)) {
        return TreeEntry::Kind::folder;
    }
    if (S_ISREG(status.st_mode)) {
        return TreeEntry::Kind::regularFile;
    }
    return S_ISLNK(status.st_mode) ? TreeEntry::Kind::symbolicLink : TreeEntry::Kind::other;
}

// An unknown mount compares unequal, so a folder whose mount cannot be read is treated as foreign.
bool isOnMount(int descriptor, const MountIdentity& mount) {
    return mountOfOpened(descriptor) == mount;
}

// The mount of the folder that holds `path` (as the path names it, links on the way followed).
std::optional<MountIdentity> mountOfParent(const QByteArray& path) {
    QByteArray parent = path;
    // Trailing slashes go first, or the last part would be empty: "/a/b/" gives "/a", "/a" gives
    // "/", and "a" gives ".".
    while (parent.size() > 1 && parent.endsWith('/')) {
        parent.chop(1);
    }
    const qsizetype slash = parent.lastIndexOf('/');
    parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : parent.left(slash);
    const int descriptor = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    const auto mount = mountOfOpened(descriptor);
    ::close(descriptor);
    return mount;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// Returns false when the walk was stopped.
bool walkFolder(int descriptor, const MountIdentity& mount, const QString& path,
                const WalkOptions& options,
                const std::function<WalkStep(const TreeEntry&)>& visit) {
    // On success the stream owns the descriptor and closes it; on failure it is still ours to
    // close.
    Directory directory(::fdopendir(descriptor));
    if (!directory) {
        ::close(descriptor);
        // A folder that cannot be read is passed over. Returning false would end the whole walk.
        return true;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        // A hidden folder is neither visited nor entered, so what lies beneath it is left out as
        // well.
        if (isDotOrDotDot(entry->d_name) || (options.skipsHidden && entry->d_name[0] == '.')) {
            continue;
        }
        const TreeEntry::Kind kind = kindOf(::dirfd(directory.get()), entry);
        TreeEntry visited{path + QLatin1Char('/') + QFile::decodeName(entry->d_name), kind};
        // The visitor sees a folder before its contents, which is what lets it answer skipInside.
        const WalkStep step = visit(visited);
        if (step == WalkStep::stop) {
            return false;
        }
        if (kind != TreeEntry::Kind::folder || step == WalkStep::skipInside) {
            continue;
        }
        // Opened relative to the parent's descriptor, so renaming a folder higher up does not
        // redirect it. Each level keeps one descriptor open until its contents are done.
        const int inner = ::openat(::dirfd(directory.get()), entry->d_name, folderOpenFlags);
        if (inner < 0) {
            continue;
        }
        if (!isOnMount(inner, mount)) {
            ::close(inner); // another volume mounted here
            continue;
        }
        // The inner call takes over `inner`. A stop found at depth is passed up through each
        // level.
        if (!walkFolder(inner, mount, visited.path, options, visit)) {
            return false;
        }
    }
    return true;
}

// Empties a folder depth first, going on past entries that cannot be removed and remembering the
// first error. It stays on the one mount given at the start, and holds the filter by reference, so
// the filter must outlive it.
class TreeRemover {
public:
    TreeRemover(MountIdentity mount, const RemovalFilter& mayRemove)
        : m_mount(mount)
        , m_mayRemove(mayRemove) {}

    // Removes everything inside the opened folder `descriptor` (which it closes).
    void removeContents(int descriptor, const QString& path) {
        Directory directory(::fdopendir(descriptor));
        if (!directory) {
            // Noted before the close, which could overwrite errno.
            note(errno, "fdopendir", path);
            ::close(descriptor);
            return;
        }
        const int folder = ::dirfd(directory.get());
        while (const dirent* entry = ::readdir(directory.get())) {
            if (isDotOrDotDot(entry->d_name)) {
                continue;
            }
            // An empty filter allows everything and saves a stat for each entry.
            if (m_mayRemove) {
                struct stat status {};
                if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    note(errno, "fstatat", path, entry->d_name);
                    continue;
                }
                if (!m_mayRemove(status)) {
                    // The refused entry stays, so removing its parent will fail later too; as only
                    // the first error is kept, the report still names this entry.
                    note(EACCES, "unlinkat", path, entry->d_name);
                    continue;
                }
            }
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                isFolder = kindOf(folder, entry) == TreeEntry::Kind::folder;
            }
            if (!isFolder) {
                if (::unlinkat(folder, entry->d_name, 0) == 0) {
                    continue;
                }
                // EISDIR means the entry has become a folder since it was listed, so it goes on to
                // be removed as one.
                if (errno != EISDIR) {
                    note(errno, "unlinkat", path, entry->d_name);
                    continue;
                }
            }
            removeFolderEntry(folder, entry->d_name, path);
        }
    }

    std::expected<void, FileError> result() const {
        if (m_first) {
            return std::unexpected(*m_first);
        }
        return {};
    }

    // Later errors are often mere consequences, such as a folder that is not empty because a file
    // in it stayed, so they do not replace the first.
    void note(int code, const char* call, const QString& path, const char* name = nullptr) {
        if (!m_first) {
            m_first = errorOf(code, call,
                              name ? path + QLatin1Char('/') + QFile::decodeName(name) : path);
        }
    }

private:
    void removeFolderEntry(int folder, const char* name, const QString& path) {
        const int inner = ::openat(folder, name, folderOpenFlags);
        if (inner < 0) {
            note(errno, "openat", path, name);
            return;
        }
        if (!isOnMount(inner, m_mount)) {
            // A volume mounted inside the tree: its contents are not part of the item.
            ::close(inner);
            // EXDEV marks the mount boundary. The folder under the mount stays, and so do the
            // folders above it.
            note(EXDEV, "openat", path, name);
            return;
        }
        // The folder as opened, whatever stood under its name when it was listed.
        struct stat status {};
        // The filter judges the opened folder again, since the entry may have been exchanged after
        // the first look. A failed fstat counts as a refusal.
        if (m_mayRemove && (::fstat(inner, &status) != 0 || !m_mayRemove(status))) {
            ::close(inner);
            note(EACCES, "openat", path, name);
            return;
        }
        // Closes `inner` when done. The contents have to go first, because AT_REMOVEDIR only takes
        // an empty folder.
        removeContents(inner, path + QLatin1Char('/') + QFile::decodeName(name));
        if (::unlinkat(folder, name, AT_REMOVEDIR) != 0) {
            note(errno, "unlinkat", path, name);
        }
    }

    MountIdentity m_mount;
    const RemovalFilter& m_mayRemove;
    std::optional<FileError> m_first;
};

// Asks again for the remainder when fewer bytes arrive than requested or a signal interrupts the
// call. On false, errno still holds the reason for the caller's report.
bool fillRandom(char* buffer, size_t length) {
    size_t filled = 0;
    while (filled < length) {
        const ssize_t got = ::getrandom(buffer + filled, length - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(int descriptor, const char* buffer, size_t length, off_t offset) {
    size_t written = 0;
    while (written < length) {
        // A write may be partial: if 40000 of 65536 bytes are written, the next turn writes the
        // other 25536 at `offset` + 40000.
        const ssize_t count = ::pwrite(descriptor, buffer + written, length - written,
                                       offset + static_cast<off_t>(written));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

} // namespace

std::optional<MountIdentity> mountOfOpened(int descriptor) {
    struct statx status {};
    // The empty path with AT_EMPTY_PATH asks about the descriptor itself, so no name is looked up
    // again.
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0) {
        return std::nullopt;
    }
    // The mask tells whether the kernel really filled in the mount ID. If not, the device number
    // stands in, and the flag records which kind of number it is.
    if ((status.stx_mask & STATX_MNT_ID) != 0) {
        return MountIdentity{true, status.stx_mnt_id};
    }
    // Packs both parts into one number, the major in the upper 32 bits: major 8, minor 1 gives
    // 34359738369.
    return MountIdentity{false, (std::uint64_t{status.stx_dev_major} << 32) | status.stx_dev_minor};
}

// Has to be called straight after the failing call, before anything else can change errno.
FileError lastFileError(const char* call, const QString& path) {
    return errorOf(errno, call, path);
}

// True means the walk could begin, also when the visitor stopped it early; false means the folder
// could not be opened or its mount not read. The starting folder itself is not passed to the
// visitor.
bool walkBeneath(const QString& folder, const WalkOptions& options,
                 const std::function<WalkStep(const TreeEntry&)>& visit) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), folderOpenFlags);
    if (descriptor < 0) {
        return false;
    }
    const auto mount = mountOfOpened(descriptor);
    if (!mount) {
        ::close(descriptor);
        return false;
    }
    walkFolder(descriptor, *mount, folder, options, visit);
    return true;
}

std::expected<void, FileError> removeTree(const QString& path, const RemovalFilter& mayRemove) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    // lstat looks at a link and not its target, so a symbolic link is itself removed below and its
    // target stays.
    if (::lstat(encoded.constData(), &status) != 0) {
        return std::unexpected(lastFileError("lstat", path));
    }
    if (mayRemove && !mayRemove(status)) {
        return std::unexpected(errorOf(EACCES, "unlink", path));
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(encoded.constData()) != 0) {
            return std::unexpected(lastFileError("unlink", path));
        }
        return {};
    }
    const int descriptor = ::open(encoded.constData(), folderOpenFlags);
    if (descriptor < 0) {
        return std::unexpected(lastFileError("open", path));
    }
    const auto mount = mountOfOpened(descriptor);
    if (!mount) {
        // Built before the close so that errno still belongs to the failed statx.
        const FileError error = lastFileError("statx", path);
        ::close(descriptor);
        return std::unexpected(error);
    }
    // A folder on which another volume is mounted: that volume's contents are not the item's,
    // and neither is its root folder.
    if (mountOfParent(encoded) != mount) {
        ::close(descriptor);
        return std::unexpected(errorOf(EXDEV, "open", path));
    }
    struct stat opened {};
    // Asks the filter about the folder that was really opened, which may differ from the one lstat
    // saw.
    if (mayRemove && (::fstat(descriptor, &opened) != 0 || !mayRemove(opened))) {
        ::close(descriptor);
        return std::unexpected(errorOf(EACCES, "open", path));
    }
    TreeRemover remover(*mount, mayRemove);
    remover.removeContents(descriptor, path);
    // Tried even after errors inside; it then fails as not empty, and note() keeps the earlier
    // cause.
    if (::rmdir(encoded.constData()) != 0) {
        remover.note(errno, "rmdir", path);
    }
    return remover.result();
}

// Overwrites the contents in place and leaves the file and its size as they are; deleting it is up
// to the caller. `done` is also the answer when there was nothing to write, as for a link, a
// folder or an empty file.
std::expected<Overwriting, FileError> overwriteRegularFile(const QString& path,
                                                           bool sparesSharedData) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat before {};
    if (::lstat(encoded.constData(), &before) != 0) {
        return std::unexpected(lastFileError("lstat", path));
    }
    if (!S_ISREG(before.st_mode)) {
        return Overwriting::done;
    }
    // Without O_TRUNC, as the old length is still needed. O_NONBLOCK keeps the open from waiting
    // if a pipe has taken the name meanwhile.
    const int descriptor =
        ::open(encoded.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::unexpected(lastFileError("open", path));
    }
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); } // an error while closing changes nothing written
    } closer{descriptor};
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0) {
        return std::unexpected(lastFileError("fstat", path));
    }
    // Replaced by something else between the look and the open: write nothing.
    if (!S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
        opened.st_ino != before.st_ino) {
        return Overwriting::done;
    }
    // The file that is written, not the name that was looked at.
    if (sparesSharedData && opened.st_nlink > 1) {
        return Overwriting::sharedData;
    }
    // Taken once, so the passes cover the same range and anything appended later is not touched.
    const off_t size = opened.st_size;
    if (size <= 0) {
        return Overwriting::done;
    }
    constexpr size_t blockSize = 65536;
    std::vector<char> block(blockSize);
    // Two passes of random bytes are followed by one of zeros, for which the block is cleared
    // once.
    for (int pass = 0; pass < 3; ++pass) {
        const bool isRandomPass = pass < 2;
        if (!isRandomPass) {
            std::fill(block.begin(), block.end(), '\0');
        }
        for (off_t offset = 0; offset < size; offset += static_cast<off_t>(blockSize)) {
            // The last block is cut to the file's end so the file does not grow: 150000 bytes are
            // written as 65536, 65536 and 18928.
            const size_t length = static_cast<size_t>(std::min<off_t>(blockSize, size - offset));
            if (isRandomPass && !fillRandom(block.data(), length)) {
                return std::unexpected(lastFileError("getrandom", path));
            }
            if (!writeAll(descriptor, block.data(), length, offset)) {
                return std::unexpected(lastFileError("pwrite", path));
            }
        }
        // Flushed after each pass; otherwise the passes could merge in the page cache and only the
        // last one reach the disk.
        if (::fsync(descriptor) != 0) {
            return std::unexpected(lastFileError("fsync", path));
        }
    }
    return Overwriting::done;
}

} // namespace orvel
