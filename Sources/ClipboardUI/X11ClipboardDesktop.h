#pragma once

#include "ClipboardUI/ClipboardDesktop.h"

namespace orvel {

class AccessibleApplications;
class Accessibility;
class RunningApplications;
class WaylandWindows;

// The X11 desktop on $DISPLAY: the active window's application (x11FrontApplication), the
// CLIPBOARD selection's owner (x11ClipboardOwner), the accessibility service's trust, and pasting
// through XTEST into the remembered window, else the process's window, else the window of a
// running instance of the desktop entry. In a Wayland session, the application of the Wayland
// window in front, or active when a copy was offered, as `waylandWindows` tells it (none
// without); an X11 window or this process's own is never named there. `accessibility`,
// `applications` and `waylandWindows` outlive the desktop.
class X11ClipboardDesktop final : public ClipboardDesktop {
public:
    X11ClipboardDesktop(Accessibility& accessibility, RunningApplications& applications,
                        WaylandWindows* waylandWindows = nullptr,
                        AccessibleApplications* accessibleApplications = nullptr);

    [[nodiscard]] std::optional<FrontApplication> frontApplication() override;
    [[nodiscard]] std::optional<FrontApplication> copySource() override;
    void activeWaylandApplication(ApplicationTold done) override;
    void waylandCopySource(std::optional<std::int64_t> offeredAt, ApplicationTold done) override;
    void followWaylandCopies(bool following) override;
    [[nodiscard]] bool isTrusted() override;
    bool sendPaste(const FrontApplication& target, PasteDone done = {}) override;

private:
    Accessibility& m_accessibility;
    RunningApplications& m_applications;
    WaylandWindows* m_waylandWindows;
    AccessibleApplications* m_accessibleApplications;
};

} // namespace orvel
