#include "ClipboardUI/X11ClipboardDesktop.h"

#include "AXKit/AccessibilityTrust.h"
#include "AXKit/Keystroke.h"
#include "AXKit/KeystrokeSender.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/HotKeys/KeyCodes.h"

namespace orvel {

std::optional<FrontApplication> X11ClipboardDesktop::frontApplication() {
    return x11FrontApplication();
}

std::optional<FrontApplication> X11ClipboardDesktop::copySource() {
    return x11ClipboardOwner();
}

bool X11ClipboardDesktop::isTrusted() {
    return AccessibilityTrust::isTrusted();
}

bool X11ClipboardDesktop::sendPaste(const FrontApplication& target) {
    if (target.windowID != 0) {
        // The window the user was in, itself: no desktop entry needed, and never another
        // window of the same program.
        return KeystrokeSender::sendToWindow(Keystroke::paste, target.windowID);
    }
    if (target.processID > 0) {
        // The window that was in front, by its process: no desktop entry needed.
        Accessibility& accessibility = Accessibility::shared();
        if (!accessibility.isTrusted()) {
            return false;
        }
        const std::optional<std::uint32_t> keySym = keycodes::keySym(Keystroke::paste.keyCode);
        return keySym &&
               accessibility.sendKeystroke(target.processID, *keySym, keycodes::x11Control);
    }
    return target.bundleID && KeystrokeSender::send(Keystroke::paste, *target.bundleID);
}

} // namespace orvel
