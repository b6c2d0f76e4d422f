/*
 * Paints four small controls straight from the design tokens. Each prepares its text when it is
 * built, measures that prepared text to answer size requests, and reads its colours from the
 * surface and accent at the moment of painting, so no colour is cached here. Hover and selection
 * enter as fractions that blend a resting colour into an active one. A setter that changes
 * measured content must store it, prepare it and announce new geometry, because the fixed size
 * policy ties the widget to its size hint; one that changes only colours just repaints.
 */
#include "OrvelDesign/Components/Controls.h"

#include "OrvelDesign/Metrics.h"
#include "OrvelDesign/Symbols.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orvel {

namespace {

// Rounds up so that fractional content is not cut off by whole widget units: 40.2 by 17 becomes 41
// by 17.
QSize ceiled(const QSizeF& size) {
    return QSize(static_cast<int>(std::ceil(size.width())),
                 static_cast<int>(std::ceil(size.height())));
}

// The same colour, fully transparent: blending towards it fades without darkening.
QColor cleared(const QColor& color) {
    QColor result = color;
    result.setAlpha(0);
    return result;
}

// Built once, on first use. Chips and key caps share it, so a key cap's symbol is measured and
// outlined with the same font as its text.
const QFont& monoMedium11() {
    static const QFont font = ovSystemFont(11, QFont::Medium, OvFontDesign::monospaced);
    return font;
}

// A key named by a single symbol character rather than a word.
bool isSymbolKey(const QString& key) {
    // Counts UTF-16 units, so a symbol stored as a surrogate pair has size 2 and is treated as a
    // word. The test also keeps an empty key away from at(0).
    if (key.size() != 1) {
        return false;
    }
    // Signs such as ⌘ or + count as symbols; a letter, digit or punctuation mark such as / stays
    // ordinary text.
    switch (key.at(0).category()) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Other:
    case QChar::Symbol_Modifier:
        return true;
    default:
        return false;
    }
}

// The symbol's outline scaled to the font's cap height and centred on the origin. Symbol glyphs
// often come from a fallback face whose drawing sits far smaller than the letters around it.
QPainterPath capHeightOutline(const QString& key, const QFont& font) {
    QPainterPath path;
    path.addText(0, 0, font, key);
    const QRectF bounds = path.boundingRect();
    // Without a drawable outline the empty path makes the key cap fall back to its text, and the
    // division by the height below is never reached with zero.
    if (bounds.isEmpty()) {
        return {};
    }
    const double capHeight = QFontMetricsF(font).capHeight();
    const double scale = capHeight / bounds.height();
    QTransform transform;
    // QTransform applies the last call first: the outline is moved to the origin, then scaled
    // there. With a cap height of 8 and bounds 4 high, the scale is 2 and the centre still lands
    // on (0, 0).
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

} // namespace

// --- Pill ------------------------------------------------------------------------------------

OvPill::OvPill(const QString& title, std::optional<QString> systemImage, Tone tone,
               std::function<void()> action, QWidget* parent)
    : OvComponent(parent)
    , m_title(title)
    , m_systemImage(std::move(systemImage))
    , m_tone(tone) {
    // Reads the member, since the parameter has already been moved from. Only the drawing's
    // address is kept, so the drawing has to outlive the pill.
    if (m_systemImage) {
        // Set like its semibold title.
        m_symbol = &ovSymbolDrawing(*m_systemImage, OvSymbolWeight::semibold);
    }
    m_text.prepare(m_title, Ov::UI::captionStrong());
    // Assistive technologies read the pill's text, as they would read a plain button's label.
    setAccessibleName(m_title);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OvPill::setTitle(const QString& title) {
    if (title == m_title) {
        return;
    }
    // The text is prepared before the geometry is announced because sizeHint measures m_text. The
    // repaint is requested separately, as a new title may happen to give the same size.
    m_title = title;
    m_text.prepare(m_title, Ov::UI::captionStrong());
    setAccessibleName(m_title);
    updateGeometry();
    update();
}

void OvPill::setSystemImage(std::optional<QString> systemImage) {
    // Two empty optionals compare equal, so clearing an absent symbol does nothing.
    if (systemImage == m_systemImage) {
        return;
    }
    m_systemImage = std::move(systemImage);
    m_symbol = m_systemImage ? &ovSymbolDrawing(*m_systemImage, OvSymbolWeight::semibold) : nullptr;
    updateGeometry();
    update();
}

// Tone affects colours alone, so the layout is not asked to measure again.
void OvPill::setTone(Tone tone) {
    if (tone != m_tone) {
        m_tone = tone;
        update();
    }
}

// Accent and danger leave the switch and use white on every surface, as their fills are strong
// colours; the other tones take their ink from the surface.
QColor OvPill::foreground() const {
    const OvSurfaceKind surface = ovSurface(this);
    switch (m_tone) {
    case Tone::neutral:
        return OvRole::textBody(surface);
    case Tone::success:
        return OvRole::success(surface);
    case Tone::warning:
        return OvRole::warning(surface);
    case Tone::accent:
    case Tone::danger:
        break;
    }
    return QColor(Qt::white);
}

QColor OvPill::background(bool hovered) const {
    const OvSurfaceKind surface = ovSurface(this);
    switch (m_tone) {
    case Tone::accent: {
        const OvAccent accent = ovAccent(this);
        return hovered ? accent.strong() : accent.color();
    }
    case Tone::neutral:
        return hovered ? OvRole::fillSecondaryHover(surface) : OvRole::fillSecondary(surface);
    case Tone::danger:
        return hovered ? ovWithOpacity(Ov::Crimson::c600(), 0.82) : Ov::Crimson::c600();
    case Tone::success:
    case Tone::warning:
        // Status tones derive their fill from their own ink, so changing a status colour in
        // foreground changes both together.
        return hovered ? ovWithOpacity(foreground(), 0.40)
                       : OvRole::statusFill(surface, foreground());
    }
    return {};
}

// The spacing counts only beside a symbol: a title 40 wide with a symbol 13 wide gives 40 + 13 + 5
// = 58, without one 40. The height is that of the taller part. paint relies on the same sum to
// centre the row.
QSizeF OvPill::contentSize() const {
    const double symbolSide = m_symbol != nullptr ? ovSymbolSide(fontSize) : 0;
    const double width =
        m_text.size().width() + (m_symbol != nullptr ? symbolSide + symbolSpacing : 0);
    return QSizeF(width, std::max(m_text.size().height(), symbolSide));
}

QSize OvPill::sizeHint() const {
    const QSizeF content = contentSize();
    return ceiled(
        QSizeF(content.width() + 2 * horizontalPadding, content.height() + 2 * verticalPadding));
}

// Tests the same capsule that paint fills, so a click in the empty corners of the widget's
// rectangle does not count.
bool OvPill::hitTest(const QPointF& point) const {
    return m_capsule.path(rect()).contains(point);
}

void OvPill::paint(QPainter& painter) const {
    const QRectF bounds = rect();
    // Without an action the pill keeps its resting fill even while the pointer is over it.
    const QColor fill = isButton() ? ovBlend(background(false), background(true), hoverProgress())
                                   : background(false);
    painter.fillPath(m_capsule.path(bounds), fill);

    const QColor ink = foreground();
    const QSizeF content = contentSize();
    // Centres on the actual bounds, which rounding makes slightly wider than the content: 82 wide
    // with 57.4 of content starts at 12.3. Symbol and title are each centred on the middle line,
    // so their heights may differ.
    double left = (bounds.width() - content.width()) / 2;
    const double middle = bounds.height() / 2;
    if (m_symbol != nullptr) {
        const double side = ovSymbolSide(fontSize);
        ovDrawSymbol(painter, *m_symbol, QRectF(left, middle - side / 2, side, side), ink);
        left += side + symbolSpacing;
    }
    m_text.draw(painter, QPointF(left, middle - m_text.size().height() / 2), ink);
}

// --- Chip ------------------------------------------------------------------------------------

OvChip::OvChip(const QString& title, bool isSelected, std::function<void()> action, QWidget* parent)
    : OvComponent(parent)
    , m_title(title)
    , m_selected(isSelected)
    , m_selection(new OvAnimatedValue(isSelected ? 1 : 0, this)) {
    m_text.prepare(m_title, monoMedium11());
    setAccessibleName(m_title);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The animation starts at its final value, so a chip created selected does not fade in; later
    // steps each request a repaint. The chip is the animation's parent and deletes it.
    connect(m_selection, &OvAnimatedValue::valueChanged, this, [this] { update(); });
}

void OvChip::setSelected(bool selected) {
    if (selected == m_selected) {
        return;
    }
    m_selected = selected;
    m_selection->animateTo(selected ? 1 : 0, OvMotion::control());
    // The event names the flags that changed, not their new values, so selected is set here for
    // deselection too. The current value comes from isAccessibilitySelected, which is why
    // m_selected is updated first.
    QAccessibleStateChangeEvent event(this, [] {
        QAccessible::State state;
        state.selected = true;
        return state;
    }());
    QAccessible::updateAccessibility(&event);
    update();
}

QColor OvChip::textColor() const {
    return ovBlend(OvRole::textBody(ovSurface(this)), QColor(Qt::white), m_selection->value());
}

// Hover is blended first and selection on top. With hover at 1 and selection at 0.5 the result is
// halfway between the quiet fill and the accent; at selection 1 hover no longer shows.
QColor OvChip::fillColor() const {
    const QColor quiet = OvRole::fillQuiet(ovSurface(this));
    const QColor unselected = ovBlend(cleared(quiet), quiet, hoverProgress());
    return ovBlend(unselected, ovAccent(this).color(), m_selection->value());
}

// Follows the same fraction as the fill, so on a fully selected chip the border merges into the
// accent.
QColor OvChip::borderColor() const {
    return ovBlend(OvRole::border(ovSurface(this)), ovAccent(this).color(), m_selection->value());
}

QSize OvChip::sizeHint() const {
    return ceiled(QSizeF(m_text.size().width() + 2 * horizontalPadding,
                         m_text.size().height() + 2 * verticalPadding));
}

void OvChip::paint(QPainter& painter) const {
    const QRectF bounds = rect();
    // The fill covers the full bounds, while the border path is inset by half its pen width: on a
    // chip 60 wide it runs from 0.5 to 59.5 and the stroke covers 0 to 1 at the left. Its radius
    // is 0.5 smaller to match.
    painter.fillPath(m_fillShape.path(bounds), fillColor());
    // The border lies inside the edge.
    painter.strokePath(m_borderShape.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5)),
                       QPen(borderColor(), 1));
    m_text.draw(painter,
                QPointF((bounds.width() - m_text.size().width()) / 2,
                        (bounds.height() - m_text.size().height()) / 2),
                textColor());
}

// --- Icon button -----------------------------------------------------------------------------

OvIconButton::OvIconButton(const QString& systemImage, double size, double box,
                           const QString& accessibilityTitle, std::function<void()> action,
                           QWidget* parent)
    : OvComponent(parent)
    , m_systemImage(systemImage)
    , m_symbol(&ovSymbolDrawing(systemImage, OvSymbolWeight::medium))
    , m_size(size)
    , m_box(box) {
    setAccessibleName(accessibilityTitle.isEmpty() ? systemImage : accessibilityTitle);
    setAction(std::move(action));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OvIconButton::setSystemImage(const QString& systemImage) {
    if (systemImage == m_systemImage) {
        return;
    }
    // Named after its symbol when it was given no title.
    if (accessibleName() == m_systemImage) {
        setAccessibleName(systemImage);
    }
    // Overwritten only after the name check above, which needs the old symbol name. The size
    // depends on the box alone, so no new geometry is announced.
    m_systemImage = systemImage;
    m_symbol = &ovSymbolDrawing(systemImage, OvSymbolWeight::medium);
    update();
}

QColor OvIconButton::symbolColor() const {
    return OvRole::textBody(ovSurface(this));
}

QColor OvIconButton::fillColor() const {
    const QColor hover = OvRole::fillHover(ovSurface(this));
    return ovBlend(cleared(hover), hover, hoverProgress());
}

QSize OvIconButton::sizeHint() const {
    return ceiled(QSizeF(m_box, m_box));
}

void OvIconButton::paint(QPainter& painter) const {
    // Uses the box rather than the widget's rectangle: a box of 27.5 gets a widget 28 wide but
    // still paints a 27.5 square.
    const QRectF square(0, 0, m_box, m_box);
    painter.fillPath(m_shape.path(square), fillColor());
    const double side = ovSymbolSide(m_size);
    ovDrawSymbol(painter, *m_symbol,
                 QRectF(square.center().x() - side / 2, square.center().y() - side / 2, side, side),
                 symbolColor());
}

// --- Key cap ---------------------------------------------------------------------------------

OvKeyCap::OvKeyCap(const QString& key, QWidget* parent)
    : OvComponent(parent)
    , m_key(key) {
    // Prepared for symbol keys too: its height sizes the cap, so symbol and word caps are equally
    // tall, and it is what gets drawn if no outline is found.
    m_text.prepare(m_key, monoMedium11());
    if (isSymbolKey(m_key)) {
        m_symbol = capHeightOutline(m_key, monoMedium11());
    }
    setAccessibleName(m_key);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor OvKeyCap::textColor() const {
    return OvRole::textMuted(ovSurface(this));
}

QColor OvKeyCap::fillColor() const {
    return OvRole::fillSecondary(ovSurface(this));
}

QSize OvKeyCap::sizeHint() const {
    // A narrow symbol is given at least an average character's width: 5 wide against an average of
    // 6.6 gives 6.6 + 12 = 18.6, rounded up to 19.
    const double width = m_symbol.isEmpty()
                             ? m_text.size().width()
                             : std::max(m_symbol.boundingRect().width(),
                                        QFontMetricsF(monoMedium11()).averageCharWidth());
    return ceiled(
        QSizeF(width + 2 * horizontalPadding, m_text.size().height() + 2 * verticalPadding));
}

void OvKeyCap::paint(QPainter& painter) const {
    const QRectF bounds = rect();
    painter.fillPath(m_shape.path(bounds), fillColor());
    if (!m_symbol.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving the outline by the centre is enough because it was built around the origin.
        painter.fillPath(m_symbol.translated(bounds.center()), textColor());
        return;
    }
    m_text.draw(painter,
                QPointF((bounds.width() - m_text.size().width()) / 2,
                        (bounds.height() - m_text.size().height()) / 2),
                textColor());
}

} // namespace orvel
