#include "AXKit/KeystrokeSender.h"

#include "OrvelBase/Logging.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/HotKeys/KeyCodes.h"
#include "Platform/Workspace/RunningApplications.h"

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcKeystroke, "keystroke")

namespace KeystrokeSender {

namespace {

Accessibility::ModifierMask x11Modifiers(std::uint64_t flags) {
    Accessibility::ModifierMask mask = 0;
    // Application shortcuts that use Command elsewhere use Control here.
    if ((flags & (Keystroke::commandFlag | Keystroke::controlFlag)) != 0) {
        mask |= keycodes::x11Control;
    }
    if ((flags & Keystroke::shiftFlag) != 0) {
        mask |= keycodes::x11Shift;
    }
    if ((flags & Keystroke::optionFlag) != 0) {
        mask |= keycodes::x11Alt;
    }
    return mask;
}

} // namespace

bool send(const Keystroke& keystroke, const QString& bundleIdentifier) {
    return send(keystroke, bundleIdentifier, Accessibility::shared(),
                RunningApplications::shared());
}

bool send(const Keystroke& keystroke, const QString& bundleIdentifier, Accessibility& accessibility,
          RunningApplications& applications) {
    if (!accessibility.isTrusted()) {
        qCInfo(lcKeystroke).noquote()
            << QStringLiteral("erişilebilirlik izni yok; tuş gönderilmedi");
        return false;
    }
    const QList<RunningApplication> running = applications.applications(bundleIdentifier);
    if (running.isEmpty()) {
        qCInfo(lcKeystroke).noquote()
            << QStringLiteral("uygulama çalışmıyor: %1").arg(bundleIdentifier);
        return false;
    }
    const std::optional<std::uint32_t> keySym = keycodes::keySym(keystroke.keyCode);
    if (!keySym) {
        return false;
    }
    return accessibility.sendKeystroke(running.first().processID, *keySym,
                                       x11Modifiers(keystroke.modifierFlags));
}

} // namespace KeystrokeSender

} // namespace orvel
