/*
 * Reads and changes the immutable and append-only flags of inodes. Reading uses statx and needs no
 * descriptor for the entry; writing needs one, so clearing first examines the entry by name, then
 * opens it, checks that it is still the same inode and rewrites its flags by ioctl. The functions
 * that take a path share these steps with those that take a folder, passing AT_FDCWD in its place.
 */
#include "Platform/FileSystem/InodeFlags.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int immutableBits = FS_IMMUTABLE_FL | FS_APPEND_FL;

// Opens a regular file or folder for the flag ioctls without following a link, without blocking
// on a pipe and without taking a terminal; none when the entry is something else, when
// `expected` is given and it is no longer that entry, or when `mayWrite` refuses it.
int openForFlags(int folder, const char* name, const struct statx* expected = nullptr,
                 const AttributeWriteCheck& mayWrite = {}) {
    const int descriptor =
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    // The checks look at the opened descriptor, so renaming the entry afterwards cannot change
    // what they judged. mayWrite comes last and sees only a regular file or folder that matched
    // `expected`.
    if (::fstat(descriptor, &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) ||
        (expected != nullptr &&
         (status.st_ino != expected->stx_ino || major(status.st_dev) != expected->stx_dev_major ||
          minor(status.st_dev) != expected->stx_dev_minor)) ||
        (mayWrite && !mayWrite(descriptor, status))) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Takes over the descriptor and closes it whether or not the ioctls succeed. The flags are read
// first because FS_IOC_SETFLAGS replaces the whole set: 0x90 (immutable and no-atime) with both
// attributes cleared is written as 0x80.
bool rewriteFlags(int descriptor, int clear, int add) {
    int flags = 0;
    bool succeeded = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (succeeded) {
        const int wanted = (flags & ~clear) | add;
        if (wanted != flags) {
            succeeded = ::ioctl(descriptor, FS_IOC_SETFLAGS, &wanted) == 0;
        }
    }
    ::close(descriptor);
    return succeeded;
}

std::optional<ImmutableAttributes> attributesOf(int folder, const char* name,
                                                struct statx& status) {
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO,
                &status) != 0) {
        return std::nullopt;
    }
    // A bit outside the mask is one the file system does not support, so it counts as clear.
    const auto known = status.stx_attributes_mask & status.stx_attributes;
    return ImmutableAttributes{(known & STATX_ATTR_IMMUTABLE) != 0,
                               (known & STATX_ATTR_APPEND) != 0};
}

bool clearAt(int folder, const char* name, const AttributeWriteCheck& mayWrite = {}) {
    struct statx status {};
    const auto attributes = attributesOf(folder, name, status);
    if (!attributes) {
        return false;
    }
    // Decided before opening, so a symbolic link or device that carries neither attribute succeeds
    // although openForFlags would refuse it.
    if (!attributes->any()) {
        return true;
    }
    const int descriptor = openForFlags(folder, name, &status, mayWrite);
    return descriptor >= 0 && rewriteFlags(descriptor, immutableBits, 0);
}

} // namespace

std::optional<ImmutableAttributes> readImmutableAttributes(const QString& path) {
    struct statx status {};
    // The encoded name is a temporary that lives until the full expression ends, which covers the
    // call.
    return attributesOf(AT_FDCWD, QFile::encodeName(path).constData(), status);
}

bool clearImmutableAttributes(const QString& path) {
    return clearAt(AT_FDCWD, QFile::encodeName(path).constData());
}

std::optional<ImmutableAttributes> readImmutableAttributesAt(int folder, const QByteArray& name) {
    if (name.isEmpty() || name.contains('/')) {
        return std::nullopt;
    }
    struct statx status {};
    return attributesOf(folder, name.constData(), status);
}

bool clearImmutableAttributesAt(int folder, const QByteArray& name,
                                const AttributeWriteCheck& mayWrite) {
    return !name.isEmpty() && !name.contains('/') && clearAt(folder, name.constData(), mayWrite);
}

bool addImmutableAttributes(const QString& path, ImmutableAttributes attributes) {
    const int add =
        (attributes.immutable ? FS_IMMUTABLE_FL : 0) | (attributes.appendOnly ? FS_APPEND_FL : 0);
    const int descriptor = openForFlags(AT_FDCWD, QFile::encodeName(path).constData());
    return descriptor >= 0 && rewriteFlags(descriptor, 0, add);
}

} // namespace orvel
