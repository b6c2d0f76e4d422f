#pragma once

#include "OrvelDesign/Components/Component.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEnterEvent>

// Pointer entering and leaving, as the window system reports them.
inline void hover(QWidget* widget, bool inside) {
    if (inside) {
        const QPointF point(1, 1);
        QEnterEvent enter(point, point, widget->mapToGlobal(point));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// Runs a component's hover animation to its end.
inline void settleHover(orvel::OvComponent* component) {
    auto& animation = component->hoverAnimation();
    animation.setCurrentTime(animation.duration());
}

inline QAccessibleInterface* accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}
