#pragma once

#include "WindowKit/WindowZone.h"

#include <QRect>
#include <QRectF>
#include <QString>

#include <expected>
#include <functional>

namespace orvel {

class Accessibility;
class ScreenList;
class WindowFrames;

// The share of the visible width and height that a centred window takes.
inline constexpr double windowCenterRatio = 0.7;

// Why the window in front could not be placed.
enum class WindowPlacementFailure { notTrusted, noFocusedWindow, rejected };

// The failure as the user reads it, in the language of the moment.
[[nodiscard]] QString message(WindowPlacementFailure failure);

// The rectangle of `zone` inside `visibleFrame` (origin at the top left, y growing downwards),
// each edge on a whole pixel. The lower and right halves end exactly where the visible frame
// ends: their size is what remains after their rounded origin, so an odd size never makes them
// reach a pixel past it.
[[nodiscard]] QRectF windowFrame(WindowZone zone, const QRectF& visibleFrame);

// Moves the focused window of the application in front into a zone of the screen that holds it.
// Coordinates are the windowing system's (the root window's: origin at the top left of the
// virtual desktop, y growing downwards), frames include the window manager's decorations.
// Interface thread only; it asks the display synchronously, and hears the window manager carry
// the move out without blocking.
class WindowMover final {
public:
    // The desktop's windows and screens.
    WindowMover();
    WindowMover(Accessibility& accessibility, WindowFrames& windows, const ScreenList& screens);

    using Placed = std::expected<QRect, WindowPlacementFailure>;

    // Hands `done` the window's frame as read back once the window manager has carried the
    // request out (or had its time to), or why nothing was moved: at once when nothing could be
    // asked, later otherwise. A window that limits its size or position is no failure: the
    // frame is then the one it kept. `done` is told `rejected` when the window went meanwhile.
    void place(WindowZone zone, std::function<void(const Placed&)> done) const;

private:
    Accessibility* m_accessibility;
    WindowFrames* m_windows;
    const ScreenList* m_screens;
};

} // namespace orvel
