#pragma once

#include <QString>

namespace orvel {

// The file system as the shelf needs it: where a dropped path really leads and whether a file is
// still there. Its calls block on the disk (a folder on a network share can take long), so the
// shelf makes them on its background lane, never on the interface thread. The desktop's is
// LocalShelfDesktop; tests use InProcessShelfDesktop.
class ShelfDesktop {
public:
    virtual ~ShelfDesktop() = default;

    // `path` made absolute and clean, with every symbolic link resolved that exists: a file that
    // is gone still resolves through its folder, so it compares equal to itself reached through
    // a linked folder.
    [[nodiscard]] virtual QString canonicalPath(const QString& path) = 0;
    // Whether a file (or folder) exists at `path`; a link that leads nowhere does not.
    [[nodiscard]] virtual bool exists(const QString& path) = 0;
};

} // namespace orvel
