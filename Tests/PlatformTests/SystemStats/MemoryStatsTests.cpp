/*
 * Feeds memory texts to two parsers and compares the results as whole values or field by field.
 * parseMemInfo returns a struct of optionals, so one bad or absent line empties one field and
 * leaves the others usable. parseMemoryStall returns an optional struct whose two averages are
 * optional as well, so "no data" and "one line missing" stay distinct.
 */
#include "PlatformTests/SystemStats/KernelTexts.h"

#include "Platform/SystemStats/MemoryStats.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {
// A 64-bit constant makes the products below 64-bit too: 8056828 * 1024 is 8250191872, which 32
// bits cannot hold.
constexpr std::uint64_t kiB = 1024;
}

TEST(MemInfo, FieldsOfEachKernelGenerationInBytes) {
    const MemInfo old = parseMemInfo(kerneltexts::meminfo310);
    EXPECT_EQ(old.memTotal, 8056828 * kiB);
    EXPECT_EQ(old.memFree, 411476 * kiB);
    EXPECT_EQ(old.memAvailable, std::nullopt) << "came with 3.14";
    EXPECT_EQ(old.zswap, std::nullopt) << "came with 5.19";
    EXPECT_EQ(old.sReclaimable, 339064 * kiB);
    EXPECT_EQ(old.shmem, 308536 * kiB);
    EXPECT_EQ(old.swapTotal, 8269820 * kiB);
    EXPECT_EQ(old.swapFree, 8124924 * kiB);

    const MemInfo recent = parseMemInfo(kerneltexts::meminfo68);
    EXPECT_EQ(recent.memAvailable, 22423132 * kiB);
    EXPECT_EQ(recent.zswap, 65536 * kiB) << "the pool, not Zswapped (what it holds)";
    EXPECT_EQ(recent.cached, 5302208 * kiB) << "not SwapCached";
}

TEST(MemInfo, MalformedLinesLeaveOnlyTheirFieldOut) {
    // 18014398509481984 is 2^54, so times 1024 it gives 2^64, one more than the largest value, and
    // is clamped. The SwapFree number does not fit even before it is multiplied, and gives no
    // value instead.
    const MemInfo info = parseMemInfo("MemTotal: lots kB\n"
                                      "MemFree:        411476 MB\n"
                                      "MemAvailable:\n"
                                      "SwapTotal:       100\n"
                                      "SwapFree:  99999999999999999999 kB\n"
                                      "Zswap:  18014398509481984 kB\n"
                                      "Cached:          3563792 kB");
    EXPECT_EQ(info.memTotal, std::nullopt);
    EXPECT_EQ(info.memFree, std::nullopt) << "an unknown unit";
    EXPECT_EQ(info.memAvailable, std::nullopt);
    EXPECT_EQ(info.swapTotal, 100u) << "no unit: taken as it stands";
    EXPECT_EQ(info.swapFree, std::nullopt) << "beyond 64 bits";
    EXPECT_EQ(info.zswap, std::numeric_limits<std::uint64_t>::max()) << "kB to bytes saturates";
    EXPECT_EQ(info.cached, 3563792 * kiB) << "the last line needs no line feed";
    // Empty input is no error here: it equals a default-built MemInfo.
    EXPECT_EQ(parseMemInfo(""), MemInfo{});
}

TEST(MemoryStall, SomeAndFullTenSecondAverages) {
    // The first member of MemoryStall comes from the "some" line, the second from the "full" line.
    const struct {
        const char* name;
        const char* text;
        std::optional<MemoryStall> expected;
    } cases[] = {
        {"calm", kerneltexts::pressureCalm, MemoryStall{0.0, 0.0}},
        {"busy",
         "some avg10=23.51 avg60=9.10 avg300=2.00 total=123456\n"
         "full avg10=11.02 avg60=4.00 avg300=1.00 total=65432\n",
         MemoryStall{23.51, 11.02}},
        {"without a full line", "some avg10=4.00 avg60=0.00 avg300=0.00 total=9\n",
         MemoryStall{4.0, std::nullopt}},
        {"fields in another order", "full total=1 avg10=2.50\n", MemoryStall{std::nullopt, 2.5}},
        {"empty (switched off at boot)", "", std::nullopt},
        {"garbage", "no stall here\n", std::nullopt},
        {"an unreadable average", "some avg10=x avg60=0.00\n", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(parseMemoryStall(testCase.text), testCase.expected) << testCase.name;
    }
}
