#include "OrvelUI/StatusItemAppearance.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelDesign/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <vector>

namespace orvel {

namespace {

const QColor& glyphFill() {
    static const QColor color(0xf6, 0xf3, 0xec);
    return color;
}

const QColor& glyphRim() {
    static const QColor color(0x16, 0x14, 0x0f, 200);
    return color;
}

// Fills `path` with the glyph colour over a rim of `rimWidth` pixels.
void drawRimmed(QPainter& painter, const QPainterPath& path, double rimWidth) {
    painter.setPen(QPen(glyphRim(), rimWidth * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glyphFill());
    painter.drawPath(path);
}

QPainterPath symbolPath(const QString& symbolName, const QRectF& box) {
    const QPainterPath& drawing = ovSymbolDrawing(symbolName);
    const double scale = std::min(box.width(), box.height()) / ovSymbolGrid;
    QTransform transform;
    transform.translate(box.center().x() - ovSymbolGrid * scale / 2,
                        box.center().y() - ovSymbolGrid * scale / 2);
    transform.scale(scale, scale);
    return transform.map(drawing);
}

QPainterPath textPath(const QString& text, const QRectF& box) {
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(4, int(box.height())));
    QPainterPath path;
    path.addText(0, 0, font, text);
    QRectF bounds = path.boundingRect();
    if (bounds.isEmpty()) {
        return {};
    }
    // Shrunk to fit the box, never enlarged beyond the font size.
    const double scale =
        std::min({1.0, box.width() / bounds.width(), box.height() / bounds.height()});
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

// One icon size, its paths laid out and ready to be filled.
struct IconDrawing {
    int size = 0;
    double rim = 0;
    QList<QPainterPath> paths;
};

IconDrawing iconDrawing(int size, const QString& symbolName, const QString& countdown) {
    IconDrawing drawing{size, std::max(0.75, size / 24.0), {}};
    const double rim = drawing.rim;
    if (countdown.isEmpty()) {
        const double inset = size * 0.12;
        drawing.paths.append(symbolPath(
            symbolName, QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset)));
    } else {
        const double symbolHeight = size * 0.42;
        drawing.paths.append(symbolPath(symbolName, QRectF(0, rim, size, symbolHeight)));
        const QRectF textBox(rim, symbolHeight + rim * 1.5, size - 2 * rim,
                             size - symbolHeight - rim * 2.5);
        drawing.paths.append(textPath(countdown, textBox));
    }
    return drawing;
}

QImage rasterize(const IconDrawing& drawing) {
    QImage image(drawing.size, drawing.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath& path : drawing.paths) {
        drawRimmed(painter, path, drawing.rim);
    }
    painter.end();
    return image;
}

// Qt's raster engine splits a fill of more than a few dozen spans across the global thread pool
// unless it already runs on one of the pool's threads. For icons this small that only wakes
// several threads each minute (and starts them anew once their idle timeout has passed), so the
// fills run as one job on one pool thread, the caller waiting for it (as it would wait for Qt's
// own split). The paths are built on the caller's thread beforehand, so the job touches no font.
QList<QImage> rasterizeAll(const std::vector<IconDrawing>& drawings) {
    QList<QImage> images;
    const auto fillAll = [&] {
        for (const IconDrawing& drawing : drawings) {
            images.append(rasterize(drawing));
        }
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    if (pool->contains(QThread::currentThread())) {
        fillAll();
        return images;
    }
    QSemaphore done;
    pool->start([&] {
        fillAll();
        done.release();
    });
    done.acquire();
    return images;
}

} // namespace

QList<QImage> statusItemIconImages(const QString& symbolName, const QString& countdown) {
    std::vector<IconDrawing> drawings;
    for (int size : statusItemIconSizes) {
        drawings.push_back(iconDrawing(size, symbolName, countdown));
    }
    return rasterizeAll(drawings);
}

QString statusItemIconCountdown(const CountdownState& state, const StatusBarStyle& style) {
    if (!style.showsCountdown || state.kind == CountdownState::Kind::idle) {
        return {};
    }
    const QString remaining =
        formatRemaining(state.remaining, style.showsSecondsBelow, Locale::orvelInterface());
    return remaining.section(u' ', 0, 0);
}

QString statusItemAccessibilityLabel(const QString& text) {
    if (text.isEmpty()) {
        return localized("OrvelUI", QStringLiteral("Orvel, yaklaşan toplantı yok"));
    }
    return localizedFormat("OrvelUI", QStringLiteral("Orvel, %@"), {text});
}

StatusItemAppearance statusItemAppearance(const StatusBarPresentation& presentation,
                                          const QString& iconCountdown, bool trayShowsLabel) {
    StatusItemAppearance appearance;
    appearance.icon =
        statusItemIconImages(presentation.symbolName, trayShowsLabel ? QString() : iconCountdown);
    appearance.label = presentation.text;
    appearance.title = statusItemAccessibilityLabel(presentation.text);
    appearance.toolTipTitle = QStringLiteral("Orvel");
    appearance.toolTipText = presentation.text;
    return appearance;
}

} // namespace orvel
