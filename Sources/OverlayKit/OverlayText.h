#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

#include <limits>

namespace orvel {

class OvAnimatedValue;

// Text of one font and colour, wrapped at word boundaries (anywhere inside a word longer than
// the width) into at most `lineLimit` lines (0: no limit); text beyond the last line ends that
// line with "…". With a minimum scale below 1 the font first shrinks, down to that share of its
// size, until the whole text fits the line limit and the height it is given.
class OverlayTextBlock final : public QWidget {
    Q_OBJECT
public:
    OverlayTextBlock(const QString& text, const QFont& font, const QColor& color, int lineLimit,
                     QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    // Takes effect at the next prepare().
    void setText(const QString& text);
    [[nodiscard]] const QColor& color() const { return m_color; }
    [[nodiscard]] int lineLimit() const { return m_lineLimit; }
    void setMinimumScale(double scale) { m_minimumScale = scale; }

    // Lays the text out for `width`, shrinking (when allowed) until it fits `maximumHeight`,
    // and returns the height it then needs. The widget should then be given that size.
    double prepare(double width, double maximumHeight = std::numeric_limits<double>::infinity());
    // The height the text needs at `width` at full size, without changing the prepared layout.
    [[nodiscard]] double naturalHeight(double width) const;

    // As prepared: the lines drawn, the font drawn with and its share of the original size.
    [[nodiscard]] const QStringList& shownLines() const { return m_lines; }
    [[nodiscard]] const QFont& shownFont() const { return m_shownFont; }
    [[nodiscard]] double scale() const { return m_scale; }
    [[nodiscard]] bool isElided() const { return m_elided; }
    [[nodiscard]] double preparedWidth() const { return m_width; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QStringList lines;
        bool elided = false;
        double height = 0;
        bool fits = false;
    };
    [[nodiscard]] Layout layOut(const QFont& font, double width, double maximumHeight,
                                bool mayElide) const;
    [[nodiscard]] QFont scaledFont(double scale) const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_lineLimit;
    double m_minimumScale = 1;
    double m_width = 0;
    double m_scale = 1;
    QFont m_shownFont;
    QStringList m_lines;
    bool m_elided = false;
    double m_height = 0;
};

// The big countdown: every digit in a cell as wide as the widest digit, so the text does not
// shift as it counts. A change rolls the digits that differ: the old one rises and fades while
// the new one comes up from below (OvMotion::glyph).
class OverlayCountdownLabel final : public QWidget {
    Q_OBJECT
public:
    OverlayCountdownLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    // The first text is shown at once; later changes roll.
    void setText(const QString& text);
    // The text rolling out, and the roll's progress (1 when still).
    [[nodiscard]] const QString& previousText() const { return m_previous; }
    [[nodiscard]] OvAnimatedValue& transition() { return *m_transition; }
    [[nodiscard]] const QFont& font() const { return m_font; }
    // The width the text takes with digits in equal cells.
    [[nodiscard]] double textWidth(const QString& text) const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawText(QPainter& painter, const QString& text, const QString& other, double opacity,
                  double offset, bool changedOnly) const;

    QString m_text;
    QString m_previous;
    QFont m_font;
    QColor m_color;
    double m_digitWidth = 0;
    OvAnimatedValue* m_transition;
};

} // namespace orvel
