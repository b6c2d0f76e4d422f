/*
 * Passes the session notifications of a shared centre to one handler as SystemEvent values.
 * start() walks a fixed table of pairs, registers one callback per row and keeps each token.
 * stop() hands the tokens back; start() and the destructor both go through it, so registrations
 * never pile up.
 */
#include "SystemEvents/SystemEventObserver.h"

#include "OrvelBase/Logging.h"

namespace orvel {

namespace {

struct Observation {
    SessionNotification notification;
    SystemEvent event;
};

constexpr std::array<Observation, 7> kObservations{{
    {SessionNotification::didWake, SystemEvent::didWake},
    {SessionNotification::willSleep, SystemEvent::willSleep},
    {SessionNotification::sessionDidBecomeActive, SystemEvent::sessionBecameActive},
    {SessionNotification::systemClockDidChange, SystemEvent::clockChanged},
    {SessionNotification::systemTimeZoneDidChange, SystemEvent::timeZoneChanged},
    {SessionNotification::calendarDayDidChange, SystemEvent::dayChanged},
    {SessionNotification::screenParametersDidChange, SystemEvent::screensChanged},
}};

} // namespace

SystemEventObserver::SystemEventObserver(std::shared_ptr<SessionEventCenter> center)
    : m_center(std::move(center)) {}

SystemEventObserver::~SystemEventObserver() {
    stop();
}

void SystemEventObserver::start(Handler handler) {
    stop();
    // Without a centre the observer stays idle: the old registrations are gone by now and the new
    // handler is dropped.
    if (!m_center) {
        return;
    }
    // The callbacks share one copy of the handler and capture no `this`, so none of them reads the
    // observer's members.
    auto shared = std::make_shared<const Handler>(std::move(handler));
    for (const Observation& observation : kObservations) {
        const SystemEvent event = observation.event;
        const SessionEventCenter::ObserverToken token =
            m_center->addObserver(observation.notification, [shared, event] {
                qCDebug(lcSystemEvents, "sistem olayı: %s", qUtf8Printable(rawText(event)));
                if (*shared) {
                    (*shared)(event);
                }
            });
        m_registrations.push_back({m_center.get(), token});
    }
}

void SystemEventObserver::stop() {
    // The list is emptied before the centre is called, so a nested stop() finds no token to remove
    // twice.
    const std::vector<Registration> registrations = std::move(m_registrations);
    m_registrations.clear();
    for (const Registration& registration : registrations) {
        registration.center->removeObserver(registration.token);
    }
}

} // namespace orvel
