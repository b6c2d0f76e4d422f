/*
 * Checks the conversions between Date and Unix time or QDateTime, and the numeric helpers that
 * turn doubles into integers. The inputs lean on values a plain cast or comparison handles badly:
 * NaN, infinities, huge magnitudes, negative zero and exact halves.
 */
#include "OrvelBase/Date.h"
#include "OrvelBase/Numeric.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;

TEST(Date, ConvertsBetweenReferenceUnixAndQDateTime) {
    const Date reference(0);
    // From 1970 to 2001 there are 31 years with 8 leap days, so 11323 days of 86400 s.
    EXPECT_DOUBLE_EQ(reference.unixTime(), 978307200.0);
    EXPECT_EQ(reference.toQDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));

    const QDateTime noon(QDate(2026, 12, 12), QTime(12, 0, 59, 200), Qt::UTC);
    const Date date = Date::fromQDateTime(noon);
    EXPECT_EQ(date.toQDateTime(), noon);
    EXPECT_DOUBLE_EQ(Date::fromUnix(date.unixTime()).secondsSinceReference,
                     date.secondsSinceReference);
}

TEST(Date, OddValuesNeverCrash) {
    // 1e300 is finite, but as milliseconds it is far outside the 64-bit count a QDateTime can
    // hold.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e300, -1e300};
    for (double value : values) {
        const Date date(value);
        EXPECT_FALSE(date.toQDateTime().isValid()) << value;
        (void)qHash(date);
    }
    // The two zeros compare equal as doubles yet differ in the sign bit, so hashing raw bits would
    // separate them.
    EXPECT_EQ(qHash(Date(0.0)), qHash(Date(-0.0)));
    EXPECT_TRUE(std::isnan(Date::fromQDateTime(QDateTime()).secondsSinceReference));
}

TEST(Numeric, SaturatingConversionsTable) {
    struct Case {
        double input;
        std::int64_t expected64;
        std::int32_t expected32;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 9223372036854775808.0 is 2^63, one past INT64_MAX. INT64_MAX itself rounds to it as a
    // double, so a bound tested with > alone would miss it.
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {inf, INT64_MAX, INT32_MAX},
        {-inf, INT64_MIN, INT32_MIN},
        {1e300, INT64_MAX, INT32_MAX},
        {-1e300, INT64_MIN, INT32_MIN},
        {9223372036854775808.0, INT64_MAX, INT32_MAX},
        {-2.9, -2, -2},
        {2.9, 2, 2},
        {3e9, 3000000000, INT32_MAX},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(saturatingInt64(item.input), item.expected64) << item.input;
        EXPECT_EQ(saturatingInt32(item.input), item.expected32) << item.input;
    }
}

TEST(Numeric, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(roundHalfAwayFromZero(2.5), 3);
    // Adding 0.5 and taking the floor would give -2 here.
    EXPECT_EQ(roundHalfAwayFromZero(-2.5), -3);
    EXPECT_EQ(roundHalfAwayFromZero(59.5), 60);
    EXPECT_EQ(roundHalfAwayFromZero(0.49), 0);
}
