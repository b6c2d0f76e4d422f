/*
 * Draws a catalogue of icons in code and files each builder under a string name. The motif
 * functions work in a square of about 24 units centred near (12, 12), with y growing downwards,
 * and join shapes with | or cut them with -. The table holds functions rather than paths, so a
 * symbol's geometry is computed when its builder runs. Many symbols share a motif, so a coordinate
 * changed in one motif moves each symbol built on it. In C++ - binds tighter than |, so the
 * parentheses decide what a cut applies to.
 */
#include "OrvelDesign/SymbolDrawings.h"

#include "OrvelDesign/SymbolShapes.h"

namespace orvel {

using namespace symbolshapes;

namespace {

using P = QPointF;

// --- Shared motifs -----------------------------------------------------------------------------

Path bellBody() {
    // The outline runs from the top centre down the left side and back up the right. Both halves
    // mirror about x = 12: 8.4 pairs with 15.6, 6.2 with 17.8 and 4 with 20, so a change on one
    // side needs its twin.
    Path body(P(12, 3.2));
    body.cubicTo(8.4, 3.2, 6.2, 5.9, 6.2, 9.6);
    body.lineTo(6.2, 14);
    body.lineTo(4, 17);
    body.lineTo(20, 17);
    body.lineTo(17.8, 14);
    body.lineTo(17.8, 9.6);
    body.cubicTo(17.8, 5.9, 15.6, 3.2, 12, 3.2);
    body.closeSubpath();
    return body.simplified();
}
// The rectangle removes the part of the circle above y = 18.6, which leaves a bowl with a flat
// top. The bell's base is at 17, so a gap of 1.6 separates the two.
Path bellClapper() {
    return circle(12, 18.9, 2.2) - roundedRect(8, 14, 8, 4.6, 0);
}
Path bellFilled() {
    return bellBody() | bellClapper();
}
// The clapper stays solid here too; only the body turns into a line.
Path bellOutline() {
    return outline(bellBody()) | bellClapper();
}

Path speakerBody() {
    return polygon({P(2.5, 9), P(6.5, 9), P(11.5, 4.5), P(11.5, 19.5), P(6.5, 15), P(2.5, 15)});
}
// Levels count from 1 and give radii of 3.6, 7 and 10.4 around (11.5, 12), the middle of the
// cone's right edge. Starting at -50 and sweeping 100 keeps the wave symmetric about the
// horizontal axis. A fourth level would reach x = 25.3, beyond the canvas.
Path speakerWave(int level) {
    const double radius = 3.6 + 3.4 * (level - 1);
    return arc(11.5, 12, radius, -50, 100);
}

// The capsule's corner radius of 3.2 is half its width of 6.4, so its ends are round. The arc is
// the lower half of a circle that bottoms out at y = 16.3, just where the stem takes over at 16.5.
Path micFilled() {
    return roundedRect(8.8, 2.5, 6.4, 11.5, 3.2) | arc(12, 10.5, 5.8, 180, 180) |
           line(12, 16.5, 12, 20) | line(8.5, 20.5, 15.5, 20.5);
}
Path videoFilled() {
    return roundedRect(2, 6.5, 14, 11, 2.6) |
           polygon({P(17, 10.5), P(22, 7.5), P(22, 16.5), P(17, 13.5)});
}

// The shell ends at x = 19.5 and the terminal starts at 20.6, so the two stay apart. Both are
// centred on y = 12.
Path batteryShell() {
    return frame(2.5, 7.5, 17, 9, 2.6, 1.5) | roundedRect(20.6, 10.3, 1.6, 3.4, 0.8);
}
// `level` is a fraction from 0 to 1. The bar starts 1.8 inside the shell and grows to the right:
// 0.25 gives a width of 3.35, and 1 gives 13.4, ending at x = 17.7, again 1.8 inside. A larger
// value would run through the shell's right edge. At zero the bar is left out instead of being
// added with no width.
Path battery(double level) {
    Path result = batteryShell();
    if (level > 0) {
        result = result | roundedRect(4.3, 9.3, 13.4 * level, 5.4, 1.2);
    }
    return result;
}
Path boltShape() {
    return polygon(
        {P(13.5, 2), P(5, 13.5), P(11, 13.5), P(10, 22), P(19, 10), P(13, 10), P(14.5, 2)});
}

// The cutting circle is a little smaller and sits 5.5 units up and to the right, so the crescent
// opens towards the upper right.
Path moonFilled() {
    return circle(11, 13, 8.6) - circle(16.5, 7.5, 7.6);
}
// `inner` and `outer` are distances from the centre, so 7.4 and 10 put the first ray between y =
// 4.6 and y = 2. That ray stands straight above (12, 12) and is turned in steps of 45 degrees,
// from 0 to 315, which spaces the eight evenly.
Path sunRays(double inner, double outer, double width) {
    Path rays;
    for (int index = 0; index < 8; ++index) {
        rays = rays | rotated(line(12, 12 - inner, 12, 12 - outer, width), index * 45.0);
    }
    return rays;
}

Path checkmarkLine(double width = 2.2) {
    return polyline({P(5, 12.5), P(10, 17.5), P(19.5, 6.5)}, width);
}
Path xmarkLines(double width = 2.0) {
    return line(6, 6, 18, 18, width) | line(18, 6, 6, 18, width);
}
Path plusLines(double width = 2.0) {
    return line(12, 5, 12, 19, width) | line(5, 12, 19, 12, width);
}
Path minusLine(double width = 2.0) {
    return line(5, 12, 19, 12, width);
}
// The bar and the dot are placed independently, so the caller keeps them apart. The dot's top lies
// at dot - 1.4: the defaults give 17.1 against a bar ending at 14.5, and the triangle's 14 and 17
// give 15.6 against 14.
Path exclamation(double x = 12, double top = 5, double bottom = 14.5, double dot = 18.5) {
    return line(x, top, x, bottom, 2.4) | circle(x, dot, 1.4);
}

// The mark is a hole in the disc, so whatever lies behind shows through it. It is shrunk while
// still around (12, 12) and moved afterwards; in the other order the scaling would shrink the
// offset as well. For r = 5 at (18.5, 18.5) the factor is about 0.48 and the move is 6.5 both
// ways.
Path exclamationBadge(double cx, double cy, double r) {
    return circle(cx, cy, r) -
           moved(scaled(exclamation(12, 5, 14, 18.5), r / 10.5), cx - 12, cy - 12);
}

Path triangleShape() {
    Path path(P(12, 2.8));
    path.lineTo(22, 20.2);
    path.lineTo(2, 20.2);
    path.closeSubpath();
    // Joining the fill with its own stroke grows the solid triangle by about 0.8, half the stroke,
    // beyond the three points.
    return outline(path, 1.6) | path;
}
// The tip always lies at y = 12, so y1 and y2 should be equally far from it, as 5 and 19 are. The
// order of the x values sets the direction: from 15.5 to 8.5 points left, from 5 to 12 points
// right.
Path chevron(double fromX, double midX, double y1, double y2, double width = 2.2) {
    return polyline({P(fromX, y1), P(midX, 12), P(fromX, y2)}, width);
}
// The head keeps its size of 6 units down and to either side whatever the shaft's length, so a
// short arrow gets a relatively large head. Scale the result where the head should shrink too.
Path arrowUp(double x = 12, double top = 4, double bottom = 20) {
    return line(x, top, x, bottom) | polyline({P(x - 6, top + 6), P(x, top), P(x + 6, top + 6)});
}
Path arrowDown(double x = 12, double top = 4, double bottom = 20) {
    return line(x, top, x, bottom) |
           polyline({P(x - 6, bottom - 6), P(x, bottom), P(x + 6, bottom - 6)});
}

Path document() {
    Path page(P(5, 2.5));
    page.lineTo(14, 2.5);
    page.lineTo(19, 7.5);
    page.lineTo(19, 21.5);
    page.lineTo(5, 21.5);
    page.closeSubpath();
    // The page outline already cuts the corner diagonally from (14, 2.5) to (19, 7.5); the
    // polyline adds the other two sides of the folded triangle.
    return outline(page) | polyline({P(14, 2.5), P(14, 7.5), P(19, 7.5)});
}
// The clip spans y = 2.2 to 6, so it covers the middle of the board's top edge at 4.
Path clipboardShape() {
    return frame(4.5, 4, 15, 17.5, 2.4) | roundedRect(8.5, 2.2, 7, 3.8, 1.4);
}
Path trayShape(bool filled) {
    Path tray(P(2.5, 13));
    tray.lineTo(5.5, 5);
    tray.lineTo(18.5, 5);
    tray.lineTo(21.5, 13);
    tray.lineTo(21.5, 19);
    tray.lineTo(2.5, 19);
    tray.closeSubpath();
    Path notch(P(2.5, 13));
    notch.lineTo(8, 13);
    notch.cubicTo(8, 15.5, 16, 15.5, 16, 13);
    notch.lineTo(21.5, 13);
    if (filled) {
        // The cut along the notch runs from one side of the tray to the other and would leave two
        // loose pieces. The thin outline added afterwards draws the rim across the ends of the cut
        // and holds them together.
        return (tray - outline(notch, 1.6)) | outline(tray, 1.2);
    }
    return outline(tray) | outline(notch);
}

// The half circle ends at x = 7.5 and x = 16.5, y = 9. The two short lines carry it down to 11,
// half a unit into the body that starts at 10.5, so the shackle joins without a gap.
Path lockShape() {
    return roundedRect(5, 10.5, 14, 11, 2.4) | arc(12, 9, 4.5, 0, 180) | line(7.5, 9, 7.5, 11) |
           line(16.5, 9, 16.5, 11);
}
Path shieldShape() {
    Path shield(P(12, 2.5));
    shield.lineTo(20, 5.5);
    shield.lineTo(20, 11.5);
    // The first control point lies straight below (20, 11.5), so the curve leaves the vertical
    // side without a kink. The next curve mirrors this one about x = 12.
    shield.cubicTo(20, 16.5, 16.5, 19.8, 12, 21.5);
    shield.cubicTo(7.5, 19.8, 4, 16.5, 4, 11.5);
    shield.lineTo(4, 5.5);
    shield.closeSubpath();
    return shield.simplified();
}
Path calendarShape() {
    Path dots;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Columns fall at x = 7.5, 10.5, 13.5 and 16.5, centred on 12, and rows at y = 13 and
            // 16.6. The first row's dots begin at 11.95, clear of the header band that ends at
            // 9.5.
            dots = dots | circle(7.5 + column * 3, 13 + row * 3.6, 1.05);
        }
    }
    return frame(3, 4.5, 18, 16.5, 3) | roundedRect(3, 4.5, 18, 5, 2) | dots;
}
Path clockFace() {
    return ring(12, 12, 8.5) | polyline({P(12, 7), P(12, 12), P(15.5, 14)});
}
// The negative sweep runs clockwise and covers 300 degrees, leaving a gap of 60 at the lower left.
// The arrowhead belongs to the start of the arc: its tip at (4.5, 14) lies close to the point at
// 200 degrees, about (4.5, 14.7). A new start angle or radius needs new triangle points.
Path circularArrow() {
    return arc(12, 12, 8, 200, -300) | polygon({P(1.5, 8.5), P(8.5, 9), P(4.5, 14)});
}
// The teeth reach from y = 1.8 to 6.8 while the disc's top is at 4.4, so each is sunk 2.4 units
// into the disc and stands out by 2.6. They stop well short of the hole, whose top is at 8.8.
Path gearShape() {
    Path teeth;
    for (int index = 0; index < 8; ++index) {
        teeth = teeth | rotated(roundedRect(10.4, 1.8, 3.2, 5, 0.8), index * 45.0);
    }
    return (teeth | circle(12, 12, 7.6)) - circle(12, 12, 3.2);
}
// On the diagonal the ring's centre line passes through about (14.2, 14.2), which is why the
// handle starts at 14.5: nearer the centre it would show inside the lens.
Path magnifier() {
    return ring(10, 10, 6) | line(14.5, 14.5, 20.5, 20.5, 2.4);
}
// The figure is centred on x = 10.5 rather than 12, which leaves room at the right for the badge
// it is combined with.
Path personShape() {
    Path shoulders(P(3, 21));
    shoulders.cubicTo(3, 15.5, 7, 13.5, 10.5, 13.5);
    shoulders.cubicTo(14, 13.5, 18, 15.5, 18, 21);
    shoulders.closeSubpath();
    return circle(10.5, 7.5, 4) | shoulders.simplified();
}
// Fingers 2.8 wide at a pitch of 3.2 leave slits of 0.4, which the palm closes from y = 11 down.
// The last finger ends at x = 18.9, exactly the palm's right edge, so the pitch and the palm's
// width change together. The loop bound must match the number of entries in `tops`.
Path handShape() {
    Path fingers;
    const double tops[] = {7, 4, 4.5, 6.5};
    for (int index = 0; index < 4; ++index) {
        fingers = fingers | roundedRect(6.5 + index * 3.2, tops[index], 2.8, 12, 1.4);
    }
    Path thumb = rotated(roundedRect(2.5, 11, 3, 8, 1.5), -30, P(4, 15));
    return fingers | thumb | roundedRect(6.5, 11, 12.4, 9.5, 4.5);
}
// The bars are centred on y = 12 and run from x = 3 to 21 in steps of 3.6. The tallest, 16, spans
// y = 4 to 20. The loop bound has to follow the length of `heights`.
Path waveformBars() {
    const double heights[] = {4, 10, 16, 8, 12, 5};
    Path bars;
    for (int index = 0; index < 6; ++index) {
        bars = bars | line(3 + index * 3.6, 12 - heights[index] / 2, 3 + index * 3.6,
                           12 + heights[index] / 2, 1.9);
    }
    return bars;
}
Path trashShape() {
    Path can(P(6, 7));
    can.lineTo(18, 7);
    can.lineTo(17, 21);
    can.lineTo(7, 21);
    can.closeSubpath();
    return outline(can) | line(4, 6, 20, 6) |
           polyline({P(9, 6), P(9.5, 3.5), P(14.5, 3.5), P(15, 6)}) |
           line(10.2, 10.5, 10.5, 17.5, 1.4) | line(13.8, 10.5, 13.5, 17.5, 1.4);
}
// The head tilts about its own centre, so the tilt does not shift it against the stem. The stem is
// 1.9 wide around x = 11.2 and covers 10.25 to 12.15; the flag starts at 10.3, inside it, so the
// two merge. The offset is applied last and moves the whole note.
Path note(double x = 0, double y = 0) {
    return moved(rotated(ellipse(8, 17.5, 3.6, 2.7), -20, P(8, 17.5)) |
                     line(11.2, 17, 11.2, 3.5, 1.9) |
                     polygon({P(10.3, 3), P(18, 5.5), P(18, 9.5), P(10.3, 7)}),
                 x, y);
}
Path screenRect() {
    return frame(2.5, 4.5, 19, 15, 2.4);
}
Path laptopShape() {
    return frame(4.5, 5, 15, 10, 1.4) | roundedRect(1.5, 16.5, 21, 2.5, 1);
}
Path phoneShape(double x, double y, double w, double h) {
    return frame(x, y, w, h, 2) |
           line(x + w / 2 - 1.2, y + h - 1.8, x + w / 2 + 1.2, y + h - 1.8, 1.2);
}
Path viewfinderCorners() {
    return polyline({P(3, 8), P(3, 3), P(8, 3)}) | polyline({P(16, 3), P(21, 3), P(21, 8)}) |
           polyline({P(21, 16), P(21, 21), P(16, 21)}) | polyline({P(8, 21), P(3, 21), P(3, 16)});
}
// The four inner points sit at 0.28 of the radius on both axes. A straight edge between two tips
// would pass at 0.5, so the smaller factor pulls the sides inwards and makes the tips sharp. For r
// = 8 the inner points are 2.24 from the centre lines.
Path star4(double cx, double cy, double r) {
    const double w = r * 0.28;
    return polygon({P(cx, cy - r), P(cx + w, cy - w), P(cx + r, cy), P(cx + w, cy + w),
                    P(cx, cy + r), P(cx - w, cy + w), P(cx - r, cy), P(cx - w, cy - w)});
}
// The dots stay separate only while `gap` is more than twice `r`. The row reaches gap + r to
// either side of the centre: 4.4 with the defaults.
Path ellipsisDots(double cx, double cy, double gap = 3.2, double r = 1.2) {
    return circle(cx - gap, cy, r) | circle(cx, cy, r) | circle(cx + gap, cy, r);
}
Path keyboardShape() {
    Path keys;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            keys = keys | roundedRect(5 + column * 3, 9 + row * 3, 1.8, 1.8, 0.4);
        }
    }
    return frame(2, 6, 20, 13, 2.4) | keys | roundedRect(7.5, 15, 9, 1.8, 0.6);
}
// The frame ends at x = 19.5 and the flap's point is at x = 11, the frame's own middle, not the
// canvas's.
Path envelopeShape() {
    return frame(2.5, 5.5, 17, 13, 2) | polyline({P(3, 6.5), P(11, 12.5), P(19, 6.5)}, 1.6);
}
Path rectangleHalf(double x, double y, double w, double h) {
    return frame(2.5, 4.5, 19, 15, 2.4) | roundedRect(x, y, w, h, 1.2);
}

// A filled cloud whose flat bottom sits at 16.8 + dy.
Path cloudShape(double dx = 0, double dy = 0) {
    // The outer puffs line up with the ends of the base: 8.5 - 4.5 is its left end at 4, and 17.5
    // + 3.8 its right end at 21.3. The offsets move the finished union, so the pieces cannot drift
    // apart.
    return moved(circle(8.5, 12.5, 4.5) | circle(13.5, 9.5, 5.5) | circle(17.5, 13, 3.8) |
                     roundedRect(4, 12, 17.3, 4.8, 2.4),
                 dx, dy);
}
// A cloud lifted to leave room for what falls from it.
Path raisedCloud() {
    // The lift brings the base's lower edge to 13.3 and the top of the highest puff to 0.5, so
    // there is hardly any room to raise it further.
    return cloudShape(0, -3.5);
}

} // namespace

// Builds the whole table anew on each call and returns it by value. The builders capture nothing,
// so they stay valid on their own after the table is gone. Names must be unique, since
// QHash::insert replaces the earlier entry without a warning.
QHash<QString, OvSymbolBuilder> ovSymbolBuilders() {
    QHash<QString, OvSymbolBuilder> table;
    auto add = [&table](const char* name, OvSymbolBuilder build) {
        // The names are plain ASCII literals, which Latin-1 decoding maps one to one; a character
        // outside Latin-1 would come out wrong.
        table.insert(QString::fromLatin1(name), build);
    };

    // Arrows and chevrons
    add("arrow.up", [] { return QPainterPath(arrowUp()); });
    add("arrow.down", [] { return QPainterPath(arrowDown()); });
    add("arrow.up.right", [] {
        return QPainterPath(line(6, 18, 18, 6) | polyline({P(9, 6), P(18, 6), P(18, 15)}));
    });
    // The heads overlap in x, from 10.5 to 13.5, but not in height: the left wings end at y = 9.5
    // and the right ones start at 14.5.
    add("arrow.up.arrow.down",
        [] { return QPainterPath(arrowUp(7.5, 3.5, 20) | arrowDown(16.5, 4, 20.5)); });
    add("arrow.down.circle", [] { return QPainterPath(inCircle(arrowDown(), 0.6)); });
    // The pivot (12, 14) is the midpoint of an arrow from 9 to 19, so it shrinks in place, to 9.5
    // to 18.5.
    add("arrow.down.doc",
        [] { return QPainterPath(document() | scaled(arrowDown(12, 9, 19), 0.9, P(12, 14))); });
    // The square opens the frame's upper right corner before the arrow is added; cutting
    // afterwards would erase the arrow too.
    add("arrow.up.forward.app", [] {
        return QPainterPath((frame(3, 6, 15, 15, 3.2) - roundedRect(11, 2, 12, 12, 0)) |
                            line(10, 14, 20, 4) | polyline({P(13, 4), P(20, 4), P(20, 11)}));
    });
    // The second half is the first turned by 180 degrees: its arc starts 180 later and its
    // triangle maps (x, y) to (24 - x, 24 - y), as (1.5, 10) to (22.5, 14). The two arcs of 150
    // leave gaps of 30 between them.
    add("arrow.triangle.2.circlepath", [] {
        return QPainterPath(
            arc(12, 12, 7.5, 30, 150) | polygon({P(1.5, 10), P(8, 10), P(4.5, 15)}) |
            arc(12, 12, 7.5, 210, 150) | polygon({P(22.5, 14), P(16, 14), P(19.5, 9)}));
    });
    add("clock.arrow.circlepath", [] {
        return QPainterPath(circularArrow() | polyline({P(12, 7.5), P(12, 12), P(15, 14)}));
    });
    add("rectangle.portrait.and.arrow.right", [] {
        return QPainterPath((frame(3, 3, 11, 18, 2.4) - roundedRect(10, 9, 8, 6, 0)) |
                            line(9, 12, 21, 12) |
                            polyline({P(17.5, 8.5), P(21, 12), P(17.5, 15.5)}));
    });
    add("chevron.up", [] {
        return QPainterPath(polyline({P(5, 15.5), P(12, 8.5), P(19, 15.5)}, 2.4));
    });
    add("chevron.down", [] {
        return QPainterPath(polyline({P(5, 8.5), P(12, 15.5), P(19, 8.5)}, 2.4));
    });
    add("chevron.left", [] { return QPainterPath(chevron(15.5, 8.5, 5, 19, 2.4)); });
    add("chevron.left.2",
        [] { return QPainterPath(chevron(12, 5, 5.5, 18.5) | chevron(19, 12, 5.5, 18.5)); });
    add("chevron.right.2",
        [] { return QPainterPath(chevron(5, 12, 5.5, 18.5) | chevron(12, 19, 5.5, 18.5)); });

    // Marks
    add("checkmark", [] { return QPainterPath(checkmarkLine(2.4)); });
    add("checkmark.circle", [] { return QPainterPath(inCircle(checkmarkLine(2.8), 0.6)); });
    add("checkmark.circle.fill",
        [] { return QPainterPath(inFilledCircle(checkmarkLine(3.2), 0.6)); });
    add("checkmark.square.fill",
        [] { return QPainterPath(inFilledSquare(checkmarkLine(3.2), 0.6)); });
    // The stroke shrinks with the mark, so it is drawn thicker first: 2.6 at half size ends up 1.3
    // wide.
    add("checkmark.shield", [] {
        return QPainterPath(
            (outline(shieldShape()) | scaled(checkmarkLine(2.6), 0.5, P(12, 12.5))));
    });
    add("xmark", [] { return QPainterPath(xmarkLines(2.2)); });
    add("xmark.circle.fill", [] { return QPainterPath(inFilledCircle(xmarkLines(3), 0.55)); });
    add("plus", [] { return QPainterPath(plusLines(2.2)); });
    add("minus", [] { return QPainterPath(minusLine(2.2)); });
    add("minus.circle.fill", [] { return QPainterPath(inFilledCircle(minusLine(3.2), 0.6)); });
    add("circle", [] { return QPainterPath(ring(12, 12, 8.5)); });
    add("circle.fill", [] { return QPainterPath(circle(12, 12, 9.2)); });
    add("record.circle", [] { return QPainterPath(ring(12, 12, 9) | circle(12, 12, 5)); });
    add("square", [] { return QPainterPath(frame(3.5, 3.5, 17, 17, 3.6)); });
    add("info.circle", [] {
        return QPainterPath(inCircle(line(12, 10.5, 12, 18, 2.6) | circle(12, 6, 1.7), 0.6));
    });
    add("exclamationmark.triangle", [] {
        return QPainterPath(outline(polygon({P(12, 3), P(21.8, 20), P(2.2, 20)}), 1.7) |
                            exclamation(12, 9, 14, 17));
    });
    // Uses the same mark positions as the outlined triangle, so the mark stays put when one symbol
    // replaces the other.
    add("exclamationmark.triangle.fill",
        [] { return QPainterPath(triangleShape() - exclamation(12, 9, 14, 17)); });
    add("exclamationmark.2", [] {
        return QPainterPath(exclamation(8.5, 4, 15, 19.5) | exclamation(15.5, 4, 15, 19.5));
    });
    add("line.3.vertical",
        [] { return QPainterPath(line(6, 5, 6, 19) | line(12, 5, 12, 19) | line(18, 5, 18, 19)); });
    add("sparkles", [] {
        return QPainterPath(star4(10, 13, 8) | star4(18.5, 5.5, 3.6) | star4(18.5, 18.5, 2.8));
    });
    add("wand.and.stars", [] {
        return QPainterPath(line(4, 20, 15, 9, 2.4) | star4(17.5, 5.5, 3.5) | star4(20, 13, 2.2) |
                            star4(9.5, 4.5, 2.2));
    });

    // Notifications and sound
    add("bell", [] { return QPainterPath(bellOutline()); });
    add("bell.fill", [] { return QPainterPath(bellFilled()); });
    // The centre and radius are passed twice, once in the drawn circle and once as plain numbers,
    // and have to agree.
    add("bell.badge",
        [] { return QPainterPath(badged(bellOutline(), circle(18, 5.5, 3.4), 18, 5.5, 3.4)); });
    add("bell.slash", [] { return QPainterPath(slashed(bellOutline())); });
    // The arcs are centred on 180 and 0 degrees: 125 plus half of 110 is 180, and -55 plus 55 is
    // 0. At 0.72 the bell's half width falls from 8 to 5.76, inside their radius of 9.
    add("bell.and.waves.left.and.right", [] {
        return QPainterPath(scaled(bellFilled(), 0.72) | arc(12, 11, 9, 125, 110) |
                            arc(12, 11, 9, -55, 110));
    });
    add("speaker.fill", [] { return QPainterPath(speakerBody()); });
    add("speaker.slash.fill",
        [] { return QPainterPath(slashed(speakerBody() | speakerWave(1) | speakerWave(2))); });
    add("speaker.wave.1.fill", [] { return QPainterPath(speakerBody() | speakerWave(1)); });
    add("speaker.wave.2.fill",
        [] { return QPainterPath(speakerBody() | speakerWave(1) | speakerWave(2)); });
    add("speaker.wave.3.fill", [] {
        return QPainterPath(speakerBody() | speakerWave(1) | speakerWave(2) | speakerWave(3));
    });
    add("hifispeaker", [] {
        return QPainterPath(frame(5.5, 2.5, 13, 19, 2.6) | ring(12, 14.5, 3.3, 1.6) |
                            circle(12, 7, 1.6));
    });
    // The band's half circle ends at (3.5, 13) and (20.5, 13), on the top edges of the two ear
    // cups, so the parts join.
    add("headphones", [] {
        return QPainterPath(arc(12, 13, 8.5, 0, 180, 2) | roundedRect(2.6, 13, 4.6, 8, 2) |
                            roundedRect(16.8, 13, 4.6, 8, 2));
    });
    add("mic.fill", [] { return QPainterPath(micFilled()); });
    add("mic.slash.fill", [] { return QPainterPath(slashed(micFilled())); });
    add("waveform", [] { return QPainterPath(waveformBars()); });
    add("waveform.slash", [] { return QPainterPath(slashed(waveformBars())); });
    add("music.note", [] { return QPainterPath(note(0.5, 0)); });
    add("music.note.list", [] {
        return QPainterPath(line(2.5, 5, 10, 5) | line(2.5, 9.5, 10, 9.5) | line(2.5, 14, 7, 14) |
                            scaled(note(), 0.85, P(15, 14)));
    });

    // Media
    add("play.fill", [] { return QPainterPath(polygon({P(7, 4), P(20, 12), P(7, 20)})); });
    add("pause.fill", [] {
        return QPainterPath(roundedRect(6, 4.5, 4, 15, 1.2) | roundedRect(14, 4.5, 4, 15, 1.2));
    });
    add("stop.fill", [] { return QPainterPath(roundedRect(5.5, 5.5, 13, 13, 2.4)); });
    add("playpause.fill", [] {
        return QPainterPath(polygon({P(2.5, 6), P(11, 12), P(2.5, 18)}) |
                            roundedRect(13.5, 6, 3, 12, 0.8) | roundedRect(18.5, 6, 3, 12, 0.8));
    });
    add("forward.fill", [] {
        return QPainterPath(polygon({P(2.5, 6), P(12, 12), P(2.5, 18)}) |
                            polygon({P(12, 6), P(21.5, 12), P(12, 18)}));
    });
    // The mirror image of forward.fill, with x replaced by 24 - x.
    add("backward.fill", [] {
        return QPainterPath(polygon({P(21.5, 6), P(12, 12), P(21.5, 18)}) |
                            polygon({P(12, 6), P(2.5, 12), P(12, 18)}));
    });
    add("video.fill", [] { return QPainterPath(videoFilled()); });
    add("video.slash.fill", [] { return QPainterPath(slashed(videoFilled())); });
    // The inner parentheses join body and hump before the lens is cut. Without them - would apply
    // to the hump alone, which ends at y = 10 above the lens, and the body would have no hole.
    add("camera.viewfinder", [] {
        return QPainterPath(
            ((roundedRect(6.5, 9, 11, 8, 1.6) | roundedRect(9.5, 7.5, 5, 2.5, 0.8)) -
             circle(12, 13, 2.2)) |
            viewfinderCorners());
    });
    add("photo", [] {
        return QPainterPath(frame(2.5, 4.5, 19, 15, 2.4) |
                            polygon({P(4, 18), P(9.5, 11), P(13, 15), P(15.5, 12.5), P(20, 18)}) |
                            circle(16, 8.5, 1.8));
    });

    // Power and energy
    add("battery.0percent", [] { return QPainterPath(battery(0)); });
    add("battery.25percent", [] { return QPainterPath(battery(0.25)); });
    add("battery.50percent", [] { return QPainterPath(battery(0.5)); });
    add("battery.75percent", [] { return QPainterPath(battery(0.75)); });
    add("battery.100percent", [] { return QPainterPath(battery(1)); });
    // A second name for the full battery; both entries draw the same shape.
    add("battery.100", [] { return QPainterPath(battery(1)); });
    // The bolt is scaled about (11, 12), the middle of the shell. What is cut from the battery is
    // the bolt joined with its 2.2 stroke, about 1.1 larger all round; the plain bolt then goes
    // into that hole and keeps a clear margin. Factor and pivot must be the same in the three
    // places.
    add("battery.100percent.bolt", [] {
        return QPainterPath(
            (battery(1) - scaled(boltShape(), 0.62, P(11, 12))
                              .united(outline(scaled(boltShape(), 0.62, P(11, 12)), 2.2))) |
            scaled(boltShape(), 0.62, P(11, 12)));
    });
    add("bolt.fill", [] { return QPainterPath(boltShape()); });
    add("bolt.slash", [] { return QPainterPath(slashed(outline(boltShape(), 1.6))); });
    // The arc runs from 120 degrees over 300 to 60, which leaves a gap of 60 degrees centred on
    // the top, where the line passes through.
    add("power", [] { return QPainterPath(arc(12, 13, 8, 120, 300) | line(12, 3, 12, 12)); });
    add("moon", [] { return QPainterPath(outline(moonFilled(), 1.7)); });
    add("moon.fill", [] { return QPainterPath(moonFilled()); });
    add("sun.max", [] { return QPainterPath(ring(12, 12, 4.2) | sunRays(7.4, 10, 1.8)); });
    add("sun.max.fill", [] { return QPainterPath(circle(12, 12, 5) | sunRays(7.4, 10, 1.9)); });
    // Weather
    add("cloud.fill", [] { return QPainterPath(cloudShape(0, 1.5)); });
    // The sun or the moon behind the cloud, kept clear of its edge.
    add("cloud.sun.fill", [] {
        // Scaling about the canvas corner shrinks the sun and also moves it: its centre goes from
        // (12, 12) to (7.2, 7.2). The cloud is cut from it at 1.12 times its size and then drawn
        // at normal size, which leaves the gap. Both clouds need the same offset.
        return QPainterPath((scaled(circle(12, 12, 5) | sunRays(7.4, 10, 1.9), 0.6, P(0, 0)) -
                             scaled(cloudShape(2.5, 3.5), 1.12, P(14.5, 16))) |
                            cloudShape(2.5, 3.5));
    });
    // Built like the sun's symbol, but shrunk towards the upper right corner (24, 0), which takes
    // the moon's centre from (11, 13) to about (16.9, 7.2).
    add("cloud.moon.fill", [] {
        return QPainterPath((scaled(moonFilled(), 0.55, P(24, 0)) -
                             scaled(cloudShape(-1.5, 3.5), 1.12, P(10, 16))) |
                            cloudShape(-1.5, 3.5));
    });
    add("cloud.fog.fill", [] {
        return QPainterPath(raisedCloud() | line(4, 18.5, 20, 18.5, 1.8) |
                            line(6, 21.8, 18, 21.8, 1.8));
    });
    add("cloud.drizzle.fill", [] {
        return QPainterPath(raisedCloud() | circle(8, 18.5, 1.1) | circle(12, 20.5, 1.1) |
                            circle(16, 18.5, 1.1) | circle(10, 22.5, 1.1) | circle(14, 22.5, 1.1));
    });
    add("cloud.rain.fill", [] {
        return QPainterPath(raisedCloud() | line(8, 17, 6.8, 21.5, 1.8) |
                            line(12, 17, 10.8, 21.5, 1.8) | line(16, 17, 14.8, 21.5, 1.8));
    });
    add("cloud.snow.fill", [] {
        return QPainterPath(raisedCloud() | ring(8, 19, 1.2, 1.1) | ring(12, 21.5, 1.2, 1.1) |
                            ring(16, 19, 1.2, 1.1));
    });
    add("cloud.bolt.rain.fill", [] {
        return QPainterPath(raisedCloud() |
                            polygon({P(12.5, 15), P(9.5, 19.5), P(11.8, 19.5), P(10.8, 23.5),
                                     P(14.8, 18.2), P(12.5, 18.2), P(13.8, 15)}) |
                            line(6.5, 17, 5.5, 21, 1.8) | line(17.5, 17, 16.5, 21, 1.8));
    });
    // The rays are 1 unit long but 2.2 wide, so they read as short dots beside those of
    // sun.max.fill.
    add("sun.min.fill", [] { return QPainterPath(circle(12, 12, 4.4) | sunRays(7.4, 8.4, 2.2)); });
    add("flame", [] {
        return QPainterPath(polygon({P(12, 2.5), P(16, 8), P(18.5, 13), P(17.5, 18), P(12, 21.5),
                                     P(6.5, 18), P(5.5, 13), P(8, 9.5), P(9.5, 12), P(10.5, 7)}));
    });
    add("cup.and.saucer", [] {
        return QPainterPath(outline(polygon({P(5, 8), P(16, 8), P(15, 16), P(6, 16)}), 1.7) |
                            arc(17, 11, 2.6, -90, 180, 1.6) | line(3, 19.5, 19, 19.5));
    });
    add("cup.and.saucer.fill", [] {
        return QPainterPath(polygon({P(5, 8), P(16, 8), P(15, 16), P(6, 16)}) |
                            arc(17, 11, 2.6, -90, 180, 1.8) | line(3, 19.5, 19, 19.5, 2.2));
    });
    // The dial runs from -20 to 200 degrees, symmetric about the top. Three dots come from the
    // ellipsis, at x = 8, 12 and 16, and the two circles beside it complete the row of five.
    add("gauge.with.dots.needle.bottom.50percent", [] {
        return QPainterPath(arc(12, 13.5, 9, -20, 220) | ellipsisDots(12, 8.5, 4, 1) |
                            circle(6.5, 12, 1) | circle(17.5, 12, 1) | line(12, 16, 12, 10.5, 2) |
                            circle(12, 16, 2.2));
    });

    // Documents, storage and tools
    add("doc", [] { return QPainterPath(document()); });
    // The page shrinks to about x = 8.9 to 15.2 and y = 8.6 to 17.1, inside the board and below
    // the clip that ends at 6.
    add("doc.on.clipboard",
        [] { return QPainterPath(clipboardShape() | scaled(document(), 0.45, P(12, 13.5))); });
    add("list.clipboard", [] {
        return QPainterPath(clipboardShape() | line(8, 10.5, 16, 10.5, 1.5) |
                            line(8, 14, 16, 14, 1.5) | line(8, 17.5, 13, 17.5, 1.5));
    });
    add("tray", [] { return QPainterPath(trayShape(false)); });
    add("tray.full.fill",
        [] { return QPainterPath(trayShape(true) | roundedRect(6.5, 1.5, 11, 2.2, 0.8)); });
    add("tray.and.arrow.down.fill", [] {
        return QPainterPath(moved(scaled(trayShape(true), 0.9, P(12, 19)), 0, 1.5) |
                            arrowDown(12, 1.5, 12.5));
    });
    add("trash.slash", [] { return QPainterPath(slashed(trashShape())); });
    add("paperclip", [] {
        return QPainterPath(outline(
            [] {
                // This is the wire's centre line, left open on purpose of the stroke around it:
                // closing it would add a line between its two ends at (11, 8) and (16, 8).
                Path clip(P(16, 8));
                clip.lineTo(16, 17);
                clip.cubicTo(16, 22, 8, 22, 8, 17);
                clip.lineTo(8, 6);
                clip.cubicTo(8, 2, 13, 2, 13, 6);
                clip.lineTo(13, 16);
                clip.cubicTo(13, 18, 11, 18, 11, 16);
                clip.lineTo(11, 8);
                return clip;
            }(),
            1.7));
    });
    // The links span x = 2.5 to 13.5 and 10.5 to 21.5, so they overlap by 3 units about the centre
    // before the pair is tilted. The radius of 3 is half their height, which gives round ends.
    add("link", [] {
        return QPainterPath(rotated(frame(2.5, 9, 11, 6, 3, 2) | frame(10.5, 9, 11, 6, 3, 2), -45));
    });
    add("pin.fill", [] {
        return QPainterPath(polygon({P(8, 3), P(16, 3), P(15, 5), P(15, 10), P(18, 14), P(6, 14),
                                     P(9, 10), P(9, 5)}) |
                            line(12, 14, 12, 21.5, 1.8));
    });
    add("paintpalette", [] {
        return QPainterPath((ellipse(12, 12, 10, 8.5) - circle(14.5, 16, 2.2)) -
                            circle(7, 10.5, 1.6) - circle(11, 7, 1.6) - circle(16, 8, 1.6));
    });
    add("text.alignleft", [] {
        return QPainterPath(line(3, 5, 21, 5) | line(3, 9.5, 15, 9.5) | line(3, 14, 21, 14) |
                            line(3, 18.5, 12, 18.5));
    });
    add("text.viewfinder", [] {
        return QPainterPath(viewfinderCorners() | line(7.5, 9, 16.5, 9, 1.6) |
                            line(7.5, 12, 16.5, 12, 1.6) | line(7.5, 15, 13, 15, 1.6));
    });
    add("magnifyingglass", [] { return QPainterPath(magnifier()); });
    add("gearshape", [] { return QPainterPath(gearShape()); });
    add("timer", [] { return QPainterPath(clockFace() | roundedRect(10, 1, 4, 2.5, 0.8)); });
    add("timer.circle.fill", [] {
        return QPainterPath(inFilledCircle(ring(12, 12, 7, 2.6) | line(12, 12, 12, 6.5, 2.6), 0.6));
    });
    add("cpu", [] {
        return QPainterPath(frame(5, 5, 14, 14, 2) | roundedRect(9, 9, 6, 6, 1) | [] {
            Path pins;
            for (int index = 0; index < 3; ++index) {
                // Gives 8.5, 12 and 15.5, centred on 12, so one value serves as x for the top and
                // bottom pins and as y for the side pins.
                const double at = 8.5 + index * 3.5;
                pins = pins | line(at, 1.5, at, 4, 1.3) | line(at, 20, at, 22.5, 1.3) |
                       line(1.5, at, 4, at, 1.3) | line(20, at, 22.5, at, 1.3);
            }
            return pins;
        }());
    });
    add("memorychip", [] {
        return QPainterPath(frame(2.5, 6, 19, 10, 1.6) | roundedRect(6, 9, 3, 4, 0.6) |
                            roundedRect(10.5, 9, 3, 4, 0.6) | roundedRect(15, 9, 3, 4, 0.6) | [] {
                                Path pins;
                                for (int index = 0; index < 6; ++index) {
                                    // The pins run from x = 5 to 19 in steps of 2.8 and start at y
                                    // = 17.5, below the chip's lower edge at 16.
                                    pins = pins |
                                           line(5 + index * 2.8, 17.5, 5 + index * 2.8, 20.5, 1.3);
                                }
                                return pins;
                            }());
    });
    add("internaldrive", [] {
        return QPainterPath(frame(2.5, 7, 19, 10, 2.4) | circle(17.5, 12, 1.3) |
                            line(6, 12, 11, 12, 1.5));
    });
    // The two open lines repeat the lower edges of the filled sheet, 4.5 and 9 units further down.
    add("square.stack.3d.up", [] {
        return QPainterPath(polygon({P(12, 2.5), P(21, 7), P(12, 11.5), P(3, 7)}) |
                            polyline({P(3, 11.5), P(12, 16), P(21, 11.5)}) |
                            polyline({P(3, 16), P(12, 20.5), P(21, 16)}));
    });
    add("square.grid.2x2", [] {
        return QPainterPath(frame(3.5, 3.5, 7, 7, 1.6) | frame(13.5, 3.5, 7, 7, 1.6) |
                            frame(3.5, 13.5, 7, 7, 1.6) | frame(13.5, 13.5, 7, 7, 1.6));
    });
    add("calendar", [] { return QPainterPath(calendarShape()); });
    add("calendar.badge.exclamationmark", [] {
        return QPainterPath(
            badged(calendarShape(), exclamationBadge(18.5, 18.5, 5), 18.5, 18.5, 5));
    });
    add("lock", [] { return QPainterPath(lockShape()); });
    add("lock.shield", [] {
        return QPainterPath(outline(shieldShape()) | scaled(lockShape(), 0.45, P(12, 12.5)));
    });
    // The triangle and its mark take the same factor and pivot, which keeps the hole in place
    // inside the triangle.
    add("lock.trianglebadge.exclamationmark", [] {
        return QPainterPath(badged(lockShape(),
                                   scaled(triangleShape(), 0.5, P(18.5, 17.5)) -
                                       scaled(exclamation(12, 9, 14, 17), 0.5, P(18.5, 17.5)),
                                   18.5, 17.5, 5.2, 1.2));
    });
    add("keyboard", [] { return QPainterPath(keyboardShape()); });
    // The dots are cut out of the badge. They reach 2.1 + 0.8 = 2.9 from its centre, within the
    // radius of 4.2.
    add("keyboard.badge.ellipsis", [] {
        return QPainterPath(badged(keyboardShape(),
                                   circle(19, 5, 4.2) - ellipsisDots(19, 5, 2.1, 0.8), 19, 5, 4.2));
    });
    add("envelope.badge.shield.half.filled", [] {
        const Path badgeShield = scaled(shieldShape(), 0.45, P(18.5, 17));
        return QPainterPath(badged(envelopeShape(),
                                   outline(badgeShield, 1.3) |
                                       badgeShield.intersected(roundedRect(0, 0, 18.5, 30, 0)),
                                   18.5, 17, 5));
    });
    // The move of (7.5, -3.5) takes the cross from (12, 12) to (19.5, 8.5), the centre passed to
    // badged. Its stroke of 3.4 shrinks to about 1.4.
    add("person.fill.xmark", [] {
        return QPainterPath(
            badged(personShape(), moved(scaled(xmarkLines(3.4), 0.42), 7.5, -3.5), 19.5, 8.5, 3.6));
    });
    add("hand.raised", [] { return QPainterPath(outline(handShape(), 1.5)); });
    add("hand.raised.fill", [] { return QPainterPath(handShape()); });
    add("eye.slash", [] {
        return QPainterPath(slashed([] {
            Path eye(P(2, 12));
            eye.cubicTo(6, 5.5, 18, 5.5, 22, 12);
            eye.cubicTo(18, 18.5, 6, 18.5, 2, 12);
            eye.closeSubpath();
            return outline(eye, 1.7) | circle(12, 12, 3.2);
        }()));
    });

    // Devices and windows
    add("laptopcomputer", [] { return QPainterPath(laptopShape()); });
    add("macbook", [] { return QPainterPath(laptopShape()); });
    add("iphone", [] { return QPainterPath(phoneShape(7, 2.5, 10, 19)); });
    // The cleared area starts 1.5 units left of and above the phone, so the laptop's lines stop
    // before they touch it.
    add("macbook.and.iphone", [] {
        return QPainterPath(
            (scaled(laptopShape(), 0.8, P(9, 12)) - roundedRect(14.5, 7, 9, 16, 2)) |
            phoneShape(16, 8.5, 6, 12));
    });
    add("computermouse",
        [] { return QPainterPath(frame(7, 3, 10, 18, 5) | line(12, 5.5, 12, 9, 1.6)); });
    add("dot.radiowaves.right", [] {
        return QPainterPath(circle(6, 12, 2.4) | arc(6, 12, 6, -45, 90) |
                            arc(6, 12, 10.5, -45, 90));
    });
    add("menubar.rectangle",
        [] { return QPainterPath(screenRect() | roundedRect(2.5, 4.5, 19, 4.5, 2)); });
    add("rectangle.fill", [] { return QPainterPath(roundedRect(2.5, 4.5, 19, 15, 2.6)); });
    add("rectangle.lefthalf.filled", [] { return QPainterPath(rectangleHalf(2.5, 4.5, 9.5, 15)); });
    add("rectangle.righthalf.filled", [] { return QPainterPath(rectangleHalf(12, 4.5, 9.5, 15)); });
    add("rectangle.tophalf.filled", [] { return QPainterPath(rectangleHalf(2.5, 4.5, 19, 7.5)); });
    add("rectangle.bottomhalf.filled",
        [] { return QPainterPath(rectangleHalf(2.5, 12, 19, 7.5)); });
    add("rectangle.center.inset.filled",
        [] { return QPainterPath(screenRect() | roundedRect(7, 8.5, 10, 7, 1.2)); });
    add("rectangle.topthird.inset.filled",
        [] { return QPainterPath(screenRect() | roundedRect(5.5, 7.5, 13, 3.5, 1)); });
    add("rectangle.split.2x1", [] { return QPainterPath(screenRect() | line(12, 4.5, 12, 19.5)); });
    add("command", [] {
        return QPainterPath(outline(
            [] {
                // As drawn, the circles and the square do not meet: the corner (9, 9) is 4.24 from
                // the centre (6, 6) of a circle with radius 3, a gap of 1.24. The 1.7 stroke adds
                // 0.85 on both sides and bridges it; a stroke thinner than the gap would leave
                // five separate shapes.
                Path loops;
                loops.addEllipse(QRectF(3, 3, 6, 6));
                loops.addEllipse(QRectF(15, 3, 6, 6));
                loops.addEllipse(QRectF(3, 15, 6, 6));
                loops.addEllipse(QRectF(15, 15, 6, 6));
                loops.addRect(QRectF(9, 9, 6, 6));
                return loops;
            }(),
            1.7));
    });

    return table;
}

} // namespace orvel
