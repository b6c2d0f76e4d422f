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
    // The most bytes one copy may bring, all its formats together: a tenth of the byte budget
    // (50 MiB by default), so that no single copy takes most of the history. A larger copy is
    // read no further than that and not recorded.
    [[nodiscard]] std::int64_t maximumClipBytes() const { return maximumBytes / 10; }

    friend bool operator==(const ClipboardBudget&, const ClipboardBudget&) = default;
};
std::size_t qHash(const ClipboardBudget& budget, std::size_t seed = 0) noexcept;

// The clips to delete so that the rest fits the budget, newest first. Pinned clips always stay;
// the newest unpinned clips stay while they fit what the pinned ones leave.
[[nodiscard]] QList<ClipItem> clipboardItemsToPrune(const QList<ClipItem>& items,
                                                    const ClipboardBudget& budget);

} // namespace orvel
