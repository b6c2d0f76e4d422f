/*
 * Pins down the exact text given to metric values: percentages, transfer rates, byte counts and
 * the short glyph strings. Most checks are tables of inputs and expected texts; rates and bytes
 * run in both a Turkish and a US English locale, which differ in their separators. Values that
 * cannot be shown become an em dash. Percentages and rates round halves differently, so the exact
 * halves in the tables matter.
 */
#include "SystemMetrics/MetricFormat.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;

namespace {

// Built from the code point, so the expected text does not depend on how the source file is
// encoded.
const QString dash = QString(QChar(0x2014));
const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
const QLocale english(QLocale::English, QLocale::UnitedStates);

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

} // namespace

TEST(MetricFormat, MissingIsOneEmDash) {
    EXPECT_EQ(MetricFormat::missing(), dash);
    EXPECT_EQ(MetricFormat::missing().size(), 1);
}

// 0.125 is exact in binary, so 12.5 is a true half and goes to 13, and its negative to -13. A
// result that rounds to zero loses its minus sign. Being finite is not enough to be shown: 1e300
// is a dash as well.
TEST(MetricFormat, PercentRoundsHalvesAwayFromZeroAndShowsOddValuesAsMissing) {
    struct Case {
        std::optional<double> value;
        QString expected;
    };
    const Case cases[] = {
        {std::nullopt, dash},
        {0.34, QStringLiteral("34%")},
        {1.42, QStringLiteral("142%")},
        {0.125, QStringLiteral("13%")},
        {0.0, QStringLiteral("0%")},
        {-0.125, QStringLiteral("-13%")},
        {-0.001, QStringLiteral("0%")},
        {12345.678, QStringLiteral("1234568%")},
        {notANumber, dash},
        {infinity, dash},
        {-infinity, dash},
        {1e300, dash},
    };
    for (const Case& c : cases) {
        // The -999 only marks an absent value in the failure message.
        EXPECT_EQ(MetricFormat::percent(c.value), c.expected) << (c.value ? *c.value : -999.0);
    }
}

// The unit is chosen from the raw value, before rounding: 999,999 stays in KB/s and reads 1,000,
// while 1,000,000 becomes 1.0 MB/s. 1,250,000 is 1.25 MB/s, a half that goes to the even 1.2.
TEST(MetricFormat, RateAndBytesFollowTheInterfaceLocale) {
    struct RateCase {
        std::optional<double> value;
        QString turkishText;
        QString englishText;
    };
    const RateCase rates[] = {
        {std::nullopt, dash, dash},
        {142'000, QStringLiteral("142 KB/s"), QStringLiteral("142 KB/s")},
        {400, QStringLiteral("0 KB/s"), QStringLiteral("0 KB/s")},
        // Halves go to the even neighbour.
        {2'500, QStringLiteral("2 KB/s"), QStringLiteral("2 KB/s")},
        {3'500, QStringLiteral("4 KB/s"), QStringLiteral("4 KB/s")},
        {999'999, QStringLiteral("1.000 KB/s"), QStringLiteral("1,000 KB/s")},
        {1'000'000, QStringLiteral("1,0 MB/s"), QStringLiteral("1.0 MB/s")},
        {1'250'000, QStringLiteral("1,2 MB/s"), QStringLiteral("1.2 MB/s")},
        {2'345'678'000, QStringLiteral("2.345,7 MB/s"), QStringLiteral("2,345.7 MB/s")},
        {notANumber, dash, dash},
        {infinity, dash, dash},
        {-500, dash, dash},
    };
    for (const RateCase& c : rates) {
        EXPECT_EQ(MetricFormat::rate(c.value, turkish), c.turkishText);
        EXPECT_EQ(MetricFormat::rate(c.value, english), c.englishText);
    }

    struct BytesCase {
        std::uint64_t value;
        QString turkishText;
        QString englishText;
    };
    // A zero decimal is dropped, so 412 GB has none, unlike a rate of 1.0 MB/s. 49,999,999 bytes
    // are just under 0.05 GB and round down to 0.
    const BytesCase counts[] = {
        {412'000'000'000, QStringLiteral("412 GB"), QStringLiteral("412 GB")},
        {18'400'000'000, QStringLiteral("18,4 GB"), QStringLiteral("18.4 GB")},
        {2'000'000'000'000, QStringLiteral("2.000 GB"), QStringLiteral("2,000 GB")},
        {0, QStringLiteral("0 GB"), QStringLiteral("0 GB")},
        {49'999'999, QStringLiteral("0 GB"), QStringLiteral("0 GB")},
        {std::numeric_limits<std::uint64_t>::max(), QStringLiteral("18.446.744.073,7 GB"),
         QStringLiteral("18,446,744,073.7 GB")},
    };
    for (const BytesCase& c : counts) {
        EXPECT_EQ(MetricFormat::bytes(c.value, turkish), c.turkishText);
        EXPECT_EQ(MetricFormat::bytes(c.value, english), c.englishText);
    }
    // A negative count reads as zero. Converted to unsigned, -5 would come out at over 18 billion
    // GB.
    EXPECT_EQ(MetricFormat::bytes(std::int64_t{-5}, turkish), QStringLiteral("0 GB"));
    EXPECT_EQ(MetricFormat::bytes(std::int64_t{-5}, english), QStringLiteral("0 GB"));
    EXPECT_EQ(MetricFormat::bytes(std::int64_t{18'400'000'000}, turkish),
              QStringLiteral("18,4 GB"));
}

TEST(MetricFormat, GlyphTextGivesOneTextPerCompactMetric) {
    const MetricsSnapshot empty;
    EXPECT_EQ(MetricFormat::glyphText({MetricID::cpu, MetricID::memory}, empty),
              QStringList({dash, dash}));
    // One text for three metrics: the battery without a reading still takes a place with its dash,
    // while network and processes give no text at all.
    EXPECT_EQ(
        MetricFormat::glyphText({MetricID::battery, MetricID::network, MetricID::processes}, empty),
        QStringList({dash}));

    MetricsSnapshot noBattery;
    // Here a battery reading exists but is left at its defaults, and the dash disappears too.
    // Callers therefore cannot match texts to the requested metrics by index alone.
    noBattery.battery = BatteryReading{};
    EXPECT_TRUE(MetricFormat::glyphText({MetricID::battery, MetricID::network, MetricID::processes},
                                        noBattery)
                    .isEmpty());

    MetricsSnapshot full;
    full.cpu = CPUReading{.total = 0.125};
    full.memory = MemoryReading{.used = 3, .total = 4};
    full.disk = DiskReading{.free = 412'000'000'000, .total = 2'000'000'000'000};
    full.battery = BatteryReading{.percentage = 87, .isPresent = true};
    full.network = NetworkReading{.downloadBytesPerSecond = 1e6};
    // The disk shows its used share: (2000 − 412) / 2000 = 0.794, so 79%.
    EXPECT_EQ(MetricFormat::glyphText({MetricID::disk}, full), QStringList({"79%"}));
    // Texts follow the order of the request and a repeated metric is repeated, so the processor
    // appears at both ends.
    EXPECT_EQ(MetricFormat::glyphText(
                  {MetricID::cpu, MetricID::memory, MetricID::battery, MetricID::cpu}, full),
              QStringList({"13%", "75%", "87%", "13%"}));

    // A memory or disk of unknown size reads 0, a processor figure that is not a number is
    // missing rather than a converted garbage integer.
    MetricsSnapshot odd;
    odd.cpu = CPUReading{.total = notANumber};
    odd.memory = MemoryReading{};
    odd.disk = DiskReading{};
    EXPECT_EQ(MetricFormat::glyphText({MetricID::cpu, MetricID::memory, MetricID::disk}, odd),
              QStringList({dash, "0%", "0%"}));
}
