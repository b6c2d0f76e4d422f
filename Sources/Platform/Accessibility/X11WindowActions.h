#pragma once

#include "Platform/Accessibility/WindowActions.h"

#include <QByteArray>

namespace orvel {

// Window requests on X11 through the window manager's EWMH messages: _NET_ACTIVE_WINDOW to
// bring a window forward, _NET_CLOSE_WINDOW to close one. A window's process is what its
// client announces in _NET_WM_PID. Opens a connection for each request, so a display that went
// away and came back is found again, and any thread may make requests.
class X11WindowActions final : public WindowActions {
public:
    // An empty display name means $DISPLAY.
    explicit X11WindowActions(QByteArray displayName = {});

    bool activate(qint64 processID) override;
    int closeWindows(qint64 processID) override;

private:
    QByteArray m_displayName;
};

} // namespace orvel
