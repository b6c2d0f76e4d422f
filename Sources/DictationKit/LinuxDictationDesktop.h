#pragma once

#include "DictationKit/DictationDesktop.h"
#include "Platform/Workspace/DesktopApplications.h"

#include <QByteArray>

namespace orvel {

class Accessibility;
class RunningApplications;

// The X11 desktop on the display `displayName` ($DISPLAY when empty): the microphone is always
// allowed (the desktop has no per- application grant), trust is the accessibility service's, the
// application in front is the one the active window belongs to (by its hints, else its process,
// against the desktop entries), and keys go through XTEST. `accessibility` and `applications`
// outlive the desktop.
class LinuxDictationDesktop final : public DictationDesktop {
public:
    LinuxDictationDesktop(Accessibility& accessibility, RunningApplications& applications,
                          QByteArray displayName = {});

    [[nodiscard]] bool isMicrophoneAllowed() override { return true; }
    [[nodiscard]] bool isAccessibilityTrusted() override;
    [[nodiscard]] std::optional<QString> frontmostBundleIdentifier() override;
    [[nodiscard]] std::optional<quint64> frontmostWindow() override;
    bool sendKeystroke(const Keystroke& keystroke, const QString& bundleIdentifier) override;
    bool sendKeystrokeToWindow(const Keystroke& keystroke, quint64 window) override;

private:
    Accessibility& m_accessibility;
    RunningApplications& m_applications;
    QByteArray m_displayName;
    desktopapplications::InstalledApplicationIndex m_installed;
};

} // namespace orvel
