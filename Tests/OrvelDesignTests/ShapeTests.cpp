/*
 * Checks the rounded-rectangle path geometrically instead of comparing it with stored points. The
 * helpers flatten a path into polygons and measure area, distance to the outline, convexity and
 * mirror symmetry. One parameterised test applies them to a table of ordinary and extreme boxes;
 * the remaining tests look at how a corner leaves its edge, when the shape becomes a capsule, and
 * what unusable input gives.
 */
#include "OrvelDesign/Shape.h"

#include <QPolygonF>
#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

using namespace orvel;

namespace {

// Shoelace formula: the cross products of neighbouring points add up to twice the signed area, and
// abs() drops the winding direction. The corners (0,0), (2,0), (2,1), (0,1) give 0 + 2 + 2 + 0 =
// 4, so an area of 2. The index wraps round to close the polygon; if the last point already
// repeats the first, that extra term is zero.
double polygonArea(const QPolygonF& polygon) {
    double twice = 0;
    for (qsizetype index = 0; index < polygon.size(); ++index) {
        const QPointF& a = polygon.at(index);
        const QPointF& b = polygon.at((index + 1) % polygon.size());
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

double area(const QPainterPath& path) {
    double total = 0;
    for (const QPolygonF& polygon : path.toFillPolygons()) {
        total += polygonArea(polygon);
    }
    return total;
}

// Projects the point onto the line through a and b and clamps the result to the segment. For a =
// (0,0), b = (2,0) and the point (5,4) the share is 10 / 4 = 2.5, clamped to 1, so the nearest
// point is b and the distance is 5.
double distanceToSegment(const QPointF& point, const QPointF& a, const QPointF& b) {
    const QPointF along = b - a;
    // This is the squared length, which is what the projection divides by. It is zero when a and b
    // coincide, as flattened outlines may have it; the share is then 0.
    const double length = QPointF::dotProduct(along, along);
    const double share =
        length == 0 ? 0 : std::clamp(QPointF::dotProduct(point - a, along) / length, 0.0, 1.0);
    const QPointF nearest = a + share * along;
    return std::hypot(point.x() - nearest.x(), point.y() - nearest.y());
}

// The flattened outline ends on its first point, so neighbouring pairs cover it without wrapping.
// An empty path gives infinity, which fails a "less than" check instead of passing it.
double distanceToOutline(const QPainterPath& path, const QPointF& point) {
    const QPolygonF outline = path.toFillPolygon();
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype index = 0; index + 1 < outline.size(); ++index) {
        best = std::min(best, distanceToSegment(point, outline.at(index), outline.at(index + 1)));
    }
    return best;
}

// Every turn of the flattened outline bends the same way: the shape is convex, so it cannot
// cross itself.
bool isConvex(const QPainterPath& path, double scale) {
    const QPolygonF outline = path.toFillPolygon();
    // A turn is a product of two lengths, so its tolerance grows with the square of the scale.
    const double tolerance = 1e-9 * scale * scale;
    int sign = 0;
    const qsizetype count = outline.size() - 1; // the last point repeats the first
    for (qsizetype index = 0; index < count; ++index) {
        const QPointF a = outline.at(index);
        const QPointF b = outline.at((index + 1) % count);
        const QPointF c = outline.at((index + 2) % count);
        const double turn = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        // Points along a straight edge and repeated points do not turn. They are skipped without
        // touching the sign, so the next real turn is compared with the last real one.
        if (std::abs(turn) <= tolerance) {
            continue;
        }
        const int current = turn > 0 ? 1 : -1;
        if (sign != 0 && current != sign) {
            return false;
        }
        sign = current;
    }
    return true;
}

// QTransform applies the last call first: the centre moves to the origin, the axis flips, and the
// centre moves back. With a centre at x = 45, a point at 10 goes to -35, 35 and then 80.
QPainterPath mirrored(const QPainterPath& path, const QRectF& rect, bool horizontally) {
    QTransform transform;
    const QPointF centre = rect.center();
    transform.translate(centre.x(), centre.y());
    transform.scale(horizontally ? -1 : 1, horizontally ? 1 : -1);
    transform.translate(-centre.x(), -centre.y());
    return transform.map(path);
}

struct ShapeCase {
    const char* name;
    QRectF rect;
    double radius;
};

// Names become test names with only spaces and hyphens replaced, so a new one must otherwise keep
// to letters, digits and underscores, and be unique. The radius may exceed what the box can hold.
// The negative extent stands for the box from (20, 20) to (50, 40).
const ShapeCase shapeCases[] = {
    {"roomy card", QRectF(10, 20, 200, 120), 12},
    {"chip", QRectF(0, 0, 64, 26), 6},
    {"radius near the limit", QRectF(0, 0, 40, 20), 8},
    {"capsule", QRectF(0, 0, 90, 27), 999},
    {"tall capsule", QRectF(5, 5, 4, 60), 999},
    {"circle", QRectF(-3, -3, 24, 24), 12},
    {"narrow block", QRectF(100, 0, 6, 13), 5},
    {"tiny", QRectF(0, 0, 0.02, 0.01), 5},
    {"sub-pixel sliver", QRectF(0, 0, 300, 0.4), 6},
    {"negative extent", QRectF(50, 40, -30, -20), 6},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShapeCase.
void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.name;
}

class ContinuousRoundedRect : public testing::TestWithParam<ShapeCase> {};

} // namespace

TEST_P(ContinuousRoundedRect, StaysInsideIsClosedConvexSymmetricAndTouchesEveryEdge) {
    const ShapeCase& shape = GetParam();
    // The expected box is normalized, while the function under test gets the rect as given.
    const QRectF box = shape.rect.normalized();
    const QPainterPath path = ovContinuousRoundedRect(shape.rect, shape.radius);
    const double scale = std::max(box.width(), box.height());
    const double near = 1e-6 * scale;

    ASSERT_FALSE(path.isEmpty());
    // A Bézier curve lies within the hull of its control points, so bounding those bounds the
    // whole curve.
    const QRectF controls = path.controlPointRect();
    EXPECT_GE(controls.left(), box.left() - near);
    EXPECT_GE(controls.top(), box.top() - near);
    EXPECT_LE(controls.right(), box.right() + near);
    EXPECT_LE(controls.bottom(), box.bottom() + near);

    const QPainterPath::Element first = path.elementAt(0);
    const QPainterPath::Element last = path.elementAt(path.elementCount() - 1);
    EXPECT_NEAR(first.x, last.x, near);
    EXPECT_NEAR(first.y, last.y, near);

    EXPECT_TRUE(isConvex(path, scale));

    // Even a capsule, which has no straight part on its short sides, must reach the box at the
    // middle of each edge.
    for (const QPointF& midpoint :
         {QPointF(box.center().x(), box.top()), QPointF(box.right(), box.center().y()),
          QPointF(box.center().x(), box.bottom()), QPointF(box.left(), box.center().y())}) {
        EXPECT_LT(distanceToOutline(path, midpoint), 1e-4 * scale)
            << midpoint.x() << ", " << midpoint.y();
    }

    const double whole = area(path);
    EXPECT_GT(whole, 0);
    EXPECT_LE(whole, box.width() * box.height() * (1 + 1e-9));
    // Path and mirror image have equal areas, so nothing sticking out on one side means nothing
    // sticks out on the other.
    for (bool horizontally : {true, false}) {
        const QPainterPath other = mirrored(path, box, horizontally);
        EXPECT_LT(area(path.subtracted(other)), 1e-3 * whole) << "mirrored " << horizontally;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ContinuousRoundedRect, testing::ValuesIn(shapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(ContinuousCorner, LeavesTheEdgeWithoutCurvatureFartherOutThanACircle) {
    const double r = 10;
    const QRectF box(0, 0, 200, 100);
    const QPainterPath path = ovContinuousRoundedRect(box, r);
    // The straight top edge ends about 1.53 radii before the corner, not one radius before it.
    bool foundCorner = false;
    // Finds the top right corner: a curve starting on the top edge, right of the centre. A cubic
    // takes three elements, its two controls and its end point, so index is the first control,
    // index - 1 the curve's start, and the loop stops while two more elements remain.
    for (int index = 1; index + 2 < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        if (element.type != QPainterPath::CurveToElement || path.elementAt(index - 1).y != 0 ||
            path.elementAt(index - 1).x < box.center().x()) {
            continue;
        }
        foundCorner = true;
        // With r = 10 this is near x = 184.7; a circular corner would start at 190.
        EXPECT_NEAR(path.elementAt(index - 1).x, box.right() - ovContinuousCornerReach * r, 1e-9);
        // Both controls on the edge's line: the curve starts with zero curvature, continuing
        // the straight edge's.
        EXPECT_EQ(element.y, 0);
        EXPECT_EQ(path.elementAt(index + 1).y, 0);
        break;
    }
    EXPECT_TRUE(foundCorner);

    QPainterPath circular;
    circular.addRoundedRect(box, r, r);
    // Near the edge the continuous corner has already left it where a circle has barely bent;
    // on the diagonal it is fuller than the circle.
    const QPointF nearTheEdge(box.right() - 0.95 * r, 0.01 * r);
    // The circle's centre is (190, 10). The point near the edge, (190.5, 0.1), is 9.91 from it and
    // so inside; this one, (197.15, 2.85), is 10.11 away and so outside.
    const QPointF onTheDiagonal(box.right() - 0.285 * r, 0.285 * r);
    EXPECT_TRUE(circular.contains(nearTheEdge));
    EXPECT_FALSE(path.contains(nearTheEdge));
    EXPECT_FALSE(circular.contains(onTheDiagonal));
    EXPECT_TRUE(path.contains(onTheDiagonal));
}

TEST(ContinuousCorner, RadiusAtOrBeyondHalfTheShortSideGivesTheCapsule) {
    const QRectF box(0, 0, 90, 30);
    const QPainterPath capsule = ovContinuousCapsule(box);
    // 15 is exactly half the short side, so the limit itself counts as a capsule. Positive
    // infinity is a usable radius too.
    for (double radius : {15.0, 16.0, 999.0, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(ovContinuousRoundedRect(box, radius), capsule) << radius;
    }
    // The short sides are round: within 1.5 % of a half-circle, where the long sides ease in.
    for (const QPointF& point : capsule.toFillPolygon()) {
        // The end circles of a 90 by 30 capsule have radius 15 and centres at (15, 15) and (75,
        // 15). Points between the two belong to the long sides and are not measured.
        const double fromLeft = std::hypot(point.x() - 15, point.y() - 15);
        const double fromRight = std::hypot(point.x() - 75, point.y() - 15);
        if (point.x() <= 15) {
            EXPECT_NEAR(fromLeft, 15, 0.015 * 15) << point.x() << ", " << point.y();
        } else if (point.x() >= 75) {
            EXPECT_NEAR(fromRight, 15, 0.015 * 15) << point.x() << ", " << point.y();
        }
    }
    // A square capsule is a circle.
    for (const QPointF& point : ovContinuousCapsule(QRectF(0, 0, 20, 20)).toFillPolygon()) {
        EXPECT_NEAR(std::hypot(point.x() - 10, point.y() - 10), 10, 0.02);
    }
}

TEST(ContinuousCorner, UnusableRadiusGivesTheSharpRectAndUnusableRectNothing) {
    const QRectF box(2, 3, 40, 20);
    QPainterPath sharp;
    sharp.addRect(box);
    // NaN compares false with everything, so a test for "zero or less" alone would not catch it.
    for (double radius : {0.0, -4.0, std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(ovContinuousRoundedRect(box, radius), sharp) << radius;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const QRectF& rect :
         {QRectF(), QRectF(0, 0, 0, 10), QRectF(0, 0, 10, 0), QRectF(nan, 0, 10, 10),
          QRectF(0, 0, 10, nan), QRectF(0, 0, std::numeric_limits<double>::infinity(), 10)}) {
        // The radius of 4 is usable, so the empty result comes from the rect alone. Negative
        // extents are absent here because they are normalized and do give a shape.
        EXPECT_TRUE(ovContinuousRoundedRect(rect, 4).isEmpty());
        EXPECT_TRUE(ovContinuousCapsule(rect).isEmpty());
    }
}
