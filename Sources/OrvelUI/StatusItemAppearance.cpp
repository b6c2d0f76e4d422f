#include "OrvelUI/StatusItemAppearance.h"

#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/Localization.h"
#include "OrvelDesign/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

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
    const double scale = std::min({1.0, box.width() / bounds.width(), box.height() / bounds.height()});
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

QImage iconImage(int size, const QString& symbolName, const QString& countdown) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double rim = std::max(0.75, size / 24.0);
    if (countdown.isEmpty()) {
        const double inset = size * 0.12;
        drawRimmed(painter, symbolPath(symbolName, QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset)), rim);
    } else {
        const double symbolHeight = size * 0.42;
        drawRimmed(painter, symbolPath(symbolName, QRectF(0, rim, size, symbolHeight)), rim);
        const QRectF textBox(rim, symbolHeight + rim * 1.5, size - 2 * rim,
                             size - symbolHeight - rim * 2.5);
        drawRimmed(painter, textPath(countdown, textBox), rim);
    }
    painter.end();
    return image;
}

} // namespace

QList<QImage> statusItemIconImages(const QString& symbolName, const QString& countdown) {
    QList<QImage> images;
    for (int size : statusItemIconSizes) {
        images.append(iconImage(size, symbolName, countdown));
    }
    return images;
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
    appearance.icon = statusItemIconImages(presentation.symbolName,
                                           trayShowsLabel ? QString() : iconCountdown);
    appearance.label = presentation.text;
    appearance.title = statusItemAccessibilityLabel(presentation.text);
    appearance.toolTipTitle = QStringLiteral("Orvel");
    appearance.toolTipText = presentation.text;
    return appearance;
}

} // namespace orvel
