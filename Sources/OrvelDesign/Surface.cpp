/*
 * Maps a surface kind and a semantic role to a concrete colour, so that one piece of view code can
 * stand on light or dark. The role functions ask isLight and return either a step of the palette
 * or, for the dark fills and lines, white at a low opacity that lets the background show through.
 * Status tints take another path: the caller brings the colour, and only its opacity depends on
 * the surface.
 */
#include "OrvelDesign/Surface.h"

#include "OrvelDesign/Palette.h"

namespace orvel {

QColor ovWithOpacity(const QColor& color, double opacity) {
    QColor result = color;
    // Both factors are expected in 0 to 1, which keeps the product in the range setAlphaF accepts:
    // alpha 0.5 at opacity 0.16 gives 0.08.
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}

namespace {

QColor whiteAt(double opacity) {
    return ovWithOpacity(QColor(Qt::white), opacity);
}

// A kind other than light counts as dark, so a new enumerator would silently take the dark
// colours.
bool isLight(OvSurfaceKind surface) {
    return surface == OvSurfaceKind::light;
}

} // namespace

double statusFillOpacity(OvSurfaceKind surface) {
    return isLight(surface) ? 0.16 : 0.26;
}

namespace OvRole {

QColor background(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Paper::c100() : QColor(Qt::black);
}
QColor textStrong(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Ink::c900() : Ov::Paper::c100();
}
QColor textBody(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Ink::c700() : Ov::Ink::c100();
}
QColor textMuted(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Ink::c500() : Ov::Ink::c400();
}
// Swaps the two steps textMuted uses: c400 on light, c500 on dark.
QColor textSubtle(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Ink::c400() : Ov::Ink::c500();
}
QColor fillQuiet(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Paper::c200() : whiteAt(0.06);
}
QColor fillSecondary(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Paper::c200() : whiteAt(0.08);
}
QColor fillHover(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Paper::c200() : whiteAt(0.10);
}
QColor fillSecondaryHover(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Paper::c300() : whiteAt(0.14);
}
QColor hairline(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Ink::c100() : whiteAt(0.09);
}
QColor border(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Ink::c200() : whiteAt(0.10);
}
QColor borderHover(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Ink::c400() : whiteAt(0.28);
}
QColor success(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Moss::c600() : OvOn::green();
}
QColor warning(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Amber::c600() : OvOn::amber();
}
QColor danger(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Crimson::c600() : OvOn::crimson();
}
QColor info(OvSurfaceKind surface) {
    return isLight(surface) ? Ov::Cobalt::c600() : OvOn::cobalt();
}
QColor statusFill(OvSurfaceKind surface, const QColor& color) {
    return ovWithOpacity(color, statusFillOpacity(surface));
}

} // namespace OvRole

} // namespace orvel
