#pragma once

#include "ClipboardKit/ClipModel.h"

#include <QList>

#include <cstddef>
#include <cstdint>

namespace orvel {

// How much the history may hold: clips and bytes, pinned clips included.
struct ClipboardBudget {
    std::int64_t maximumItems = 1000;
    std::int64_t maximumBytes = 524'288'000;

    static constexpr std::int64_t defaultMaximumItems = 1000;
    static constexpr std::int64_t defaultMaximumBytes = 524'288'000; // 500 MiB
    [[nodiscard]] static ClipboardBudget defaultBudget() {
        return {defaultMaximumItems, defaultMaximumBytes};
    }
    // The budget for the number of clips the user chose in the settings (at least one), with
    // the default byte budget.
    [[nodiscard]] static ClipboardBudget forMaximumItems(std::int64_t maximumItems);

    friend bool operator==(const ClipboardBudget&, const ClipboardBudget&) = default;
};
std::size_t qHash(const ClipboardBudget& budget, std::size_t seed = 0) noexcept;

// The clips to delete so that the rest fits the budget, newest first. Pinned clips always stay;
// the newest unpinned clips stay while they fit what the pinned ones leave.
[[nodiscard]] QList<ClipItem> clipboardItemsToPrune(const QList<ClipItem>& items,
                                                    const ClipboardBudget& budget);

} // namespace orvel
