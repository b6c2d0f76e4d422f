#pragma once

#include "OrvelDesign/Environment.h"
#include "OrvelDesign/Motion.h"

#include <QAccessible>
#include <QWidget>

#include <functional>

namespace orvel {

// Shared behaviour of the design system's components: they paint themselves from the tokens,
// repaint when their surface or accent changes, and describe themselves to assistive
// technologies. A component given an action behaves as a plain button: it tracks the pointer
// (its own hover flag, animated with OvMotion::control), calls the action once per click inside
// its hit area, and answers Space and Return while focused.
class OvComponent : public QWidget {
    Q_OBJECT
public:
    ~OvComponent() override;

    [[nodiscard]] bool isButton() const { return static_cast<bool>(m_action); }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    // The hover flag's animated share, 0 (pointer outside) to 1 (over the control).
    [[nodiscard]] double hoverProgress() const { return m_hover->value(); }
    [[nodiscard]] OvAnimatedValue& hoverAnimation() { return *m_hover; }

    // Calls the action, as a click would; does nothing without one.
    void click();

    // Draws the component into `painter` in its own coordinates, at its current size.
    virtual void paint(QPainter& painter) const = 0;

    [[nodiscard]] virtual QAccessible::Role accessibleRole() const;
    [[nodiscard]] virtual bool isAccessibilitySelected() const { return false; }
    [[nodiscard]] virtual bool isAccessibilityHidden() const { return false; }
    [[nodiscard]] virtual QString accessibleValueText() const { return {}; }
    // Whether assistive technologies see the child widgets (false: one element).
    [[nodiscard]] virtual bool exposesChildren() const { return true; }

protected:
    explicit OvComponent(QWidget* parent);

    // Makes the component a button calling `action`; an empty action makes it a plain label.
    void setAction(std::function<void()> action);
    [[nodiscard]] virtual bool hitTest(const QPointF& point) const;
    virtual void environmentChanged() { update(); }

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setHovered(bool hovered);

    std::function<void()> m_action;
    bool m_hovered = false;
    bool m_pressed = false;
    OvAnimatedValue* m_hover;
};

// Linear blend of two colours, channel by channel with opacity: `fraction` 0 gives `from`.
[[nodiscard]] QColor ovBlend(const QColor& from, const QColor& to, double fraction);

} // namespace orvel
