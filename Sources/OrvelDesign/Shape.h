#pragma once

#include <QPainterPath>
#include <QRectF>

namespace orvel {

// How far along each edge a continuous corner of radius 1 reaches: the curve leaves the straight
// edge this far from the corner, so its bend starts gently instead of jumping to a circle.
inline constexpr double ovContinuousCornerReach = 1.52866483;

// A rounded rectangle with continuous corners: each corner is three cubic Béziers whose
// curvature starts at zero where they leave the straight edge and rises towards the diagonal, so
// there is no visible kink where edge and corner meet.
//
// The radius is clamped to [0, half the shorter side]; NaN or a negative radius gives the sharp
// rectangle. Where an edge is too short for the full reach of its two corners, those corners
// ease towards circular arcs where they meet that edge, until at half the shorter side they meet
// it at its midpoint: the shape stays convex and never crosses itself. An empty or non-finite
// rect gives an empty path.
[[nodiscard]] QPainterPath ovContinuousRoundedRect(const QRectF& rect, double radius);

// The capsule of `rect`: continuous corners with a radius of half the shorter side. Its short
// sides are round (within about 1 % of a half-circle) and its long sides ease into them; a
// square gives the circle.
[[nodiscard]] QPainterPath ovContinuousCapsule(const QRectF& rect);

// The continuous rounded rect of one radius for the last rect asked for: a component that paints
// and hit-tests at an unchanged size builds its path once, not on every frame.
class OvContinuousShape {
public:
    explicit OvContinuousShape(double radius)
        : m_radius(radius) {}

    [[nodiscard]] const QPainterPath& path(const QRectF& rect) const {
        if (!m_built || rect != m_rect) {
            m_rect = rect;
            m_path = ovContinuousRoundedRect(rect, m_radius);
            m_built = true;
        }
        return m_path;
    }

private:
    double m_radius;
    mutable QRectF m_rect;
    mutable QPainterPath m_path;
    mutable bool m_built = false;
};

} // namespace orvel
