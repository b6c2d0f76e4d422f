// Timestamps, colours and zone names as the cloud services write them.

#include "CalendarProviders/ProviderFormats.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Pins down how provider text becomes dates, colours and zones, and how dates are written back.
// Timestamps take two steps: parsing only splits the text into fields and an optional offset,
// without checking ranges, and resolving then turns those fields into an instant with the help of
// a fallback zone. The tables compare against instants built in UTC by this helper, so the
// machine's own time zone plays no part.
Date utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return Date::fromQDateTime(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()));
}

// A fixed offset without daylight saving, which makes the expected UTC times simple subtraction.
const QTimeZone threeHoursEast(3 * 3600);

TEST(ParseTimestamp, AcceptedShapes) {
    struct Case {
        const char* text;
        // The last field is the offset in seconds. No value means none was written, which differs
        // from 0, written as Z or -00:00.
        ParsedTimestamp expected;
    };
    // Fractions of a second are dropped, even a dot with no digits behind it. An offset may be
    // hours alone, hours with a trailing colon, or hours and minutes with or without the colon:
    // +0530 gives 5 * 3600 + 30 * 60 = 19800. Month 13, hour 24 and offset +99:00 pass because
    // only the shape is checked at this stage.
    const Case cases[] = {
        {"2026-03-09", {2026, 3, 9, 0, 0, 0, std::nullopt}},
        {"2026-03-09T14:05", {2026, 3, 9, 14, 5, 0, std::nullopt}},
        {"2026-03-09 14:05", {2026, 3, 9, 14, 5, 0, std::nullopt}},
        {"2026-03-09T14:05:07", {2026, 3, 9, 14, 5, 7, std::nullopt}},
        {"2026-03-09T14:05:07.1234567", {2026, 3, 9, 14, 5, 7, std::nullopt}},
        {"2026-03-09T14:05:07.Z", {2026, 3, 9, 14, 5, 7, 0}},
        {"2026-03-09T14:05:07z", {2026, 3, 9, 14, 5, 7, 0}},
        {"2026-03-09T14:05Z", {2026, 3, 9, 14, 5, 0, 0}},
        {"2026-03-09T14:05+02:00", {2026, 3, 9, 14, 5, 0, 7200}},
        {"2026-03-09T14:05:07.5+0530", {2026, 3, 9, 14, 5, 7, 19800}},
        {"2026-03-09T14:05:07+05:30", {2026, 3, 9, 14, 5, 7, 19800}},
        {"2026-03-09T14:05:07+05", {2026, 3, 9, 14, 5, 7, 18000}},
        {"2026-03-09T14:05:07+05:", {2026, 3, 9, 14, 5, 7, 18000}},
        {"2026-03-09T14:05:07-08:00", {2026, 3, 9, 14, 5, 7, -28800}},
        {"2026-03-09T14:05:07-00:00", {2026, 3, 9, 14, 5, 7, 0}},
        {"2026-03-09T14:05:07+99:00", {2026, 3, 9, 14, 5, 7, 99 * 3600}},
        {"2026-13-09T24:05", {2026, 13, 9, 24, 5, 0, std::nullopt}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseTimestamp(QString::fromLatin1(text)), expected) << text;
    }
}

TEST(ParseTimestamp, RefusedShapes) {
    // The whole text must match, so surrounding spaces and trailing characters are refused. Offset
    // digits come in pairs: +05: is accepted above, but +05:3 and +053 are not.
    const char* cases[] = {
        "",
        "2026-03-0",
        "2026-03-09Z",        // the separator must follow the date
        "2026-03-09t14:05",   // lower-case separator
        "2026-03-09T14",      // stops after the hour
        "2026-03-09T14:05:",  // stops after the colon
        "2026-03-09T14:05:0", // one digit of seconds
        "2026-03-09T14:05:07+05:3",
        "2026-03-09T14:05:07+053",
        "2026-03-09T14:05:07+05:30:00",
        "2026-03-09T14:05:07+5",
        "2026-03-09T14:05:07Z ",
        " 2026-03-09T14:05:07Z",
        "2026-03-09T14:05:07 Z",
        "2026/03/09",
        "2026-03-09T14:05:07UTC",
    };
    for (const char* text : cases) {
        EXPECT_EQ(parseTimestamp(QString::fromLatin1(text)), std::nullopt) << text;
    }
}

TEST(ResolveDate, ZonesAndOffsets) {
    struct Case {
        const char* text;
        // Used when the text has no offset, or one too large to form a fixed zone.
        QTimeZone fallback;
        Date expected;
    };
    const QTimeZone istanbul("Europe/Istanbul");
    const QTimeZone newYork("America/New_York");
    // Subtracting the offset gives UTC: 10:00 at +05:30 is 04:30, and 10:00 at -18:00 is 04:00 the
    // next day. New York is four hours behind UTC in July and five in January, so 09:00 becomes
    // 13:00 or 14:00. Day 0 of March is the last day of February, the 28th in 2026.
    const Case cases[] = {
        // A date alone is midnight in the fallback zone.
        {"2026-03-09", threeHoursEast, utc(2026, 3, 8, 21)},
        {"2026-03-09T10:00:00.9999999", threeHoursEast, utc(2026, 3, 9, 7)},
        // A written offset wins over the fallback.
        {"2026-03-09T10:00:00+05:30", newYork, utc(2026, 3, 9, 4, 30)},
        {"2026-03-09T10:00:00Z", istanbul, utc(2026, 3, 9, 10)},
        {"2026-03-09T10:00:00-18:00", istanbul, utc(2026, 3, 10, 4)},
        // Beyond 18 hours there is no fixed zone: the fallback places the wall-clock time.
        {"2026-03-09T10:00:00+18:01", istanbul, utc(2026, 3, 9, 7)},
        {"2026-03-09T10:00:00+99", threeHoursEast, utc(2026, 3, 9, 7)},
        // Named zones follow their daylight-saving rules.
        {"2026-07-01T09:00:00", newYork, utc(2026, 7, 1, 13)},
        {"2026-01-01T09:00:00", newYork, utc(2026, 1, 1, 14)},
        // Out-of-range fields carry over.
        {"2026-13-01T00:00:00Z", newYork, utc(2027, 1, 1)},
        {"2026-03-09T24:00:00Z", newYork, utc(2026, 3, 10)},
        {"2026-03-00", QTimeZone::utc(), utc(2026, 2, 28)},
    };
    for (const auto& [text, fallback, expected] : cases) {
        const auto parsed = parseTimestamp(QString::fromLatin1(text));
        // Stops the test before an empty result would be dereferenced below.
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(resolveDate(*parsed, fallback), expected)
            << text << " gave "
            << resolveDate(*parsed, fallback)->toQDateTime().toString(Qt::ISODate).toStdString();
    }
}

TEST(ResolveDate, ATimeInTheSpringGapMovesToTheEndOfTheGap) {
    const auto parsed = parseTimestamp(QStringLiteral("2026-03-08T02:30:00"));
    ASSERT_TRUE(parsed);
    // On this day New York clocks jump from 02:00 to 03:00, at 07:00 UTC, so 02:30 never occurs.
    // The result is that very jump, not 07:30 UTC, which keeping the half hour would give.
    EXPECT_EQ(resolveDate(*parsed, QTimeZone("America/New_York")), utc(2026, 3, 8, 7));
}

TEST(Rfc3339UTC, WholeSecondsInUTC) {
    EXPECT_EQ(rfc3339UTC(utc(2026, 3, 9, 14, 5, 7)), "2026-03-09T14:05:07Z");
    // Fractions are cut towards the earlier second, never rounded: 0.999 after :07 is still :07,
    // while a millisecond before it is already :06.
    EXPECT_EQ(rfc3339UTC(utc(2026, 3, 9, 14, 5, 7) + 0.999), "2026-03-09T14:05:07Z");
    EXPECT_EQ(rfc3339UTC(utc(2026, 3, 9, 14, 5, 7) - 0.001), "2026-03-09T14:05:06Z");
    // The year is padded to four digits, as RFC 3339 requires.
    EXPECT_EQ(rfc3339UTC(utc(999, 1, 2, 3, 4, 5)), "0999-01-02T03:04:05Z");
    EXPECT_EQ(rfc3339UTC(Date::fromUnix(0)), "1970-01-01T00:00:00Z");
}

TEST(ParseHexColor, SixDigitFormsOnly) {
    struct Case {
        std::optional<QString> text;
        std::optional<QList<double>> expected;
    };
    // Each pair of hex digits is divided by 255 and alpha is fixed at 1, so 0b8043 gives 11, 128
    // and 67 over 255. Spaces and tabs around the text are removed but a newline is not, and at
    // most one leading # is allowed. Three-digit and eight-digit forms are refused, as are digits
    // outside ASCII.
    const Case cases[] = {
        {"#FFFFFF", QList<double>{1, 1, 1, 1}},
        {"ffffff", QList<double>{1, 1, 1, 1}},
        {" \t#0b8043  ", QList<double>{11 / 255.0, 128 / 255.0, 67 / 255.0, 1}},
        {"00ff00", QList<double>{0, 1, 0, 1}},
        {"#aBcDeF", QList<double>{0xab / 255.0, 0xcd / 255.0, 0xef / 255.0, 1}},
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"##123456", std::nullopt},
        {"#FFF", std::nullopt},
        {"#FFFFFFFF", std::nullopt},
        {"#0b8043\n", std::nullopt},
        {"0x0b8043", std::nullopt},
        {"#0b 043", std::nullopt},
        {"#0b804g", std::nullopt},
        {QString::fromUtf8("#0b804\u0663"), std::nullopt}, // an Arabic-Indic digit
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parseHexColor(text), expected) << text.value_or("<none>").toStdString();
    }
}

TEST(TimeZoneNamed, KnownNamesOnly) {
    EXPECT_EQ(timeZoneNamed(QStringLiteral("Europe/Istanbul")), QTimeZone("Europe/Istanbul"));
    // An unknown name gives no value, so callers need not test for an invalid QTimeZone.
    EXPECT_EQ(timeZoneNamed(QStringLiteral("Mars/Olympus_Mons")), std::nullopt);
    EXPECT_EQ(timeZoneNamed(QString()), std::nullopt);
    EXPECT_EQ(timeZoneNamed(std::nullopt), std::nullopt);
}

} // namespace
