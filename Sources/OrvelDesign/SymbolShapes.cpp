/*
 * Turns points, radii and centre lines into filled paths, then scales, turns, cuts and joins those
 * into larger ones. Stroked helpers multiply their width by one per-thread factor that
 * ScopedStrokeScale sets for its lifetime, so the scope must be open while a drawing is built; a
 * finished path no longer follows it. Lines, polylines and arcs end in outline(), while rings and
 * frames subtract an inner shape from an outer one.
 */
#include "OrvelDesign/SymbolShapes.h"

#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>

namespace orvel::symbolshapes {

namespace {
// Per thread, so that tables for two weights may be built at once on different threads.
thread_local double currentStrokeScale = 1;
} // namespace

ScopedStrokeScale::ScopedStrokeScale(double factor)
    : m_previous(currentStrokeScale) {
    // Replaces the current factor rather than multiplying it; nested scopes must end in reverse
    // order, on the thread that opened them, for the saved values to come back correctly.
    currentStrokeScale = factor;
}

ScopedStrokeScale::~ScopedStrokeScale() {
    currentStrokeScale = m_previous;
}

Path outline(const Path& centreLine, double width, bool roundCaps) {
    QPainterPathStroker stroker;
    stroker.setWidth(width * currentStrokeScale);
    stroker.setCapStyle(roundCaps ? Qt::RoundCap : Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(centreLine).simplified();
}

Path line(double x1, double y1, double x2, double y2, double width) {
    Path path(QPointF(x1, y1));
    path.lineTo(x2, y2);
    return outline(path, width);
}

Path polyline(std::initializer_list<QPointF> points, double width) {
    Path path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return outline(path, width);
}

Path polygon(std::initializer_list<QPointF> points) {
    Path path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path.simplified();
}

Path circle(double cx, double cy, double r) {
    Path path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

Path ring(double cx, double cy, double r, double regularWidth) {
    const double width = regularWidth * currentStrokeScale;
    // The band straddles r: with r 9.5 and a scaled width of 1.8 the radii are 10.4 and 8.6.
    return circle(cx, cy, r + width / 2) - circle(cx, cy, r - width / 2);
}

Path ellipse(double cx, double cy, double rx, double ry) {
    Path path;
    path.addEllipse(QPointF(cx, cy), rx, ry);
    return path;
}

Path roundedRect(double x, double y, double w, double h, double r) {
    Path path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

Path frame(double x, double y, double w, double h, double r, double regularWidth) {
    const double width = regularWidth * currentStrokeScale;
    const double half = width / 2;
    // The corner radii shift with the edges, which keeps the band even; an r below half the width
    // gives square inner corners.
    return roundedRect(x - half, y - half, w + width, h + width, r + half) -
           roundedRect(x + half, y + half, w - width, h - width, std::max(0.0, r - half));
}

Path arc(double cx, double cy, double r, double startDegrees, double sweepDegrees, double width) {
    const QRectF bounds(cx - r, cy - r, 2 * r, 2 * r);
    Path path;
    // Without this move, arcTo would first draw a line from (0, 0) to the start of the arc.
    path.arcMoveTo(bounds, startDegrees);
    path.arcTo(bounds, startDegrees, sweepDegrees);
    return outline(path, width);
}

Path scaled(const Path& path, double factor, QPointF centre) {
    // The call made last applies to a point first: move the centre to the origin, scale, move
    // back. At 0.55 around 12, x = 2 becomes 6.5.
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.scale(factor, factor);
    transform.translate(-centre.x(), -centre.y());
    return transform.map(path);
}

Path moved(const Path& path, double dx, double dy) {
    return path.translated(dx, dy);
}

Path rotated(const Path& path, double degrees, QPointF centre) {
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(degrees);
    transform.translate(-centre.x(), -centre.y());
    return transform.map(path);
}

Path slashed(const Path& base) {
    // The gap around the slash stays 1.6 wide on either side whatever the weight.
    return (base - line(3, 3, 21, 21, stroke + 3.2 / currentStrokeScale)) |
           line(3.5, 3.5, 20.5, 20.5);
}

Path badged(const Path& base, const Path& badge, double cx, double cy, double r, double gap) {
    // The cut comes before the union so that it spares the badge, which must already be drawn in
    // its final place.
    return (base - circle(cx, cy, r + gap)) | badge;
}

Path inFilledCircle(const Path& glyph, double factor) {
    return circle(12, 12, 10) - scaled(glyph, factor);
}

Path inCircle(const Path& glyph, double factor) {
    return ring(12, 12, 9.5) | scaled(glyph, factor);
}

Path inFilledSquare(const Path& glyph, double factor) {
    return roundedRect(2.5, 2.5, 19, 19, 4) - scaled(glyph, factor);
}

} // namespace orvel::symbolshapes
