#pragma once

#include <QList>
#include <QRegion>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWindow;
struct xcb_connection_t;

namespace orvel {

// The application's own X connection (Qt's), or nullptr when it does not run on Qt's xcb
// platform.
[[nodiscard]] xcb_connection_t* applicationX11Connection();

// The _NET_WM_STATE atoms a window may ask the window manager for.
enum class WindowStateHint { above, fullScreen, sticky, skipTaskbar, skipPager };

// What kind of window the window manager is told it is (_NET_WM_WINDOW_TYPE), where the kind Qt
// derives from the window's flags is not the one meant. `dock`: a desktop panel, which window
// managers keep shown above the applications' windows whichever application is active (a utility
// window of an inactive application is hidden by some, KWin among them).
enum class WindowTypeHint { dock };

// What a window asks of the window manager before it is first mapped.
struct WindowManagerHints {
    QList<WindowStateHint> states;
    // _NET_WM_DESKTOP 0xFFFFFFFF: shown on every workspace.
    bool onEveryDesktop = true;
    // Qt's own kind when none.
    std::optional<WindowTypeHint> type;
};

// On X11, writes `hints` as the window's _NET_WM_STATE, _NET_WM_DESKTOP and _NET_WM_WINDOW_TYPE,
// on Qt's own connection, for a window not yet mapped (the window manager reads them at the map;
// Qt adds its own states to what is there, and keeps the kind first whenever it writes the kind
// again, as it does when the window's flags change). A window that does not accept the focus
// (Qt::WindowDoesNotAcceptFocus) also stops offering WM_TAKE_FOCUS, which some window managers
// take as a wish for the focus. Does nothing on other platforms. Returns whether they were
// written.
bool requestWindowManagerHints(QWindow* window, const WindowManagerHints& hints);

// On X11, limits where the window takes pointer input to `region` (in the window's
// device-independent pixels; the X Shape extension's input kind): presses and motion outside it
// go to the windows below. An empty region takes no input at all. Returns whether it was set.
bool setWindowInputRegion(QWindow* window, const QRegion& region);

// On X11, whether a compositing manager runs on `window`'s screen (some client owns the
// _NET_WM_CM_S<screen> selection), so the window's transparent pixels show what lies beneath.
// False on other platforms.
[[nodiscard]] bool hasCompositingManager(QWindow* window);

// On X11, calls `changed` (on the event loop) whenever a compositing manager starts or quits on
// `window`'s screen, as long as the returned object lives. Null on other platforms and where
// the server cannot tell (no XFixes selection events).
[[nodiscard]] std::unique_ptr<QObject> watchCompositingManager(QWindow* window,
                                                               std::function<void()> changed);

// On X11, limits what of the window is drawn at all to `region` (in the window's
// device-independent pixels; the X Shape extension's bounding kind), or, for a null region
// (std::nullopt), draws the whole window again. Without a compositing manager a translucent
// window's transparent pixels are shown black; this cuts them away. Returns whether it was set.
bool setWindowBoundingRegion(QWindow* window, const std::optional<QRegion>& region);

// On X11, when `window` holds the input focus, gives it up (the focus reverts to the window
// under the pointer), so the keys go back to where the user types. Returns whether it held it.
bool releaseInputFocus(QWindow* window);

// On X11, the window the window manager names active (_NET_ACTIVE_WINDOW), on Qt's own
// connection; 0 when none, without a window manager that names one, or on other platforms.
[[nodiscard]] quint64 activeWindowID();

// On X11, when `window` holds the input focus, hands it back to `to` (the window that was active
// before, by its X11 id): asks the window manager to activate it, as a task bar does. When `to`
// is 0 or gone, gives the focus up as releaseInputFocus does. Returns whether `window` held it.
bool returnInputFocus(QWindow* window, quint64 to);

} // namespace orvel
