#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

namespace orvel {

// The outline of the notch surface in `rect` (y down): lower corners rounded by `bottomRadius`,
// upper corners flaring outwards by `topRadius`, so the outline is wider than `rect` by the flare
// on each side along its top edge. Both radii are cut to half the rectangle's height and width.
struct NotchShape {
    double bottomRadius = 0;
    double topRadius = 0;

    [[nodiscard]] QPainterPath path(const QRectF& rect) const;
    // The whole pixels that `path(rect)` covers completely: the rectangle less its lower corners,
    // cut to the pixel grid. Filling them is the same picture as filling the outline there.
    [[nodiscard]] QRegion solidPixels(const QRectF& rect) const;

    friend bool operator==(const NotchShape&, const NotchShape&) = default;
};

// Where the notch takes the pointer inside a panel of `panelRect`: the notch outline with a lower
// radius of 14 and a flare of 8, at `size`, hanging from the panel's top edge, centred.
[[nodiscard]] QPainterPath notchInteractionPath(const QRectF& panelRect, const QSizeF& size);

} // namespace orvel
