/*
 * Draws a single upper-cased label from text laid out ahead of painting. Construction and setText
 * both end in prepareText, which renews the laid-out text, its measured size and the accessible
 * name together; sizeHint and paint read those results. The colour is looked up at each paint
 * instead, so setColor and an environment change need only a repaint.
 */
#include "OrvelDesign/MonoLabel.h"

#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace orvel {

OvMonoLabel::OvMonoLabel(const QString& text, double size, double tracking,
                         std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_size(size)
    , m_tracking(tracking)
    , m_color(std::move(color))
    , m_font(baseFont(size)) {
    // Spacing is absolute: size 10 with tracking 0.1 adds 1 point per letter. It must be set
    // before prepareText, which measures with this font.
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, size * tracking);
    m_shown.setTextFormat(Qt::PlainText);
    m_shown.setPerformanceHint(QStaticText::AggressiveCaching);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    prepareText();
}

QFont OvMonoLabel::baseFont(double size) {
    return ovSystemFont(size, std::nullopt, OvFontDesign::monospaced);
}

void OvMonoLabel::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    prepareText();
}

void OvMonoLabel::setColor(std::optional<QColor> color) {
    m_color = std::move(color);
    update();
}

QColor OvMonoLabel::effectiveColor() const {
    return m_color.value_or(OvRole::textMuted(ovSurface(this)));
}

void OvMonoLabel::prepareText() {
    const QString shown = ovUppercasedForInterface(m_text);
    m_shown.setText(shown);
    // Preparing with the same font that paint sets lets drawing reuse this layout.
    m_shown.prepare(QTransform(), m_font);
    const QFontMetricsF metrics(m_font);
    m_textSize = QSizeF(metrics.horizontalAdvance(shown), metrics.height());
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

QSize OvMonoLabel::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(m_textSize.width())),
                 static_cast<int>(std::ceil(m_textSize.height())));
}

void OvMonoLabel::paint(QPainter& painter) const {
    painter.setFont(m_font);
    painter.setPen(effectiveColor());
    // Centres the text in a taller widget: height 20 and text 14 give a top of 3.
    const double top = (height() - m_textSize.height()) / 2;
    painter.drawStaticText(QPointF(0, top), m_shown);
}

void OvMonoLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter);
}

bool OvMonoLabel::event(QEvent* event) {
    if (event->type() == OvEnvironmentChangeEvent::eventType()) {
        update();
        return true;
    }
    return QWidget::event(event);
}

} // namespace orvel
