/*
 * Works out which clips must leave the history: pinned clips are charged to the budget first, then
 * unpinned ones claim what remains.
 */
#include "ClipboardKit/ClipboardPruning.h"

#include "OrvelCore/Hashing.h"

#include <algorithm>

namespace orvel {

ClipboardBudget ClipboardBudget::forMaximumItems(std::int64_t maximumItems) {
    return {std::max<std::int64_t>(maximumItems, 1), defaultMaximumBytes};
}

std::size_t qHash(const ClipboardBudget& budget, std::size_t seed) noexcept {
    seed = hashing::plain(seed, static_cast<qint64>(budget.maximumItems));
    return hashing::plain(seed, static_cast<qint64>(budget.maximumBytes));
}

QList<ClipItem> clipboardItemsToPrune(const QList<ClipItem>& items, const ClipboardBudget& budget) {
    std::int64_t keptCount = 0;
    std::int64_t keptBytes = 0;
    QList<ClipItem> unpinned;
    for (const ClipItem& item : items) {
        if (item.isPinned()) {
            // Counted without a limit check: pinned clips alone may use up the budget, and then
            // every unpinned clip is pruned.
            ++keptCount;
            keptBytes += item.byteCount;
        } else {
            unpinned.append(item);
        }
    }
    // Stable, so clips with equal times keep their input order.
    std::ranges::stable_sort(unpinned, [](const ClipItem& lhs, const ClipItem& rhs) {
        return lhs.copiedAt > rhs.copiedAt;
    });
    QList<ClipItem> pruned;
    for (const ClipItem& item : unpinned) {
        const std::int64_t count = keptCount + 1;
        std::int64_t bytes = 0;
        const bool overflows = __builtin_add_overflow(keptBytes, item.byteCount, &bytes);
        // A clip that does not fit uses up nothing, so an older, smaller one may still stay: with
        // 100 bytes left, sizes 80, 50, 20 prune only the 50.
        if (!overflows && count <= budget.maximumItems && bytes <= budget.maximumBytes) {
            keptCount = count;
            keptBytes = bytes;
        } else {
            pruned.append(item);
        }
    }
    return pruned;
}

} // namespace orvel
