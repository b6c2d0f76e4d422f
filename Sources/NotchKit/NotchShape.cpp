#include "NotchKit/NotchShape.h"

#include <algorithm>

namespace orvel {

QPainterPath NotchShape::path(const QRectF& r) const {
    QPainterPath outline;
    if (r.isEmpty()) {
        return outline;
    }
    const double t =
        std::max(0.0, std::min(r.width() * 0.5, std::min(r.height() * 0.5, topRadius)));
    const double b =
        std::max(0.0, std::min(r.width() * 0.5, std::min(r.height() * 0.5, bottomRadius)));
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

QPainterPath notchInteractionPath(const QRectF& panelRect, const QSizeF& size) {
    const QRectF notch(panelRect.center().x() - size.width() * 0.5, panelRect.top(), size.width(),
                       size.height());
    return NotchShape{14, 8}.path(notch);
}

} // namespace orvel
