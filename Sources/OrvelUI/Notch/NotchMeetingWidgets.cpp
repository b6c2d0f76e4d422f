/*
 * Supplies the painted parts and two helpers from which the notch's meeting views are built. The
 * button, frame and rule paint themselves from stored colours and leave their contents to child
 * widgets or a layout. The label does the most work, as it may change every second: it caches its
 * text's width and whether the font's digits are equally wide, and setText, sizeHint and shownText
 * share that cache. An empty cache means not yet measured, and a change of font or style empties
 * it.
 */
#include "OrvelUI/Notch/NotchMeetingWidgets.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelDesign/Shape.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace orvel {

namespace {

QPainterPath roundedPath(const QRectF& rect, double radius) {
    return ovContinuousRoundedRect(rect, radius);
}

} // namespace

// With a notch 180 wide the gap is 188. The result may be fractional; rounding is left to the
// caller.
double notchGapWidth(const std::optional<NotchGeometry>& geometry) {
    if (geometry && geometry->hasNotch) {
        return geometry->notchWidth + 8;
    }
    return 40;
}

void passClicksThrough(QWidget* widget) {
    // The search goes through all levels but finds only the widgets there at the time of the call;
    // a child added later takes the mouse itself until this runs again.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

NotchFilledButton::NotchFilledButton(QWidget* content, QMargins padding, double radius, QColor fill,
                                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_content(content)
    , m_fill(std::move(fill))
    , m_radius(radius) {
    assertInterfaceThread();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    layout->addWidget(content);
    content->setParent(this);
    // Has to follow the two lines above: the content must already be a child of the button to be
    // found.
    passClicksThrough(this);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With no action nothing is connected, so a click cannot call an empty function; the clicked
    // signal is still emitted for other listeners.
    if (action) {
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    }
}

void NotchFilledButton::setFill(const QColor& fill) {
    if (fill != m_fill) {
        m_fill = fill;
        update();
    }
}

QSize NotchFilledButton::sizeHint() const {
    // The layout's margins hold the padding, so this is the content's size plus padding. The
    // minimum is the same, and with the fixed size policy the layout neither stretches nor
    // squeezes the button.
    return layout()->sizeHint();
}

QSize NotchFilledButton::minimumSizeHint() const {
    return sizeHint();
}

void NotchFilledButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_fill;
    if (isDown()) {
        // Pressing scales the fill's own opacity, so a translucent fill dims in proportion: 1.0
        // becomes 0.8 and 0.5 becomes 0.4. Only the local copy changes, and the next paint after
        // release is back to m_fill.
        fill.setAlphaF(fill.alphaF() * 0.8);
    }
    painter.fillPath(roundedPath(QRectF(rect()), m_radius), fill);
}

NotchToneFrame::NotchToneFrame(QColor tone, double radius, QWidget* parent)
    : QWidget(parent)
    , m_tone(std::move(tone))
    , m_radius(radius) {}

void NotchToneFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_tone;
    // Replaces the tone's alpha instead of scaling it, so a tone passed in half transparent gives
    // the same frame as an opaque one.
    fill.setAlphaF(0.16);
    painter.fillPath(roundedPath(QRectF(rect()), m_radius), fill);
    QColor stroke = m_tone;
    stroke.setAlphaF(0.34);
    // Stroked inside the border: the line's centre sits half a line inside the edge.
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half as the rectangle, which keeps the line parallel to the
    // fill's edge at the corners: a radius of 12 is stroked at 11.5.
    painter.drawPath(roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius - 0.5));
}

NotchRule::NotchRule(Qt::Orientation axis, QColor color, QWidget* parent)
    : QWidget(parent)
    , m_color(std::move(color)) {
    // The thickness is fixed across the axis, while the expanding policy lets the layout stretch
    // the rule along it.
    if (axis == Qt::Vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void NotchRule::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

NotchLabel::NotchLabel(const QString& text, const QFont& font, const QColor& color, bool fixed,
                       QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_fixed(fixed) {
    setFont(font);
    // The height is fixed either way; only the width may give way, and only for a label that is
    // not fixed.
    setSizePolicy(fixed ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void NotchLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    // A countdown changes its text every second in a face whose digits share one width: the
    // layout is asked again only when the text's room changes, not on every tick. A tick that
    // only changes digits keeps the measured width; measuring would shape the text a second time
    // each second, as its paint does.
    const bool sameWidth = m_advance && differsInDigitsOnly(m_text, text) && digitsShareOneWidth();
    // Replaced only after the comparison above, which needs the old text. "12:05" to "12:06" keeps
    // the width, while "9:59" to "10:00" has one more character and is measured again.
    m_text = text;
    setAccessibleName(text);
    if (!sameWidth) {
        // -1 stands for a width not measured yet; it differs from any ordinary width, so the
        // layout is told after the first measurement.
        const int before = m_advance.value_or(-1);
        m_advance = fontMetrics().horizontalAdvance(m_text);
        if (*m_advance != before) {
            updateGeometry();
        }
    }
    update();
}

bool NotchLabel::differsInDigitsOnly(const QString& from, const QString& to) {
    // Besides ruling out a longer or shorter text, this keeps the index into `to` within range in
    // the loop below.
    if (from.size() != to.size()) {
        return false;
    }
    // Only 0 to 9 count, the same ten that digitsShareOneWidth measures; digits of other scripts
    // are treated as ordinary characters and must match exactly.
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (from[i] != to[i] && !(isDigit(from[i]) && isDigit(to[i]))) {
            return false;
        }
    }
    return true;
}

bool NotchLabel::digitsShareOneWidth() const {
    // Measured once per font and then remembered, since setText may ask on every tick. One digit
    // that differs from the zero settles it.
    if (!m_digitsShareOneWidth) {
        const QFontMetrics metrics = fontMetrics();
        const int zero = metrics.horizontalAdvance(u'0');
        m_digitsShareOneWidth = true;
        for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
            if (metrics.horizontalAdvance(QChar(digit)) != zero) {
                m_digitsShareOneWidth = false;
                break;
            }
        }
    }
    return *m_digitsShareOneWidth;
}

void NotchLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Both values belong to the old font. They are cleared before the base class handles the
        // event, so that a measurement it leads to uses the new one.
        m_advance.reset();
        m_digitsShareOneWidth.reset();
    }
    QWidget::changeEvent(event);
}

QString NotchLabel::shownText() const {
    // A text that fits is shown whole without being laid out once more to be elided: the
    // countdown paints every second.
    if (!m_advance) {
        m_advance = fontMetrics().horizontalAdvance(m_text);
    }
    // At a width of 100, a text 90 wide is returned whole and one 120 wide is cut to end in "…".
    if (*m_advance <= width()) {
        return m_text;
    }
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

QSize NotchLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    if (!m_advance) {
        m_advance = metrics.horizontalAdvance(m_text);
    }
    // One more than the measured width, so a label given its full hint passes the fit test in
    // shownText and is not cut.
    return {*m_advance + 1, metrics.height()};
}

QSize NotchLabel::minimumSizeHint() const {
    // A minimum width of 0 lets a layout squeeze the label, and shownText then shortens the text;
    // a fixed label asks for its full hint.
    return m_fixed ? sizeHint() : QSize(0, fontMetrics().height());
}

void NotchLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    // The widget's own font is also the one fontMetrics measures, so the cached width holds for
    // what is drawn here.
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace orvel
