#pragma once

#include <QString>

#include <array>

namespace orvel {

// How an item is finally removed.
enum class DeletionMode {
    trash,  // moved to the user's trash
    force,  // removed at once
    secure, // file contents overwritten three times, then removed
};

inline constexpr std::array<DeletionMode, 3> allDeletionModes = {
    DeletionMode::trash, DeletionMode::force, DeletionMode::secure};
inline constexpr DeletionMode defaultDeletionMode = DeletionMode::force;

[[nodiscard]] QString title(DeletionMode mode);
[[nodiscard]] constexpr bool isReversible(DeletionMode mode) {
    return mode == DeletionMode::trash;
}

} // namespace orvel
