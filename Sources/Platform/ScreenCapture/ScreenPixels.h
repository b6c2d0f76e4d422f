#pragma once

#include <QImage>

#include <optional>

class QScreen;

namespace orvel {

// What one screen shows now, in its device pixels (device pixel ratio 1); a null image when the
// platform cannot read it.
[[nodiscard]] QImage grabScreenPixels(QScreen* screen);

// Whether the image holds no pixel at all: every one black. XWayland serves its root window so
// in a Wayland session, whose windows it does not see; such a picture was not read and is never
// handed on as a screenshot.
[[nodiscard]] bool isBlankScreenImage(const QImage& image);

// Whether a compositing manager runs on the application's X display (it owns _NET_WM_CM_S<n>),
// so that translucent windows show what lies beneath them; none when the application does not
// run on X11.
[[nodiscard]] std::optional<bool> x11CompositingManagerRuns();

} // namespace orvel
