#pragma once

#include "OrvelDesign/Palette.h"
#include "OrvelDesign/Surface.h"

#include <QEvent>

class QWidget;

namespace orvel {

// The surface and the accent travel down the widget tree: a widget sees the value set on
// itself or on its nearest ancestor, and the default (light surface, default accent) when no
// ancestor sets one. Main thread only.
[[nodiscard]] OvSurfaceKind ovSurface(const QWidget* widget);
[[nodiscard]] OvAccent ovAccent(const QWidget* widget);

// Sets the value for `widget` and everything below it. Every widget whose value changes
// receives an OvEnvironmentChangeEvent; setting a value equal to the one in force sends none.
void setOvSurface(QWidget* widget, OvSurfaceKind surface);
void setOvAccent(QWidget* widget, const OvAccent& accent);

// Sent (synchronously) to each widget whose surface or accent has changed. Components repaint
// on it; other widgets may react in their event() override.
class OvEnvironmentChangeEvent final : public QEvent {
public:
    enum class Value { surface, accent };
    explicit OvEnvironmentChangeEvent(Value changed);
    [[nodiscard]] Value changed() const { return m_changed; }
    [[nodiscard]] static QEvent::Type eventType();

private:
    Value m_changed;
};

} // namespace orvel
