/*
 * Turns the raw reports of a screen list into descriptions whose y axis points upwards, and window
 * rectangles back again. A ScreenList subclass supplies the reports, the main index and the
 * pointer; space() derives the flip from the main screen, and the other methods pass their values
 * through it. Nothing is kept between calls, so a changed layout shows at the next call.
 */
#include "Platform/Screens/ScreenList.h"

#include "Platform/Screens/QtScreenList.h"

#include <QScreen>

#include <cmath>

namespace orvel {

bool isBuiltInOutputName(const QString& name) {
    for (const QLatin1StringView prefix :
         {QLatin1StringView("eDP"), QLatin1StringView("LVDS"), QLatin1StringView("DSI")}) {
        if (name.startsWith(prefix, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

ScreenSpace ScreenSpace::forMainScreen(const QRect& mainGeometry) {
    // Uses y plus height, as QRect::bottom() is one pixel less.
    return ScreenSpace(static_cast<double>(mainGeometry.y()) + mainGeometry.height());
}

QRectF ScreenSpace::flipped(const QRectF& rect) const {
    // The rectangle's bottom edge becomes its origin. With a main screen 1080 high, a screen 720
    // high at y 0 gets y 1080 - 0 - 720 = 360, and its top edge is at 1080.
    return {rect.x(), m_flipHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

QPointF ScreenSpace::flipped(const QPointF& point) const {
    return {point.x(), m_flipHeight - point.y()};
}

QRect ScreenSpace::toPlatform(const QRectF& rect) const {
    const QRectF platform = flipped(rect);
    // With a flip height of 1080, the rectangle (10.4, 900, 200.2, 30.5) has its platform y at
    // 149.5 and comes out as (10, 150, 201, 31).
    return {static_cast<int>(std::lround(platform.x())),
            static_cast<int>(std::lround(platform.y())),
            static_cast<int>(std::ceil(platform.width())),
            static_cast<int>(std::ceil(platform.height()))};
}

ScreenDescription ScreenSpace::describe(const ScreenReport& report) const {
    ScreenDescription description;
    description.name = report.name;
    description.frame = flipped(QRectF(report.geometry));
    description.visibleFrame = flipped(QRectF(report.availableGeometry));
    description.scale = report.scale;
    description.topSafeAreaInset = report.topSafeAreaInset;
    if (report.auxiliaryTopLeftArea) {
        description.auxiliaryTopLeftArea = flipped(QRectF(*report.auxiliaryTopLeftArea));
    }
    if (report.auxiliaryTopRightArea) {
        description.auxiliaryTopRightArea = flipped(QRectF(*report.auxiliaryTopRightArea));
    }
    description.isBuiltIn = isBuiltInOutputName(report.name);
    description.screen = report.screen;
    return description;
}

ScreenSpace ScreenList::space() const {
    const QList<ScreenReport> all = reports();
    const std::optional<qsizetype> main = mainScreenIndex();
    // A list without a usable main screen gets flip height 0, so that y only changes its sign.
    if (!main || *main < 0 || *main >= all.size()) {
        return {};
    }
    return ScreenSpace::forMainScreen(all.at(*main).geometry);
}

QList<ScreenDescription> ScreenList::screens() const {
    const ScreenSpace flip = space();
    QList<ScreenDescription> descriptions;
    for (const ScreenReport& report : reports()) {
        descriptions.append(flip.describe(report));
    }
    return descriptions;
}

std::optional<ScreenDescription> ScreenList::mainScreen() const {
    const QList<ScreenReport> all = reports();
    const std::optional<qsizetype> main = mainScreenIndex();
    if (!main || *main < 0 || *main >= all.size()) {
        return std::nullopt;
    }
    return space().describe(all.at(*main));
}

QPointF ScreenList::pointerLocation() const {
    return space().flipped(QPointF(pointerPosition()));
}

QList<QScreen*> ScreenList::platformScreens() const {
    QList<QScreen*> result;
    for (const ScreenReport& report : reports()) {
        if (report.screen != nullptr) {
            result.append(report.screen.data());
        }
    }
    return result;
}

QScreen* ScreenList::primaryPlatformScreen() const {
    const QList<ScreenReport> all = reports();
    const std::optional<qsizetype> main = mainScreenIndex();
    if (!main || *main < 0 || *main >= all.size()) {
        return nullptr;
    }
    // The QPointer gives null for a fake, and also once Qt has deleted the screen.
    return all.at(*main).screen.data();
}

const ScreenList& ScreenList::system() {
    // Made at the first call and shared from then on; it has no state of its own.
    static const QtScreenList screens;
    return screens;
}

} // namespace orvel
