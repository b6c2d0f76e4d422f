/*
 * Pins palette steps to their literal colours and checks the accent derived from them. A step
 * exists as raw channels and as a QColor, and the tests hold the two forms to each other. The
 * accent tests start from the default accent or an explicit base, then check the blends, the dim
 * form, equality and hash, which all follow from that base.
 */
#include "OrvelDesign/Palette.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(Palette, RawStepsCarryTheirLiterals) {
    EXPECT_EQ(Ov::Ink::raw500(), (OvRGB{107.0 / 255, 101.0 / 255, 91.0 / 255}));
    EXPECT_EQ(Ov::Paper::raw000(), (OvRGB{1, 1, 1}));
    struct Case {
        const OvRGB& raw;
        const char* hex;
    };
    const Case cases[] = {
        {Ov::Ink::raw900(), "#16140f"},       {Ov::Ink::raw050(), "#efeae0"},
        {Ov::Paper::raw300(), "#ebe6db"},     {Ov::Vermilion::raw700(), "#8f2a10"},
        {Ov::Vermilion::raw100(), "#f8e4db"}, {Ov::Moss::raw600(), "#2f6b4f"},
        {Ov::Amber::raw100(), "#f4e9cf"},     {Ov::Crimson::raw600(), "#a81e2a"},
        {Ov::Cobalt::raw600(), "#2c53a8"},    {OvOn::rawGreen(), "#8fd0ac"},
        {OvOn::rawAmber(), "#e3bd63"},        {OvOn::rawCobalt(), "#8fa8e0"},
        {OvOn::rawCrimson(), "#f6b3b8"},
    };
    for (const Case& item : cases) {
        // The text form is lower case with two digits a channel: "#16140f" means 22, 20 and 15 out
        // of 255.
        EXPECT_EQ(item.raw.hex(), QString::fromLatin1(item.hex));
    }
}

TEST(Palette, ColourFormCarriesTheRawChannelsWhicheverIsReadFirst) {
    // Ink 700 is read in its colour form before its raw form anywhere in this suite.
    const QColor colour = Ov::Ink::c700();
    const OvRGB& raw = Ov::Ink::raw700();
    EXPECT_EQ(colour, raw.color());
    EXPECT_EQ(colour.alpha(), 255);
    EXPECT_EQ(&Ov::Ink::c700(), &Ov::Ink::c700()); // produced once, then shared
    EXPECT_EQ(OvOn::green(), OvOn::rawGreen().color());
}

TEST(Accent, DefaultIsVermilion500) {
    EXPECT_EQ(OvAccent::defaultAccent().base, Ov::Vermilion::raw500());
    EXPECT_EQ(OvAccent::defaultAccent().color(), Ov::Vermilion::c500());
}

TEST(Accent, StrongAndSoftBlendInOklab) {
    const OvAccent accent = OvAccent::defaultAccent();
    const OvRGB strong = accent.strongRGB();
    // The channels and the hex text agree by rounding: 0.6775 * 255 = 172.8 gives 173, which is
    // "ad".
    EXPECT_NEAR(strong.red, 0.6775, 1e-4);
    EXPECT_NEAR(strong.green, 0.2444, 1e-4);
    EXPECT_NEAR(strong.blue, 0.1137, 1e-4);
    EXPECT_EQ(strong.hex(), QStringLiteral("#ad3e1d"));
    const OvRGB soft = accent.softRGB();
    EXPECT_NEAR(soft.red, 0.9365, 1e-4);
    EXPECT_NEAR(soft.green, 0.6678, 1e-4);
    EXPECT_NEAR(soft.blue, 0.5835, 1e-4);
    EXPECT_EQ(soft.hex(), QStringLiteral("#efaa95"));
    EXPECT_EQ(accent.strong(), strong.color());
    EXPECT_EQ(accent.soft(), soft.color());
}

TEST(Accent, BlendingWithItsOwnTargetGivesTheTarget) {
    // Ink 900 is what the strong blend moves towards, and Paper 100 is the soft one's target. With
    // base and target equal the share has no effect, so this checks only that the trip through
    // Oklab and back loses nothing.
    const OvRGB strong = OvAccent(Ov::Ink::raw900()).strongRGB();
    EXPECT_NEAR(strong.red, Ov::Ink::raw900().red, 1e-9);
    EXPECT_NEAR(strong.green, Ov::Ink::raw900().green, 1e-9);
    EXPECT_NEAR(strong.blue, Ov::Ink::raw900().blue, 1e-9);
    const OvRGB soft = OvAccent(Ov::Paper::raw100()).softRGB();
    EXPECT_NEAR(soft.red, Ov::Paper::raw100().red, 1e-9);
    EXPECT_NEAR(soft.green, Ov::Paper::raw100().green, 1e-9);
    EXPECT_NEAR(soft.blue, Ov::Paper::raw100().blue, 1e-9);
}

TEST(Accent, DimIsTheBaseAtTwentyTwoPercent) {
    const OvAccent accent(OvRGB{0.2, 0.4, 0.6});
    const QColor dim = accent.dim();
    // The tolerance leaves room for an alpha held in 8 bits: 56 / 255 = 0.2196.
    EXPECT_NEAR(dim.alphaF(), 0.22, 1e-3);
    // rgb() leaves the alpha out, so this compares the colour channels alone.
    EXPECT_EQ(dim.rgb(), accent.color().rgb());
}

TEST(Accent, EqualityAndHashFollowTheBaseChannels) {
    EXPECT_EQ(OvAccent(OvRGB{0.1, 0.2, 0.3}), OvAccent(OvRGB{0.1, 0.2, 0.3}));
    EXPECT_NE(OvAccent(OvRGB{0.1, 0.2, 0.3}), OvAccent(OvRGB{0.1, 0.2, 0.31}));
    // Equal accents must hash alike; taking the base's own hash ensures it.
    EXPECT_EQ(qHash(OvAccent(OvRGB{0.1, 0.2, 0.3})), qHash(OvRGB{0.1, 0.2, 0.3}));
}
