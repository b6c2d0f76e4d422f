/*
 * Stores surface and accent overrides in a table beside the widgets and resolves them by walking
 * up the parent chain. A setter compares the value in force before with the new one, stores the
 * override, and on a difference sends an event down the subtree, parents before children. Lookups
 * and notifications share the table, which is bound to the interface thread by an assertion on
 * each access.
 */
#include "OrvelDesign/Environment.h"

#include "OrvelBase/InterfaceThread.h"

#include <QCoreApplication>
#include <QHash>
#include <QWidget>

#include <optional>

namespace orvel {

namespace {

// An empty member means the widget inherits that value, so one widget can override the accent yet
// inherit the surface.
struct Overrides {
    std::optional<OvSurfaceKind> surface;
    std::optional<OvAccent> accent;
};

// Keyed by widget; an entry leaves with its widget. Touched on the interface thread only.
QHash<const QWidget*, Overrides>& overrideTable() {
    assertInterfaceThread();
    static QHash<const QWidget*, Overrides> table;
    return table;
}

// The returned reference is valid only until the table next changes, so callers assign to it at
// once.
Overrides& overridesFor(QWidget* widget) {
    auto& table = overrideTable();
    auto found = table.find(widget);
    if (found == table.end()) {
        found = table.insert(widget, Overrides{});
        // Connected once per entry, when it is inserted. Without the removal, a new widget
        // allocated at the same address would pick up the old overrides. The pointer serves only
        // as a key here and is not dereferenced.
        QObject::connect(widget, &QObject::destroyed, [widget] { overrideTable().remove(widget); });
    }
    return *found;
}

template <typename T>
std::optional<T> nearest(const QWidget* widget, std::optional<T> Overrides::*member) {
    const auto& table = overrideTable();
    for (const QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
        const auto found = table.constFind(current);
        // An entry that sets only the other value does not end the search.
        if (found != table.cend() && (found.value().*member).has_value()) {
            return found.value().*member;
        }
    }
    return std::nullopt;
}

template <typename T>
void notifySubtree(QWidget* widget, std::optional<T> Overrides::*member,
                   OvEnvironmentChangeEvent::Value changed) {
    OvEnvironmentChangeEvent event(changed);
    QCoreApplication::sendEvent(widget, &event);
    const auto& table = overrideTable();
    for (QObject* child : widget->children()) {
        auto* childWidget = qobject_cast<QWidget*>(child);
        if (childWidget == nullptr) {
            continue;
        }
        // A subtree that sets its own value keeps seeing it.
        const auto found = table.constFind(childWidget);
        if (found != table.cend() && (found.value().*member).has_value()) {
            continue;
        }
        notifySubtree(childWidget, member, changed);
    }
}

} // namespace

OvSurfaceKind ovSurface(const QWidget* widget) {
    return nearest(widget, &Overrides::surface).value_or(OvSurfaceKind::light);
}

OvAccent ovAccent(const QWidget* widget) {
    return nearest(widget, &Overrides::accent).value_or(OvAccent::defaultAccent());
}

void setOvSurface(QWidget* widget, OvSurfaceKind surface) {
    if (widget == nullptr) {
        return;
    }
    // Must be read before the override is stored, or it would always equal the new value.
    const OvSurfaceKind previous = ovSurface(widget);
    // Stored even when equal to the inherited value: that pins the widget, so a later change on an
    // ancestor skips it. It also precedes the events, so handlers already read the new value.
    overridesFor(widget).surface = surface;
    if (previous != surface) {
        notifySubtree(widget, &Overrides::surface, OvEnvironmentChangeEvent::Value::surface);
    }
}

void setOvAccent(QWidget* widget, const OvAccent& accent) {
    if (widget == nullptr) {
        return;
    }
    const OvAccent previous = ovAccent(widget);
    overridesFor(widget).accent = accent;
    if (!(previous == accent)) {
        notifySubtree(widget, &Overrides::accent, OvEnvironmentChangeEvent::Value::accent);
    }
}

OvEnvironmentChangeEvent::OvEnvironmentChangeEvent(Value changed)
    : QEvent(eventType())
    , m_changed(changed) {}

QEvent::Type OvEnvironmentChangeEvent::eventType() {
    // Registered once and kept, since senders and receivers must compare against the same number.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

} // namespace orvel
