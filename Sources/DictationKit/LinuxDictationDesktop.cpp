/*
 * Answers what is in front by asking the X11 display anew on each call, and hands keystrokes to
 * the shared sender together with the accessibility service. Window and application are looked up
 * separately: one yields a window number, the other matches the active window against the
 * installed desktop entries. Both give no value when there is no active window to go by.
 */
#include "DictationKit/LinuxDictationDesktop.h"

#include "AXKit/AccessibilityTrust.h"
#include "AXKit/KeystrokeSender.h"
#include "OrvelBase/InterfaceThread.h"
#include "Platform/Accessibility/X11Windows.h"

#include <QCoreApplication>

namespace orvel {

LinuxDictationDesktop::LinuxDictationDesktop(Accessibility& accessibility,
                                             RunningApplications& applications,
                                             QByteArray displayName)
    : m_accessibility(accessibility)
    , m_applications(applications)
    , m_displayName(std::move(displayName)) {}

bool LinuxDictationDesktop::isAccessibilityTrusted() {
    assertInterfaceThread();
    return AccessibilityTrust::isTrusted(m_accessibility);
}

std::optional<QString> LinuxDictationDesktop::frontmostBundleIdentifier() {
    assertInterfaceThread();
    const auto window = desktopapplications::activeX11Window(m_displayName);
    if (!window) {
        return std::nullopt;
    }
    // The directories are read from the environment for this call and used twice, for the list of
    // installed applications and for the search path given to the lookup, so both work from the
    // same set.
    const auto directories = desktopentries::XdgDirectories::fromEnvironment();
    return desktopapplications::applicationOfWindow(m_installed.installed(directories).applications,
                                                    *window, QStringLiteral("/proc"),
                                                    directories.path);
}

std::optional<quint64> LinuxDictationDesktop::frontmostWindow() {
    assertInterfaceThread();
    // The window the user is typing in; not the notch, when it has the keyboard.
    const x11windows::DisplayConnection display(m_displayName);
    // This check has to come first, because the connection, root and atoms are used below without
    // further tests.
    if (!display.isUsable()) {
        return std::nullopt;
    }
    const auto active = x11windows::activeWindow(display.connection, display.root, *display.atoms);
    // A window of this very process counts as no window at all, so a text is never aimed back at
    // the program itself.
    if (!active || x11windows::processID(display.connection, *active, *display.atoms) ==
                       QCoreApplication::applicationPid()) {
        return std::nullopt;
    }
    return quint64(*active);
}

bool LinuxDictationDesktop::sendKeystroke(const Keystroke& keystroke,
                                          const QString& bundleIdentifier) {
    assertInterfaceThread();
    return KeystrokeSender::send(keystroke, bundleIdentifier, m_accessibility, m_applications);
}

bool LinuxDictationDesktop::sendKeystrokeToWindow(const Keystroke& keystroke, quint64 window) {
    assertInterfaceThread();
    return KeystrokeSender::sendToWindow(keystroke, window, m_accessibility);
}

} // namespace orvel
