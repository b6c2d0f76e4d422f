#include "OrvelDesign/Symbols.h"

#include "OrvelDesign/SymbolDrawings.h"
#include "OrvelDesign/SymbolShapes.h"

#include "OrvelCore/Logging.h"

#include <QPainter>
#include <QSet>

#include <algorithm>

ORVEL_LOGGING_CATEGORY(lcSymbols, "design")

namespace orvel {

namespace {

const QHash<QString, QPainterPath>& table() {
    static const QHash<QString, QPainterPath> drawings = ovBuildSymbolDrawings();
    return drawings;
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

const QPainterPath* ovSymbolPath(QStringView name) {
    const auto& drawings = table();
    const auto found = drawings.constFind(name.toString());
    return found == drawings.cend() ? nullptr : &found.value();
}

bool ovHasSymbol(QStringView name) { return ovSymbolPath(name) != nullptr; }

QStringList ovSymbolNames() {
    QStringList names = table().keys();
    std::sort(names.begin(), names.end());
    return names;
}

double ovSymbolSide(double pointSize) {
    // The drawings fill about 20 of their 24 units, like a glyph of the same point size.
    return pointSize * 1.2;
}

const QPainterPath& ovSymbolDrawing(QStringView name) {
    if (const QPainterPath* drawing = ovSymbolPath(name)) {
        return *drawing;
    }
    static QSet<QString> reported;
    const QString missing = name.toString();
    if (!reported.contains(missing)) {
        reported.insert(missing);
        qCWarning(lcSymbols) << "No drawing for symbol" << missing;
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
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / ovSymbolGrid, side / ovSymbolGrid);
    painter.fillPath(drawing, color);
    painter.setTransform(previous);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

void ovDrawSymbol(QPainter& painter, QStringView name, const QRectF& box, const QColor& color) {
    ovDrawSymbol(painter, ovSymbolDrawing(name), box, color);
}

} // namespace orvel
