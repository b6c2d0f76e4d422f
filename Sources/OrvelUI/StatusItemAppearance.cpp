#include "OrvelUI/StatusItemAppearance.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelDesign/KeptImage.h"
#include "OrvelDesign/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <utility>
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

// The outlines are taken at one size and scaled to each box, as they are scaled anyway: every
// icon size then shares one font engine per weight, where a size of its own made an engine (and
// a font match, a millisecond or more each) per size and weight, on the interface thread.
constexpr int textOutlinePixelSize = 64;

QPainterPath textPath(const QString& text, const QRectF& box, QFont::Weight weight = QFont::Bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setWeight(weight);
    font.setPixelSize(textOutlinePixelSize);
    QPainterPath path;
    path.addText(0, 0, font, text);
    QRectF bounds = path.boundingRect();
    if (bounds.isEmpty()) {
        return {};
    }
    // As large as the box allows: the ink fills its height unless the text is too wide.
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

// At tray sizes of 24 pixels and less the symbol drawings' thin strokes and small counters
// (the "!" inside the warning triangle) run together with the rim into one blob, so the
// symbols are drawn in simplified shapes there: solid forms, strokes of at least two pixels
// and cut-outs of at least two pixels.
QPainterPath simplifiedSymbolPath(const QString& symbolName, const QRectF& box) {
    const double side = std::min(box.width(), box.height());
    const QPointF centre = box.center();
    const double stroke = std::max(2.0, std::round(side / 7));
    QPainterPath path;
    if (symbolName.startsWith(QStringLiteral("exclamationmark.triangle"))) {
        const double half = side / 2;
        QPainterPath triangle;
        triangle.moveTo(centre.x(), centre.y() - half);
        triangle.lineTo(centre.x() + half, centre.y() + half * 0.85);
        triangle.lineTo(centre.x() - half, centre.y() + half * 0.85);
        triangle.closeSubpath();
        const double bar = std::max(2.0, std::round(side / 7));
        QPainterPath mark;
        mark.addRect(QRectF(centre.x() - bar / 2, centre.y() - half * 0.35, bar, half * 0.65));
        mark.addRect(QRectF(centre.x() - bar / 2, centre.y() + half * 0.45, bar, bar * 0.9));
        return triangle.subtracted(mark);
    }
    const double radius = side / 2;
    QPainterPath outer;
    outer.addEllipse(centre, radius, radius);
    if (symbolName == QStringLiteral("circle.fill")) {
        return outer;
    }
    QPainterPath inner;
    inner.addEllipse(centre, radius - stroke, radius - stroke);
    path = outer.subtracted(inner);
    if (symbolName == QStringLiteral("record.circle")) {
        const double dot = std::max(1.5, radius - 2 * stroke);
        QPainterPath centreDot;
        centreDot.addEllipse(centre, dot, dot);
        path = path.united(centreDot);
    }
    return path;
}

// One icon size, its paths laid out and ready to be filled: rimmed paths in the glyph colour,
// and for the small countdown a dark badge with light digits (no halo to blur them).
struct IconDrawing {
    int size = 0;
    double rim = 0;
    QList<QPainterPath> paths;
    QPainterPath badge;
    QColor badgeColor;
    QPainterPath badgeText;
};

// The colour of the small countdown badge for the presentation's symbol: dark while waiting,
// the accent when the meeting is imminent, deep red while it runs, amber when the data is stale.
QColor badgeColor(const QString& symbolName) {
    if (symbolName.startsWith(QStringLiteral("exclamationmark.triangle"))) {
        return QColor(0xa8, 0x5a, 0x00);
    }
    if (symbolName == QStringLiteral("circle.fill")) {
        return QColor(0xc4, 0x3d, 0x16);
    }
    if (symbolName == QStringLiteral("record.circle")) {
        return QColor(0x9c, 0x1c, 0x1c);
    }
    return QColor(0x16, 0x14, 0x0f);
}

// The largest tray size drawn in the simplified small style.
constexpr int smallIconSize = 24;

IconDrawing iconDrawing(int size, const QString& symbolName, const QString& countdown) {
    IconDrawing drawing{size, std::max(0.75, size / 24.0), {}, {}, {}, {}};
    const double rim = drawing.rim;
    const bool small = size <= smallIconSize;
    if (countdown.isEmpty()) {
        const double inset = size * 0.12;
        const QRectF box = QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset);
        drawing.paths.append(small ? simplifiedSymbolPath(symbolName, box)
                                   : symbolPath(symbolName, box));
    } else if (small) {
        // Too small for the symbol and the text side by side: the icon becomes a badge whose
        // colour stands for the symbol, with the number in bold light digits across its width
        // and the unit beneath it. Light on a solid badge reads on light and dark panels alike,
        // with no halo to blur the digits. Bold is the heaviest face the process offers (see
        // InterfaceFaces): a heavier weight asked for here drew the same bold outlines through
        // a second font engine, held for the process's life.
        drawing.badge.addRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        drawing.badgeColor = badgeColor(symbolName);
        qsizetype digits = 0;
        while (digits < countdown.size() && countdown.at(digits).isDigit()) {
            ++digits;
        }
        const QString number = countdown.left(digits);
        const QString unit = countdown.mid(digits);
        const double numberHeight = unit.isEmpty() ? size - 4.0 : std::round(size * 0.52);
        drawing.badgeText = textPath(number.isEmpty() ? countdown : number,
                                     QRectF(1.5, 2, size - 3, numberHeight), QFont::Bold);
        if (!number.isEmpty() && !unit.isEmpty()) {
            drawing.badgeText.addPath(
                textPath(unit, QRectF(2, numberHeight + 3, size - 4, size - numberHeight - 4.5),
                         QFont::Bold));
        }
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
    const bool small = drawing.size <= smallIconSize;
    for (const QPainterPath& path : drawing.paths) {
        if (small) {
            // A thin rim of its own around each simplified shape, never inside its cut-outs.
            painter.setPen(QPen(glyphRim(), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(glyphFill());
            painter.drawPath(path);
        } else {
            drawRimmed(painter, path, drawing.rim);
        }
    }
    if (!drawing.badge.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(drawing.badgeColor);
        painter.drawPath(drawing.badge);
        painter.setBrush(glyphFill());
        painter.drawPath(drawing.badgeText);
    }
    painter.end();
    return ovImageToKeep(std::move(image));
}

QList<QImage> rasterizeAll(const std::vector<IconDrawing>& drawings) {
    QList<QImage> images;
    for (const IconDrawing& drawing : drawings) {
        images.append(rasterize(drawing));
    }
    return images;
}

std::vector<IconDrawing> iconDrawings(const QString& symbolName, const QString& countdown) {
    std::vector<IconDrawing> drawings;
    for (int size : statusItemIconSizes) {
        drawings.push_back(iconDrawing(size, symbolName, countdown));
    }
    return drawings;
}

} // namespace

QList<QImage> statusItemIconImages(const QString& symbolName, const QString& countdown) {
    return rasterizeAll(iconDrawings(symbolName, countdown));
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

namespace {

// Qt's raster engine cuts a fill of more than a few dozen spans into slices, hands each to its
// global thread pool and waits for them, unless it already runs on one of that pool's threads
// (the application's own pools are others). The icons are drawn on a thread of that pool, so a
// drawing is one job there rather than one and a dozen more, each waking a thread, every minute
// the countdown changes.
BackgroundExecutor rasterThreads() {
    return [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
}

} // namespace

StatusItemIcons::StatusItemIcons(Scheduler& scheduler, std::function<void()> onDrawn,
                                 BackgroundExecutor executor, Layout layout)
    : m_scheduler(scheduler)
    , m_layout(layout)
    , m_onDrawn(std::move(onDrawn))
    , m_runner(scheduler, executor ? std::move(executor) : rasterThreads()) {}

QList<QImage> StatusItemIcons::images(const QString& symbolName, const QString& countdown) {
    const std::pair wanted{symbolName, countdown};
    if (m_drawn == wanted) {
        // Whatever was still being drawn is no longer wanted.
        if (std::exchange(m_asked, std::nullopt)) {
            m_pendingLayout.cancel();
            m_runner.supersede();
        }
        return m_images;
    }
    if (m_asked == wanted) {
        return m_images;
    }
    m_asked = wanted;
    if (m_layout == Layout::nextTurn) {
        m_pendingLayout = m_scheduler.after(0, [this, wanted] { draw(wanted); });
    } else {
        m_pendingLayout.cancel();
        draw(wanted);
    }
    return m_images;
}

void StatusItemIcons::draw(const std::pair<QString, QString>& wanted) {
    const auto& [symbolName, countdown] = wanted;
    // Drawn on a thread of Qt's global pool (see rasterThreads), never on the interface thread,
    // whose fills would wait for that pool. The paths are laid out here beforehand, so the pool
    // thread touches no font (each thread that lays out text keeps font engines of its own).
    m_runner.runLatest(
        [drawings = iconDrawings(symbolName, countdown)] { return rasterizeAll(drawings); },
        [this, wanted](QList<QImage> images) {
            m_images = std::move(images);
            m_drawn = wanted;
            m_asked.reset();
            ++m_drawings;
            if (m_onDrawn) {
                m_onDrawn();
            }
        });
}

StatusItemAppearance statusItemAppearance(const StatusBarPresentation& presentation,
                                          const QString& iconCountdown, bool trayDrawsLabel,
                                          StatusItemIcons* icons) {
    StatusItemAppearance appearance;
    const QString countdown = trayDrawsLabel ? QString() : iconCountdown;
    appearance.icon = icons != nullptr ? icons->images(presentation.symbolName, countdown)
                                       : statusItemIconImages(presentation.symbolName, countdown);
    appearance.label = presentation.text;
    appearance.title = statusItemAccessibilityLabel(presentation.text);
    appearance.toolTipTitle = QStringLiteral("Orvel");
    appearance.toolTipText = presentation.text;
    return appearance;
}

} // namespace orvel
