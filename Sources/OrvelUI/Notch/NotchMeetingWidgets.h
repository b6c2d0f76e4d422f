#pragma once

#include "NotchKit/NotchTypes.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

// Small pieces the notch's meeting views share. They draw on the notch's black surface.

// A button that shows `content` inside a continuous rounded rectangle filled with `fill`; the
// whole rectangle takes the click, the content only shows. Interface thread only.
class NotchFilledButton final : public QAbstractButton {
    Q_OBJECT

public:
    NotchFilledButton(QWidget* content, QMargins padding, double radius, QColor fill,
                      std::function<void()> action, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return m_content; }
    [[nodiscard]] const QColor& fill() const { return m_fill; }
    void setFill(const QColor& fill);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    QColor m_fill;
    double m_radius;
};

// A continuous rounded rectangle filled with a tone at 0.16 and stroked inside its border with the
// tone at 0.34, behind whatever its layout holds (the Today tab's cards).
class NotchToneFrame final : public QWidget {
    Q_OBJECT

public:
    NotchToneFrame(QColor tone, double radius, QWidget* parent = nullptr);

    [[nodiscard]] const QColor& tone() const { return m_tone; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tone;
    double m_radius;
};

// A rule of one point filled with a colour, spanning its height (vertical) or width.
class NotchRule final : public QWidget {
    Q_OBJECT

public:
    NotchRule(Qt::Orientation axis, QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// One line of text in a font and colour that can change in place; cut at the tail with "…" when
// narrower than the text, unless it is fixed, in which case it never gives way.
class NotchLabel final : public QWidget {
    Q_OBJECT

public:
    NotchLabel(const QString& text, const QFont& font, const QColor& color, bool fixed,
               QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    void setText(const QString& text);
    [[nodiscard]] const QColor& color() const { return m_color; }
    // The text as drawn at the current width.
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Whether `to` is `from` with some digits changed, every other character in its place.
    [[nodiscard]] static bool differsInDigitsOnly(const QString& from, const QString& to);
    // Whether the ten digits of the current font are equally wide (tabular figures).
    [[nodiscard]] bool digitsShareOneWidth() const;

    QString m_text;
    QColor m_color;
    bool m_fixed;
    // The text's width in the current font, once measured.
    mutable std::optional<int> m_advance;
    mutable std::optional<bool> m_digitsShareOneWidth;
};

// The clear gap a band leaves over the notch's housing: the housing's width and 8 points where the
// screen has one, 40 points on a screen without one or before the screen is measured.
[[nodiscard]] double notchGapWidth(const std::optional<NotchGeometry>& geometry);

// Hides every widget under `widget` from the mouse, so that the clicks reach `widget` itself.
void passClicksThrough(QWidget* widget);

} // namespace orvel
