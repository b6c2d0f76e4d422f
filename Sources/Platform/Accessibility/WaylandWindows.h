#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace orvel {

// The Wayland windows of the session, which X11 does not show: in a Wayland session the window in
// front is often one of them. Only the desktop can move them, and only KDE Plasma's lets an
// application ask it to (KWin's scripting over D-Bus); elsewhere they cannot be placed.
// Interface thread only.
class WaylandWindows {
public:
    // Where the window goes on each screen: the window takes the frame of the screen that holds
    // its midpoint, or the first one's when none does.
    struct ScreenTarget {
        QRect screen;
        QRect frame;
        friend bool operator==(const ScreenTarget&, const ScreenTarget&) = default;
    };
    // The window's frame after the move (decorations included); none when no window of another
    // application was in front to move, or the desktop did not answer.
    using Placed = std::function<void(std::optional<QRect>)>;

    virtual ~WaylandWindows() = default;

    // Whether the desktop lets an application place the window in front.
    [[nodiscard]] virtual bool canPlace() const = 0;
    // Moves the window in front (never one of this process) to its target. Does not block: `done`
    // runs on the interface thread once the desktop has answered, at once when it cannot place.
    virtual void placeActiveWindow(const QList<ScreenTarget>& targets, Placed done) = 0;

    // The application of the window in front, as the desktop names it.
    struct Application {
        // Its desktop entry id (a Wayland window's app id), as the window declares it.
        QString desktopFileName;
        // Its window class (an X11 window's WM_CLASS; a Wayland window's app id) and program.
        QString resourceClass;
        QString resourceName;
        qint64 processID = 0;
        friend bool operator==(const Application&, const Application&) = default;
    };
    using Told = std::function<void(std::optional<Application>)>;
    // Asks the desktop whose window is in front. Does not block: `done` runs on the interface
    // thread once the desktop has answered, with none where no window is in front or the desktop
    // cannot tell (at once where it never can).
    virtual void activeApplication(Told done) {
        assertInterfaceThread();
        done(std::nullopt);
    }

    // The session's: null in an X11 session, where every window is an X11 one; KWin's on KDE
    // Plasma; one that cannot place elsewhere.
    static WaylandWindows* shared();
};

// A desktop that lets no application place its Wayland windows.
class UnplaceableWaylandWindows final : public WaylandWindows {
public:
    [[nodiscard]] bool canPlace() const override {
        assertInterfaceThread();
        return false;
    }
    void placeActiveWindow(const QList<ScreenTarget>&, Placed done) override {
        assertInterfaceThread();
        done(std::nullopt);
    }
};

// A Wayland window as the test sets it up; requests take effect at once and are recorded.
class InProcessWaylandWindows final : public WaylandWindows {
public:
    [[nodiscard]] bool canPlace() const override {
        assertInterfaceThread();
        return true;
    }
    void placeActiveWindow(const QList<ScreenTarget>& targets, Placed done) override {
        assertInterfaceThread();
        m_requests.append(targets);
        if (!m_active || targets.isEmpty()) {
            done(std::nullopt);
            return;
        }
        const QPoint middle = m_active->center();
        ScreenTarget chosen = targets.constFirst();
        for (const ScreenTarget& each : targets) {
            if (each.screen.contains(middle)) {
                chosen = each;
                break;
            }
        }
        m_active = chosen.frame;
        done(m_active);
    }

    void activeApplication(Told done) override {
        assertInterfaceThread();
        done(m_application);
    }

    void setActiveWindow(std::optional<QRect> frame) { m_active = frame; }
    void setActiveApplication(std::optional<Application> application) {
        m_application = std::move(application);
    }
    [[nodiscard]] std::optional<QRect> activeWindow() const { return m_active; }
    [[nodiscard]] const QList<QList<ScreenTarget>>& requests() const { return m_requests; }

private:
    std::optional<QRect> m_active;
    std::optional<Application> m_application;
    QList<QList<ScreenTarget>> m_requests;
};

} // namespace orvel
