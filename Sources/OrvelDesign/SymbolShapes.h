#pragma once

// Building blocks for the symbol drawings: every helper returns a filled outline on the 24 × 24
// symbol grid, so drawings combine with QPainterPath's | (union) and - (difference) and paint
// with one fill.

#include <QPainterPath>
#include <QPointF>

#include <initializer_list>

namespace orvel::symbolshapes {

using Path = QPainterPath;

inline constexpr double stroke = 1.8;

// Widths given to the helpers are those of the regular weight. While a ScopedStrokeScale lives on
// the building thread, every stroke (outline, line, frame, ring, arc) is that many times wider,
// so one set of drawings yields every weight; filled shapes keep their size.
class ScopedStrokeScale {
public:
    explicit ScopedStrokeScale(double factor);
    ~ScopedStrokeScale();
    ScopedStrokeScale(const ScopedStrokeScale&) = delete;
    ScopedStrokeScale& operator=(const ScopedStrokeScale&) = delete;

private:
    double m_previous;
};

Path outline(const Path& centreLine, double width = stroke, bool roundCaps = true);
Path line(double x1, double y1, double x2, double y2, double width = stroke);
Path polyline(std::initializer_list<QPointF> points, double width = stroke);
Path polygon(std::initializer_list<QPointF> points);
Path circle(double cx, double cy, double r);
Path ring(double cx, double cy, double r, double width = stroke);
Path ellipse(double cx, double cy, double rx, double ry);
Path roundedRect(double x, double y, double w, double h, double r);
Path frame(double x, double y, double w, double h, double r, double width = stroke);
// An open arc on the circle (cx, cy, r); angles in degrees, counter-clockwise from 3 o'clock.
Path arc(double cx, double cy, double r, double startDegrees, double sweepDegrees,
         double width = stroke);

Path scaled(const Path& path, double factor, QPointF centre = QPointF(12, 12));
Path moved(const Path& path, double dx, double dy);
Path rotated(const Path& path, double degrees, QPointF centre = QPointF(12, 12));

// A diagonal slash from top left to bottom right, with a gap cut around it.
Path slashed(const Path& base);
// `badge` set at the corner over `base`, with a gap of `gap` cut around the circle (cx, cy, r).
Path badged(const Path& base, const Path& badge, double cx, double cy, double r, double gap = 1.6);
// The glyph, reduced, cut out of a filled disc.
Path inFilledCircle(const Path& glyph, double factor = 0.55);
// The glyph, reduced, inside a ring.
Path inCircle(const Path& glyph, double factor = 0.55);
// The glyph, reduced, cut out of a filled rounded square.
Path inFilledSquare(const Path& glyph, double factor = 0.55);

} // namespace orvel::symbolshapes
