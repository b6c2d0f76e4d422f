#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvel {

class WaylandConnection;

// How long the user has left the keyboard and pointer alone, as the compositor tells its
// Wayland clients (Wayland windows' input included, which X11 never sees): through
// ext_idle_notifier_v1, else KDE's org_kde_kwin_idle. The compositor counts and tells, it is not
// asked: one notification per threshold (`setThresholds`) comes once the seat has been idle that
// long, and another when input resumes. So the reading is exact at and after a threshold
// (the threshold plus the time since it passed) and 0 below the lowest one, which is all an
// "idle at most" condition on those thresholds needs. Made and set up on the interface thread,
// whose event loop dispatches the connection; read on any thread.
class WaylandIdleTime final : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;

    // Over `connection` (which must outlive it); null when the compositor offers neither protocol
    // or has no seat.
    [[nodiscard]] static std::unique_ptr<WaylandIdleTime> over(WaylandConnection& connection);
    // The session's, over the session's connection (WaylandConnection::whenSessionOpen, opened
    // off the interface thread): `ready` hears it on the interface thread once the connection is
    // open, null where the session has no compositor offering it; not once `context` is gone.
    static void whenSessionReady(QObject* context, std::function<void(WaylandIdleTime*)> ready);

    ~WaylandIdleTime() override;

    // The protocol the compositor offers, for the log: "ext_idle_notifier_v1" or
    // "org_kde_kwin_idle".
    [[nodiscard]] QString protocol() const;

    // Asks to be told when the seat has been idle for each of `seconds` (duplicates and
    // negative values are dropped; sub-millisecond parts are rounded up), replacing the earlier
    // set: notifications for thresholds no longer wanted are withdrawn, those kept keep their
    // state.
    void setThresholds(const QList<double>& seconds);
    [[nodiscard]] QList<double> thresholds() const;

    // Seconds since the last input as far as the notifications tell: for the highest threshold
    // the seat has passed, the threshold plus the time since; 0 when below every threshold or
    // none is set. Any thread.
    [[nodiscard]] double idleSeconds() const;

    struct Watch;

private:
    enum class Protocol { ext, kde };
    WaylandIdleTime(WaylandConnection& connection, Protocol protocol, void* manager);

    void destroy(Watch& watch);

    WaylandConnection& m_connection;
    Protocol m_protocol;
    void* m_manager;
    QList<std::shared_ptr<Watch>> m_watches;
    mutable std::mutex m_mutex;
};

} // namespace orvel
