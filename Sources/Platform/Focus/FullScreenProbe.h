#pragma once

#include <QByteArray>

#include <memory>
#include <mutex>

namespace orvel {

// Whether the window in front covers the screen as a full-screen window.
class FullScreenProbe {
public:
    virtual ~FullScreenProbe() = default;
    [[nodiscard]] virtual bool isFrontmostWindowFullScreen() = 0;

    // The desktop's answer (X11; "no" where there is no X server).
    static FullScreenProbe& system();
};

} // namespace orvel
