/*
 * Checks which reason, if any, holds back an alert for a meeting. The main test runs a table of
 * contexts and rules through suppressionReason at one fixed time, then tries join windows and
 * times that are not ordinary numbers. The second test pins the vocabulary of reasons and the
 * default rules.
 */
#include "MeetingFixtures.h"

#include "OrvelCore/Suppression.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;
using testsupport::at;
using testsupport::meeting;

TEST(Suppression, FirstReasonInFixedOrder) {
    const Date now = at("2026-03-02T10:00:00");
    const auto event = meeting("m", "2026-03-02T10:01:00", "2026-03-02T11:00:00");
    // The flags stand for screen sharing, focus, locked screen and full screen, in the same order
    // as in the context; the last number is the join window in seconds.
    const SuppressionRules everything{true, true, true, true, 900};
    const SuppressionRules nothing{false, false, false, false, 0};
    struct Case {
        const char* name;
        SuppressionContext context;
        SuppressionRules rules;
        std::optional<SuppressionReason> expected;
    };
    // Where several reasons apply the first wins: screen sharing, locked screen, already joined,
    // focus, full screen. The join window is exclusive: 899 s ago is below 900 and counts, while
    // at exactly 900 s the join has lapsed and focus is reported. Joining has no switch, only the
    // window: with window 0, a join 5 s ahead has an age of -5, which is below 0 and still
    // suppresses, but an age of 1 does not.
    const std::vector<Case> cases = {
        {"all switches off", {true, true, true, true, {}}, nothing, std::nullopt},
        {"camera and lock",
         {true, false, true, false, {}},
         everything,
         SuppressionReason::screenSharing},
        {"lock and recent join",
         {false, false, true, false, {{QStringLiteral("m"), now - 10}}},
         everything,
         SuppressionReason::screenLocked},
        {"joined 899 s ago",
         {false, true, false, false, {{QStringLiteral("m"), now - 899}}},
         everything,
         SuppressionReason::alreadyJoined},
        {"joined 900 s ago",
         {false, true, false, false, {{QStringLiteral("m"), now - 900}}},
         everything,
         SuppressionReason::focus},
        {"joined another meeting",
         {false, false, false, false, {{QStringLiteral("other"), now}}},
         everything,
         std::nullopt},
        {"join in the future, window 0",
         {false, false, false, false, {{QStringLiteral("m"), now + 5}}},
         nothing,
         SuppressionReason::alreadyJoined},
        {"join in the past, window 0",
         {false, false, false, false, {{QStringLiteral("m"), now - 1}}},
         nothing,
         std::nullopt},
        {"focus with default rules",
         {false, true, false, false, {}},
         SuppressionRules::defaultValue(),
         std::nullopt},
        {"full screen only",
         {false, false, false, true, {}},
         {false, false, false, true, 900},
         SuppressionReason::fullScreenApp},
        {"focus before full screen",
         {false, true, false, true, {}},
         everything,
         SuppressionReason::focus},
        {"join time not a number",
         {false,
          false,
          false,
          false,
          {{QStringLiteral("m"), Date(std::numeric_limits<double>::quiet_NaN())}}},
         everything,
         std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(suppressionReason(event, item.context, item.rules, now), item.expected)
            << item.name;
    }
    // A window that is not a number never suppresses; now that is not a number neither.
    SuppressionRules nanWindow = everything;
    nanWindow.recentJoinWindow = std::numeric_limits<double>::quiet_NaN();
    const SuppressionContext joined{false, false, false, false, {{QStringLiteral("m"), now}}};
    // Comparisons with NaN are false, so the age is never found to be below the window.
    EXPECT_EQ(suppressionReason(event, joined, nanWindow, now), std::nullopt);
    EXPECT_EQ(suppressionReason(event, joined, everything,
                                Date(std::numeric_limits<double>::quiet_NaN())),
              std::nullopt);
    SuppressionRules infiniteWindow = everything;
    infiniteWindow.recentJoinWindow = std::numeric_limits<double>::infinity();
    // An age of 1e12 seconds is still below infinity, so with this window a join does not lapse.
    EXPECT_EQ(suppressionReason(event, joined, infiniteWindow, now + 1e12),
              SuppressionReason::alreadyJoined);
}

TEST(Suppression, ReasonsVocabulary) {
    EXPECT_EQ(fromRaw<SuppressionReason>(u"alreadyJoined"), SuppressionReason::alreadyJoined);
    // The raw texts are matched with regard to letter case.
    EXPECT_EQ(fromRaw<SuppressionReason>(u"AlreadyJoined"), std::nullopt);
    // The list of cases starts with the reason that also wins first in suppressionReason.
    EXPECT_EQ(allCases<SuppressionReason>().front(), SuppressionReason::screenSharing);
    EXPECT_EQ(allCases<SuppressionReason>().size(), 5U);
    EXPECT_EQ(userDescription(SuppressionReason::screenLocked), QStringLiteral("Ekran kilitli"));
    EXPECT_EQ(userDescription(SuppressionReason::alreadyJoined),
              QStringLiteral("Bu toplantıya zaten katıldın"));
    const auto rules = SuppressionRules::defaultValue();
    EXPECT_TRUE(rules.suppressesDuringScreenSharing);
    // Focus and full screen are off by default, which is why the table's case of focus with
    // default rules expects no reason.
    EXPECT_FALSE(rules.suppressesDuringFocus);
    EXPECT_TRUE(rules.suppressesWhenScreenLocked);
    EXPECT_FALSE(rules.suppressesDuringFullScreen);
    EXPECT_EQ(rules.recentJoinWindow, 900);
}
