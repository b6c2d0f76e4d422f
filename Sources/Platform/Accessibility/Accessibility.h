#pragma once

#include <QtGlobal>

#include <cstdint>

namespace orvel {

// What the desktop allows this process to do to other applications' windows, and doing it. On
// X11 any client may send synthetic input once the server offers the XTEST extension; there is
// no per-process grant to ask for. Interface thread only.
class Accessibility {
public:
    // The modifier keys held for a synthetic keystroke (X11 masks: Shift 0x01, Control 0x04,
    // Alt 0x08, Super 0x40; Platform/HotKeys/KeyCodes.h names them).
    using ModifierMask = std::uint16_t;

    virtual ~Accessibility() = default;

    // Whether synthetic keystrokes can be sent. Asked afresh on every call.
    [[nodiscard]] virtual bool isTrusted() = 0;

    // Brings the first window of process `processID` to the front and types the key `keySym`
    // (an X11 key sym) with `modifiers` held into it. True when the key events were handed to
    // the server (or will be, once the window manager has brought the window forward); false
    // when the process has no window or no key of the keyboard gives `keySym`.
    virtual bool sendKeystroke(qint64 processID, std::uint32_t keySym, ModifierMask modifiers) = 0;

    // The desktop's (X11 on $DISPLAY).
    static Accessibility& shared();
};

} // namespace orvel
