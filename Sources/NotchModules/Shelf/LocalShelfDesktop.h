#pragma once

#include "NotchModules/Shelf/ShelfDesktop.h"

namespace orvel {

// The local file system, through QFileInfo. Safe from any thread.
class LocalShelfDesktop final : public ShelfDesktop {
public:
    [[nodiscard]] QString canonicalPath(const QString& path) override;
    [[nodiscard]] bool exists(const QString& path) override;
};

} // namespace orvel
