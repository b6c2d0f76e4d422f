/*
 * Checks the naming of built-in panels and the turn from platform coordinates, where y grows
 * downwards from the top, into coordinates where y grows upwards from the bottom edge of the main
 * screen. Reports of made-up screens go into an in-process list, which takes the main screen by
 * index and gives back flipped descriptions and a flipped pointer position. The expected numbers
 * all follow from one flip height, the top of the main screen plus its height.
 */
#include "Platform/Screens/InProcessScreenList.h"
#include "Platform/Screens/ScreenList.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

TEST(ScreenOutputNames, BuiltInPanelsAreKnownByTheirConnector) {
    const struct {
        const char* name;
        bool builtIn;
    } cases[] = {{"eDP-1", true},     {"eDP1", true},   {"edp-2", true},   {"LVDS-1", true},
                 {"LVDS1", true},     {"DSI-1", true},  {"HDMI-1", false}, {"DP-1", false},
                 {"DP-1-1", false},   {"VGA-1", false}, {"", false},       {"Built-in", false},
                 {"XWAYLAND0", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isBuiltInOutputName(QString::fromLatin1(c.name)), c.builtIn) << c.name;
    }
}

TEST(ScreenSpaceFlip, TheMainScreenStartsAtZeroAndScreensAboveItHaveLargerY) {
    // An external screen above a laptop panel that is the main screen.
    const ScreenSpace space = ScreenSpace::forMainScreen(QRect(0, 1080, 1440, 900));
    // The main screen's top at 1080 plus its height of 900 gives 1980.
    EXPECT_EQ(space.flipHeight(), 1980);
    EXPECT_EQ(space.flipped(QRectF(0, 1080, 1440, 900)), QRectF(0, 0, 1440, 900));
    // A rectangle's new y is the flip height minus its old bottom edge: 1980 - (0 + 1080) = 900,
    // which puts this screen directly above the main one.
    EXPECT_EQ(space.flipped(QRectF(0, 0, 1920, 1080)), QRectF(0, 900, 1920, 1080));
    EXPECT_EQ(space.flipped(QPointF(10, 1980)), QPointF(10, 0));
    // The flip is its own inverse.
    const QRectF rect(13.5, 200.25, 300, 40);
    EXPECT_EQ(space.flipped(space.flipped(rect)), rect);
    EXPECT_EQ(space.toPlatform(space.flipped(QRectF(QRect(5, 6, 70, 80)))), QRect(5, 6, 70, 80));
    // Half pixels: the origin to the nearest pixel, the size up.
    EXPECT_EQ(space.toPlatform(QRectF(177.5, 1620, 1140.25, 360)), QRect(178, 0, 1141, 360));
}

TEST(ScreenListDescriptions, AreFlippedFromTheMainScreen) {
    ScreenReport external;
    external.name = QStringLiteral("HDMI-1");
    external.geometry = QRect(0, 0, 1920, 1080);
    external.availableGeometry = QRect(0, 30, 1920, 1050);
    external.scale = 1.25;
    // From the expectations below, 32 is the top inset, 185 the width of the housing, 37 the
    // height taken off the visible frame (982 - 37 = 945) and 2000 the left edge.
    ScreenReport laptop =
        InProcessScreenList::notchedScreen(QRect(2000, 0, 1512, 982), 32, 185, 37, 2);
    InProcessScreenList list({external, laptop}, 1);
    list.setPointerPosition({100, 100});

    const QList<ScreenDescription> screens = list.screens();
    ASSERT_EQ(screens.size(), 2);
    // The laptop is the main screen, so the flip height is 982 and this screen's bottom lands at
    // 982 - 1080 = -98.
    EXPECT_EQ(screens.at(0).frame, QRectF(0, -98, 1920, 1080));
    // The 30 pixels are taken off the top, so after the flip only the height shrinks and the y
    // stays at -98.
    EXPECT_EQ(screens.at(0).visibleFrame, QRectF(0, -98, 1920, 1050));
    EXPECT_EQ(screens.at(0).scale, 1.25);
    EXPECT_FALSE(screens.at(0).isBuiltIn);
    EXPECT_EQ(screens.at(1).frame, QRectF(2000, 0, 1512, 982));
    EXPECT_EQ(screens.at(1).visibleFrame, QRectF(2000, 0, 1512, 945));
    EXPECT_TRUE(screens.at(1).isBuiltIn);
    EXPECT_EQ(screens.at(1).topSafeAreaInset, 32);
    ASSERT_TRUE(screens.at(1).auxiliaryTopLeftArea.has_value());
    // The strips lie along the top edge, beside the housing.
    EXPECT_EQ(*screens.at(1).auxiliaryTopLeftArea, QRectF(2000, 950, 663, 32));
    // The right strip starts after the left one and the housing, 2000 + 663 + 185 = 2848. The 1327
    // pixels beside the housing are odd, so this side gets the extra one.
    EXPECT_EQ(*screens.at(1).auxiliaryTopRightArea, QRectF(2848, 950, 664, 32));
    EXPECT_EQ(list.mainScreen()->name, QStringLiteral("eDP-1"));
    // A point has no height to subtract: 982 - 100 = 882.
    EXPECT_EQ(list.pointerLocation(), QPointF(100, 882));
    // Fakes have no Qt screen behind them.
    EXPECT_TRUE(list.platformScreens().isEmpty());
    EXPECT_EQ(list.primaryPlatformScreen(), nullptr);
}

TEST(ScreenListDescriptions, WithoutScreensThereIsNoMainScreen) {
    InProcessScreenList list;
    EXPECT_TRUE(list.screens().isEmpty());
    EXPECT_FALSE(list.mainScreen().has_value());
    // A screen is present here but none is chosen as main, so there is nothing to flip about and
    // the height stays 0.
    list.setScreens(
        {InProcessScreenList::plainScreen(QStringLiteral("DP-1"), QRect(0, 0, 10, 10), 0)},
        std::nullopt);
    EXPECT_FALSE(list.mainScreen().has_value());
    EXPECT_EQ(list.space().flipHeight(), 0);
    list.setScreens(list.reports(), 3);
    EXPECT_FALSE(list.mainScreen().has_value()) << "an index past the list";
}

} // namespace
