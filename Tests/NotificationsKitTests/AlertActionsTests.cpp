/*
 * Pins the texts of the alert enums in both directions: each value's raw identifier and Turkish
 * title, and the way back from identifier to value, where an unknown text gives no value instead
 * of a fallback.
 */
#include "NotificationsKit/AlertActions.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(AlertActions, RawValuesTitlesAndOrder) {
    const struct {
        AlertAction action;
        const char* raw;
        const char* title;
    } cases[] = {{AlertAction::join, "orvel.action.join", "Katıl"},
                 {AlertAction::snooze5, "orvel.action.snooze5", "5 dk ertele"},
                 {AlertAction::dismiss, "orvel.action.dismiss", "Kapat"}};
    // Fatal, because the loop below indexes the enum's list by the table's positions and a shorter
    // list would be read out of range.
    ASSERT_EQ(allCases<AlertAction>().size(), std::size(cases));
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& testCase = cases[index];
        EXPECT_EQ(allCases<AlertAction>()[index], testCase.action);
        EXPECT_EQ(rawText(testCase.action), QString::fromUtf8(testCase.raw));
        EXPECT_EQ(fromRaw<AlertAction>(QString::fromUtf8(testCase.raw)), testCase.action);
        EXPECT_EQ(title(testCase.action), QString::fromUtf8(testCase.title));
    }
}

TEST(AlertActions, OtherTextsAreNoAction) {
    // Matching is exact: neither the bare "dismiss", nor another letter case, nor
    // "orvel.action.snooze" without its 5 is accepted.
    for (const char* text :
         {"default", "dismiss", "orvel.action.JOIN", "", "orvel.action.snooze"}) {
        EXPECT_EQ(fromRaw<AlertAction>(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

TEST(AlertCategory, HasTheOneMeetingCategory) {
    EXPECT_EQ(rawText(AlertCategory::meeting), QStringLiteral("orvel.category.meeting"));
    EXPECT_EQ(fromRaw<AlertCategory>(QStringLiteral("orvel.category.meeting")),
              AlertCategory::meeting);
    EXPECT_EQ(fromRaw<AlertCategory>(QStringLiteral("orvel.category")), std::nullopt);
}
