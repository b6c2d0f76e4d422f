#pragma once

#include <QColor>
#include <QFont>
#include <QStaticText>
#include <QWidget>

#include <optional>

namespace orvel {

// The small upper-case monospaced label used across the interface. It shows its text upper-cased
// in the interface language, verbatim (callers localize first); assistive technologies read the
// text as given.
class OvMonoLabel final : public QWidget {
    Q_OBJECT
public:
    OvMonoLabel(const QString& text, double size, double tracking, std::optional<QColor> color,
                QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] QString shownText() const { return m_shown.text(); }
    [[nodiscard]] double size() const { return m_size; }
    [[nodiscard]] double tracking() const { return m_tracking; }
    [[nodiscard]] const std::optional<QColor>& color() const { return m_color; }

    void setText(const QString& text);
    void setColor(std::optional<QColor> color);

    // The monospaced face at `size` without a weight (the label's font before letter spacing).
    [[nodiscard]] static QFont baseFont(double size);
    // The font the label draws with: the base font with size × tracking points of spacing.
    [[nodiscard]] const QFont& labelFont() const { return m_font; }
    // `color`, or the muted text colour of the surface the label stands on.
    [[nodiscard]] QColor effectiveColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    void paint(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void prepareText();

    QString m_text;
    double m_size;
    double m_tracking;
    std::optional<QColor> m_color;
    QFont m_font;
    QStaticText m_shown;
    QSizeF m_textSize;
};

} // namespace orvel
