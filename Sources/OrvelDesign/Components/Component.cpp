/*
 * Gives painted widgets their shared behaviour: hover animation, pressing by mouse, keyboard or
 * assistive technology, and an accessible description. All three ways of pressing end in click,
 * which runs the stored action. Whether a component counts as a button decides if it takes focus,
 * tracks the pointer and offers a press. Accessibility answers are read from the component at each
 * query, so they follow its current state without being copied.
 */
#include "OrvelDesign/Components/Component.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

// Describes a component from what it reports of itself, so that roles, names, selection and
// the press action follow the component's state.
class AccessibleComponent final : public QAccessibleWidget {
public:
    explicit AccessibleComponent(OvComponent* component)
        : QAccessibleWidget(component, component->accessibleRole()) {}

    QAccessible::Role role() const override { return component()->accessibleRole(); }

    // Only name and value come from the component; descriptions, help and other kinds keep Qt's
    // handling.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) {
            return component()->accessibleName();
        }
        if (kind == QAccessible::Value) {
            return component()->accessibleValueText();
        }
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State result = QAccessibleWidget::state();
        if (component()->isAccessibilitySelected()) {
            result.selectable = true;
            result.selected = true;
        }
        if (component()->isAccessibilityHidden()) {
            result.invisible = true;
        }
        return result;
    }

    // This and child must follow the same condition, so that a reader is not told of children it
    // then cannot fetch.
    int childCount() const override {
        return component()->exposesChildren() ? QAccessibleWidget::childCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        return component()->exposesChildren() ? QAccessibleWidget::child(index) : nullptr;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (component()->isButton()) {
            // Put in front of what Qt already offers, such as setting the focus, which stays
            // available.
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& name) override {
        if (name == pressAction() && component()->isButton()) {
            component()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but an OvComponent.
    OvComponent* component() const { return static_cast<OvComponent*>(widget()); }
};

// Qt asks installed factories in turn; a null answer lets it go on to another factory for objects
// that are not components.
QAccessibleInterface* componentFactory(const QString&, QObject* object) {
    if (auto* component = qobject_cast<OvComponent*>(object)) {
        return new AccessibleComponent(component);
    }
    return nullptr;
}

} // namespace

// Blends the encoded channels and the opacity in a straight line, unlike oklabMix, and fraction is
// the share of `to`: black to white at 0.25 gives 0.25 in each colour channel. At or beyond the
// ends the input itself is returned, without a conversion to float channels.
QColor ovBlend(const QColor& from, const QColor& to, double fraction) {
    if (fraction <= 0) {
        return from;
    }
    if (fraction >= 1) {
        return to;
    }
    const auto mix = [fraction](float a, float b) {
        return static_cast<float>(a + (b - a) * fraction);
    };
    QColor result;
    result.setRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                   mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
    return result;
}

OvComponent::OvComponent(QWidget* parent)
    : QWidget(parent)
    , m_hover(new OvAnimatedValue(0, this)) {
    static std::once_flag installed;
    // The factory serves the whole process, so the first component installs it and later ones skip
    // this.
    std::call_once(installed, [] { QAccessible::installFactory(componentFactory); });
    // Tells Qt that paint may leave pixels untouched, as round shapes do, so what lies behind must
    // be drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(m_hover, &OvAnimatedValue::valueChanged, this, [this] { update(); });
}

OvComponent::~OvComponent() = default;

void OvComponent::click() {
    if (m_action) {
        // A copy: the action may replace or destroy this component.
        const auto action = m_action;
        // Nothing may touch a member after this call, as the component may be gone by then; the
        // callers below keep to that too.
        action();
    }
}

QAccessible::Role OvComponent::accessibleRole() const {
    return isButton() ? QAccessible::Button : QAccessible::StaticText;
}

// The action is stored before isButton is asked, so focus and cursor follow the new one. TabFocus
// lets the Tab key reach a button without a mouse click moving the focus to it.
void OvComponent::setAction(std::function<void()> action) {
    m_action = std::move(action);
    setFocusPolicy(isButton() ? Qt::TabFocus : Qt::NoFocus);
    setCursor(isButton() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Hover has to be cleared here, because setHovered ignores components that are not buttons and
    // a later leave event would change nothing. Clearing the press keeps a release still to come
    // from clicking.
    if (!isButton()) {
        m_pressed = false;
        m_hover->jumpTo(0);
        m_hovered = false;
    }
}

bool OvComponent::hitTest(const QPointF& point) const {
    return rect().contains(point.toPoint());
}

void OvComponent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
}

// The environment event is a custom type without a handler of its own in QWidget, so it is caught
// here and ends here.
bool OvComponent::event(QEvent* event) {
    if (event->type() == OvEnvironmentChangeEvent::eventType()) {
        environmentChanged();
        return true;
    }
    return QWidget::event(event);
}

void OvComponent::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    setHovered(true);
}

void OvComponent::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

// Repeated calls with the same state do not restart the animation. The flag changes at once, while
// m_hover moves to 0 or 1 over time and repaints at each step.
void OvComponent::setHovered(bool hovered) {
    // A component without an action is a label: it does not track the pointer.
    if (!isButton() || hovered == m_hovered) {
        return;
    }
    m_hovered = hovered;
    m_hover->animateTo(hovered ? 1 : 0, OvMotion::control());
    update();
}

void OvComponent::mousePressEvent(QMouseEvent* event) {
    if (isButton() && event->button() == Qt::LeftButton && hitTest(event->position())) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void OvComponent::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed && event->button() == Qt::LeftButton) {
        // Cleared before click, since the component may not outlive the action. A release outside
        // the hit area ends the press without running it, which lets the user back out.
        m_pressed = false;
        event->accept();
        if (hitTest(event->position())) {
            click();
        }
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void OvComponent::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeat is excluded so that holding the key runs the action once; the repeats go to
    // QWidget.
    if (isButton() && !event->isAutoRepeat() &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orvel
