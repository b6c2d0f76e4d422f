#pragma once

#include "OrvelCore/WindowZone.h"

#include <QRect>
#include <QRectF>
#include <QString>

#include <QtGlobal>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace orvel {

class Accessibility;
class ScreenList;
class WaylandWindows;
class WindowFrames;

// The share of the visible width and height that a centred window takes.
inline constexpr double windowCenterRatio = 0.7;

// Why the window in front could not be placed.
// `waylandWindow`: in a Wayland session whose desktop lets no application move its Wayland
// windows, the window in front is not an X11 one.
enum class WindowPlacementFailure { notTrusted, noFocusedWindow, rejected, waylandWindow };

// The failure as the user reads it, in the language of the moment.
[[nodiscard]] QString message(WindowPlacementFailure failure);

// The rectangle of `zone` inside `visibleFrame` (origin at the top left, y growing downwards),
// each edge on a whole pixel. The lower and right halves end exactly where the visible frame
// ends: their size is what remains after their rounded origin, so an odd size never makes them
// reach a pixel past it.
[[nodiscard]] QRectF windowFrame(WindowZone zone, const QRectF& visibleFrame);

// Moves the user's window into a zone of the screen that holds it: the window the caller
// remembered (the one the user was working in before the notch took the pointer) while it is still
// there, else the window in front; never a window of this process, such as the notch itself.
// Coordinates are the windowing system's (the root window's: origin at the top left of the
// virtual desktop, y growing downwards), frames include the window manager's decorations.
// Interface thread only; it asks the display synchronously, and hears the window manager carry
// the move out without blocking.
//
// In a Wayland session (`wayland` given) X11 sees only X11 windows: when none of them is in front,
// the window in front is a Wayland one, and the desktop places it where it lets an application
// ask (`WaylandWindows::canPlace`); elsewhere the failure is `waylandWindow`.
class WindowMover final {
public:
    WindowMover(Accessibility& accessibility, WindowFrames& windows, const ScreenList& screens,
                WaylandWindows* wayland = nullptr);

    using Placed = std::expected<QRect, WindowPlacementFailure>;
    // A window as the desktop's windows name it.
    using WindowID = quint64;

    // Whether this process may move other applications' windows.
    [[nodiscard]] bool isTrusted() const;
    // Whether a Wayland window in front cannot be moved: a Wayland session whose desktop lets no
    // application place its windows.
    [[nodiscard]] bool waylandWindowsStay() const;
    // The window in front, whoever's it is; none when nothing (or the desktop) is in front.
    [[nodiscard]] std::optional<WindowID> frontWindow() const;
    // Whether the window is one of this process's own.
    [[nodiscard]] bool isOwnWindow(WindowID window) const;
    // The window in front when it is the user's: none when nothing is in front or when what is
    // in front is one of ours (the notch holding the keyboard).
    [[nodiscard]] std::optional<WindowID> activeUserWindow() const;

    // Hands `done` the window's frame as read back once the window manager has carried the
    // request out (or had its time to), or why nothing was moved: at once when nothing could be
    // asked, later otherwise. A window that limits its size or position is no failure: the
    // frame is then the one it kept. `done` is told `rejected` when the window went meanwhile.
    // `remembered` is moved when it still exists and is not ours; otherwise the window in front,
    // unless that is ours too: then nothing moves and the failure is `noFocusedWindow`.
    void place(WindowZone zone, std::optional<WindowID> remembered,
               std::function<void(const Placed&)> done) const;
    void place(WindowZone zone, std::function<void(const Placed&)> done) const {
        place(zone, std::nullopt, std::move(done));
    }

private:
    [[nodiscard]] std::optional<WindowID> target(std::optional<WindowID> remembered) const;
    void placeWaylandWindow(WindowZone zone, std::function<void(const Placed&)> done) const;

    Accessibility* m_accessibility;
    WindowFrames* m_windows;
    const ScreenList* m_screens;
    WaylandWindows* m_wayland;
};

} // namespace orvel
