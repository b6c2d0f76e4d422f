// Start and stop: the order in which the running application comes up (the tray item, the
// calendar permission and the watch loops, then the model and alerts, then after the first
// countdown the shortcuts, automation, keep-awake triggers and the notch) and goes down in
// reverse.

#include "OrvelUI/AppCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/SettingsFanOut.h"

#include <utility>

namespace orvel {

namespace {

const char* authorizationName(CalendarAuthorization authorization) {
    switch (authorization) {
    case CalendarAuthorization::notDetermined:
        return "notDetermined";
    case CalendarAuthorization::restricted:
        return "restricted";
    case CalendarAuthorization::denied:
        return "denied";
    case CalendarAuthorization::writeOnly:
        return "writeOnly";
    case CalendarAuthorization::fullAccess:
        return "fullAccess";
    }
    return "unknown";
}

} // namespace

// MARK: start and stop

void AppCoordinator::start(std::function<void()> onQuit) {
    assertInterfaceThread();
    if (m_started) {
        return;
    }
    m_started = true;
    installStatusItem(std::move(onQuit));
    m_actions->runStartVariables();
    // The calendar's first read runs off this thread while the rest starts. The shortcuts,
    // automation and keep-awake triggers start with the notch, after the first countdown, which
    // needs none of them (the shortcuts' key grabs are round trips to the X server).
    startCalendarServices();
    startWatchLoops();
}

void AppCoordinator::startWatchLoops() {
    m_fanOut->startWatching();
}

void AppCoordinator::startSubsystems() {
    if (m_stopped || std::exchange(m_subsystemsStarted, true)) {
        return;
    }
    QPointer<AppCoordinator> self(this);
    m_shortcuts->start([self](ShortcutAction action) {
        if (self) {
            self->perform(action);
        }
    });
    m_automation->start();
    m_awakeTriggers->start();
}

void AppCoordinator::startCalendarServices() {
    // Nothing reads the calendar before a first run's permission question is answered.
    QPointer<AppCoordinator> self(this);
    auto startServices = [self] {
        // A stop that came first wins: nothing starts after termination began.
        if (!self || self->m_stopped) {
            return;
        }
        // The first countdown first: the notch (its panel and modules, a good part of a second
        // on a busy machine) starts once the first snapshot has reached the tray, or after a
        // bound when the calendar is slow to answer.
        self->m_model->start([self] {
            if (self) {
                self->m_scheduler.post([self] {
                    if (self) {
                        self->startNotch();
                    }
                });
            }
        });
        self->m_alerts->start();
        self->m_notchBound = self->m_scheduler.after(notchStartBound, [self] {
            if (self) {
                self->startNotch();
            }
        });
        self->m_servicesStarted = true;
    };
    m_calendarStore->authorizationStatus([self, startServices](CalendarAuthorization status) {
        // Termination began meanwhile: no prompt, nothing started.
        if (!self || self->m_stopped) {
            return;
        }
        qCInfo(lcApp).noquote()
            << QStringLiteral("takvim izni: %1").arg(QLatin1StringView(authorizationName(status)));
        if (status != CalendarAuthorization::notDetermined) {
            startServices();
            return;
        }
        // No countdown before the user answers, which may take long: nothing waits for it.
        self->m_fanOut->applyDeferredModuleSettings();
        self->startSubsystems();
        self->requestCalendarAccess([startServices](bool) { startServices(); });
    });
}

void AppCoordinator::startNotch() {
    if (m_notchStarting || m_stopped) {
        return;
    }
    m_notchStarting = true;
    m_notchBound.cancel();
    startSubsystems();
    QPointer<AppCoordinator> self(this);
    auto start = [self] {
        // A stop that came while the fonts were readied wins.
        if (!self || self->m_stopped || self->m_notchStarted) {
            return;
        }
        self->m_notchStarted = true;
        // What the first countdown did not wait for: the modules are switched on before the
        // notch first shows them.
        self->m_fanOut->applyDeferredModuleSettings();
        self->m_notch.host->start();
    };
    if (m_awaitInterfaceFonts) {
        m_awaitInterfaceFonts(std::move(start));
    } else {
        start();
    }
}

void AppCoordinator::requestCalendarAccess(std::function<void(bool)> completion) {
    QPointer<AppCoordinator> self(this);
    m_calendarStore->requestAccess([self, completion = std::move(completion)](bool granted) {
        if (!self) {
            if (completion) {
                completion(false);
            }
            return;
        }
        Usage::send(granted ? UsageEvent::calendarPermissionGranted
                            : UsageEvent::calendarPermissionDenied);
        self->m_model->recompute();
        if (completion) {
            completion(granted);
        }
    });
}

void AppCoordinator::stop() {
    assertInterfaceThread();
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    stopWatchLoops();
    if (m_subsystemsStarted) {
        stopSubsystems();
    }
    stopCalendarServices();
    removeStatusItems();
    m_systemStatusItem->remove();
}

void AppCoordinator::stopWatchLoops() {
    m_fanOut->stopWatching();
}

void AppCoordinator::stopSubsystems() {
    m_automation->stop();
    m_awakeTriggers->stop();
    m_shortcuts->stop();
}

void AppCoordinator::stopCalendarServices() {
    m_notchBound.cancel();
    if (m_notchStarted) {
        m_notch.host->stop();
    }
    m_alerts->stop();
    m_model->stop();
}

} // namespace orvel
