#include "DirarIvezuzIri/ImmutableFlags.h"

#include "Platform/FileSystem/InodeFlags.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int innerFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct OpenedDirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool allowed(const RemovalFilter& mayChange, int folder, const char* name) {
    struct stat status {};
    // An empty name stands for the opened folder itself.
    const int flags = AT_SYMLINK_NOFOLLOW | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
    return !mayChange || (::fstatat(folder, name, &status, flags) == 0 && mayChange(status));
}

// What the clearing is given: which entries it may change, and whom to tell before it does.
struct Clearing {
    const RemovalFilter& mayChange;
    const AttributeWriteCheck& aboutToClear;
};

// What may be written: an entry on `mount` that `mayChange` lets go, judged on the very
// descriptor written, once `aboutToClear` was told. A name on which another volume is mounted
// leads to that volume's root, which is not the item's.
AttributeWriteCheck writableOn(const MountIdentity& mount, const Clearing& clearing) {
    return [mount, &clearing](int descriptor, const struct stat& status) {
        return mountOfOpened(descriptor) == mount &&
               (!clearing.mayChange || clearing.mayChange(status)) &&
               (!clearing.aboutToClear || clearing.aboutToClear(descriptor, status));
    };
}

// Clears the flags of everything inside the folder open at `descriptor` (which it closes), on
// the mount `mount` only.
bool clearInside(int descriptor, const MountIdentity& mount, const Clearing& clearing) {
    const RemovalFilter& mayChange = clearing.mayChange;
    const std::unique_ptr<DIR, OpenedDirectoryCloser> directory(::fdopendir(descriptor));
    if (!directory) {
        ::close(descriptor);
        return false;
    }
    const int folder = ::dirfd(directory.get());
    bool succeeded = true;
    while (const dirent* entry = ::readdir(directory.get())) {
        if (isDotEntry(entry->d_name)) {
            continue;
        }
        const QByteArray name(entry->d_name);
        if (!allowed(mayChange, folder, entry->d_name)) {
            succeeded = false;
            continue;
        }
        if (!clearImmutableAttributesAt(folder, name, writableOn(mount, clearing))) {
            succeeded = false;
        }
        // Entered only as a folder, never through a link: whatever the entry has become since it
        // was listed, this opens that very entry of this very folder or nothing.
        const int inner = ::openat(folder, entry->d_name, innerFolderFlags);
        if (inner < 0) {
            continue;
        }
        if (mountOfOpened(inner) != mount) {
            ::close(inner); // another volume mounted here: not the item's
            continue;
        }
        if (!allowed(mayChange, inner, "")) {
            ::close(inner);
            succeeded = false;
            continue;
        }
        succeeded = clearInside(inner, mount, clearing) && succeeded;
    }
    return succeeded;
}

} // namespace

bool clearImmutableFlagsAt(int folder, const QByteArray& name, const RemovalFilter& mayChange,
                           const AttributeWriteCheck& aboutToClear) {
    const Clearing clearing{mayChange, aboutToClear};
    // The item lies on its folder's mount: a volume mounted on the item is not the item's.
    const auto mount = mountOfOpened(folder);
    if (!mount || !allowed(mayChange, folder, name.constData()) ||
        !clearImmutableAttributesAt(folder, name, writableOn(*mount, clearing))) {
        return false;
    }
    const int item = ::openat(folder, name.constData(), innerFolderFlags);
    if (item < 0) {
        return true; // not a folder
    }
    if (mountOfOpened(item) != mount) {
        ::close(item);
        return false;
    }
    return clearInside(item, *mount, clearing);
}

bool clearImmutableFlags(const QUrl& url) {
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    if (slash < 0 || name.isEmpty()) {
        return false;
    }
    const QByteArray parentPath =
        QFile::encodeName(slash == 0 ? QStringLiteral("/") : path.left(slash));
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        return false;
    }
    const bool cleared = clearImmutableFlagsAt(parent, QFile::encodeName(name));
    ::close(parent);
    return cleared;
}

} // namespace orvel
