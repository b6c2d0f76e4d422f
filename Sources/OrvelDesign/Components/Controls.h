#pragma once

#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Components/PreparedText.h"
#include "OrvelDesign/Metrics.h"
#include "OrvelDesign/Shape.h"

#include <QPainterPath>

#include <optional>

namespace orvel {

// A capsule that is a button when it has an action and a status label otherwise; its colours
// come from one of five tones.
class OvPill final : public OvComponent {
    Q_OBJECT
public:
    enum class Tone { accent, neutral, danger, success, warning };

    static constexpr double horizontalPadding = 12;
    static constexpr double verticalPadding = 6;
    static constexpr double symbolSpacing = 5;
    static constexpr double fontSize = 11;

    OvPill(const QString& title, std::optional<QString> systemImage, Tone tone,
           std::function<void()> action, QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] const std::optional<QString>& systemImage() const { return m_systemImage; }
    [[nodiscard]] Tone tone() const { return m_tone; }
    // A view that keeps its pill hands it new values in place.
    void setTitle(const QString& title);
    void setSystemImage(std::optional<QString> systemImage);
    void setTone(Tone tone);
    // A kept pill becomes a button calling `action`, or a status label without one.
    using OvComponent::setAction;

    // Colours for the surface and accent in force; `hovered` picks the hovered background.
    [[nodiscard]] QColor foreground() const;
    [[nodiscard]] QColor background(bool hovered) const;

    // The padded content: symbol (when present), 5 points, title.
    [[nodiscard]] QSizeF contentSize() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;

protected:
    bool hitTest(const QPointF& point) const override;

private:
    QString m_title;
    std::optional<QString> m_systemImage;
    const QPainterPath* m_symbol = nullptr;
    Tone m_tone;
    OvPreparedText m_text;
    OvContinuousShape m_capsule{Ov::Radius::pill};
};

// A selectable rounded rectangle with a border.
class OvChip final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 12;
    static constexpr double verticalPadding = 6;

    OvChip(const QString& title, bool isSelected, std::function<void()> action,
           QWidget* parent = nullptr);

    [[nodiscard]] const QString& title() const { return m_title; }
    [[nodiscard]] bool isSelected() const { return m_selected; }
    // The caller owns the selection; a change animates with OvMotion::control.
    void setSelected(bool selected);
    [[nodiscard]] OvAnimatedValue& selectionAnimation() { return *m_selection; }

    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor fillColor() const;
    [[nodiscard]] QColor borderColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilitySelected() const override { return m_selected; }

private:
    QString m_title;
    bool m_selected;
    OvAnimatedValue* m_selection;
    OvPreparedText m_text;
    OvContinuousShape m_fillShape{Ov::Radius::control};
    OvContinuousShape m_borderShape{Ov::Radius::control - 0.5};
};

// A square button showing one system symbol, at medium weight.
class OvIconButton final : public OvComponent {
    Q_OBJECT
public:
    OvIconButton(const QString& systemImage, double size, double box,
                 const QString& accessibilityTitle, std::function<void()> action,
                 QWidget* parent = nullptr);

    [[nodiscard]] const QString& systemImage() const { return m_systemImage; }
    void setSystemImage(const QString& systemImage);
    [[nodiscard]] double symbolSize() const { return m_size; }
    [[nodiscard]] double box() const { return m_box; }
    [[nodiscard]] QColor symbolColor() const;
    [[nodiscard]] QColor fillColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;

private:
    QString m_systemImage;
    const QPainterPath* m_symbol;
    double m_size;
    double m_box;
    OvContinuousShape m_shape{Ov::Radius::control};
};

// A label showing the name of a keyboard key. A key named by one symbol (⏎, ⌘, ⇧) is drawn as
// that symbol's outline at the cap height of the key font, so that it stands as tall as the
// letters of a named key ("esc") whatever face the symbol comes from.
class OvKeyCap final : public OvComponent {
    Q_OBJECT
public:
    static constexpr double horizontalPadding = 6;
    static constexpr double verticalPadding = 2;

    explicit OvKeyCap(const QString& key, QWidget* parent = nullptr);

    [[nodiscard]] const QString& key() const { return m_key; }
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor fillColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
    void paint(QPainter& painter) const override;

    // The symbol's outline, centred on the origin; empty for a named key.
    [[nodiscard]] const QPainterPath& symbolOutline() const { return m_symbol; }

private:
    QString m_key;
    OvPreparedText m_text;
    QPainterPath m_symbol;
    OvContinuousShape m_shape{Ov::Radius::chip};
};

} // namespace orvel
