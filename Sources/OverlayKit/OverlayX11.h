#pragma once

class QWindow;

namespace orvel {

// On X11, asks the window manager (through the hints of a window not yet mapped) to keep
// `window` above all others, full screen, on every workspace and out of the task bar, pager
// and window cycling. Does nothing on other platforms. Returns whether the hints were written.
bool requestOverlayWindowHints(QWindow* window);

} // namespace orvel
