/*
 * Lays a string out once as static text and stores its font and measured size, so that repeated
 * draws need no measuring.
 */
#include "OrvelDesign/Components/PreparedText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace orvel {

void OvPreparedText::prepare(const QString& text, const QFont& font) {
    m_font = font;
    // Keeps characters that look like markup literal.
    m_text.setTextFormat(Qt::PlainText);
    m_text.setPerformanceHint(QStaticText::AggressiveCaching);
    m_text.setText(text);
    m_text.prepare(QTransform(), font);
    const QFontMetricsF metrics(font);
    m_size = QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

void OvPreparedText::draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const {
    // QStaticText lays itself out again when the painter's font differs from the prepared one, so
    // the same font is set first.
    painter.setFont(m_font);
    painter.setPen(color);
    painter.drawStaticText(topLeft, m_text);
}

} // namespace orvel
