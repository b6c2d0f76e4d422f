/*
 * Checks how the notch chooses its host screen, measures that screen's housing and menu bar, and
 * turns the measurement into surface sizes. A table of arrangements drives the main test: screen
 * reports and a pointer position go into an in-process list, hostScreen picks a description,
 * measure makes a NotchGeometry of it, and notchSize combines that with a presentation. Smaller
 * tests cover the edges of those steps, the system's own screen list, the lower radius, and the
 * text, equality and hashing of the value types. Frames leave the list with y pointing up, so
 * expected rectangles can differ from the reported ones.
 */
#include "NotchKit/NotchMeasurement.h"
#include "NotchTestSupport.h"
#include "Platform/Screens/InProcessScreenList.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::notchtest;

namespace {

// Leaves the focused module unset; tests that need one set focusedModuleID on the result. With the
// calm state and the default arguments the result equals NotchPresentation::calm(), which the
// vocabulary test checks.
NotchPresentation presentationIn(NotchState state, NotchTab tab = NotchTab::meeting,
                                 bool calmContent = false) {
    NotchPresentation presentation;
    presentation.state = state;
    presentation.tab = tab;
    presentation.hasCalmContent = calmContent;
    return presentation;
}

// One arrangement of screens, in the windowing system's coordinates, with what the notch makes
// of it.
struct ArrangementCase {
    // Becomes the last part of the test's name, so googletest needs it to be unique in the table
    // and free of spaces and punctuation.
    const char* name;
    QList<ScreenReport> screens;
    // Index into screens. The bottom edge of this screen is the zero line of the y-up space, so
    // choosing another main screen can change the expected hostFrame as well.
    qsizetype mainIndex;
    QPoint pointer;
    // The host and its measurement.
    QString hostName;
    // A reported top inset alone does not make this true: ExternalWithInset passes an inset of 32
    // and still expects false.
    bool hasNotch;
    // The gap between the strips beside the housing, 840 - 655 = 185 on the laptop panel. Zero on
    // a screen without a housing.
    double notchWidth;
    double notchHeight;
    // Measured in the coordinates the screens share, not from the host's left edge: the panel
    // placed at x 1920 expects 1920 + 747.5. Without a housing it is the middle of the screen, 960
    // for a width of 1920.
    double notchCenterX;
    // A host reported with a menu bar of 0 expects the fallback of 30 here, not 0.
    double menuBarHeight;
    // The host's frame in the screen space (y up, from the main screen's bottom).
    QRectF hostFrame;
    // Surface widths: calm, calm with content, hint, live; the expanded meeting tab's size.
    double calmWidth;
    // Content widens the calm surface by 148 with and without a housing: 185 + 148 = 333 and 190 +
    // 148 = 338.
    double calmContentWidth;
    // The screen can limit both bands: plain hosts 1000 or 1920 wide expect 500 and 470, while the
    // one 380 wide expects 320 for each.
    double hintWidth;
    double liveWidth;
    QSizeF expanded;
};

// Holds no state; it only ties the parameterised test to its parameter type.
class NotchArrangementTest : public ::testing::TestWithParam<ArrangementCase> {};

TEST_P(NotchArrangementTest, PicksTheHostAndSizesTheSurface) {
    const ArrangementCase& c = GetParam();
    // Filled inside a lambda so that the list can be const afterwards. The pointer has to be in
    // place before hostScreen reads it.
    const InProcessScreenList list = [&] {
        InProcessScreenList screens(c.screens, c.mainIndex);
        screens.setPointerPosition(c.pointer);
        return screens;
    }();
    // Passing true prefers a screen with a housing. Where there is none the pointer's screen is
    // taken, and a pointer outside the screens leaves the main one.
    const std::optional<ScreenDescription> host = NotchMeasurement::hostScreen(true, list);
    // Has to be an ASSERT, which ends the test here, because the lines below dereference the
    // optional.
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->name, c.hostName);
    // In StackedExternalAbove the main screen's bottom is at 1080 + 900 = 1980 and the external
    // screen's at 1080, so the host's y is 1980 - 1080 = 900. The x is not shifted: it stays 0
    // although the main screen starts at 240.
    EXPECT_EQ(host->frame, c.hostFrame);

    const NotchGeometry geometry = NotchMeasurement::measure(*host);
    EXPECT_EQ(geometry.hasNotch, c.hasNotch);
    EXPECT_DOUBLE_EQ(geometry.notchWidth, c.notchWidth);
    EXPECT_DOUBLE_EQ(geometry.notchHeight, c.notchHeight);
    EXPECT_DOUBLE_EQ(geometry.notchCenterX, c.notchCenterX);
    EXPECT_DOUBLE_EQ(geometry.menuBarHeight, c.menuBarHeight);
    // A quarter of the housing's height: 8 for a housing of 32, and 0 on a plain screen.
    EXPECT_DOUBLE_EQ(geometry.cornerRadius(), c.notchHeight * 0.25);
    // The taller of housing and menu bar counts: max(32, 37) = 37 on the laptop, max(0, 30) = 30
    // on a plain screen with the fallback bar.
    const double bar = std::max(c.notchHeight, c.menuBarHeight);
    EXPECT_DOUBLE_EQ(geometry.barHeight(), bar);

    // No focused size is passed, so the expanded state has to answer with the size of the meeting
    // tab.
    const auto sizeIn = [&](NotchState state, bool content = false) {
        return notchSize(presentationIn(state, NotchTab::meeting, content), geometry, std::nullopt);
    };
    EXPECT_EQ(sizeIn(NotchState::calm), QSizeF(c.calmWidth, bar));
    EXPECT_EQ(sizeIn(NotchState::calm, true), QSizeF(c.calmContentWidth, bar));
    // Bands have a minimum height of 46. The bars in the table reach 37 at most, so 46 is the
    // height expected in each of these cases.
    EXPECT_EQ(sizeIn(NotchState::hint), QSizeF(c.hintWidth, std::max(bar, 46.0)));
    EXPECT_EQ(sizeIn(NotchState::live), QSizeF(c.liveWidth, std::max(bar, 46.0)));
    // An activity is as wide as the live band, which is why the table has no column of its own for
    // it.
    EXPECT_EQ(sizeIn(NotchState::activity), QSizeF(c.liveWidth, std::max(bar, 46.0)));
    EXPECT_EQ(sizeIn(NotchState::expanded), c.expanded);

    // Back in the windowing system's coordinates the host's frame is where it was reported.
    const auto reported = std::find_if(c.screens.begin(), c.screens.end(),
                                       [&](const ScreenReport& r) { return r.name == c.hostName; });
    // Guards the dereference below: a hostName that matches no report leaves the search at the end
    // of the list.
    ASSERT_NE(reported, c.screens.end());
    // toPlatform has to undo the flip: the stacked external screen goes from y 900 back to the
    // reported 0.
    EXPECT_EQ(list.space().toPlatform(host->frame), reported->geometry);
}

// The housing of a 14-inch laptop panel: 32 high, the strips ending at 655 and starting at 840.
ScreenReport laptop(double scale, QPoint origin = {0, 0}) {
    // The strip edges are positions in the windowing system's coordinates, so the origin's x is
    // added to both. Without it, a panel at x 1920 would still have its gap between 655 and 840,
    // off the panel. The cases look this screen up as eDP-1.
    return notchedReport(QRect(origin, QSize(1512, 982)), 32, origin.x() + 655, origin.x() + 840,
                         37, scale);
}

// Values are matched to the fields of ArrangementCase by position, so a field added there needs a
// value at the same place in each case, and two swapped widths would still compile. The lambda at
// the end hands the case's name to googletest.
INSTANTIATE_TEST_SUITE_P(
    Arrangements, NotchArrangementTest,
    ::testing::Values(
        // The built-in notched panel hosts even while the pointer is on the other screen.
        ArrangementCase{"NotchedBesideExternal",
                        {laptop(2), screenReport(QStringLiteral("HDMI-1"),
                                                 QRect(1512, 0, 2560, 1440), 0, 1.25)},
                        0,
                        {2000, 500},
                        QStringLiteral("eDP-1"),
                        true,
                        185,
                        32,
                        747.5,
                        37,
                        QRectF(0, 0, 1512, 982),
                        185,
                        333,
                        540,
                        510,
                        QSizeF(1060, 266)},
        // The same panel at 1.25 and to the right of a primary external screen: the housing's
        // centre follows the panel's place.
        ArrangementCase{"NotchedRightOfPrimary",
                        {screenReport(QStringLiteral("DP-2"), QRect(0, 0, 1920, 1080), 28),
                         laptop(1.25, {1920, 98})},
                        0,
                        {100, 100},
                        QStringLiteral("eDP-1"),
                        true,
                        185,
                        32,
                        1920 + 747.5,
                        37,
                        QRectF(1920, 0, 1512, 982),
                        185,
                        333,
                        540,
                        510,
                        QSizeF(1060, 266)},
        // Plain screens side by side, the primary not at the origin: the screen under the pointer.
        ArrangementCase{"PlainSideBySidePrimaryRight",
                        {screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 0),
                         screenReport(QStringLiteral("DP-1"), QRect(1920, 0, 1920, 1080), 32)},
                        1,
                        {300, 40},
                        QStringLiteral("HDMI-1"),
                        false,
                        0,
                        0,
                        960,
                        30,
                        QRectF(0, 0, 1920, 1080),
                        190,
                        338,
                        500,
                        470,
                        QSizeF(1060, 266)},
        // Stacked: the external screen above the primary laptop panel (Linux reports no housing);
        // the pointer is up on the external one.
        ArrangementCase{"StackedExternalAbove",
                        {screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 0, 2),
                         screenReport(QStringLiteral("eDP-1"), QRect(240, 1080, 1440, 900), 27)},
                        1,
                        {100, 100},
                        QStringLiteral("HDMI-1"),
                        false,
                        0,
                        0,
                        960,
                        30,
                        QRectF(0, 900, 1920, 1080),
                        190,
                        338,
                        500,
                        470,
                        QSizeF(1060, 266)},
        // The pointer outside every screen: the main screen, here a small one whose width limits
        // the bands and the expanded notch.
        ArrangementCase{"PointerOutsideSmallMain",
                        {screenReport(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080), 0),
                         screenReport(QStringLiteral("DSI-1"), QRect(0, 1080, 380, 600), 24, 2)},
                        1,
                        {5000, 5000},
                        QStringLiteral("DSI-1"),
                        false,
                        0,
                        0,
                        190,
                        24,
                        QRectF(0, 0, 380, 600),
                        190,
                        338,
                        320,
                        320,
                        QSizeF(320, 266)},
        // An external screen with a top inset is not a notched one.
        ArrangementCase{
            "ExternalWithInset",
            {screenReport(QStringLiteral("DP-3"), QRect(0, 0, 1000, 800), 25, 1.25, 32)},
            0,
            {10, 10},
            QStringLiteral("DP-3"),
            false,
            0,
            0,
            500,
            25,
            QRectF(0, 0, 1000, 800),
            190,
            338,
            500,
            470,
            QSizeF(920, 266)}),
    [](const ::testing::TestParamInfo<ArrangementCase>& info) { return info.param.name; });

TEST(NotchMeasurement, WithoutTheStripsTheHousingIsEstimatedAndCentredOnTheScreen) {
    ScreenReport report = laptop(2);
    // Losing one strip is enough for the estimate: the width becomes 32 * 5.8 = 185.6 and the
    // centre 1512 / 2 = 756 instead of 747.5.
    report.auxiliaryTopRightArea.reset();
    const InProcessScreenList list({report}, 0);
    const NotchGeometry geometry = NotchMeasurement::measure(list.screens().constFirst());
    EXPECT_DOUBLE_EQ(geometry.notchWidth, 32 * 5.8);
    EXPECT_DOUBLE_EQ(geometry.notchCenterX, 756);
}

TEST(NotchMeasurement, OverlappingStripsGiveNoNegativeWidth) {
    // The left strip ends at 900 and the right one starts at 800, a gap of -100. The width is held
    // at 0, yet the screen still counts as notched.
    const InProcessScreenList list({notchedReport(QRect(0, 0, 1512, 982), 32, 900, 800, 37)}, 0);
    const NotchGeometry geometry = NotchMeasurement::measure(list.screens().constFirst());
    EXPECT_TRUE(geometry.hasNotch);
    EXPECT_EQ(geometry.notchWidth, 0);
}

TEST(NotchMeasurement, AScreenWithoutAMenuBarUsesTheFallbackHeight) {
    const InProcessScreenList list(
        {screenReport(QStringLiteral("eDP-1"), QRect(0, 0, 800, 600), 0)}, 0);
    EXPECT_EQ(NotchMeasurement::measure(list.screens().constFirst()).menuBarHeight, 30);
}

TEST(NotchMeasurement, WithoutScreensThereIsNoHost) {
    // With no screens there is no main screen to fall back on, so both modes have to return an
    // empty optional rather than a default description.
    const InProcessScreenList none;
    EXPECT_FALSE(NotchMeasurement::hostScreen(true, none).has_value());
    EXPECT_FALSE(NotchMeasurement::hostScreen(false, none).has_value());
}

TEST(NotchMeasurement, WithoutPreferringTheHousingThePointerDecides) {
    InProcessScreenList list(
        {laptop(1), screenReport(QStringLiteral("HDMI-1"), QRect(1512, 0, 1920, 1080), 0)}, 0);
    // The external screen covers x from 1512 up to 3432, so 1600 lies on it. The same list then
    // gives two hosts, depending only on the flag.
    list.setPointerPosition({1600, 20});
    EXPECT_EQ(NotchMeasurement::hostScreen(false, list)->name, QStringLiteral("HDMI-1"));
    EXPECT_EQ(NotchMeasurement::hostScreen(true, list)->name, QStringLiteral("eDP-1"));
}

// The application's own list: Qt's screens in Qt's order, the primary one as the main screen, and
// no housing on any of them.
TEST(SystemScreenList, ReportsQtsScreensWithoutAHousing) {
    // Reads the screens of the running QGuiApplication, so the test program has to create one
    // before this test runs.
    const ScreenList& system = ScreenList::system();
    const QList<ScreenReport> reports = system.reports();
    // The loop below uses one index for both lists, so their sizes have to agree first.
    ASSERT_EQ(reports.size(), QGuiApplication::screens().size());
    // Without a screen the loop would check nothing and the test would say little.
    ASSERT_FALSE(reports.isEmpty());
    for (qsizetype index = 0; index < reports.size(); ++index) {
        QScreen* screen = QGuiApplication::screens().at(index);
        EXPECT_EQ(reports.at(index).screen, screen);
        EXPECT_EQ(reports.at(index).geometry, screen->geometry());
        EXPECT_EQ(reports.at(index).topSafeAreaInset, 0);
        EXPECT_FALSE(reports.at(index).auxiliaryTopLeftArea.has_value());
    }
    EXPECT_EQ(system.primaryPlatformScreen(), QGuiApplication::primaryScreen());
    EXPECT_EQ(system.platformScreens(), QGuiApplication::screens());
    const std::optional<ScreenDescription> main = system.mainScreen();
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->frame.y(), 0) << "the main screen starts the flipped space";
    EXPECT_FALSE(NotchMeasurement::measure(*main).hasNotch);
}

TEST(NotchSizes, ExpandedWidthFollowsTheScreenWithinItsBounds) {
    // The width stays between 320 and 1060: 1440 is capped at 1060, 1000 gives 920, and 380 is
    // raised to 320. Zero and negative widths end at the lower bound too.
    const struct {
        double screen;
        double width;
    } cases[] = {{1440, 1060}, {1000, 920}, {380, 320}, {-5, 320}, {0, 320}};
    for (const auto& c : cases) {
        EXPECT_EQ(NotchMeasurement::expandedWidth(c.screen), c.width) << c.screen;
        // Only the width follows the screen; the height belongs to the tab, so it stays the same
        // through the loop.
        EXPECT_EQ(expandedNotchSize(NotchTab::meeting, c.screen), QSizeF(c.width, 266));
        EXPECT_EQ(expandedNotchSize(NotchTab::today, c.screen), QSizeF(c.width, 236));
        EXPECT_EQ(expandedNotchSize(NotchTab::tools, c.screen), QSizeF(c.width, 320));
    }
}

TEST(NotchSizes, AFocusedSizeCountsOnlyWithAFocusedModule) {
    // Only the bar and the frame are set; the notch fields keep their defaults. The smallest width
    // is then 190, the calm width of the plain screens in the table.
    NotchGeometry geometry;
    geometry.menuBarHeight = 30;
    geometry.screenFrame = QRectF(0, 0, 1440, 900);
    NotchPresentation focused = presentationIn(NotchState::expanded, NotchTab::tools);
    focused.focusedModuleID = QStringLiteral("clipboard");
    // A focused size above both minimums is taken unchanged, in place of the 1060 by 320 of the
    // tools tab.
    EXPECT_EQ(notchSize(focused, geometry, QSizeF(600, 300)), QSizeF(600, 300));
    // Narrower than the pill and lower than the bar: the pill's width and the bar's height.
    EXPECT_EQ(notchSize(focused, geometry, QSizeF(100, 10)), QSizeF(190, 30));
    // A module without a size, or a size without a module: the tab's size.
    EXPECT_EQ(notchSize(focused, geometry, std::nullopt), QSizeF(1060, 320));
    EXPECT_EQ(notchSize(presentationIn(NotchState::expanded, NotchTab::today), geometry,
                        QSizeF(600, 300)),
              QSizeF(1060, 236));
}

TEST(NotchSizes, LowerRadiusFollowsTheStateOnly) {
    const struct {
        NotchState state;
        double radius;
    } cases[] = {{NotchState::calm, 11},
                 {NotchState::hint, 16},
                 {NotchState::live, 16},
                 {NotchState::activity, 16},
                 {NotchState::expanded, 22}};
    for (const auto& c : cases) {
        // Content and a focused module are set on purpose, even in the calm state, so that a
        // radius depending on either of them would fail.
        NotchPresentation presentation = presentationIn(c.state, NotchTab::tools, true);
        presentation.focusedModuleID = QStringLiteral("x");
        EXPECT_EQ(notchBottomRadius(presentation), c.radius);
    }
}

TEST(NotchVocabulary, TabsStatesAndPresentations) {
    EXPECT_EQ(fromRaw<NotchTab>(u"today"), NotchTab::today);
    // Matching is case-sensitive, and text that matches no tab gives an empty optional instead of
    // a default tab.
    EXPECT_EQ(fromRaw<NotchTab>(u"Today"), std::nullopt);
    EXPECT_EQ(rawText(NotchTab::tools), QStringLiteral("tools"));
    // Titles are Turkish display text and separate from the raw text: the tab read from "today" is
    // titled "Bugün".
    EXPECT_EQ(title(NotchTab::meeting), QStringLiteral("Toplantı"));
    EXPECT_EQ(title(NotchTab::today), QStringLiteral("Bugün"));
    EXPECT_EQ(title(NotchTab::tools), QStringLiteral("Araçlar"));

    // Collected in the order of allCases, so the expectation fixes the order of the bands as well
    // as which states are bands.
    QList<NotchState> bands;
    for (const NotchState state : allCases<NotchState>()) {
        if (isBand(state)) {
            bands.append(state);
        }
    }
    EXPECT_EQ(bands, (QList<NotchState>{NotchState::hint, NotchState::live, NotchState::activity}));

    EXPECT_EQ(NotchPresentation::calm(), presentationIn(NotchState::calm));
    EXPECT_NE(NotchPresentation::calm(), presentationIn(NotchState::calm, NotchTab::meeting, true));
    NotchPresentation focused = presentationIn(NotchState::expanded);
    EXPECT_FALSE(focused.isFocused());
    focused.focusedModuleID = QStringLiteral("timer");
    EXPECT_TRUE(focused.isFocused());
    // The module's id is still set here, yet the presentation no longer counts as focused: that
    // takes both an id and the expanded state.
    focused.state = NotchState::hint;
    EXPECT_FALSE(focused.isFocused());
    // The two calm values collapse into one entry, which needs qHash and equality to agree.
    QSet<NotchPresentation> set{NotchPresentation::calm(), NotchPresentation::calm(), focused};
    EXPECT_EQ(set.size(), 2);
}

TEST(NotchVocabulary, GeometryHashesWhatItCompares) {
    NotchGeometry a;
    a.notchHeight = 32;
    a.screenFrame = QRectF(0, 0, 100, 50);
    NotchGeometry b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Moves only the frame's y by 1. Unequal values may share a hash in general; expecting
    // different ones here shows that the frame takes part in the hash.
    b.screenFrame = QRectF(0, 1, 100, 50);
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

} // namespace
