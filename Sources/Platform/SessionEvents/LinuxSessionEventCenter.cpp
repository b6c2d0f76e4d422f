/*
 * Joins separate watchers into one stream of notifications. Each watcher gets a callback that
 * calls post(), which hands the notification to the observer list. Waking, a time-zone change and
 * a clock change also make the day timer compare dates again, since each can move the local date
 * without the timer having fired.
 */
#include "Platform/SessionEvents/LinuxSessionEventCenter.h"

#include "OrvelBase/QtScheduler.h"
#include "Platform/SessionEvents/ClockChangeWatcher.h"
#include "Platform/SessionEvents/DayChangeTimer.h"
#include "Platform/SessionEvents/LogindWatcher.h"
#include "Platform/SessionEvents/ScreenChangeWatcher.h"
#include "Platform/SessionEvents/TimeZoneWatcher.h"

#include <QCoreApplication>

namespace orvel {

LinuxSessionEventCenter::LinuxSessionEventCenter(Scheduler& scheduler)
    : LinuxSessionEventCenter(scheduler, Options{}) {}

LinuxSessionEventCenter::LinuxSessionEventCenter(Scheduler& scheduler, Options options) {
    const QDBusConnection bus = options.systemBus.value_or(QDBusConnection::systemBus());
    std::function<QDateTime()> now =
        options.now ? std::move(options.now) : [] { return QDateTime::currentDateTime(); };

    // Made before the watchers, because their callbacks use m_day without checking it for null.
    m_day = std::make_unique<DayChangeTimer>(
        scheduler, std::move(now), [this] { post(SessionNotification::calendarDayDidChange); });
    m_logind = new LogindWatcher(
        bus,
        {.willSleep = [this] { post(SessionNotification::willSleep); },
         .didWake =
             [this] {
                 post(SessionNotification::didWake);
                 // Rechecked after the post, so observers hear of the wake before any day change
                 // it uncovers. The zone and clock callbacks keep the same order.
                 m_day->recheck();
             },
         .sessionBecameActive = [this] { post(SessionNotification::sessionDidBecomeActive); }},
        this);
    m_timeZone = new TimeZoneWatcher(
        bus, options.localtimePath,
        [this] {
            post(SessionNotification::systemTimeZoneDidChange);
            m_day->recheck();
        },
        this);
    if (options.watchesClock) {
        m_clock = new ClockChangeWatcher(
            [this] {
                post(SessionNotification::systemClockDidChange);
                m_day->recheck();
            },
            this);
    }
    if (options.watchesScreens) {
        m_screens = new ScreenChangeWatcher(
            [this] { post(SessionNotification::screenParametersDidChange); }, this);
    }
}

// Defined here, where DayChangeTimer is a complete type, as the unique_ptr member needs to delete
// it.
LinuxSessionEventCenter::~LinuxSessionEventCenter() = default;

SessionEventCenter::ObserverToken
LinuxSessionEventCenter::addObserver(SessionNotification notification,
                                     std::function<void()> block) {
    return m_observers.add(notification, std::move(block));
}

void LinuxSessionEventCenter::removeObserver(ObserverToken token) {
    m_observers.remove(token);
}

QString LinuxSessionEventCenter::sessionPath() const {
    return m_logind->sessionPath();
}

void LinuxSessionEventCenter::post(SessionNotification notification) {
    m_observers.post(notification);
}

std::shared_ptr<SessionEventCenter> LinuxSessionEventCenter::shared() {
    // Owned by the application object, so that its descriptors and watchers close while the
    // event loop they belong to still exists; the pointer handed out does not own it.
    static QtScheduler scheduler;
    // The lambda runs once, on the first call; later calls get the same centre. The scheduler is
    // declared above because the centre keeps using it for the day timer.
    static const std::shared_ptr<SessionEventCenter> center = [] {
        auto* instance = new LinuxSessionEventCenter(scheduler);
        instance->setParent(QCoreApplication::instance());
        // The empty deleter leaves deletion to the parent set above; a normal one would delete the
        // centre a second time.
        return std::shared_ptr<SessionEventCenter>(instance, [](SessionEventCenter*) {});
    }();
    return center;
}

} // namespace orvel
