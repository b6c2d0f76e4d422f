/*
 * Turns a stored keystroke into an X11 key symbol and modifier mask and hands it to Accessibility,
 * aimed either at the processes of an application or at one window. Both entry points check the
 * thread first, then trust, and only then build a target, so a refused call sends nothing. The
 * callback is moved along to Accessibility; the paths that return early here drop it without
 * calling it, so callers must look at the return value too.
 */
#include "AXKit/KeystrokeSender.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/HotKeys/KeyCodes.h"
#include "Platform/Workspace/RunningApplications.h"

namespace orvel {

namespace KeystrokeSender {

namespace {

// Command and Control share one X11 bit, so a keystroke holding both gives the same mask as one
// holding either. Command+Shift, 0x120000, becomes x11Control | x11Shift.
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

bool deliver(const Keystroke& keystroke, const KeystrokeTarget& target,
             Accessibility& accessibility, Done done) {
    const std::optional<std::uint32_t> keySym = keycodes::keySym(keystroke.keyCode);
    if (!keySym) {
        return false;
    }
    return accessibility.sendKeystroke(target, *keySym, x11Modifiers(keystroke.modifierFlags),
                                       std::move(done));
}

bool trusted(Accessibility& accessibility) {
    if (!accessibility.isTrusted()) {
        qCInfo(lcKeystroke).noquote()
            << QStringLiteral("erişilebilirlik izni yok; tuş gönderilmedi");
        return false;
    }
    return true;
}

} // namespace

bool send(const Keystroke& keystroke, const QString& bundleIdentifier, Accessibility& accessibility,
          RunningApplications& applications, Done done) {
    assertInterfaceThread();
    if (!trusted(accessibility)) {
        return false;
    }
    const QList<RunningApplication> running = applications.applications(bundleIdentifier);
    if (running.isEmpty()) {
        qCInfo(lcKeystroke).noquote()
            << QStringLiteral("uygulama çalışmıyor: %1").arg(bundleIdentifier);
        return false;
    }
    // Several processes can run under one bundle identifier, so the target lists all of them.
    QList<qint64> processIDs;
    for (const RunningApplication& application : running) {
        processIDs.append(application.processID);
    }
    return deliver(keystroke, KeystrokeTarget::ofProcesses(processIDs), accessibility,
                   std::move(done));
}

bool sendToWindow(const Keystroke& keystroke, quint64 window, Accessibility& accessibility,
                  Done done) {
    assertInterfaceThread();
    if (!trusted(accessibility)) {
        return false;
    }
    if (!deliver(keystroke, KeystrokeTarget::ofWindow(window), accessibility, std::move(done))) {
        qCInfo(lcKeystroke).noquote() << QStringLiteral("pencere yok: 0x%1").arg(window, 0, 16);
        return false;
    }
    return true;
}

} // namespace KeystrokeSender

} // namespace orvel
