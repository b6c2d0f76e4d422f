#pragma once

#include "OrvelBase/Scheduler.h"
#include "Platform/SessionEvents/SessionEventCenter.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class ClockChangeWatcher;
class DayChangeTimer;
class LogindWatcher;
class ScreenChangeWatcher;
class TimeZoneWatcher;

// The session's notifications on Linux: sleep and wake from logind's PrepareForSleep, the
// session becoming active from its logind session's Active property, clock changes from a
// cancel-on-set timerfd, time-zone changes from timedated or the localtime file, the day change
// from a timer at local midnight, and screen changes from Qt. Lives on the interface thread.
class LinuxSessionEventCenter final : public QObject, public SessionEventCenter {
    Q_OBJECT
public:
    struct Options {
        // The system bus; QDBusConnection::systemBus() when none is given.
        std::optional<QDBusConnection> systemBus;
        QString localtimePath = QStringLiteral("/etc/localtime");
        // Local wall-clock time, for the day change.
        std::function<QDateTime()> now;
        bool watchesClock = true;
        bool watchesScreens = true;
    };

    // The midnight timer runs on `scheduler`.
    explicit LinuxSessionEventCenter(Scheduler& scheduler);
    LinuxSessionEventCenter(Scheduler& scheduler, Options options);
    ~LinuxSessionEventCenter() override;

    [[nodiscard]] ObserverToken addObserver(SessionNotification notification,
                                            std::function<void()> block) override;
    void removeObserver(ObserverToken token) override;

    // The logind session being watched, once known (empty before and without one).
    [[nodiscard]] QString sessionPath() const;

    // The application's centre, created on first use on the interface thread once the
    // application object exists, and ended with it. It outlives every owner that could lend it a
    // scheduler, so its timer runs on one of its own.
    static std::shared_ptr<SessionEventCenter> shared();

private:
    void post(SessionNotification notification);

    SessionObserverList m_observers;
    std::unique_ptr<DayChangeTimer> m_day;
    LogindWatcher* m_logind = nullptr;
    TimeZoneWatcher* m_timeZone = nullptr;
    ClockChangeWatcher* m_clock = nullptr;
    ScreenChangeWatcher* m_screens = nullptr;
};

} // namespace orvel
