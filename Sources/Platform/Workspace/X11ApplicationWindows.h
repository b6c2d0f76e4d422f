#pragma once

#include "Platform/Accessibility/X11Windows.h"
#include "Platform/Workspace/ApplicationIdentity.h"

#include <QList>

#include <xcb/xcb.h>

namespace orvel::desktopapplications {

// The application hints of `windows` on `display`, one a window in the order given: the process
// its client announces (_NET_WM_PID, 0 without one), its WM_CLASS and its GTK application id
// (_GTK_APPLICATION_ID, empty without one).
[[nodiscard]] QList<applicationidentity::Window>
x11ApplicationWindows(const x11windows::DisplayConnection& display,
                      const QList<xcb_window_t>& windows);

} // namespace orvel::desktopapplications
