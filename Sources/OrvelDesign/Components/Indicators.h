/*
 * Declares four self-painting indicator components built on OvComponent. Each separates the state
 * a caller sets from what is drawn: setters and show events give targets to animated values, and
 * the const paint methods read the current ones. The dot, the speech bars and the separator are
 * hidden from accessibility, while the progress bar reports a role and a value text. The separator
 * has no animation and derives its thickness from the device pixel ratio.
 */
#pragma once

#include "OrvelDesign/Components/Component.h"
#include "OrvelDesign/Metrics.h"
#include "OrvelDesign/Shape.h"

#include <QColor>

#include <array>
#include <optional>

namespace orvel {

// A thin capsule track with a tinted fill for a fraction between 0 and 1.
class OvProgressBar final : public OvComponent {
    Q_OBJECT
public:
    OvProgressBar(double value, std::optional<double> width, double height, const QColor& tint,
                  QWidget* parent = nullptr);

    // Not a number or below 0 gives 0; 1 or more gives 1.
    [[nodiscard]] static double clampedFraction(double value);
    // The fraction as a whole percentage in the user's current locale ("%50", "50%").
    [[nodiscard]] static QString percentText(double fraction);

    // The raw value as last given, which may lie outside 0 to 1 or be NaN; fraction() is the
    // clamped form.
    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] double fraction() const { return clampedFraction(m_value); }
    // Changes of the clamped fraction animate the fill with OvMotion::control.
    void setValue(double value);
    [[nodiscard]] OvAnimatedValue& fillAnimation() { return *m_fill; }
    // Uses the animated value, so it trails fraction() while a change is under way: at 0.25 a bar
    // 200 wide is filled to 50.
    [[nodiscard]] double fillWidth() const { return width() * m_fill->value(); }
    [[nodiscard]] QColor trackColor() const;
    [[nodiscard]] const QColor& tint() const { return m_tint; }
    void setTint(const QColor& tint);

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] QAccessible::Role accessibleRole() const override {
        return QAccessible::ProgressBar;
    }
    // Returns the cached text, which setValue keeps in step with the clamped fraction, not with
    // the moving fill.
    [[nodiscard]] QString accessibleValueText() const override { return m_percent; }
    [[nodiscard]] bool exposesChildren() const override { return false; }

private:
    double m_value;
    // Empty means the bar expands with its layout; otherwise the width is fixed.
    std::optional<double> m_width;
    double m_height;
    QColor m_tint;
    OvAnimatedValue* m_fill;
    QString m_percent;
    OvContinuousShape m_track{Ov::Radius::pill};
    OvContinuousShape m_filled{Ov::Radius::pill};
};

// A dot whose opacity breathes without end while it is shown.
class OvPulseDot final : public OvComponent {
    Q_OBJECT
public:
    // The target of the pulse, which sets out from full opacity (1.0).
    static constexpr double dimOpacity = 0.35;

    OvPulseDot(double diameter, std::optional<QColor> color, QWidget* parent = nullptr);

    // Tells whether the pulse has been started, not how opaque the dot is now; opacity() gives
    // that.
    [[nodiscard]] bool isDim() const { return m_dim; }
    [[nodiscard]] double opacity() const { return m_opacity->value(); }
    [[nodiscard]] OvAnimatedValue& opacityAnimation() { return *m_opacity; }
    [[nodiscard]] QColor dotColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilityHidden() const override { return true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    double m_diameter;
    std::optional<QColor> m_color;
    // Set at the first show and not cleared afterwards, so later shows do not restart the
    // animation.
    bool m_dim = false;
    OvAnimatedValue* m_opacity;
};

// Three small bars that bounce while speech is active.
class OvSpeechIndicator final : public OvComponent {
    Q_OBJECT
public:
    // Target heights of the bars while speech is active. The largest equals rowHeight, so a taller
    // peak would need a taller row to avoid being cut off.
    static constexpr std::array<double, 3> peaks{9, 14, 11};
    static constexpr double restHeight = 3;
    static constexpr double barWidth = 2.5;
    static constexpr double barSpacing = 2;
    static constexpr double rowHeight = 14;
    static constexpr double inactiveOpacity = 0.32;

    OvSpeechIndicator(bool isActive, std::optional<QColor> color, QWidget* parent = nullptr);

    [[nodiscard]] static double heightAt(int index, bool isActive, bool isAnimating);
    // The target height for the present state, whereas barHeight gives the height reached so far.
    [[nodiscard]] double heightAt(int index) const {
        return heightAt(index, m_active, m_animating);
    }

    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool isAnimating() const { return m_animating; }
    void setActive(bool active);
    // The bar's drawn height, as its animation has it now.
    [[nodiscard]] double barHeight(int index) const { return m_bars.at(index)->value(); }
    // Unlike heightAt, this does not wrap the index: at() throws outside 0 to 2.
    [[nodiscard]] OvAnimatedValue& barAnimation(int index) { return *m_bars.at(index); }
    [[nodiscard]] double opacity() const { return m_active ? 1.0 : inactiveOpacity; }
    [[nodiscard]] QColor barColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilityHidden() const override { return true; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setAnimating(bool animating);

    bool m_active;
    std::optional<QColor> m_color;
    // Stays false until the first show even when m_active is true, which keeps the bars at rest
    // height before then.
    bool m_animating = false;
    // Latched by the first show event; from then on setActive starts the animations itself.
    bool m_appeared = false;
    std::array<OvAnimatedValue*, 3> m_bars{};
    std::array<OvContinuousShape, 3> m_barShapes{OvContinuousShape(Ov::Radius::pill),
                                                 OvContinuousShape(Ov::Radius::pill),
                                                 OvContinuousShape(Ov::Radius::pill)};
};

// A one-device-pixel separator line.
class OvHairline final : public OvComponent {
    Q_OBJECT
public:
    explicit OvHairline(Qt::Orientation axis, QWidget* parent = nullptr);

    // 1 / max(displayScale, 1) points.
    [[nodiscard]] static double thicknessFor(double displayScale);
    // Reads the ratio on each call, so the line adapts when the widget moves to a screen with
    // another scale.
    [[nodiscard]] double thickness() const { return thicknessFor(devicePixelRatioF()); }
    [[nodiscard]] Qt::Orientation axis() const { return m_axis; }
    [[nodiscard]] QColor lineColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    void paint(QPainter& painter) const override;
    [[nodiscard]] bool isAccessibilityHidden() const override { return true; }

private:
    Qt::Orientation m_axis;
};

} // namespace orvel
