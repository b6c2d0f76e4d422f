#pragma once

#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Shape.h"
#include "OrvelDesign/Symbols.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QLayout;

namespace orvel {

// The building blocks of the panes that modules draw inside the always-black notch: white on
// black, fixed sizes and opacities, so every pane shares one look. None keeps state or animates.

// A text in one of the notch's styles. It draws at most `maximumLines` lines, cut at the end with
// an ellipsis; a text wider than its space first shrinks (down to `minimumScaleFactor` of its
// size) before it is cut.
class NotchText : public OvComponent {
    Q_OBJECT
public:
    NotchText(const QString& text, const QFont& font, const QColor& color, int maximumLines,
              double minimumScaleFactor, QWidget* parent = nullptr);
    // Where a single line is cut (the end by default).
    void setElideMode(Qt::TextElideMode mode);
    [[nodiscard]] Qt::TextElideMode elideMode() const { return m_elideMode; }

    [[nodiscard]] const QString& text() const { return m_text; }
    // A view that follows live figures changes its texts in place; only a change redraws.
    void setText(const QString& text);
    [[nodiscard]] const QFont& textFont() const { return m_font; }
    [[nodiscard]] const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] int maximumLines() const { return m_maximumLines; }
    // The scale the text is drawn at in the current width (1, or down to the minimum factor).
    [[nodiscard]] double drawnScale() const;
    // The lines as drawn in the current width, the last one with its ellipsis when cut.
    [[nodiscard]] QStringList drawnLines() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return m_maximumLines > 1; }
    [[nodiscard]] int heightForWidth(int width) const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] QAccessible::Role accessibleRole() const override {
        return QAccessible::StaticText;
    }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lines laid out for one width in one font (the widget's text and elide mode at the time).
    struct LaidOutLines {
        double width = 0;
        QFont font;
        QStringList lines;
    };
    // Layouts asked for again and again (the layout's height for the width, the paint, the
    // drawn scale) come from the last few kept; a new text or elide mode forgets them.
    static constexpr qsizetype keptLayouts = 4;

    [[nodiscard]] QStringList linesFor(double width, const QFont& font) const;
    [[nodiscard]] QStringList layOutLines(double width, const QFont& font) const;
    // The text's width on one line in its full-size font.
    [[nodiscard]] double naturalWidth() const;
    void forgetLayouts();
    [[nodiscard]] QFont scaledFont(double scale) const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_maximumLines;
    double m_minimumScaleFactor;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    mutable std::optional<double> m_naturalWidth;
    mutable QList<LaidOutLines> m_laidOut; // the most recently used first
};

// One system symbol at a point size, in one colour, centred in its square.
class NotchSymbol final : public OvComponent {
    Q_OBJECT
public:
    NotchSymbol(const QString& name, double pointSize, const QColor& color,
                OvSymbolWeight weight = OvSymbolWeight::regular, QWidget* parent = nullptr);

    [[nodiscard]] const QString& name() const { return m_name; }
    void setName(const QString& name);
    [[nodiscard]] const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilityHidden() const override { return true; }

private:
    QString m_name;
    OvSymbolWeight m_weight;
    const QPainterPath* m_drawing;
    double m_pointSize;
    QColor m_color;
};

// The three text styles of the notch's panes.
namespace NotchType {
// 30 points, semibold, white, one line; shrinks to 0.6 before it truncates.
[[nodiscard]] NotchText* headline(const QString& text, QWidget* parent = nullptr);
// 13 points, medium, white, one line.
[[nodiscard]] NotchText* primary(const QString& text, QWidget* parent = nullptr);
// 11 points, regular, white at 0.55, one line.
[[nodiscard]] NotchText* secondary(const QString& text, QWidget* parent = nullptr);
} // namespace NotchType

// A small statistic: a dim symbol in a 12-point box, 5 points, the value.
class NotchStat final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double iconBox = 12;
    static constexpr double spacing = 5;

    NotchStat(const QString& icon, const QString& value, QWidget* parent = nullptr);

    [[nodiscard]] const QString& icon() const { return m_icon; }
    [[nodiscard]] const QString& value() const { return m_value; }
    // Shows `value` in place; the width follows the text.
    void setValue(const QString& value);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;

private:
    QString m_icon;
    QString m_value;
    const QPainterPath* m_symbol;
    QFont m_font;
};

// A capsule text button; prominent chips are filled brighter.
class NotchChip final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 9;
    static constexpr double verticalPadding = 4;

    NotchChip(const QString& title, bool isProminent, std::function<void()> action,
              QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] bool isProminent() const { return m_isProminent; }
    [[nodiscard]] QColor capsuleColor() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;

private:
    QString m_title;
    bool m_isProminent;
    QFont m_font;
    OvContinuousShape m_capsule;
};

// A square symbol button, `size` + 10 points on each side; the whole square takes clicks.
class NotchIconButton final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double defaultSize = 15;

    NotchIconButton(const QString& symbol, double size, std::function<void()> action,
                    QWidget* parent = nullptr);

    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    [[nodiscard]] double symbolSize() const { return m_size; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;

private:
    QString m_symbol;
    const QPainterPath* m_drawing;
    double m_size;
};

// A vertical hairline between items of a row: 1 point wide, 6 points clear above and below.
class NotchDivider final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double inset = 6;

    explicit NotchDivider(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilityHidden() const override { return true; }
};

// What a pane shows when it has nothing to list: dim, at most two lines, never squeezed
// vertically while its width follows the container.
class NotchEmptyLine final : public NotchText {
    Q_OBJECT
public:
    static constexpr int defaultMaximumLines = 2;

    explicit NotchEmptyLine(const QString& text, QWidget* parent = nullptr);
    // A line that says why a module shows nothing takes as many lines as its reason needs.
    NotchEmptyLine(const QString& text, int maximumLines, QWidget* parent = nullptr);
};

// Shows the widgets whose flag is set and hides the others, the hidden ones first: a part never
// stands beside the part that replaces it, so a window is never made to grow to hold both.
void setShown(std::initializer_list<std::pair<QWidget*, bool>> parts);

// Empties `layout` and the layouts inside it. Its widgets are hidden, detached and deleted
// later, since one of them may be the control whose click is running now.
void clearPaneLayout(QLayout* layout);

} // namespace orvel
