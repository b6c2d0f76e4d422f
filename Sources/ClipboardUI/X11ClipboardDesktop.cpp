#include "ClipboardUI/X11ClipboardDesktop.h"

#include "AXKit/AccessibilityTrust.h"
#include "AXKit/Keystroke.h"
#include "AXKit/KeystrokeSender.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/HotKeys/KeyCodes.h"

namespace orvel {

X11ClipboardDesktop::X11ClipboardDesktop(Accessibility& accessibility,
                                         RunningApplications& applications)
    : m_accessibility(accessibility)
    , m_applications(applications) {}

std::optional<FrontApplication> X11ClipboardDesktop::frontApplication() {
    return x11FrontApplication();
}

std::optional<FrontApplication> X11ClipboardDesktop::copySource() {
    return x11ClipboardOwner();
}

bool X11ClipboardDesktop::isTrusted() {
    return AccessibilityTrust::isTrusted(m_accessibility);
}

bool X11ClipboardDesktop::sendPaste(const FrontApplication& target) {
    if (target.windowID != 0) {
        // The window the user was in, itself: no desktop entry needed, and never another
        // window of the same program.
        return KeystrokeSender::sendToWindow(Keystroke::paste, target.windowID, m_accessibility);
    }
    if (target.processID > 0) {
        // The window that was in front, by its process: no desktop entry needed.
        if (!m_accessibility.isTrusted()) {
            return false;
        }
        const std::optional<std::uint32_t> keySym = keycodes::keySym(Keystroke::paste.keyCode);
        return keySym &&
               m_accessibility.sendKeystroke(target.processID, *keySym, keycodes::x11Control);
    }
    return target.bundleID && KeystrokeSender::send(Keystroke::paste, *target.bundleID,
                                                    m_accessibility, m_applications);
}

} // namespace orvel
