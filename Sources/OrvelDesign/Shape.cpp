#include "OrvelDesign/Shape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvel {

namespace {

// One corner as ten points in corner coordinates, in units of the radius: u runs from the corner
// back along the edge the outline arrives on, v from the corner along the edge it leaves on.
// Point 0 is where the corner leaves the first edge, then three cubics (controls, controls, end)
// reach point 9 on the second edge. Points 0–4 belong to the first edge's half of the corner and
// 5–9 to the second's, so each half can ease on its own.
using CornerPoints = std::array<QPointF, 10>;

// The full continuous corner. The first cubic keeps both controls on the edge, so its curvature
// starts at zero; the middle cubic's controls lie on the tangents at its ends (no kink) at the
// distance that matches the first cubic's end curvature, so curvature never jumps.
constexpr CornerPoints smoothCorner{{
    {ovContinuousCornerReach, 0},
    {1.08849323, 0},
    {0.86840689, 0},
    {0.63149399, 0.07491100},
    {0.33210248, 0.16957751},
    {0.16957751, 0.33210248},
    {0.07491100, 0.63149399},
    {0, 0.86840689},
    {0, 1.08849323},
    {0, ovContinuousCornerReach},
}};

// A circular quarter arc of radius 1 split where the smooth corner's cubics meet, at the same
// tangent angles: blending the two point by point keeps every joint free of kinks.
const CornerPoints& circularCorner() {
    static const CornerPoints points = [] {
        const QPointF& joint = smoothCorner[3];
        const QPointF& jointControl = smoothCorner[2];
        const double split = std::atan2(joint.y(), jointControl.x() - joint.x());
        const double quarter = std::numbers::pi / 2;
        const auto at = [](double angle) {
            return QPointF(1 - std::sin(angle), 1 - std::cos(angle));
        };
        const auto heading = [](double angle) {
            return QPointF(-std::cos(angle), std::sin(angle));
        };
        const double outer = 4.0 / 3.0 * std::tan(split / 4);
        const double inner = 4.0 / 3.0 * std::tan((quarter - 2 * split) / 4);
        const double far = quarter - split;
        return CornerPoints{{
            at(0),
            at(0) + outer * heading(0),
            at(split) - outer * heading(split),
            at(split),
            at(split) + inner * heading(split),
            at(far) - inner * heading(far),
            at(far),
            at(far) + outer * heading(far),
            at(quarter) - outer * heading(quarter),
            at(quarter),
        }};
    }();
    return points;
}

// 1 when an edge of `length` has room for two full corners of `radius`, falling to 0 when the
// corners only just fit as circular arcs (radius = half the length).
double easing(double length, double radius) {
    const double room = length / 2 / radius;
    return std::clamp((room - 1) / (ovContinuousCornerReach - 1), 0.0, 1.0);
}

struct Corner {
    QPointF origin;
    QPointF alongFirst;  // unit vector from the corner back along the arriving edge
    QPointF alongSecond; // unit vector from the corner along the leaving edge
    double firstEasing;
    double secondEasing;
};

QPointF cornerPoint(const Corner& corner, double radius, std::size_t index) {
    const double share = index < 5 ? corner.firstEasing : corner.secondEasing;
    const QPointF& round = circularCorner()[index];
    const QPointF& smooth = smoothCorner[index];
    const QPointF local = round + share * (smooth - round);
    return corner.origin +
           radius * (local.x() * corner.alongFirst + local.y() * corner.alongSecond);
}

bool isFinite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

} // namespace

QPainterPath ovContinuousRoundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    if (!isFinite(rect)) {
        return path;
    }
    const QRectF box = rect.normalized();
    if (box.width() <= 0 || box.height() <= 0) {
        return path;
    }
    const double limit = std::min(box.width(), box.height()) / 2;
    const double r = std::isnan(radius) ? 0 : std::clamp(radius, 0.0, limit);
    if (r <= 0) {
        path.addRect(box);
        return path;
    }

    const double across = easing(box.width(), r);
    const double down = easing(box.height(), r);
    // Clockwise on screen (y grows downwards), starting where the top-left corner ends.
    const std::array<Corner, 4> corners{{
        {box.topRight(), {-1, 0}, {0, 1}, across, down},
        {box.bottomRight(), {0, -1}, {-1, 0}, down, across},
        {box.bottomLeft(), {1, 0}, {0, -1}, across, down},
        {box.topLeft(), {0, 1}, {1, 0}, down, across},
    }};
    path.moveTo(cornerPoint(corners[3], r, 9));
    for (const Corner& corner : corners) {
        const QPointF start = cornerPoint(corner, r, 0);
        if (start != path.currentPosition()) {
            path.lineTo(start);
        }
        for (std::size_t index = 1; index < 10; index += 3) {
            path.cubicTo(cornerPoint(corner, r, index), cornerPoint(corner, r, index + 1),
                         cornerPoint(corner, r, index + 2));
        }
    }
    path.closeSubpath();
    return path;
}

QPainterPath ovContinuousCapsule(const QRectF& rect) {
    const QRectF box = rect.normalized();
    return ovContinuousRoundedRect(rect, std::min(box.width(), box.height()) / 2);
}

} // namespace orvel
