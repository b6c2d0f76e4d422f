/*
 * Looks up a symbol's builder by name, runs it under the stroke factor of the weight asked for,
 * and keeps the resulting path in a mutex-guarded cache with one map per weight. Path lookups, the
 * check for a name and advance preparation all go through that cache, so each of them can build a
 * drawing. Painting takes a path from it, or the question mark for an unknown name, and maps the
 * symbol grid onto the target box.
 */
#include "OrvelDesign/Symbols.h"

#include "OrvelDesign/SymbolDrawings.h"
#include "OrvelDesign/SymbolShapes.h"

#include "OrvelBase/Logging.h"

#include <QPainter>
#include <QSet>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace orvel {

namespace {

// How much wider than the regular weight's strokes each weight draws its strokes.
double strokeFactor(OvSymbolWeight weight) {
    switch (weight) {
    case OvSymbolWeight::light:
        return 0.8;
    case OvSymbolWeight::regular:
        break;
    case OvSymbolWeight::medium:
        return 1.15;
    case OvSymbolWeight::semibold:
        return 1.3;
    }
    return 1;
}

const QHash<QString, OvSymbolBuilder>& builders() {
    static const QHash<QString, OvSymbolBuilder> table = ovSymbolBuilders();
    return table;
}

// Each drawing is made on its first use, in the weight asked for, and kept: a run draws a few
// dozen of the table's symbols, so making all of them at once held up the first window.
const QPainterPath* drawing(const QString& name, OvSymbolWeight weight) {
    // An unknown name yields a null builder and returns before the lock, so it leaves no entry in
    // the cache.
    const OvSymbolBuilder build = builders().value(name);
    if (build == nullptr) {
        return nullptr;
    }
    static std::mutex mutex;
    // Entries are never erased or replaced and each path has its own allocation, so a returned
    // pointer stays valid after the lock is released and the map grows.
    static std::array<std::unordered_map<QString, std::unique_ptr<const QPainterPath>>,
                      std::size_t(OvSymbolWeight::semibold) + 1>
        made;
    // Held during the build too, so two threads asking for the same drawing get one path. A
    // builder must not look up symbols here: the mutex is not recursive.
    const std::scoped_lock lock(mutex);
    std::unique_ptr<const QPainterPath>& kept = made.at(std::size_t(weight))[name];
    if (kept == nullptr) {
        // Must outlive the build() call below, since the shape helpers read the factor while they
        // run.
        const symbolshapes::ScopedStrokeScale scale(strokeFactor(weight));
        kept = std::make_unique<const QPainterPath>(build());
    }
    return kept.get();
}

bool isFilledName(QStringView name) {
    // Compares whole parts between dots: "video.fill" counts as filled, a part such as "fillet"
    // does not.
    for (const QStringView part : name.tokenize(u'.')) {
        if (part == u"fill" || part == u"filled") {
            return true;
        }
    }
    return false;
}

const QPainterPath& missingSymbol() {
    using namespace symbolshapes;
    static const QPainterPath drawing = [] {
        QPainterPath hook(QPointF(9, 9));
        hook.cubicTo(9, 5.5, 15, 5.5, 15, 9);
        hook.cubicTo(15, 11.5, 12, 11.5, 12, 14);
        return ring(12, 12, 9.5) | outline(hook, 2) | circle(12, 17.3, 1.3);
    }();
    return drawing;
}

} // namespace

const QPainterPath* ovSymbolPath(QStringView name, OvSymbolWeight weight) {
    // Filled names share the regular entry, so asking for one at light and at semibold returns the
    // same pointer.
    return drawing(name.toString(), isFilledName(name) ? OvSymbolWeight::regular : weight);
}

bool ovHasSymbol(QStringView name) {
    return ovSymbolPath(name) != nullptr;
}

QStringList ovSymbolNames() {
    QStringList names = builders().keys();
    std::sort(names.begin(), names.end());
    return names;
}

void ovPrepareSymbols(OvSymbolWeight weight) {
    for (auto each = builders().cbegin(); each != builders().cend(); ++each) {
        (void)ovSymbolPath(each.key(), weight);
    }
}

double ovSymbolSide(double pointSize) {
    // The drawings fill about 20 of their 24 units, like a glyph of the same point size.
    return pointSize * 1.2;
}

const QPainterPath& ovSymbolDrawing(QStringView name, OvSymbolWeight weight) {
    if (const QPainterPath* drawing = ovSymbolPath(name, weight)) {
        return *drawing;
    }
    static QSet<QString> reported;
    // Keyed by name alone, so the same unknown name at another weight is not logged again.
    const QString missing = name.toString();
    if (!reported.contains(missing)) {
        reported.insert(missing);
        qCWarning(lcDesign) << "No drawing for symbol" << missing;
    }
    return missingSymbol();
}

void ovDrawSymbol(QPainter& painter, const QPainterPath& drawing, const QRectF& box,
                  const QColor& color) {
    const double side = std::min(box.width(), box.height());
    if (side <= 0) {
        return;
    }
    const QTransform previous = painter.transform();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    // The translation comes before the scaling and so is in box units: a 40 × 20 box gives side
    // 20, starts the grid 10 left of and 10 above the centre, and scales it by 20/24.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / ovSymbolGrid, side / ovSymbolGrid);
    painter.fillPath(drawing, color);
    painter.setTransform(previous);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

void ovDrawSymbol(QPainter& painter, QStringView name, const QRectF& box, const QColor& color,
                  OvSymbolWeight weight) {
    ovDrawSymbol(painter, ovSymbolDrawing(name, weight), box, color);
}

} // namespace orvel
