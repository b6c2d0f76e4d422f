/*
 * Builds the notch's outline for a rectangle, the region of pixels that outline fills completely,
 * and the outline used for hit testing. The first two must clamp the bottom radius alike, or the
 * solid region could claim pixels that the curve leaves out.
 */
#include "NotchKit/NotchShape.h"

#include <algorithm>
#include <cmath>

namespace orvel {

QPainterPath NotchShape::path(const QRectF& r) const {
    QPainterPath outline;
    if (r.isEmpty()) {
        return outline;
    }
    // Capping each radius at half the height keeps t + b within it, so the sides never run
    // backwards: a 200 by 10 rectangle turns a radius of 8 into 5.
    const double t =
        std::max(0.0, std::min(r.width() * 0.5, std::min(r.height() * 0.5, topRadius)));
    const double b =
        std::max(0.0, std::min(r.width() * 0.5, std::min(r.height() * 0.5, bottomRadius)));
    // The flares start and end t outside the rectangle, so the path is wider than r by 2t.
    outline.moveTo(r.left() - t, r.top());
    outline.quadTo(QPointF(r.left(), r.top()), QPointF(r.left(), r.top() + t));
    outline.lineTo(r.left(), r.bottom() - b);
    outline.quadTo(QPointF(r.left(), r.bottom()), QPointF(r.left() + b, r.bottom()));
    outline.lineTo(r.right() - b, r.bottom());
    outline.quadTo(QPointF(r.right(), r.bottom()), QPointF(r.right(), r.bottom() - b));
    outline.lineTo(r.right(), r.top() + t);
    outline.quadTo(QPointF(r.right(), r.top()), QPointF(r.right() + t, r.top()));
    outline.closeSubpath();
    return outline;
}

QRegion NotchShape::solidPixels(const QRectF& r) const {
    if (r.isEmpty()) {
        return {};
    }
    // The outline's sides are straight from the top edge (the flare lies outside them) down to
    // the lower corners, which are the only part of the rectangle it leaves out.
    const double b =
        std::max(0.0, std::min(r.width() * 0.5, std::min(r.height() * 0.5, bottomRadius)));
    // Rounds inwards to drop partly covered pixels: edges at 10.5 and 20.5 give 11 to 20.
    const auto whole = [](double left, double top, double right, double bottom) {
        const int x0 = static_cast<int>(std::ceil(left));
        const int y0 = static_cast<int>(std::ceil(top));
        const int x1 = static_cast<int>(std::floor(right));
        const int y1 = static_cast<int>(std::floor(bottom));
        return x1 > x0 && y1 > y0 ? QRegion(x0, y0, x1 - x0, y1 - y0) : QRegion();
    };
    // Full width above the corners, joined with full height between them.
    return whole(r.left(), r.top(), r.right(), r.bottom() - b) |
           whole(r.left() + b, r.top(), r.right() - b, r.bottom());
}

QPainterPath notchInteractionPath(const QRectF& panelRect, const QSizeF& size) {
    const QRectF notch(panelRect.center().x() - size.width() * 0.5, panelRect.top(), size.width(),
                       size.height());
    // Fixed radii, bottom first, whatever is being drawn.
    return NotchShape{14, 8}.path(notch);
}

} // namespace orvel
