#include "ClipboardUI/X11ClipboardDesktop.h"

#include "AXKit/AccessibilityTrust.h"
#include "AXKit/Keystroke.h"
#include "AXKit/KeystrokeSender.h"
#include "OrvelBase/InterfaceThread.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibleApplications.h"
#include "Platform/Accessibility/WaylandWindows.h"
#include "Platform/HotKeys/KeyCodes.h"

#include <QCoreApplication>

namespace orvel {

X11ClipboardDesktop::X11ClipboardDesktop(Accessibility& accessibility,
                                         RunningApplications& applications,
                                         WaylandWindows* waylandWindows,
                                         AccessibleApplications* accessibleApplications)
    : m_accessibility(accessibility)
    , m_applications(applications)
    , m_waylandWindows(waylandWindows)
    , m_accessibleApplications(accessibleApplications) {}

std::optional<FrontApplication> X11ClipboardDesktop::frontApplication() {
    assertInterfaceThread();
    return x11FrontApplication();
}

std::optional<FrontApplication> X11ClipboardDesktop::copySource() {
    assertInterfaceThread();
    const X11ClipboardOwnership ownership = x11ClipboardOwnership();
    if (!ownership.heldForWayland) {
        return ownership.application;
    }
    // The compositor holds the clipboard for a copy made on the Wayland side: X11 cannot tell
    // whose it is. The application whose window was active as the copy arrived made it, if the
    // accessibility bus names one; with an X11 window in front, a Wayland program in the
    // background did (a script's copy), which nothing names.
    if (m_accessibleApplications == nullptr) {
        return std::nullopt;
    }
    if (const std::optional<FrontApplication> front = x11FrontApplication();
        front && front->windowID != 0) {
        return std::nullopt;
    }
    const std::optional<AccessibleApplications::Application> active =
        m_accessibleApplications->activeApplication();
    return active ? accessibleApplication(active->name, active->processID) : std::nullopt;
}

namespace {

// A copy that did not come through XWayland was not made in an X11 window, nor in this process's
// own (its own copies carry their marker): such a window in front names no source.
WaylandWindows::Told namedWaylandApplication(ClipboardDesktop::ApplicationTold done) {
    return [done = std::move(done)](const std::optional<WaylandWindows::Application>& active) {
        if (!active || active->isX11 || active->processID == QCoreApplication::applicationPid()) {
            done(std::nullopt);
            return;
        }
        done(waylandWindowApplication(active->desktopFileName, active->resourceClass,
                                      active->resourceName, active->processID));
    };
}

} // namespace

void X11ClipboardDesktop::activeWaylandApplication(ApplicationTold done) {
    assertInterfaceThread();
    if (m_waylandWindows == nullptr) {
        done(std::nullopt);
        return;
    }
    m_waylandWindows->activeApplication(namedWaylandApplication(std::move(done)));
}

void X11ClipboardDesktop::waylandCopySource(std::optional<std::int64_t> offeredAt,
                                            ApplicationTold done) {
    assertInterfaceThread();
    if (m_waylandWindows == nullptr) {
        done(std::nullopt);
        return;
    }
    if (!offeredAt) {
        m_waylandWindows->activeApplication(namedWaylandApplication(std::move(done)));
        return;
    }
    // The window active as the copy was offered: the one in front when the answer comes may
    // have come forward since, the copier's window having closed.
    m_waylandWindows->applicationCopiedAt(*offeredAt, namedWaylandApplication(std::move(done)));
}

void X11ClipboardDesktop::followWaylandCopies(bool following) {
    assertInterfaceThread();
    if (m_waylandWindows != nullptr) {
        m_waylandWindows->followActivations(following);
    }
}

bool X11ClipboardDesktop::isTrusted() {
    assertInterfaceThread();
    return AccessibilityTrust::isTrusted(m_accessibility);
}

bool X11ClipboardDesktop::sendPaste(const FrontApplication& target, PasteDone done) {
    assertInterfaceThread();
    bool begun = false;
    if (target.windowID != 0) {
        // The window the user was in, itself: no desktop entry needed, and never another
        // window of the same program.
        begun =
            KeystrokeSender::sendToWindow(Keystroke::paste, target.windowID, m_accessibility, done);
    } else if (target.processID > 0) {
        // The window that was in front, by its process: no desktop entry needed.
        const std::optional<std::uint32_t> keySym = keycodes::keySym(Keystroke::paste.keyCode);
        begun = m_accessibility.isTrusted() && keySym &&
                m_accessibility.sendKeystroke(KeystrokeTarget::ofProcesses({target.processID}),
                                              *keySym, keycodes::x11Control, done);
    } else if (target.bundleID) {
        begun = KeystrokeSender::send(Keystroke::paste, *target.bundleID, m_accessibility,
                                      m_applications, done);
    }
    if (!begun && done) {
        done(false);
    }
    return begun;
}

} // namespace orvel
