#pragma once

#include <QFont>
#include <QSizeF>
#include <QStaticText>
#include <QString>

class QPainter;

namespace orvel {

// A one-line text laid out once (when it or its font changes) and then drawn without layout.
class OvPreparedText {
public:
    void prepare(const QString& text, const QFont& font);
    [[nodiscard]] const QSizeF& size() const { return m_size; }
    [[nodiscard]] QString text() const { return m_text.text(); }
    [[nodiscard]] const QFont& font() const { return m_font; }
    // Draws with the top-left corner of the line box at `topLeft`.
    void draw(QPainter& painter, const QPointF& topLeft, const QColor& color) const;

private:
    QStaticText m_text;
    QFont m_font;
    QSizeF m_size;
};

} // namespace orvel
