#pragma once

#include "ClipboardUI/ClipboardDesktop.h"

namespace orvel {

// The X11 desktop on $DISPLAY: the active window's application (x11FrontApplication), the
// CLIPBOARD selection's owner (x11ClipboardOwner), the accessibility trust, and pasting through
// XTEST into the remembered window, else the process's window, else the desktop entry's.
class X11ClipboardDesktop final : public ClipboardDesktop {
public:
    [[nodiscard]] std::optional<FrontApplication> frontApplication() override;
    [[nodiscard]] std::optional<FrontApplication> copySource() override;
    [[nodiscard]] bool isTrusted() override;
    bool sendPaste(const FrontApplication& target) override;
};

} // namespace orvel
