/*
 * Holds screens that the caller makes up, so that the coordinate code in ScreenList can run on
 * layouts the machine does not have. The two static builders work out the derived rectangles of a
 * report, and setScreens puts a list and its main index in place together.
 */
#include "Platform/Screens/InProcessScreenList.h"

namespace orvel {

void InProcessScreenList::setScreens(QList<ScreenReport> screens,
                                     std::optional<qsizetype> mainIndex) {
    m_screens = std::move(screens);
    m_mainIndex = mainIndex;
}

ScreenReport InProcessScreenList::notchedScreen(const QRect& geometry, double inset, int notchWidth,
                                                int menuBarHeight, double scale) {
    ScreenReport report;
    report.name = QStringLiteral("eDP-1");
    report.geometry = geometry;
    report.availableGeometry = geometry.adjusted(0, menuBarHeight, 0, 0);
    report.scale = scale;
    report.topSafeAreaInset = inset;
    // With a geometry of 1512 by 982 at the origin and a notch 200 wide, notchLeft is 656,
    // notchRight 856, and both strips are 656 wide.
    const int notchLeft = geometry.x() + (geometry.width() - notchWidth) / 2;
    const int stripHeight = static_cast<int>(inset);
    report.auxiliaryTopLeftArea =
        QRect(geometry.x(), geometry.y(), notchLeft - geometry.x(), stripHeight);
    const int notchRight = notchLeft + notchWidth;
    // The right edge is x plus width, since QRect::right() lies one pixel short of it.
    report.auxiliaryTopRightArea =
        QRect(notchRight, geometry.y(), geometry.x() + geometry.width() - notchRight, stripHeight);
    return report;
}

ScreenReport InProcessScreenList::plainScreen(const QString& name, const QRect& geometry,
                                              int topReserved, double scale) {
    ScreenReport report;
    report.name = name;
    report.geometry = geometry;
    report.availableGeometry = geometry.adjusted(0, topReserved, 0, 0);
    report.scale = scale;
    return report;
}

} // namespace orvel
