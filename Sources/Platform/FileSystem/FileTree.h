#pragma once

#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace orvel {

// Why a file operation failed: the system's error number and a description naming the call and
// the path ("unlinkat /home/u/x: Operation not permitted").
struct FileError {
    int code = 0;
    QString description;

    friend bool operator==(const FileError&, const FileError&) = default;
};

// One entry met by walkBeneath.
struct TreeEntry {
    enum class Kind { folder, regularFile, symbolicLink, other };
    QString path;
    Kind kind = Kind::other;
};

enum class WalkStep {
    proceed,    // go on; into the entry when it is a folder
    skipInside, // go on, but not into this folder
    stop,       // end the walk
};

struct WalkOptions {
    // Entries whose names begin with "." are neither reported nor entered.
    bool skipsHidden = false;
};

// Visits everything beneath `folder` (not the folder itself), a folder before its contents.
// Symbolic links are reported and never followed; folders that cannot be read, and volumes
// mounted inside the tree, are reported and not entered. False when `folder` itself cannot be
// opened as a folder (a link to one included).
bool walkBeneath(const QString& folder, const WalkOptions& options,
                 const std::function<WalkStep(const TreeEntry&)>& visit);

// Whether a removal may take an entry, judged by the entry's own status (a link not followed):
// asked before each entry is removed and, for a folder, of the opened folder before it is
// entered.
using RemovalFilter = std::function<bool(const struct stat& entry)>;

// Which mount an entry lies on: the mount id where the kernel reports one (so a bind mount of the
// same file system counts as another mount), else the device.
struct MountIdentity {
    bool hasMountID = false;
    std::uint64_t value = 0;
    friend bool operator==(const MountIdentity&, const MountIdentity&) = default;
};

// The mount of the opened entry `descriptor` (any kind of descriptor, O_PATH included); none when
// it cannot be examined.
[[nodiscard]] std::optional<MountIdentity> mountOfOpened(int descriptor);

// Removes the entry and, for a folder, everything inside it, without following any symbolic
// link (a link is removed, never what it points to), without entering a volume mounted inside
// the tree or on the entry itself (that fails with EXDEV: the volume's contents are not the
// item's; a folder that is another volume's mount point is left whole) and without leaving
// the entries' own folders (every step is relative to an opened folder, so a folder replaced by
// a link meanwhile is not entered). What can be removed is removed; the first failure is
// answered. An entry that `mayRemove` refuses stays, with everything inside it: that fails with
// EACCES naming it.
std::expected<void, FileError> removeTree(const QString& path, const RemovalFilter& mayRemove = {});

// What overwriteRegularFile did.
enum class Overwriting {
    done,       // overwritten, or nothing there to overwrite (not a regular file)
    sharedData, // left alone: another name links to the same data
};

// Overwrites a regular file's contents in place: two passes of random bytes (getrandom), then
// one of zero bytes, each written from the start in blocks of 64 KiB and flushed to the disk
// (fsync) before the next. A symbolic link is never followed (O_NOFOLLOW); an entry that is not
// a regular file is left alone. The size stays as it was. With `sparesSharedData`, a file with
// another hard link is left alone: its link count is read from the opened file that would be
// written, so a name that turns into another name of shared data meanwhile is spared too.
std::expected<Overwriting, FileError> overwriteRegularFile(const QString& path,
                                                           bool sparesSharedData = false);

// The error of the last failed system call `call` on `path`.
[[nodiscard]] FileError lastFileError(const char* call, const QString& path);

} // namespace orvel
