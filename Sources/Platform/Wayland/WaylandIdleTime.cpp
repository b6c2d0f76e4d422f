/*
 * Turns a compositor's idle and resume events into a running idle time. One manager object is
 * bound, for ext_idle_notifier_v1 or else org_kde_kwin_idle, and `setThresholds` asks it for one
 * notification per threshold. The listeners stamp or clear `idledAt` in that threshold's Watch,
 * and `idleSeconds` works the reading out from the stamps. Listeners hold plain Watch pointers, so
 * a Watch has to outlive its notification; `m_watches` keeps it alive. `m_mutex` guards the list
 * and the stamps, since readers may be on other threads.
 */
#include "Platform/Wayland/WaylandIdleTime.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/Wayland/WaylandConnection.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>

namespace orvel {

// Held through a shared pointer so that its address stays fixed while lists are copied: that
// address is the listeners' `data`.
struct WaylandIdleTime::Watch {
    WaylandIdleTime* owner = nullptr;
    std::uint32_t milliseconds = 0;
    void* notification = nullptr;
    // When the seat passed the threshold; none while input is more recent.
    std::optional<Clock::time_point> idledAt;
};

namespace {

// The stamp is this process's clock when the event is dispatched, so a busy event loop shortens
// the reading by its delay.
void idled(WaylandIdleTime::Watch* watch, std::mutex& mutex) {
    const std::lock_guard lock(mutex);
    watch->idledAt = WaylandIdleTime::Clock::now();
}

void resumed(WaylandIdleTime::Watch* watch, std::mutex& mutex) {
    const std::lock_guard lock(mutex);
    watch->idledAt.reset();
}

} // namespace

std::unique_ptr<WaylandIdleTime> WaylandIdleTime::over(WaylandConnection& connection) {
    assertInterfaceThread();
    // Notifications are asked for on a particular seat, so without one neither protocol is of use.
    if (connection.seat() == nullptr) {
        return nullptr;
    }
    // `bind` gives null for a global that is not offered, which leads on to the KDE protocol.
    if (void* notifier = connection.bind(&ext_idle_notifier_v1_interface, 1)) {
        return std::unique_ptr<WaylandIdleTime>(
            new WaylandIdleTime(connection, Protocol::ext, notifier));
    }
    if (void* idle = connection.bind(&org_kde_kwin_idle_interface, 1)) {
        return std::unique_ptr<WaylandIdleTime>(
            new WaylandIdleTime(connection, Protocol::kde, idle));
    }
    return nullptr;
}

void WaylandIdleTime::whenSessionReady(QObject* context,
                                       std::function<void(WaylandIdleTime*)> ready) {
    assertInterfaceThread();
    WaylandConnection::whenSessionOpen(context,
                                       [ready = std::move(ready)](WaylandConnection* connection) {
                                           // Made once, with the connection, and kept as long.
                                           static const std::unique_ptr<WaylandIdleTime> idleTime =
                                               connection != nullptr ? over(*connection) : nullptr;
                                           // A null result is kept as well: later calls get the
                                           // same pointer and no second bind is tried.
                                           ready(idleTime.get());
                                       });
}

WaylandIdleTime::WaylandIdleTime(WaylandConnection& connection, Protocol protocol, void* manager)
    : m_connection(connection)
    , m_protocol(protocol)
    , m_manager(manager) {}

// The notifications go before their manager, and the flush sends these last requests. It uses the
// connection, which therefore must still exist.
WaylandIdleTime::~WaylandIdleTime() {
    for (const std::shared_ptr<Watch>& watch : std::as_const(m_watches)) {
        destroy(*watch);
    }
    if (m_protocol == Protocol::ext) {
        ext_idle_notifier_v1_destroy(static_cast<ext_idle_notifier_v1*>(m_manager));
    } else {
        org_kde_kwin_idle_destroy(static_cast<org_kde_kwin_idle*>(m_manager));
    }
    m_connection.flush();
}

QString WaylandIdleTime::protocol() const {
    return m_protocol == Protocol::ext ? QStringLiteral("ext_idle_notifier_v1")
                                       : QStringLiteral("org_kde_kwin_idle");
}

// Needs a live notification. Once its proxy is gone no listener runs with this Watch, so the
// caller may then let go of it.
void WaylandIdleTime::destroy(Watch& watch) {
    if (m_protocol == Protocol::ext) {
        ext_idle_notification_v1_destroy(
            static_cast<ext_idle_notification_v1*>(watch.notification));
    } else {
        org_kde_kwin_idle_timeout_release(
            static_cast<org_kde_kwin_idle_timeout*>(watch.notification));
    }
    watch.notification = nullptr;
}

void WaylandIdleTime::setThresholds(const QList<double>& seconds) {
    assertInterfaceThread();
    QList<std::uint32_t> wanted;
    for (const double each : seconds) {
        // Written as a negated comparison so that NaN is dropped too. The upper bound keeps the
        // conversion to 32 bits in range: at most 4294967.295 seconds.
        if (!(each >= 0) || each * 1000 > double(UINT32_MAX)) {
            continue;
        }
        // A threshold of 0 would be told at once and again after every input.
        const auto milliseconds = std::max<std::uint32_t>(1, std::uint32_t(std::ceil(each * 1000)));
        // Compared after rounding, so 0 and 0.0004 seconds both become 1 ms and share one
        // notification.
        if (!wanted.contains(milliseconds)) {
            wanted.append(milliseconds);
        }
    }
    QList<std::shared_ptr<Watch>> kept;
    for (const std::shared_ptr<Watch>& watch : std::as_const(m_watches)) {
        // `removeOne` both tests and consumes, leaving in `wanted` just the thresholds that need a
        // new notification. With 60000 and 300000 watched and 300000 and 600000 wanted, 60000 is
        // destroyed, 300000 stays with its stamp and 600000 is left to create.
        if (wanted.removeOne(watch->milliseconds)) {
            kept.append(watch);
        } else {
            destroy(*watch);
        }
    }
    // Static because libwayland keeps the pointer to the listener table rather than a copy; the
    // same holds for the KDE table.
    static const ext_idle_notification_v1_listener extListener = {
        .idled =
            [](void* data, ext_idle_notification_v1*) {
                auto* watch = static_cast<Watch*>(data);
                idled(watch, watch->owner->m_mutex);
            },
        .resumed =
            [](void* data, ext_idle_notification_v1*) {
                auto* watch = static_cast<Watch*>(data);
                resumed(watch, watch->owner->m_mutex);
            },
    };
    static const org_kde_kwin_idle_timeout_listener kdeListener = {
        .idle =
            [](void* data, org_kde_kwin_idle_timeout*) {
                auto* watch = static_cast<Watch*>(data);
                idled(watch, watch->owner->m_mutex);
            },
        .resumed =
            [](void* data, org_kde_kwin_idle_timeout*) {
                auto* watch = static_cast<Watch*>(data);
                resumed(watch, watch->owner->m_mutex);
            },
    };
    for (const std::uint32_t milliseconds : std::as_const(wanted)) {
        auto watch = std::make_shared<Watch>();
        watch->owner = this;
        watch->milliseconds = milliseconds;
        if (m_protocol == Protocol::ext) {
            // The two protocols take their arguments in opposite order: the timeout comes before
            // the seat here, after it in the KDE call.
            auto* notification = ext_idle_notifier_v1_get_idle_notification(
                static_cast<ext_idle_notifier_v1*>(m_manager), milliseconds, m_connection.seat());
            ext_idle_notification_v1_add_listener(notification, &extListener, watch.get());
            watch->notification = notification;
        } else {
            auto* timeout = org_kde_kwin_idle_get_idle_timeout(
                static_cast<org_kde_kwin_idle*>(m_manager), m_connection.seat(), milliseconds);
            org_kde_kwin_idle_timeout_add_listener(timeout, &kdeListener, watch.get());
            watch->notification = timeout;
        }
        kept.append(watch);
    }
    {
        // Only the interface thread changes the list, so its own reads above need no lock; the
        // swap does, against readers elsewhere. Dropped watches stay in the old list until here.
        const std::lock_guard lock(m_mutex);
        m_watches = kept;
    }
    m_connection.flush();
}

// Gives the rounded values, kept thresholds first and new ones after them, so not necessarily the
// list that was passed in.
QList<double> WaylandIdleTime::thresholds() const {
    QList<double> seconds;
    const std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<Watch>& watch : m_watches) {
        seconds.append(watch->milliseconds / 1000.0);
    }
    return seconds;
}

// Each passed threshold gives its own estimate and the largest wins: 310 seconds into a pause,
// thresholds of 60 and 300 give 60 + 250 and 300 + 10. The clock is read before the lock, so a
// stamp made in between counts slightly below its threshold; starting from 0 keeps the result from
// being negative.
double WaylandIdleTime::idleSeconds() const {
    const Clock::time_point now = Clock::now();
    double idle = 0;
    const std::lock_guard lock(m_mutex);
    for (const std::shared_ptr<Watch>& watch : m_watches) {
        if (watch->idledAt) {
            const double since = std::chrono::duration<double>(now - *watch->idledAt).count();
            idle = std::max(idle, watch->milliseconds / 1000.0 + since);
        }
    }
    return idle;
}

} // namespace orvel
