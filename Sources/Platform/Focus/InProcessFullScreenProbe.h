#pragma once

#include "Platform/Focus/FullScreenProbe.h"

#include <QByteArray>
#include <memory>
#include <mutex>

namespace orvel {

// The window in front as a test arranges it. Like the desktop's probe, a window of this
// process (the takeover itself) never counts.
class InProcessFullScreenProbe final : public FullScreenProbe {
public:
    [[nodiscard]] bool isFrontmostWindowFullScreen() override {
        return m_fullScreen && !m_ofThisProcess;
    }
    // A window of another process in front, full screen or not.
    void setFullScreen(bool fullScreen) { setFrontmostWindow(fullScreen, false); }
    void setFrontmostWindow(bool fullScreen, bool ofThisProcess) {
        m_fullScreen = fullScreen;
        m_ofThisProcess = ofThisProcess;
    }

private:
    bool m_fullScreen = false;
    bool m_ofThisProcess = false;
};

} // namespace orvel
