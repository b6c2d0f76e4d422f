#pragma once

#include "Platform/Focus/FullScreenProbe.h"

#include <QByteArray>
#include <memory>
#include <mutex>

namespace orvel {

class InProcessFullScreenProbe final : public FullScreenProbe {
public:
    [[nodiscard]] bool isFrontmostWindowFullScreen() override { return m_fullScreen; }
    void setFullScreen(bool fullScreen) { m_fullScreen = fullScreen; }

private:
    bool m_fullScreen = false;
};

} // namespace orvel
