/*
 * Implements four small painted widgets: a progress bar, a pulsing dot, a set of bouncing speech
 * bars and a separator line. The first three hold OvAnimatedValue objects whose valueChanged
 * signal calls update(), so a state change only sets a target and later paints read whatever value
 * the animation has reached. The dot and the speech bars wait for their first show event before
 * they move, and each keeps a flag for it. Colours the caller did not give are looked up from the
 * surface or accent in force for the widget at paint time.
 */
#include "OrvelDesign/Components/Indicators.h"

#include "OrvelDesign/Palette.h"

#include <QLocale>
#include <QPainter>

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace orvel {

// --- Progress bar ----------------------------------------------------------------------------

OvProgressBar::OvProgressBar(double value, std::optional<double> width, double height,
                             const QColor& tint, QWidget* parent)
    : OvComponent(parent)
    , m_value(value)
    , m_width(width)
    , m_height(height)
    , m_tint(tint)
    , m_fill(new OvAnimatedValue(clampedFraction(value), this))
    , m_percent(percentText(clampedFraction(value))) {
    // Without a given width the bar takes what the layout offers, while the height is fixed either
    // way. Fractional sizes round up, so a height of 4.5 reserves 5 pixels and the shape is not
    // cut off.
    setSizePolicy(m_width ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(std::ceil(height)));
    if (m_width) {
        setFixedWidth(static_cast<int>(std::ceil(*m_width)));
    }
    connect(m_fill, &OvAnimatedValue::valueChanged, this, [this] { update(); });
}

void OvProgressBar::setTint(const QColor& tint) {
    if (tint != m_tint) {
        m_tint = tint;
        update();
    }
}

// NaN needs its own test: it compares false with both 0 and 1, so it would otherwise be returned
// unchanged and reach the fill width.
double OvProgressBar::clampedFraction(double value) {
    if (std::isnan(value) || value < 0) {
        return 0;
    }
    return value >= 1 ? 1 : value;
}

QString OvProgressBar::percentText(double fraction) {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray localeName = QLocale().name().toUtf8();
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(localeName.constData()), status));
    if (U_FAILURE(status) || !format) {
        // Plain fallback for when ICU supplies no format: 0.376 becomes lround(37.6), shown as
        // 38%.
        return QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
    }
    format->setMaximumFractionDigits(0);
    icu::UnicodeString text;
    format->format(fraction, text);
    // Both types hold UTF-16 code units, so the ICU buffer can be read as QChar. The length is
    // passed because getBuffer does not promise a terminator, and QString copies the characters
    // before `text` goes away.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Compares clamped fractions, not raw values: going from 1.2 to 1.5 stores 1.5 but starts no
// animation and sends no event, since both mean a full bar.
void OvProgressBar::setValue(double value) {
    const double previous = clampedFraction(m_value);
    m_value = value;
    const double fraction = clampedFraction(value);
    if (fraction == previous) {
        return;
    }
    // The text is replaced before the event goes out, so a screen reader that asks for
    // accessibleValueText in response gets the new one.
    m_percent = percentText(fraction);
    m_fill->animateTo(fraction, OvMotion::control());
    QAccessibleValueChangeEvent event(this, m_percent);
    QAccessible::updateAccessibility(&event);
}

QColor OvProgressBar::trackColor() const {
    return ovSurface(this) == OvSurfaceKind::light ? Ov::Ink::c100()
                                                   : ovWithOpacity(QColor(Qt::white), 0.14);
}

QSize OvProgressBar::sizeHint() const {
    return QSize(m_width ? static_cast<int>(std::ceil(*m_width)) : 0,
                 static_cast<int>(std::ceil(m_height)));
}

// The track uses the exact m_height, not the rounded-up widget height, and the fill is painted
// over it from the left edge.
void OvProgressBar::paint(QPainter& painter) const {
    painter.fillPath(m_track.path(QRectF(0, 0, width(), m_height)), trackColor());
    const double fill = fillWidth();
    if (fill > 0) {
        painter.fillPath(m_filled.path(QRectF(0, 0, fill, m_height)), m_tint);
    }
}

// --- Pulse dot -------------------------------------------------------------------------------

OvPulseDot::OvPulseDot(double diameter, std::optional<QColor> color, QWidget* parent)
    : OvComponent(parent)
    , m_diameter(diameter)
    , m_color(std::move(color))
    , m_opacity(new OvAnimatedValue(1.0, this)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_opacity, &OvAnimatedValue::valueChanged, this, [this] { update(); });
}

QColor OvPulseDot::dotColor() const {
    return m_color.value_or(ovAccent(this).color());
}

void OvPulseDot::showEvent(QShowEvent* event) {
    OvComponent::showEvent(event);
    // Dims once, on first appearance; the repeating animation then breathes for good.
    if (!m_dim) {
        m_dim = true;
        m_opacity->animateTo(dimOpacity, OvMotion::pulse());
    }
}

QSize OvPulseDot::sizeHint() const {
    const int side = static_cast<int>(std::ceil(m_diameter));
    return QSize(side, side);
}

void OvPulseDot::paint(QPainter& painter) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ovWithOpacity(dotColor(), m_opacity->value()));
    painter.drawEllipse(QRectF(0, 0, m_diameter, m_diameter));
}

// --- Speech indicator ------------------------------------------------------------------------

OvSpeechIndicator::OvSpeechIndicator(bool isActive, std::optional<QColor> color, QWidget* parent)
    : OvComponent(parent)
    , m_active(isActive)
    , m_color(std::move(color)) {
    for (auto& bar : m_bars) {
        bar = new OvAnimatedValue(restHeight, this);
        connect(bar, &OvAnimatedValue::valueChanged, this, [this] { update(); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Gives the height a bar should move towards; both flags must be true for it to leave the rest
// height. The double modulo wraps any index into the table, negative ones too: 4 gives 1 (height
// 14), and -1 gives 2 (height 11).
double OvSpeechIndicator::heightAt(int index, bool isActive, bool isAnimating) {
    if (!(isActive && isAnimating)) {
        return restHeight;
    }
    // The count is made signed first, since an unsigned one would turn a negative index into a
    // huge number before the modulo.
    const int count = static_cast<int>(peaks.size());
    return peaks.at(static_cast<std::size_t>(((index % count) + count) % count));
}

void OvSpeechIndicator::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    // Before the first show only the flag is stored, and showEvent starts the motion from it.
    if (m_appeared) {
        setAnimating(active);
    }
    // Needed besides the animation, because opacity() switches with m_active at once.
    update();
}

void OvSpeechIndicator::showEvent(QShowEvent* event) {
    OvComponent::showEvent(event);
    if (!m_appeared) {
        m_appeared = true;
        setAnimating(m_active);
    }
}

void OvSpeechIndicator::setAnimating(bool animating) {
    // Must be set before the loop, as heightAt(index) reads it to pick each target. Both callers
    // pass the current m_active, which also selects the animation below.
    m_animating = animating;
    for (int index = 0; index < static_cast<int>(m_bars.size()); ++index) {
        const OvAnimation animation =
            m_active ? OvMotion::speechBar(index * OvMotion::speechStagger) : OvMotion::control();
        m_bars.at(static_cast<std::size_t>(index))->animateTo(heightAt(index), animation);
    }
}

QColor OvSpeechIndicator::barColor() const {
    return m_color.value_or(OvRole::success(ovSurface(this)));
}

QSize OvSpeechIndicator::sizeHint() const {
    const double width =
        OvMotion::speechBarCount * barWidth + (OvMotion::speechBarCount - 1) * barSpacing;
    // With three bars the width is 3 * 2.5 + 2 * 2 = 11.5, rounded up to 12.
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(rowHeight));
}

void OvSpeechIndicator::paint(QPainter& painter) const {
    const QColor color = ovWithOpacity(barColor(), opacity());
    const double middle = rowHeight / 2;
    // The bar arrays hold three entries and are read with at(), so a speechBarCount above 3 would
    // throw here.
    for (int index = 0; index < OvMotion::speechBarCount; ++index) {
        const double height = barHeight(index);
        // Bars grow from the middle line both ways: a height of 9 in the 14-high row starts at 7 -
        // 4.5 = 2.5.
        const QRectF bar(index * (barWidth + barSpacing), middle - height / 2, barWidth, height);
        painter.fillPath(m_barShapes.at(static_cast<std::size_t>(index)).path(bar), color);
    }
}

// --- Hairline --------------------------------------------------------------------------------

OvHairline::OvHairline(Qt::Orientation axis, QWidget* parent)
    : OvComponent(parent)
    , m_axis(axis) {
    if (axis == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(1);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(1);
    }
}

// A scale of 2 gives 0.5, and scales below 1 still give 1. NaN is replaced first because std::max
// would return it when it is the first argument.
double OvHairline::thicknessFor(double displayScale) {
    return 1.0 / std::max(std::isnan(displayScale) ? 1.0 : displayScale, 1.0);
}

QColor OvHairline::lineColor() const {
    return OvRole::hairline(ovSurface(this));
}

QSize OvHairline::sizeHint() const {
    return QSize(1, 1);
}

void OvHairline::paint(QPainter& painter) const {
    const double line = thickness();
    const QRectF area =
        m_axis == Qt::Horizontal ? QRectF(0, 0, width(), line) : QRectF(0, 0, line, height());
    // The line may be a fraction of a logical pixel thick, and antialiasing could blend its edge
    // into a blurred, paler line.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(area, lineColor());
}

} // namespace orvel
