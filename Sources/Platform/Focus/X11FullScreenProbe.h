#pragma once

#include "Platform/Focus/FullScreenProbe.h"

#include <QByteArray>
#include <memory>
#include <mutex>

namespace orvel {

// Reads the window manager's hints: the window named by the root window's _NET_ACTIVE_WINDOW
// and whether its _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN. A window whose _NET_WM_PID is
// this process (the takeover) never counts. Keeps one connection to the X server, opened on
// first use and again after the server went away. No X server, no active window or a window
// without the state all answer "no".
class X11FullScreenProbe final : public FullScreenProbe {
public:
    // An empty display name means $DISPLAY.
    explicit X11FullScreenProbe(QByteArray displayName = {});
    ~X11FullScreenProbe() override;

    [[nodiscard]] bool isFrontmostWindowFullScreen() override;

private:
    struct Connection;

    QByteArray m_displayName;
    std::mutex m_mutex;
    std::unique_ptr<Connection> m_connection;
};

} // namespace orvel
