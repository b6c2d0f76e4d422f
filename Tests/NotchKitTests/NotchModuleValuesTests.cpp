/*
 * Checks the ordering of notch priorities and the choice of glyphs for one side of the notch that
 * rests on it. The first two tests fix the raw values and make sure named and ordinary comparisons
 * agree with them. A table of cases then runs through visibleGlyphs, and only the ids that come
 * back are compared, in order. Together the cases fix the ranking: candidates wanting attention
 * first, then higher priority, then lower order, then the place in the given list.
 */
#include "NotchKit/NotchModuleValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace orvel;

namespace {

using Side = NotchGlyph::Side;

GlyphCandidate glyph(const char* id, NotchPriority priority, Side side, bool attention, int order) {
    return {QString::fromLatin1(id), priority, side, attention, order};
}

// Keeps the sequence of the glyphs, so comparing the result checks the ranking as well as the
// choice.
QStringList ids(const QList<GlyphCandidate>& glyphs) {
    QStringList result;
    for (const GlyphCandidate& candidate : glyphs) {
        result.append(candidate.id);
    }
    return result;
}

TEST(NotchPriorityValues, RawValuesAndOrder) {
    EXPECT_EQ(fromRaw<NotchPriority>(600), NotchPriority::system);
    EXPECT_EQ(fromRaw<NotchPriority>(800), NotchPriority::userInitiated);
    EXPECT_EQ(fromRaw<NotchPriority>(400), NotchPriority::ambient);
    // 500 lies between ambient (400) and system (600): a raw value without an enumerator gives no
    // priority, not the nearest one.
    EXPECT_EQ(fromRaw<NotchPriority>(500), std::nullopt);
    EXPECT_TRUE(comparePriority(NotchPriority::system, NotchPriority::userInitiated) < 0);
    EXPECT_TRUE(comparePriority(NotchPriority::system, NotchPriority::ambient) > 0);
    EXPECT_TRUE(comparePriority(NotchPriority::ambient, NotchPriority::ambient) == 0);
}

// The enumerators are declared highest first, so the language's own order would be reversed;
// every ordinary comparison, std::max and a plain sort must follow the raw values instead.
TEST(NotchPriorityValues, OrdinaryComparisonsFollowTheRawValues) {
    constexpr NotchPriority user = NotchPriority::userInitiated;
    constexpr NotchPriority sys = NotchPriority::system;
    constexpr NotchPriority ambient = NotchPriority::ambient;
    EXPECT_TRUE(ambient < sys);
    EXPECT_TRUE(sys < user);
    EXPECT_TRUE(user > ambient);
    EXPECT_TRUE(sys <= sys);
    EXPECT_TRUE(sys >= ambient);
    EXPECT_FALSE(user < sys);
    EXPECT_TRUE((ambient <=> user) < 0);
    EXPECT_EQ(std::max(ambient, user), user);
    EXPECT_EQ(std::max({sys, ambient, user}), user);
    EXPECT_EQ(std::min(sys, ambient), ambient);
    // Starts as 800, 400, 600, neither ascending nor descending, so the sort has to move elements
    // to reach 400, 600, 800.
    std::vector<NotchPriority> sorted{user, ambient, sys};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<NotchPriority>{ambient, sys, user}));
}

// The name becomes part of the test's name, so it must be unique in the table and hold nothing but
// letters, digits and underscores.
struct SelectionCase {
    const char* name;
    QList<GlyphCandidate> candidates;
    Side side;
    int limit;
    QStringList expected;
};

class VisibleGlyphsTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(VisibleGlyphsTest, ChoosesBestFirst) {
    const SelectionCase& c = GetParam();
    EXPECT_EQ(ids(visibleGlyphs(c.candidates, c.side, c.limit)), c.expected);
}

// The lowest priority on the leading side is the one that wants attention, so ranking by priority
// alone would give a different first glyph. The trailing candidate must not use up a place on the
// leading side.
const QList<GlyphCandidate> mixed{
    glyph("user", NotchPriority::userInitiated, Side::leading, false, 0),
    glyph("ambient-loud", NotchPriority::ambient, Side::leading, true, 1),
    glyph("system", NotchPriority::system, Side::leading, false, 2),
    glyph("other-side", NotchPriority::userInitiated, Side::trailing, true, 3),
};

// A worked case: a, b and c all want attention, so priority decides next and puts b and c (600)
// before a (400); between those two, order 2 comes before order 5, giving c, b, a. Limits of zero
// and below both give an empty list.
INSTANTIATE_TEST_SUITE_P(
    Cases, VisibleGlyphsTest,
    ::testing::Values(
        SelectionCase{"ZeroLimit", mixed, Side::leading, 0, {}},
        SelectionCase{"NegativeLimit", mixed, Side::leading, -1, {}},
        SelectionCase{"NoneOnTheSide", {mixed.at(0)}, Side::trailing, 2, {}},
        SelectionCase{"OtherSideNeverShows", mixed, Side::trailing, 5, {"other-side"}},
        // Attention beats priority; the third best is dropped at limit 2.
        SelectionCase{
            "AttentionFirstThenPriority", mixed, Side::leading, 2, {"ambient-loud", "user"}},
        SelectionCase{"AllWhenFewerThanTheLimit",
                      mixed,
                      Side::leading,
                      9,
                      {"ambient-loud", "user", "system"}},
        SelectionCase{"BothWantAttentionByPriorityThenOrder",
                      {glyph("a", NotchPriority::ambient, Side::leading, true, 0),
                       glyph("b", NotchPriority::system, Side::leading, true, 5),
                       glyph("c", NotchPriority::system, Side::leading, true, 2)},
                      Side::leading,
                      3,
                      {"c", "b", "a"}},
        SelectionCase{"EqualPriorityInRegistrationOrder",
                      {glyph("late", NotchPriority::system, Side::trailing, false, 7),
                       glyph("early", NotchPriority::system, Side::trailing, false, 1)},
                      Side::trailing,
                      2,
                      {"early", "late"}},
        SelectionCase{"TiesKeepTheGivenOrder",
                      {glyph("first", NotchPriority::system, Side::trailing, false, 1),
                       glyph("second", NotchPriority::system, Side::trailing, false, 1)},
                      Side::trailing,
                      2,
                      {"first", "second"}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

} // namespace
