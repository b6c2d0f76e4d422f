// Draws the application icon from the design system's ring symbol: the scalable SVG for the
// hicolor theme and one PNG per fixed size, all from the same path, so that the installed icons
// cannot drift from the symbol the tray shows.
//
//     orvel-icon-generator <output folder> <size>...
//
// writes <output folder>/scalable/apps/<id>.svg and <output folder>/<n>x<n>/apps/<id>.png.

#include "OrvelBase/Logging.h"
#include "OrvelDesign/Symbols.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {

using namespace orvel;

// The icon is laid out on the symbol grid: a rounded dark tile with the ring symbol in the
// interface's light glyph colour.
constexpr double tileRadius = 5.5;
constexpr double symbolInset = 3.5;
const QColor tileColor(0x16, 0x14, 0x0f);
const QColor glyphColor(0xf6, 0xf3, 0xec);
constexpr auto symbolName = u"record.circle";

QPainterPath tilePath() {
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0, 0, ovSymbolGrid, ovSymbolGrid), tileRadius, tileRadius);
    return tile;
}

// The symbol drawing placed inside the tile, in grid units.
QPainterPath glyphPath() {
    const QPainterPath& drawing = ovSymbolDrawing(symbolName);
    const double scale = (ovSymbolGrid - 2 * symbolInset) / ovSymbolGrid;
    QTransform transform;
    transform.translate(symbolInset, symbolInset);
    transform.scale(scale, scale);
    return transform.map(drawing);
}

QString number(double value) {
    return QString::number(value, 'g', 6);
}

// SVG path data for a painter path: moves, lines and cubic curves, the only elements a
// QPainterPath holds.
QString svgPathData(const QPainterPath& path) {
    QString data;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            data += QStringLiteral("M%1 %2").arg(number(element.x), number(element.y));
            break;
        case QPainterPath::LineToElement:
            data += QStringLiteral("L%1 %2").arg(number(element.x), number(element.y));
            break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element second = path.elementAt(index + 1);
            const QPainterPath::Element end = path.elementAt(index + 2);
            data += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                        .arg(number(element.x), number(element.y), number(second.x),
                             number(second.y), number(end.x), number(end.y));
            index += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break; // consumed with its curve
        }
    }
    return data;
}

QString fillRule(const QPainterPath& path) {
    return path.fillRule() == Qt::OddEvenFill ? QStringLiteral("evenodd")
                                              : QStringLiteral("nonzero");
}

QByteArray svgDocument() {
    const QPainterPath tile = tilePath();
    const QPainterPath glyph = glyphPath();
    QString text;
    QTextStream stream(&text);
    stream << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << number(ovSymbolGrid)
           << "\" height=\"" << number(ovSymbolGrid) << "\" viewBox=\"0 0 " << number(ovSymbolGrid)
           << ' ' << number(ovSymbolGrid) << "\">\n"
           << "  <path fill=\"" << tileColor.name() << "\" fill-rule=\"" << fillRule(tile)
           << "\" d=\"" << svgPathData(tile) << "\"/>\n"
           << "  <path fill=\"" << glyphColor.name() << "\" fill-rule=\"" << fillRule(glyph)
           << "\" d=\"" << svgPathData(glyph) << "\"/>\n"
           << "</svg>\n";
    stream.flush();
    return text.toUtf8();
}

QImage raster(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / ovSymbolGrid, size / ovSymbolGrid);
    painter.setPen(Qt::NoPen);
    painter.fillPath(tilePath(), tileColor);
    painter.fillPath(glyphPath(), glyphColor);
    painter.end();
    return image;
}

bool write(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char** argv) {
    // Only paths are drawn, into images: no display and no platform plugin are needed.
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: orvel-icon-generator <output folder> <size>...\n");
        return 2;
    }
    const QString root = arguments.at(1);
    const QString iconName = QString::fromUtf8(Orvel::bundleIdentifier);
    if (!write(root + QStringLiteral("/scalable/apps/") + iconName + QStringLiteral(".svg"),
               svgDocument())) {
        std::fprintf(stderr, "cannot write the SVG icon under %s\n", qPrintable(root));
        return 1;
    }
    for (const QString& argument : arguments.mid(2)) {
        bool valid = false;
        const int size = argument.toInt(&valid);
        if (!valid || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(argument));
            return 2;
        }
        const QString path =
            QStringLiteral("%1/%2x%2/apps/%3.png").arg(root).arg(size).arg(iconName);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !raster(size).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
