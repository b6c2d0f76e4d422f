/*
 * Checks how a day strip turns fractions of its length into pixel rectangles, elided titles and
 * colours. The clamping function ovDayStripLayout is tested on its own. The geometry tests then
 * make a widget 302 wide, which leaves a track of 300, and compare the rectangles it reports. No
 * strip is shown or painted, so the tests depend on size and parent alone.
 */
#include "ComponentSupport.h"

#include "OrvelDesign/Components/DayStrip.h"
#include "OrvelDesign/Palette.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvel;

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The default title is too long for a block 60 pixels wide, which the elision test relies on.
OvDayStripBlock block(const char* id, double start, double width, int lane = 0,
                      const char* title = "Sprint planlama toplantısı") {
    return OvDayStripBlock{QString::fromLatin1(id), QString::fromUtf8(title), start, width, lane,
                           Ov::Vermilion::c300()};
}
} // namespace

TEST(DayStripLayout, ClampsAndKeepsAMinimumWidth) {
    struct Case {
        double start;
        double width;
        double total;
        double minimum;
        OvDayStripPlacement expected;
    };
    // The start is clamped first, then the width is fitted into what remains. A start of 0.99
    // gives 297, and the minimum of 6 shrinks to the 3 pixels left. A negative start moves to 0
    // without shortening the width, NaN counts as 0, and a negative or NaN total gives an empty
    // placement.
    const Case cases[] = {
        {0.5, 0.0, 300, 6, {150, 6}},  {0.99, 0.0, 300, 6, {297, 3}},
        {1.0, 0.0, 300, 6, {300, 0}},  {1.5, 0.2, 300, 6, {300, 0}},
        {0.2, 1.0, 300, 6, {60, 240}}, {0.2, 3.0, 300, 6, {60, 240}},
        {-0.5, 0.1, 300, 6, {0, 30}},  {notANumber, notANumber, 300, 6, {0, 6}},
        {0.0, 0.1, 4, 6, {0, 4}},      {0.5, 0.1, 4, 6, {2, 2}},
        {0.1, 0.1, -20, 6, {0, 0}},    {0.1, 0.1, notANumber, 6, {0, 0}},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(ovDayStripLayout(item.start, item.width, item.total, item.minimum), item.expected)
            << item.start << " " << item.width << " " << item.total;
    }
}

TEST(DayStrip, LanesDivideTheHeightAndBlocksSitInTheirLane) {
    OvDayStrip strip({block("a", 0.1, 0.2, 0), block("b", 0.15, 0.2, 1)}, std::nullopt, 46, 2,
                     true);
    strip.resize(302, strip.height());
    const QRectF track = strip.stripRect();
    EXPECT_EQ(track, QRectF(1, 6, 300, 46));
    EXPECT_EQ(strip.height(), 46 + 12);
    // Block a starts at 0.1 of 300, which is 30, plus the track's left edge of 1. Two lanes share
    // the height of 46, so lane 1 begins 23 lower.
    EXPECT_EQ(strip.blockRect(0), QRectF(1 + 30, 6, 60, 23));
    EXPECT_EQ(strip.blockRect(1), QRectF(1 + 45, 6 + 23, 60, 23));

    // A lane count of zero or less becomes 1, so a lane always has a height.
    OvDayStrip single({block("a", 0, 0.5, 0)}, std::nullopt, 26, 0, false);
    EXPECT_EQ(single.laneCount(), 1);
    EXPECT_EQ(single.laneHeight(), 26);
    OvDayStrip negative({}, std::nullopt, 26, -4, false);
    EXPECT_EQ(negative.laneCount(), 1);
}

TEST(DayStrip, TitlesAreElidedInsideTheirBlockOrAbsent) {
    OvDayStrip strip({block("a", 0.0, 0.2, 0), block("b", 0.5, 0.5, 0, "Kısa")}, std::nullopt, 46,
                     1, true);
    strip.resize(302, strip.height());
    const QString cut = strip.shownTitle(0);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_EQ(strip.shownTitle(1), QStringLiteral("Kısa"));

    // This block is 270 pixels wide, so its title is missing because of the false flag and not for
    // lack of room.
    OvDayStrip quiet({block("a", 0.0, 0.9, 0)}, std::nullopt, 26, 1, false);
    quiet.resize(302, quiet.height());
    EXPECT_TRUE(quiet.shownTitle(0).isEmpty());
}

TEST(DayStrip, MarkerIsCentredOnNowAndReachesBeyondTheTrack) {
    OvDayStrip strip({}, 0.0, 26, 1, false);
    strip.resize(302, strip.height());
    ASSERT_TRUE(strip.markerRect().has_value());
    // The marker is 2 wide and centred on the track's left edge at x = 1, so it needs the one
    // pixel inset to fit.
    EXPECT_EQ(*strip.markerRect(), QRectF(0, 0, 2, 26 + 12));
    strip.setNowFraction(1.0);
    EXPECT_EQ(strip.markerRect()->center().x(), 301);
    strip.setNowFraction(1.5);
    EXPECT_EQ(strip.markerRect()->center().x(), 301);
    strip.setNowFraction(std::nullopt);
    EXPECT_FALSE(strip.markerRect().has_value());
}

TEST(DayStrip, SurfaceColours) {
    QWidget notch;
    auto* strip = new OvDayStrip({}, 0.5, 46, 1, true, &notch);
    EXPECT_EQ(strip->trackColor(), Ov::Paper::c300());
    EXPECT_EQ(strip->markerColor(), Ov::Ink::c900());
    // The surface changes after the strip was built, so the colours must be looked up from the
    // parent again.
    setOvSurface(&notch, OvSurfaceKind::dark);
    QColor track(Qt::white);
    track.setAlphaF(0.05f);
    EXPECT_EQ(strip->trackColor(), track);
    EXPECT_EQ(strip->markerColor(), Ov::Paper::c100());
}

TEST(DayStripBlock, EqualityUsesCanonicalTexts) {
    OvDayStripBlock composed = block("a", 0.1, 0.2);
    OvDayStripBlock decomposed = composed;
    // The same word is spelled with one code point and with two. Equal values must also hash
    // alike, or hashed containers would treat them as different.
    composed.title = QStringLiteral("Caf\u00e9");
    decomposed.title = QStringLiteral("Cafe\u0301");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    decomposed.lane = 1;
    EXPECT_NE(composed, decomposed);
}
