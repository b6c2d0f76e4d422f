#pragma once

#include "TestSupport/ApplicationRun.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QStringList>

struct xcb_connection_t;

namespace orvel::testsupport {

// The options of a run of the built application (its program filled in).
[[nodiscard]] ApplicationRun::Options runOptions();

// A connection of the test's own to a run's X server, open as long as the probe lives: an X
// server left with no client resets itself and refuses connections meanwhile, so a probe that
// came and went could make a restarted application's connection fail.
class DisplayProbe final {
public:
    explicit DisplayProbe(const QByteArray& display);
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    [[nodiscard]] bool isConnected() const;
    // The titles (_NET_WM_NAME) of the mapped top-level windows.
    [[nodiscard]] QStringList mappedWindowTitles() const;
    // Whether a client owns the CLIPBOARD selection.
    [[nodiscard]] bool clipboardHasOwner() const;

private:
    xcb_connection_t* m_connection = nullptr;
};

// The error name of a refused call; empty for a reply.
[[nodiscard]] QString errorName(const QDBusMessage& reply);

} // namespace orvel::testsupport
