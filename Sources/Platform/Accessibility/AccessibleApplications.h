#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace orvel {

// The applications that take part in the session's accessibility bus (GTK applications always,
// Qt ones while assistive technologies are switched on) and which of them has its window active,
// as they tell it themselves: on a Wayland desktop that tells an application nothing of other
// windows (GNOME Shell), the one way left to know whose Wayland window is in front. An
// application that is not on the bus is never named. Interface thread only.
class AccessibleApplications {
public:
    struct Application {
        // The name it gives itself on the bus (a GTK program's program name, often its
        // application id).
        QString name;
        // Its process, as the bus knows the connection's; 0 when not known.
        qint64 processID = 0;
        friend bool operator==(const Application&, const Application&) = default;
    };

    virtual ~AccessibleApplications() = default;

    // Whether the bus answered and the applications' windows are followed; until then, and
    // where the session has no such bus, nothing is ever active.
    [[nodiscard]] virtual bool isFollowing() const = 0;
    // The application whose window was activated last and has not been left since (left for a
    // window of an application not on the bus, or for one of this process's, nothing is
    // active); none when no window is known active or its application is not yet known.
    [[nodiscard]] virtual std::optional<Application> activeApplication() const = 0;
};

// Applications as the test sets them.
class InProcessAccessibleApplications final : public AccessibleApplications {
public:
    [[nodiscard]] bool isFollowing() const override {
        assertInterfaceThread();
        return m_following;
    }
    [[nodiscard]] std::optional<Application> activeApplication() const override {
        assertInterfaceThread();
        return m_active;
    }

    void setFollowing(bool following) { m_following = following; }
    void setActiveApplication(std::optional<Application> application) {
        m_following = true;
        m_active = std::move(application);
    }

private:
    bool m_following = false;
    std::optional<Application> m_active;
};

} // namespace orvel
