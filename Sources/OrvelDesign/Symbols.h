#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <QStringView>

class QPainter;

namespace orvel {

// System symbol names ("bell.badge", "video.fill") resolve through this one table of vector
// drawings made for the project. Each drawing is a filled outline on a 24 × 24 grid, built once
// on first use.
inline constexpr double ovSymbolGrid = 24;

// The weight a symbol is set in, as for text beside it. Drawings made of strokes get thinner or
// thicker lines; filled drawings (a "fill" or "filled" part in the name) look the same at every
// weight. Where no weight is asked for, symbols are regular.
enum class OvSymbolWeight { light, regular, medium, semibold };

// The drawing for `name` at `weight`, or nullptr when the table has none.
[[nodiscard]] const QPainterPath* ovSymbolPath(QStringView name,
                                               OvSymbolWeight weight = OvSymbolWeight::regular);
[[nodiscard]] bool ovHasSymbol(QStringView name);
// Every name in the table, sorted.
[[nodiscard]] QStringList ovSymbolNames();
// Makes every drawing of the table at `weight` ahead of its first use, which then finds it made.
// For a worker: the drawings are kept for all threads.
void ovPrepareSymbols(OvSymbolWeight weight = OvSymbolWeight::regular);

// The side of the square a symbol occupies when set at `pointSize`, like a glyph of the
// interface font at that size.
[[nodiscard]] double ovSymbolSide(double pointSize);

// The drawing for `name`; for an unknown name a visible question mark in a circle (logged once),
// never a blank. Components resolve their symbol once and keep the reference.
[[nodiscard]] const QPainterPath& ovSymbolDrawing(QStringView name,
                                                  OvSymbolWeight weight = OvSymbolWeight::regular);

// Draws a symbol drawing centred in `box`, scaled to the box's shorter side, in `color`.
void ovDrawSymbol(QPainter& painter, const QPainterPath& drawing, const QRectF& box,
                  const QColor& color);

// Draws the symbol centred in `box` (scaled to the box's shorter side) in `color`. An unknown
// name draws a visible question mark in a circle and logs a warning once, never a blank.
void ovDrawSymbol(QPainter& painter, QStringView name, const QRectF& box, const QColor& color,
                  OvSymbolWeight weight = OvSymbolWeight::regular);

} // namespace orvel
