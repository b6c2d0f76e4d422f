#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace orvel {

// The two inode attributes that stop even the owner from deleting an entry: immutable
// (FS_IMMUTABLE_FL, `chattr +i`) and append-only (FS_APPEND_FL, `chattr +a`). Only a process
// with CAP_LINUX_IMMUTABLE (root) may set or clear them.
struct ImmutableAttributes {
    bool immutable = false;
    bool appendOnly = false;

    [[nodiscard]] bool any() const { return immutable || appendOnly; }
    friend bool operator==(const ImmutableAttributes&, const ImmutableAttributes&) = default;
};

// The entry's own attributes (a symbolic link is not followed); none when it cannot be examined.
// A file system that does not keep the attributes reports both clear.
[[nodiscard]] std::optional<ImmutableAttributes> readImmutableAttributes(const QString& path);

// Clears both attributes of the entry and keeps every other inode flag; an entry without them is
// not written. Only regular files and folders can be written (through FS_IOC_SETFLAGS on an
// opened descriptor): a symbolic link or a device carrying them fails, and what a link points to
// is never changed. True when the entry ends without either attribute.
bool clearImmutableAttributes(const QString& path);

// Asked of an entry as it is opened for writing its attributes, just before they are written:
// `descriptor` is that very entry (the one written) and `status` its own status. False leaves the
// attributes as they are.
using AttributeWriteCheck = std::function<bool(int descriptor, const struct stat& status)>;

// The same for the entry `name` of the folder open at `folder`, which must be one name, not a
// path: nothing but that folder is resolved, and the entry itself is never followed. A regular
// file or folder is opened only when it carries either attribute, and written only when it is
// still the very entry that was examined and `mayWrite` (when given) agrees.
[[nodiscard]] std::optional<ImmutableAttributes> readImmutableAttributesAt(int folder,
                                                                           const QByteArray& name);
bool clearImmutableAttributesAt(int folder, const QByteArray& name,
                                const AttributeWriteCheck& mayWrite = {});

// Sets the attributes given as true and keeps the rest; for tests and tools running as root.
bool addImmutableAttributes(const QString& path, ImmutableAttributes attributes);

} // namespace orvel
