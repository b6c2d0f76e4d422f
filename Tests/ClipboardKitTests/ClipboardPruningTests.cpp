/*
 * Checks which clips a budget of an item count and a byte total pushes out, and how budgets are
 * made. A table gives clips, a budget and the previews expected back, and the chosen clips are
 * compared in order, newest first. Pinned clips count against both limits but are not among the
 * chosen.
 */
#include "ClipboardKit/ClipboardPruning.h"

#include "ClipFixtures.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::testing::clip;
using orvel::testing::previews;

TEST(ClipboardPruning, KeepsTheNewestThatFitAndNeverAPinnedClip) {
    const QUuid board = QUuid::createUuid();
    struct Case {
        const char* name;
        QList<ClipItem> items;
        ClipboardBudget budget;
        QStringList pruned;
    };
    // Clips are taken newest first, and one that does not fit is passed over without ending the
    // search. In the greedy row a makes 10 bytes, b would make 105 and goes, c and d bring 30
    // bytes and three clips, so e fails on the count.
    const std::vector<Case> cases{
        {"nothing", {}, {0, 0}, {}},
        {"only pinned", {clip("p1", 0, 500, board), clip("p2", 1, 500, board)}, {0, 0}, {}},
        {"greedy over bytes",
         {clip("a", 50, 10), clip("b", 40, 95), clip("c", 30, 10), clip("d", 20, 10),
          clip("e", 10, 10)},
         {3, 100},
         {"b", "e"}},
        {"pinned fill the item budget",
         {clip("u1", 9), clip("p", 1, 0, board), clip("u2", 5)},
         {1, 100},
         {"u1", "u2"}},
        {"pinned bytes over budget prune even empty clips",
         {clip("u", 9, 0), clip("p", 1, 200, board)},
         {10, 100},
         {"u"}},
        {"zero items", {clip("a", 2), clip("b", 1)}, {0, 100}, {"a", "b"}},
        {"zero bytes keeps empty clips", {clip("a", 2, 1), clip("b", 1, 0)}, {5, 0}, {"a"}},
        {"one clip over the byte budget", {clip("big", 2, 101)}, {5, 100}, {"big"}},
        {"input in any order comes out newest first",
         {clip("old", 1), clip("new", 3), clip("mid", 2)},
         {0, 0},
         {"new", "mid", "old"}},
        {"equal times: the earlier in the input stays",
         {clip("first", 5), clip("second", 5)},
         {1, 0},
         {"second"}},
        {"byte sums never overflow",
         {clip("a", 2, std::numeric_limits<std::int64_t>::max()), clip("b", 1, 1)},
         {5, std::numeric_limits<std::int64_t>::max()},
         {"b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(previews(clipboardItemsToPrune(c.items, c.budget)), c.pruned) << c.name;
    }
}

// The clips are timed 0 to 1000, so there is one too many and the oldest, "0", goes. The byte
// limit is 500 * 1024 * 1024.
TEST(ClipboardPruning, TheDefaultBudgetDropsTheOldestOfOneThousandAndOne) {
    QList<ClipItem> items;
    for (int i = 0; i < 1001; ++i) {
        items.append(clip(QString::number(i), i));
    }
    EXPECT_EQ(ClipboardBudget::defaultBudget(), (ClipboardBudget{1000, 524'288'000}));
    EXPECT_EQ(previews(clipboardItemsToPrune(items, ClipboardBudget::defaultBudget())),
              QStringList{"0"});
}

// Counts below one are raised to one; the byte limit stays that of the default budget.
TEST(ClipboardPruning, TheChosenNumberOfClipsBecomesTheItemBudget) {
    EXPECT_EQ(ClipboardBudget::forMaximumItems(200), (ClipboardBudget{200, 524'288'000}));
    EXPECT_EQ(ClipboardBudget::forMaximumItems(0).maximumItems, 1)
        << "a damaged setting must not empty the history";
    EXPECT_EQ(ClipboardBudget::forMaximumItems(-5).maximumItems, 1);
}
