/*
 * Turns a screen description into the notch's geometry, and that geometry with a presentation into
 * the size of the black surface. Data runs one way: hostScreen picks a screen, measure reads its
 * housing and menu bar, and notchSize sizes each state from the result. notchSize adds the band
 * row height it is given without a cap, so the height has to come through bandRowAllowance first.
 * Only hostScreen reads the screen list; the rest follows from arguments and constants.
 */
#include "NotchKit/NotchMeasurement.h"

#include "Platform/Screens/ScreenList.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// No height here may exceed tallestExpandedHeight (320): bandRowAllowance reserves that much for
// the tab, so a taller tab under a full band row would reach into the clearance at the screen's
// bottom.
double expandedHeight(NotchTab tab) {
    switch (tab) {
    case NotchTab::meeting:
        return 266;
    case NotchTab::today:
        return 236;
    case NotchTab::tools:
        return 320;
    }
    return 320;
}

// A built-in panel, known from its output name: Linux has no display registry to ask.
bool isBuiltInDisplay(const ScreenDescription& screen) {
    return screen.isBuiltIn;
}

} // namespace

namespace NotchMeasurement {

std::optional<ScreenDescription> hostScreen(bool preferNotched, const ScreenList& screens) {
    const QList<ScreenDescription> all = screens.screens();
    if (preferNotched) {
        for (const ScreenDescription& screen : all) {
            // The same hasNotch that notchSize reads later, so a screen picked here is also sized
            // as one with a housing.
            if (measure(screen).hasNotch) {
                return screen;
            }
        }
    }
    const QPointF pointer = screens.pointerLocation();
    for (const ScreenDescription& screen : all) {
        // contains() counts the edges, so a pointer on the border of two screens goes to the one
        // listed first.
        if (screen.frame.contains(pointer)) {
            return screen;
        }
    }
    return screens.mainScreen();
}

NotchGeometry measure(const ScreenDescription& screen) {
    const QRectF frame = screen.frame;
    const double top = screen.topSafeAreaInset;
    const bool hasNotch = top > 0 && isBuiltInDisplay(screen);
    // In the screen space a rectangle's top edge is y + height.
    double menuBar =
        (frame.y() + frame.height()) - (screen.visibleFrame.y() + screen.visibleFrame.height());
    // A visible frame that reaches the top gives 0; the negated test also catches NaN.
    if (!(menuBar > 0)) {
        menuBar = fallbackMenuBarHeight;
    }
    double center = frame.center().x();
    double width = 0;
    double height = 0;
    if (hasNotch) {
        // An estimate from the inset alone (32 gives 185.6), centred on the screen. When both
        // areas beside the housing are known they replace it: a left one ending at 650 and a right
        // one starting at 860 give width 210 and centre 755.
        width = top * 5.8;
        if (screen.auxiliaryTopLeftArea && screen.auxiliaryTopRightArea) {
            const double leftEnd =
                screen.auxiliaryTopLeftArea->x() + screen.auxiliaryTopLeftArea->width();
            width = screen.auxiliaryTopRightArea->x() - leftEnd;
            center = leftEnd + width * 0.5;
        }
        height = top;
    }
    NotchGeometry geometry;
    geometry.notchHeight = height;
    geometry.notchWidth = width >= 0 ? width : 0;
    geometry.menuBarHeight = menuBar;
    geometry.notchCenterX = center;
    geometry.hasNotch = hasNotch;
    geometry.screenFrame = frame;
    return geometry;
}

double expandedWidth(double screenWidth) {
    if (!(screenWidth >= 0)) {
        return minimumExpandedWidth;
    }
    return std::max(std::min(screenWidth - horizontalMargin, maximumExpandedWidth),
                    minimumExpandedWidth);
}

double bandRowAllowance(double requested, double screenHeight) {
    if (!(requested > 0) || !(screenHeight > 0)) {
        return 0;
    }
    const double room = screenHeight - screenClearance - tallestExpandedHeight;
    // On a screen 900 high the room is 900 - 40 - 320 = 540, so a request of 600 yields 540.
    // Raising a negative room to 0 also keeps the bounds in order, which std::clamp requires.
    return std::clamp(requested, 0.0, std::max(room, 0.0));
}

} // namespace NotchMeasurement

QSizeF notchSize(const NotchPresentation& presentation, const NotchGeometry& geometry,
                 std::optional<QSizeF> focusedSize, double bandRowHeight) {
    using namespace NotchMeasurement;
    const double base = geometry.hasNotch ? geometry.notchWidth : fallbackPillWidth;
    // A housing 185 wide adds 40, making the hint band 540 wide unless bandLimit is lower.
    const double extra =
        geometry.hasNotch ? std::max(geometry.notchWidth - designNotchWidth, 0.0) : 0.0;
    const double screenWidth = geometry.screenFrame.width();
    const double bandLimit = std::max(screenWidth - horizontalMargin, minimumExpandedWidth);
    const double bandHeight = std::max(geometry.barHeight(), minimumBandHeight);
    switch (presentation.state) {
    case NotchState::calm:
        return {base + (presentation.hasCalmContent ? calmContentWidth : 0), geometry.barHeight()};
    case NotchState::hint:
        return {std::min(bandLimit, hintBandWidth + extra), bandHeight};
    case NotchState::live:
    case NotchState::activity:
        return {std::min(bandLimit, liveBandWidth + extra), bandHeight};
    case NotchState::expanded:
        // Both are needed: a focused module without a size gets the tab's size instead.
        if (presentation.focusedModuleID && focusedSize) {
            return {std::max(base, focusedSize->width()),
                    std::max(geometry.barHeight(), focusedSize->height())};
        }
        return {std::max(base, expandedWidth(screenWidth)),
                std::max(geometry.barHeight(),
                         expandedHeight(presentation.tab) + std::max(bandRowHeight, 0.0))};
    }
    return {};
}

// Leaves out the housing's width, the bar height and the band row, which notchSize takes into
// account.
QSizeF expandedNotchSize(NotchTab tab, double screenWidth) {
    return {NotchMeasurement::expandedWidth(screenWidth), expandedHeight(tab)};
}

double notchBottomRadius(const NotchPresentation& presentation) {
    switch (presentation.state) {
    case NotchState::calm:
        return 11;
    case NotchState::hint:
    case NotchState::live:
    case NotchState::activity:
        return 16;
    case NotchState::expanded:
        return 22;
    }
    return 11;
}

} // namespace orvel
