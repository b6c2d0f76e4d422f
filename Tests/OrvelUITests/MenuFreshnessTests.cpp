/*
 * Checks how menuFreshness() turns a freshness level, the last refresh time, an optional error and
 * the current time into a text with an attention flag. An error is considered first, then a
 * calendar that was never read, and only then the freshness level. Several rows of the table fit
 * more than one rule, so a changed order shows up as a wrong text.
 */
#include "OrvelUI/MenuPanelView.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(MenuFreshness, TheFirstApplicableRuleDecides) {
    const Date now(800'000'000);
    const std::optional<Date> aMinuteAgo = now - 60;
    struct Case {
        const char* name;
        // Given directly, not derived from lastRefresh, so a row can combine fresh with no refresh
        // at all.
        DataFreshness freshness;
        std::optional<Date> lastRefresh;
        std::optional<CalendarProviderError> error;
        MenuFreshness expected;
    };
    const Case cases[] = {
        {"not authorized wins over a recent refresh",
         DataFreshness::fresh,
         aMinuteAgo,
         CalendarProviderError::notAuthorized(),
         {QStringLiteral("Takvim erişimi verilmedi"), true}},
        {"unavailable",
         DataFreshness::aging,
         aMinuteAgo,
         CalendarProviderError::unavailable(),
         {QStringLiteral("Takvim geçici olarak erişilemiyor"), true}},
        {"provider message as it is",
         DataFreshness::fresh,
         std::nullopt,
         CalendarProviderError::provider(QStringLiteral("calendar.ics okunamadı")),
         {QStringLiteral("calendar.ics okunamadı"), true}},
        {"never read",
         DataFreshness::fresh,
         std::nullopt,
         std::nullopt,
         {QStringLiteral("Takvim henüz okunmadı"), true}},
        {"fresh",
         DataFreshness::fresh,
         aMinuteAgo,
         std::nullopt,
         {QStringLiteral("Güncel"), false}},
        {"aging shows the age",
         DataFreshness::aging,
         now - 600,
         std::nullopt,
         {QStringLiteral("10dk önce"), false}},
        {"an age of 301 s counts 6 minutes",
         DataFreshness::aging,
         now - 301,
         std::nullopt,
         {QStringLiteral("6dk önce"), false}},
        {"stale needs attention",
         DataFreshness::stale,
         now - 7200,
         std::nullopt,
         {QStringLiteral("2sa önce"), true}},
        {"a day and more",
         DataFreshness::stale,
         now - 90000,
         std::nullopt,
         {QStringLiteral("1g 1sa önce"), true}},
    };
    // Ages are rounded up to whole minutes: 301 s is just over 5 minutes and gives 6, while 600 s
    // gives exactly 10. Longer ages use larger units: 90000 s is 25 hours, shown as 1 day and 1
    // hour.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(menuFreshness(testCase.freshness, testCase.lastRefresh, testCase.error, now),
                  testCase.expected);
    }
}
