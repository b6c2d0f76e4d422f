#pragma once

#include "DirarIvezuzIri/ProcessApplications.h"

#include <QByteArray>

namespace orvel {

// The applications with windows on the X11 desktop, by process: a process that owns a managed
// window (_NET_CLIENT_LIST, _NET_WM_PID) is an application named by its window class. Each call
// opens its own connection to the display, so the lookup may be used from any thread; without a
// display it finds none. An empty display name means $DISPLAY.
[[nodiscard]] ProcessApplicationLookup desktopApplicationLookup(QByteArray displayName = {});

} // namespace orvel
