/*
 * Draws the small parts that notch panes are built from: texts, symbols, icon-and-value pairs,
 * chips, icon buttons and dividers, with helpers to empty a layout and switch parts on and off. In
 * each widget sizeHint and paint use the same measures, so what is drawn fits the size asked for.
 * Setters repaint, and also ask for a new layout when the size hint depends on the value.
 * NotchText does the most: its measuring and painting share a small cache of laid-out lines, which
 * must be dropped when the text or the way it is cut changes.
 */
#include "NotchKit/NotchPaneComponents.h"

#include "OrvelDesign/Metrics.h"
#include "OrvelDesign/Surface.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

QColor white(double opacity) {
    return ovWithOpacity(QColor(Qt::white), opacity);
}

// Rounds up, since a widget has whole-pixel sizes and a text 40.2 wide would be cut in 40; it gets
// 41.
QSize ceiled(const QSizeF& size) {
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

} // namespace

// --- Text ------------------------------------------------------------------------------------

NotchText::NotchText(const QString& text, const QFont& font, const QColor& color, int maximumLines,
                     double minimumScaleFactor, QWidget* parent)
    : OvComponent(parent)
    , m_text(text)
    , m_font(font)
    , m_color(color)
    , m_maximumLines(std::max(maximumLines, 1))
    , m_minimumScaleFactor(std::clamp(minimumScaleFactor, 0.01, 1.0)) {
    setAccessibleName(text);
    // With several lines the height depends on the width, so the layout is told to ask
    // heightForWidth, and the policy lets the widget grow but not shrink below its hint. A single
    // line has one fixed height.
    if (m_maximumLines > 1) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
}

void NotchText::setElideMode(Qt::TextElideMode mode) {
    if (mode != m_elideMode) {
        m_elideMode = mode;
        // The kept lines were cut in the old mode, so they can't be reused.
        forgetLayouts();
        update();
    }
}

void NotchText::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    // This must come before heightForWidth below, which would otherwise count the lines of the old
    // text.
    forgetLayouts();
    setAccessibleName(text);
    // A text no layout has placed yet has no width of its own to measure its lines at (a widget's
    // first size is a placeholder); its first placement measures them.
    if (m_maximumLines > 1 && testAttribute(Qt::WA_Resized) && width() > 0) {
        setMinimumHeight(heightForWidth(width()));
    }
    updateGeometry();
    update();
}

QFont NotchText::scaledFont(double scale) const {
    QFont font = m_font;
    font.setPointSizeF(m_font.pointSizeF() * scale);
    return font;
}

// Only a single line shrinks. A text 200 wide in a widget of 150 is drawn at 0.75; in a widget of
// 100 with a minimum factor of 0.6 it stops at 0.6, and layOutLines cuts what still doesn't fit.
double NotchText::drawnScale() const {
    if (m_maximumLines > 1 || m_minimumScaleFactor >= 1) {
        return 1;
    }
    const double natural = naturalWidth();
    // An empty text leaves here too, which keeps zero out of the division below.
    if (natural <= width() || natural <= 0) {
        return 1;
    }
    return std::max(m_minimumScaleFactor, width() / natural);
}

// Measured at the full-size font on first use and kept until forgetLayouts, because layout and
// painting ask for it again and again.
double NotchText::naturalWidth() const {
    if (!m_naturalWidth) {
        m_naturalWidth = QFontMetricsF(m_font).horizontalAdvance(m_text);
    }
    return *m_naturalWidth;
}

void NotchText::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        // The colour takes no part in measuring, so the kept layouts stay valid and a repaint is
        // enough.
        update();
    }
}

void NotchText::forgetLayouts() {
    m_naturalWidth.reset();
    m_laidOut.clear();
}

// The cache is ordered by last use: a hit moves to the front. Width and font together form the
// key, as a layout may try several widths before it settles and a shrunk line uses another font
// than the full-size one.
QStringList NotchText::linesFor(double width, const QFont& font) const {
    for (qsizetype index = 0; index < m_laidOut.size(); ++index) {
        if (m_laidOut[index].width == width && m_laidOut[index].font == font) {
            m_laidOut.move(index, 0);
            return m_laidOut.first().lines;
        }
    }
    QStringList lines = layOutLines(width, font);
    m_laidOut.prepend({width, font, lines});
    // Drops the entry unused for longest, so trying many widths can't make the cache grow without
    // end.
    if (m_laidOut.size() > keptLayouts) {
        m_laidOut.removeLast();
    }
    return lines;
}

QStringList NotchText::layOutLines(double width, const QFont& font) const {
    if (m_maximumLines == 1) {
        // A text that fits comes back unchanged; a longer one is cut with an ellipsis where the
        // elide mode says.
        return {QFontMetricsF(font).elidedText(m_text, m_elideMode, width)};
    }
    return ovWrappedLines(m_text, font, width, m_maximumLines);
}

QStringList NotchText::drawnLines() const {
    // Uses the width and font that paint uses, so the answer matches what is on screen.
    return linesFor(width(), scaledFont(drawnScale()));
}

QSize NotchText::sizeHint() const {
    // The width is that of the whole text on one line, even where several are allowed; the height
    // for wrapped lines comes from heightForWidth.
    return ceiled(QSizeF(naturalWidth(), QFontMetricsF(m_font).height()));
}

QSize NotchText::minimumSizeHint() const {
    // Any width will do (the text shrinks or is cut); one line's height is the least.
    return ceiled(QSizeF(0, QFontMetricsF(m_font).height()));
}

int NotchText::heightForWidth(int width) const {
    const double line = QFontMetricsF(m_font).height();
    // Rounded up once for the whole block: three lines of 14.3 need 42.9, so 43. No lines at all
    // still count as one, which keeps an empty text from collapsing. The full-size font is right
    // here because text of several lines is never scaled.
    return static_cast<int>(
        std::ceil(line * std::max<qsizetype>(linesFor(width, m_font).size(), 1)));
}

void NotchText::resizeEvent(QResizeEvent* event) {
    OvComponent::resizeEvent(event);
    // Several lines always keep the height of their lines at the width they are given: the
    // layout may narrow the text, never squeeze it.
    if (m_maximumLines > 1) {
        const int needed = heightForWidth(width());
        // The height follows from the width alone, so a resize caused by the new minimum finds the
        // same value and stops here.
        if (minimumHeight() != needed) {
            setMinimumHeight(needed);
        }
    }
}

void NotchText::paint(QPainter& painter) const {
    const QFont font = scaledFont(drawnScale());
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(m_color);
    const QStringList lines = linesFor(width(), font);
    // A single shrunk line stays centred on the line box of the full-size font.
    double y = m_maximumLines == 1 ? (height() - metrics.height()) / 2 : 0;
    for (const QString& line : lines) {
        // drawText takes the baseline, not the top, hence the ascent: a line whose top is at 4
        // with an ascent of 10 has its baseline at 14.
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += metrics.height();
    }
}

namespace NotchType {

NotchText* headline(const QString& text, QWidget* parent) {
    // The factor 0.6 lets a long headline shrink from 30 to 18 points before it is cut.
    return new NotchText(text, ovSystemFont(30, QFont::DemiBold), Qt::white, 1, 0.6, parent);
}

NotchText* primary(const QString& text, QWidget* parent) {
    // A minimum factor of 1 turns shrinking off: a text too long is cut at full size.
    return new NotchText(text, ovSystemFont(13, QFont::Medium), Qt::white, 1, 1, parent);
}

NotchText* secondary(const QString& text, QWidget* parent) {
    return new NotchText(text, ovSystemFont(11, QFont::Normal), white(0.55), 1, 1, parent);
}

} // namespace NotchType

NotchEmptyLine::NotchEmptyLine(const QString& text, QWidget* parent)
    : NotchEmptyLine(text, defaultMaximumLines, parent) {}

NotchEmptyLine::NotchEmptyLine(const QString& text, int maximumLines, QWidget* parent)
    : NotchText(text, ovSystemFont(11, QFont::Normal), white(0.35), maximumLines, 1, parent) {}

// --- Symbol ----------------------------------------------------------------------------------

NotchSymbol::NotchSymbol(const QString& name, double pointSize, const QColor& color,
                         OvSymbolWeight weight, QWidget* parent)
    : OvComponent(parent)
    , m_name(name)
    , m_weight(weight)
    , m_drawing(&ovSymbolDrawing(name, weight))
    , m_pointSize(pointSize)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NotchSymbol::setName(const QString& name) {
    if (name != m_name) {
        m_name = name;
        // Only the address is kept, so the drawing must outlive its use here. The side depends on
        // the point size alone, so a new name needs no new layout.
        m_drawing = &ovSymbolDrawing(name, m_weight);
        update();
    }
}

void NotchSymbol::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        update();
    }
}

QSize NotchSymbol::sizeHint() const {
    const double side = ovSymbolSide(m_pointSize);
    return ceiled(QSizeF(side, side));
}

void NotchSymbol::paint(QPainter& painter) const {
    const double side = ovSymbolSide(m_pointSize);
    // Centred by hand, so the symbol stays in the middle if the widget is given more room than its
    // hint.
    const QPointF centre = QRectF(rect()).center();
    ovDrawSymbol(painter, *m_drawing,
                 QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), m_color);
}

// --- Stat ------------------------------------------------------------------------------------

NotchStat::NotchStat(const QString& icon, const QString& value, QWidget* parent)
    : OvComponent(parent)
    , m_icon(icon)
    , m_value(value)
    , m_symbol(&ovSymbolDrawing(icon))
    , m_font(ovSystemFont(11, QFont::Medium)) {
    setAccessibleName(value);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NotchStat::setValue(const QString& value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    setAccessibleName(value);
    // The width hint includes the value's text, so a longer value needs a new layout as well as a
    // repaint.
    updateGeometry();
    update();
}

QSize NotchStat::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    // The icon gets a box of fixed width whatever its shape, so values in stats stacked at the
    // same left edge start at the same place.
    return ceiled(QSizeF(iconBox + spacing + metrics.horizontalAdvance(m_value),
                         std::max(metrics.height(), ovSymbolSide(9))));
}

void NotchStat::paint(QPainter& painter) const {
    const double side = ovSymbolSide(9);
    const double middle = height() / 2.0;
    // Icon and text are both centred on the same middle line, so they stay level although their
    // heights differ.
    ovDrawSymbol(painter, *m_symbol, QRectF((iconBox - side) / 2, middle - side / 2, side, side),
                 white(0.45));
    const QFontMetricsF metrics(m_font);
    painter.setFont(m_font);
    painter.setPen(white(0.85));
    painter.drawText(QPointF(iconBox + spacing, middle - metrics.height() / 2 + metrics.ascent()),
                     m_value);
}

// --- Chip ------------------------------------------------------------------------------------

NotchChip::NotchChip(const QString& title, bool isProminent, std::function<void()> action,
                     QWidget* parent)
    : OvComponent(parent)
    , m_title(title)
    , m_isProminent(isProminent)
    , m_font(ovSystemFont(11, QFont::Medium))
    , m_capsule(Ov::Radius::pill) {
    setAccessibleName(title);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor NotchChip::capsuleColor() const {
    return white(m_isProminent ? 0.22 : 0.11);
}

QSize NotchChip::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    // Padding counts on both sides; paint starts the title after one padding, which leaves the
    // same space at its end.
    return ceiled(QSizeF(metrics.horizontalAdvance(m_title) + 2 * horizontalPadding,
                         metrics.height() + 2 * verticalPadding));
}

void NotchChip::paint(QPainter& painter) const {
    painter.fillPath(m_capsule.path(QRectF(rect())), capsuleColor());
    const QFontMetricsF metrics(m_font);
    painter.setFont(m_font);
    painter.setPen(Qt::white);
    painter.drawText(
        QPointF(horizontalPadding, (height() - metrics.height()) / 2 + metrics.ascent()), m_title);
}

// --- Icon button -----------------------------------------------------------------------------

NotchIconButton::NotchIconButton(const QString& symbol, double size, std::function<void()> action,
                                 QWidget* parent)
    : OvComponent(parent)
    , m_symbol(symbol)
    , m_drawing(&ovSymbolDrawing(symbol, OvSymbolWeight::medium))
    , m_size(size) {
    setAccessibleName(symbol);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize NotchIconButton::sizeHint() const {
    // Ten more than the nominal size each way, so a size of 13 gives a square of 23; the room
    // around the symbol belongs to the button.
    return ceiled(QSizeF(m_size + 10, m_size + 10));
}

void NotchIconButton::paint(QPainter& painter) const {
    const double side = ovSymbolSide(m_size);
    const QPointF centre = QRectF(rect()).center();
    ovDrawSymbol(painter, *m_drawing,
                 QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), Qt::white);
}

// --- Divider ---------------------------------------------------------------------------------

NotchDivider::NotchDivider(QWidget* parent)
    : OvComponent(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize NotchDivider::sizeHint() const {
    // The least useful height: an inset above, an inset below and one pixel of line between them.
    return {1, static_cast<int>(2 * inset + 1)};
}

void NotchDivider::paint(QPainter& painter) const {
    // The lower bound of zero leaves nothing to draw when the widget is shorter than its two
    // insets, where the height would turn negative.
    painter.fillRect(QRectF(0, inset, 1, std::max(height() - 2 * inset, 0.0)), white(0.1));
}

// Empties the layout but keeps it for refilling. takeAt(0) hands over the first item until none is
// left, and the caller of takeAt owns that item.
void clearPaneLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden first, because a widget without a parent is a window of its own. Detaching
            // takes it out of the pane at once, while deleteLater puts off its end until control
            // is back in the event loop: the pane may be rebuilt from a click on this very widget.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearPaneLayout(inner);
        }
        // For a widget this frees only the wrapper around it; for a nested layout, already emptied
        // above, the item is the layout itself.
        delete item;
    }
}

// Hides before it shows, whatever the order of the list, so parts that replace each other are not
// both visible in between and the pane does not ask for room for both. With A shown and B hidden,
// a call that swaps them passes through neither, never through both. The widgets must not be null.
void setShown(std::initializer_list<std::pair<QWidget*, bool>> parts) {
    for (const auto& [widget, shown] : parts) {
        if (!shown) {
            widget->setVisible(false);
        }
    }
    for (const auto& [widget, shown] : parts) {
        if (shown) {
            widget->setVisible(true);
        }
    }
}

} // namespace orvel
