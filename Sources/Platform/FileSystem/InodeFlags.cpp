#include "Platform/FileSystem/InodeFlags.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int immutableBits = FS_IMMUTABLE_FL | FS_APPEND_FL;

// Opens a regular file or folder for the flag ioctls without following a link, without blocking
// on a pipe and without taking a terminal.
int openForFlags(const QByteArray& path) {
    const int descriptor =
        ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode))) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool rewriteFlags(const QString& path, int clear, int add) {
    const int descriptor = openForFlags(QFile::encodeName(path));
    if (descriptor < 0) {
        return false;
    }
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

} // namespace

std::optional<ImmutableAttributes> readImmutableAttributes(const QString& path) {
    struct statx status {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(),
                AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &status) != 0) {
        return std::nullopt;
    }
    const auto known = status.stx_attributes_mask & status.stx_attributes;
    return ImmutableAttributes{(known & STATX_ATTR_IMMUTABLE) != 0,
                               (known & STATX_ATTR_APPEND) != 0};
}

bool clearImmutableAttributes(const QString& path) {
    const auto attributes = readImmutableAttributes(path);
    if (!attributes) {
        return false;
    }
    if (!attributes->any()) {
        return true;
    }
    return rewriteFlags(path, immutableBits, 0);
}

bool addImmutableAttributes(const QString& path, ImmutableAttributes attributes) {
    const int add =
        (attributes.immutable ? FS_IMMUTABLE_FL : 0) | (attributes.appendOnly ? FS_APPEND_FL : 0);
    return rewriteFlags(path, 0, add);
}

} // namespace orvel
