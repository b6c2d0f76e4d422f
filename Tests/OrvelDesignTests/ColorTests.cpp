/*
 * Pins the colour arithmetic: hex text to OvRGB and back, OvRGB to OvOklab and back, and mixing
 * two colours in Oklab. Channels are doubles with 0 to 1 as the displayable range, yet values
 * outside it are legal input and reach Oklab unclamped; the way back clips them. Exact comparison
 * is used where a result must be reproduced bit for bit, and a tolerance where powers and roots
 * leave rounding errors.
 */
#include "OrvelDesign/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace orvel;

namespace {
// Written as bytes over 255, so that it can be compared exactly with the parsed D2, 46 and 1C,
// which are 210, 70 and 28.
const OvRGB vermilion{210.0 / 255, 70.0 / 255, 28.0 / 255};
const OvRGB black{0, 0, 0};
const OvRGB white{1, 1, 1};
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(OvRGBHex, ParsesSixDigitsWithOrWithoutOneNumberSign) {
    struct Case {
        const char16_t* text;
        std::optional<OvRGB> expected;
    };
    // One leading number sign is dropped and exactly six characters must remain. A plus or minus
    // may take the first of the six places: "+46a1c" is read as 0x046a1c, giving 04, 6a and 1c.
    // "-00000" is zero and so black, while "-00001" is negative and refused.
    const Case cases[] = {
        {u"#D2461C", vermilion},
        {u"d2461c", vermilion},
        {u"+46a1c", OvRGB{0x04 / 255.0, 0x6a / 255.0, 0x1c / 255.0}},
        {u"-00000", black},
        {u"#000000", black},
        {u"-00001", std::nullopt},
        {u"#fff", std::nullopt},
        {u"#", std::nullopt},
        {u"", std::nullopt},
        {u"##d2461c", std::nullopt},
        {u" d2461c", std::nullopt},
        {u"#d2461c0", std::nullopt},
        {u"0xd246", std::nullopt},
        {u"d2461g", std::nullopt},
        {u"+-2461", std::nullopt},
        {u"d2461c\u0301", std::nullopt}, // six characters, but the last carries a combining mark
        {u"\uff10\uff10\uff10\uff10\uff10\uff10", std::nullopt}, // full-width digits
    };
    for (const Case& item : cases) {
        const QString text = QString::fromUtf16(item.text);
        EXPECT_EQ(OvRGB::fromHex(text), item.expected) << text.toStdString();
    }
}

TEST(OvRGBHex, FormatsLowerCaseRoundingHalvesAway) {
    // 0.5 × 255 = 127.5 rounds up to 128, which is 80 in hex.
    EXPECT_EQ((OvRGB{1, 0.5, 0}.hex()), QStringLiteral("#ff8000"));
    EXPECT_EQ(vermilion.hex(), QStringLiteral("#d2461c"));
    // Above 1 the channel is not clamped: 1.2 × 255 = 306 = 0x132.
    EXPECT_EQ((OvRGB{1.2, 0, 0}.hex()), QStringLiteral("#1320000"));
    // Channels the system never formats still give a well-formed text.
    EXPECT_EQ((OvRGB{-0.5, notANumber, std::numeric_limits<double>::infinity()}).hex(),
              QStringLiteral("#0000ff"));
}

// Moves one channel at a time through 52 values, 0 to 255 in steps of 5, while the other two keep
// their starting bytes. A mix-up between channels therefore shows as well as a rounding error.
TEST(OvRGBHex, EveryByteTripleSurvivesTextToColourToText) {
    for (int value = 0; value < 256; value += 5) {
        for (int channel = 0; channel < 3; ++channel) {
            int bytes[3] = {17, 128, 254};
            bytes[channel] = value;
            // The width of two with a zero as fill writes 5 as "05"; without it the text would be
            // too short to parse. Digits above 9 come out in lower case, as hex() writes them.
            const QString text = QStringLiteral("#%1%2%3")
                                     .arg(bytes[0], 2, 16, QLatin1Char('0'))
                                     .arg(bytes[1], 2, 16, QLatin1Char('0'))
                                     .arg(bytes[2], 2, 16, QLatin1Char('0'));
            const auto colour = OvRGB::fromHex(text);
            ASSERT_TRUE(colour.has_value());
            EXPECT_EQ(colour->hex(), text);
        }
    }
}

TEST(OvRGB, ColorCarriesTheChannelsAtFullOpacity) {
    const QColor colour = vermilion.color();
    EXPECT_EQ(colour.red(), 210);
    EXPECT_EQ(colour.green(), 70);
    EXPECT_EQ(colour.blue(), 28);
    EXPECT_EQ(colour.alpha(), 255);
    EXPECT_EQ(colour.spec(), QColor::Rgb);
}

TEST(OvRGB, EqualValuesHashAlike) {
    EXPECT_EQ(qHash(OvRGB{0.1, 0.2, 0.3}), qHash(OvRGB{0.1, 0.2, 0.3}));
    EXPECT_NE(qHash(OvRGB{0.1, 0.2, 0.3}), qHash(OvRGB{0.3, 0.2, 0.1}));
    // 0.0 and -0.0 compare equal, so they must hash alike, or a lookup in a QHash could miss an
    // equal key.
    EXPECT_EQ(qHash(OvRGB{0.0, 0, 0}), qHash(OvRGB{-0.0, 0, 0}));
}

TEST(Oklab, WhiteAndBlackLandOnTheAxis) {
    const OvOklab whiteLab = rgbToOklab(white);
    EXPECT_NEAR(whiteLab.lightness, 1, 1e-7);
    EXPECT_NEAR(whiteLab.a, 0, 1e-7);
    EXPECT_NEAR(whiteLab.b, 0, 1e-7);
    // Black can be compared exactly because zero stays zero through the matrices and the cube
    // root. White picks up rounding errors and needs the tolerance above.
    EXPECT_EQ(rgbToOklab(black), (OvOklab{0, 0, 0}));
}

TEST(Oklab, KnownColoursMatchThePublishedTransform) {
    // Reference values of the published transform for the sRGB primaries.
    const OvOklab red = rgbToOklab(OvRGB{1, 0, 0});
    EXPECT_NEAR(red.lightness, 0.627955, 1e-5);
    EXPECT_NEAR(red.a, 0.224863, 1e-5);
    EXPECT_NEAR(red.b, 0.125846, 1e-5);
    const OvOklab blue = rgbToOklab(OvRGB{0, 0, 1});
    EXPECT_NEAR(blue.lightness, 0.452014, 1e-5);
    EXPECT_NEAR(blue.a, -0.032457, 1e-5);
    EXPECT_NEAR(blue.b, -0.311528, 1e-5);
}

TEST(Oklab, InputsOutsideTheRangeAreNotClampedOnTheWayIn) {
    // A channel above 1 takes the power branch, a negative one the linear branch (odd cube root).
    EXPECT_GT(rgbToOklab(OvRGB{1.2, 1.2, 1.2}).lightness, 1.0);
    // A plain power with a negative base and a fractional exponent gives NaN, and NaN < 0 is
    // false, so this also fails if the cube root does not keep the sign.
    EXPECT_LT(rgbToOklab(OvRGB{-0.2, -0.2, -0.2}).lightness, 0.0);
}

TEST(Oklab, ConversionBackClipsToTheGamut) {
    const OvRGB top = oklabToRGB(OvOklab{1.2, 0, 0});
    // Spelled as the sRGB encoding computes it for a linear value of 1. In doubles the difference
    // need not be exactly 1, and the comparison below is exact.
    const double encodedOne = 1.055 - 0.055;
    EXPECT_EQ(top, (OvRGB{encodedOne, encodedOne, encodedOne}));
    EXPECT_EQ((oklabToRGB(OvOklab{-0.4, 0.0, 0.0})), black);
    // NaN has to end up as a real colour, here black, instead of spreading into the channels.
    EXPECT_EQ((oklabToRGB(OvOklab{notANumber, 0.0, 0.0})), black);
    // Far too colourful for sRGB. Just the range is checked, as clipping decides the exact
    // channels.
    const OvRGB vivid = oklabToRGB(OvOklab{0.7, 0.4, 0.4});
    for (double channel : {vivid.red, vivid.green, vivid.blue}) {
        EXPECT_GE(channel, 0.0);
        EXPECT_LE(channel, 1.0);
    }
}

// Covers 11 × 11 × 11 = 1331 colours, including the corners of the gamut, where a small error may
// already cross into clipping.
TEST(Oklab, RoundTripsInsideTheGamutWithin1e9) {
    for (int r = 0; r <= 10; ++r) {
        for (int g = 0; g <= 10; ++g) {
            for (int b = 0; b <= 10; ++b) {
                const OvRGB input{r / 10.0, g / 10.0, b / 10.0};
                const OvRGB output = oklabToRGB(rgbToOklab(input));
                EXPECT_NEAR(output.red, input.red, 1e-9);
                EXPECT_NEAR(output.green, input.green, 1e-9);
                EXPECT_NEAR(output.blue, input.blue, 1e-9);
            }
        }
    }
}

TEST(OklabMix, BlendsEvenlyInLightnessNotInSRGB) {
    // Black has lightness 0 and white 1, so the middle is 0.5. Cubed, that is 0.125 in linear
    // light, which sRGB encodes as about 0.3886; averaging the sRGB channels would give 0.5 and
    // #808080.
    const OvRGB grey = oklabMix(black, white, 0.5);
    EXPECT_NEAR(grey.red, 0.3886, 1e-4);
    EXPECT_NEAR(grey.green, 0.3886, 1e-4);
    EXPECT_NEAR(grey.blue, 0.3886, 1e-4);
    EXPECT_EQ(grey.hex(), QStringLiteral("#636363")); // 99 of 255
}

TEST(OklabMix, EndsReturnTheInputsUnchanged) {
    const OvRGB outside{1.5, -0.25, 2};
    struct Case {
        double fraction;
        OvRGB expected;
    };
    // The fraction is the share of the first colour: 1 and above give the first, 0 and below the
    // second, and NaN the second too. The first colour lies outside the gamut on purpose, since a
    // trip through Oklab would clip it and reveal that the ends were converted.
    const Case cases[] = {
        {1.0, outside}, {1.5, outside}, {0.0, white}, {-0.5, white}, {notANumber, white},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(oklabMix(outside, white, item.fraction), item.expected) << item.fraction;
    }
}

TEST(Oklab, InverseMatricesAgreeWithThePublishedInverseToSevenDecimals) {
    const double publishedLab[3][3] = {{1, 0.3963377774, 0.2158037573},
                                       {1, -0.1055613458, -0.0638541728},
                                       {1, -0.0894841775, -1.2914855480}};
    const double publishedLms[3][3] = {{4.0767416621, -3.3077115913, 0.2309699292},
                                       {-1.2684380046, 2.6097574011, -0.3413193965},
                                       {-0.0041960863, -0.7034186147, 1.7076147010}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The tolerance lets the matrices in use differ from the ten-decimal published ones in
            // their last digits, while a wrong sign or a swapped entry still fails.
            EXPECT_NEAR(oklabInverseLabMatrix()[row][column], publishedLab[row][column], 1e-7);
            EXPECT_NEAR(oklabInverseLmsMatrix()[row][column], publishedLms[row][column], 1e-7);
        }
    }
}
