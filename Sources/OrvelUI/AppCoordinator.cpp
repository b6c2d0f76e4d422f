#include "OrvelUI/AppCoordinator.h"

#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/DemoCalendar.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "NotificationsKit/AlertActions.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/AppCoordinatorPrivate.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/Seams/SoftwareUpdating.h"
#include "OrvelUI/StatusItemController.h"
#include "Platform/Workspace/XdgWorkspace.h"
#include "Presence/PresenceMonitor.h"

#include <QLocale>
#include <QProcessEnvironment>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcApp, "app")

namespace {

Scheduler& schedulerOf(const AppCoordinator::Environment& environment) {
    return environment.scheduler != nullptr ? *environment.scheduler : QtScheduler::shared();
}

AppCoordinator::Clock clockOf(const AppCoordinator::Environment& environment) {
    if (environment.now) {
        return environment.now;
    }
    return [] { return DemoCalendar::currentDate(); };
}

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

std::shared_ptr<CalendarProvider>
AppCoordinator::defaultProvider(const std::optional<QByteArray>& debugCalendar,
                                Scheduler* scheduler) {
    Scheduler& target = scheduler != nullptr ? *scheduler : QtScheduler::shared();
    const auto now = [] { return DemoCalendar::currentDate(); };
    if (debugCalendar == QByteArrayLiteral("demo")) {
        return DemoCalendar::provider(now, 5, true, target);
    }
    if (debugCalendar == QByteArrayLiteral("demo-ipucu")) {
        return DemoCalendar::provider(now, 4.6, false, target);
    }
    if (debugCalendar == QByteArrayLiteral("demo-sakin")) {
        return DemoCalendar::provider(now, 200, true, target);
    }
    return std::make_shared<EventKitCalendarProvider>();
}

std::shared_ptr<CalendarProvider> AppCoordinator::defaultProvider() {
    const QByteArray name = QByteArrayLiteral("ORVEL_DEBUG_CALENDAR");
    return defaultProvider(qEnvironmentVariableIsSet(name.constData())
                               ? std::optional<QByteArray>(qgetenv(name.constData()))
                               : std::nullopt);
}

AppCoordinator::AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                               UserDefaults& defaults, QObject* parent)
    : AppCoordinator(std::move(provider), sink, defaults, Environment{}, parent) {}

AppCoordinator::AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                               UserDefaults& defaults, Environment environment, QObject* parent)
    : QObject(parent)
    , m_scheduler(schedulerOf(environment))
    , m_now(clockOf(environment))
    , m_standardDefaults(environment.standardDefaults != nullptr ? *environment.standardDefaults
                                                                 : defaults)
    , m_subsystems(std::move(environment.subsystems))
    , m_makeStatusItem(std::move(environment.makeStatusItem))
    , m_isAccessibilityTrusted(environment.isAccessibilityTrusted
                                   ? std::move(environment.isAccessibilityTrusted)
                                   : [] { return true; })
    , m_observeActivation(std::move(environment.observeActivation))
    , m_setActivationPolicy(std::move(environment.setActivationPolicy))
    , m_environmentVariable(std::move(environment.environmentVariable))
    , m_writeDebugLine(std::move(environment.writeDebugLine)) {
    // 1. Force delete and the shortcuts first (with every other unbuilt subsystem), then the
    // trust as it is now.
    m_subsystems.fillUnbuilt();
    m_lastAccessibilityTrust = m_isAccessibilityTrusted();

    // 2.-6. Settings, calendar store, launcher, meeting model, alert coordinator.
    m_settings = std::make_unique<SettingsStore>(defaults);
    m_calendarStore =
        std::make_unique<CalendarStore>(std::move(provider), m_now, m_scheduler, 2, 604800, 7200);
    std::shared_ptr<Workspace> workspace =
        environment.workspace ? environment.workspace : XdgWorkspace::shared();
    MeetingLauncher launcher(std::make_shared<SystemAppAvailability>(workspace), workspace);
    MeetingModel::Environment modelEnvironment = environment.model;
    if (modelEnvironment.scheduler == nullptr) {
        modelEnvironment.scheduler = &m_scheduler;
    }
    m_model = std::make_unique<MeetingModel>(*m_calendarStore, m_now, std::move(launcher),
                                             modelEnvironment);
    if (environment.alerts.scheduler == nullptr) {
        environment.alerts.scheduler = &m_scheduler;
    }
    m_alerts =
        std::make_unique<AlertCoordinator>(*m_model, sink, m_now, std::move(environment.alerts));

    // 7.-12. Keep-awake, clipboard, notch, automation and triggers live behind their seams.
    // 13. The callbacks between the services.
    wireCallbacks();

    // 14. The language takes effect at the next launch.
    apply(m_settings->snapshot().interfaceLanguage, m_standardDefaults);

    // 15. Every setting once; changes are watched only from start() on.
    applySettings();
}

AppCoordinator::~AppCoordinator() {
    QObject::disconnect(m_settingsWatch);
    QObject::disconnect(m_focusWatch);
    QObject::disconnect(m_trustWatch);
}

void AppCoordinator::wireCallbacks() {
    QPointer<AlertCoordinator> alerts(m_alerts.get());
    QPointer<AppCoordinator> self(this);

    m_model->setOnEventsChanged([alerts] {
        if (alerts) {
            alerts->rescheduleSoon();
        }
    });

    NotchSeam::Callbacks callbacks;
    callbacks.onStreakChanged = [self](std::int64_t streak, Date day) {
        if (self) {
            self->m_settings->set(&Settings::pomodoroStreak, streak);
            self->m_settings->set(&Settings::pomodoroLastDay, std::optional<Date>(day));
        }
    };
    callbacks.onOpenForceDelete = [self] {
        if (self) {
            self->forceDelete().present({});
        }
    };
    callbacks.onNotificationAction = [self](const QString& id, const QString& action) {
        if (self) {
            const QString prefix =
                QString::fromLatin1(PlannedAlert::identifierPrefix.data(),
                                    qsizetype(PlannedAlert::identifierPrefix.size()));
            self->m_alerts->handleNotificationAction(
                {prefix + QStringLiteral("notch.") + id, action});
        }
    };
    callbacks.onSendToForceDelete = [self](const QList<QUrl>& urls) {
        if (self) {
            self->forceDelete().present(urls);
        }
    };
    callbacks.onRunningLate = [alerts](const MeetingEvent& event) {
        if (alerts) {
            alerts->snooze(event.id, 300);
        }
    };
    callbacks.onAwakeOptionsChanged = [self](const AwakeOptions& options) {
        if (self) {
            self->m_settings->set(&Settings::awakeOptions, options);
        }
    };
    const Settings snapshot = m_settings->snapshot();
    notch().connect(*m_model, m_alerts->presence(), std::move(callbacks), snapshot.pomodoroStreak,
                    snapshot.pomodoroLastDay);

    m_alerts->setOnNotchNotification(
        [self](const MeetingEvent& event, const QList<DetectedLink>& links) {
            if (self) {
                self->presentNotchNotification(event, links);
            }
        });
    m_alerts->setReadiness(
        [self] { return self ? self->readiness() : OverlayReadiness::unknown(); });
    systemStatusItem().setOnOpenDashboard([self] {
        if (self) {
            self->notch().openSystemMonitorDashboard();
        }
    });
}

void AppCoordinator::presentNotchNotification(const MeetingEvent& event,
                                              const QList<DetectedLink>& links) {
    NotchNotification notification;
    notification.id = event.id;
    notification.title = event.title;
    notification.detail =
        QLocale().toString(event.start.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
    if (!links.isEmpty()) {
        notification.actions.append({rawText(AlertAction::join), title(AlertAction::join), true});
    }
    notification.actions.append(
        {rawText(AlertAction::snooze5), title(AlertAction::snooze5), false});
    notification.actions.append(
        {rawText(AlertAction::dismiss), title(AlertAction::dismiss), false});
    notification.createdAt = m_now();
    notch().present(notification);
}

OverlayReadiness AppCoordinator::readiness() const {
    // An unknown mute state counts as live.
    return {notch().isMicrophoneMuted() != std::optional<bool>(true), notch().isOutputAudible(),
            m_alerts->presence().isCameraInUse()};
}

bool AppCoordinator::needsOnboarding() const {
    return !m_settings->snapshot().hasCompletedOnboarding;
}

void AppCoordinator::setOnUsageSettingChanged(std::function<void(bool)> callback) {
    m_onUsageSettingChanged = std::move(callback);
}

void AppCoordinator::setUpdater(SoftwareUpdating* updater) {
    if (m_updater == updater) {
        return;
    }
    m_updater = updater;
    emit updaterChanged();
}

void AppCoordinator::start(std::function<void()> onQuit) {
    if (m_started) {
        return;
    }
    m_started = true;
    installStatusItem(std::move(onQuit));
    watchSettings();
    watchFocusFilter();
    watchAccessibilityTrust();

    QPointer<AppCoordinator> self(this);
    shortcuts().start([self](ShortcutAction action) {
        if (self) {
            self->perform(action);
        }
    });
    automation().start();
    awakeTriggers().start();
    startCalendarServices();
}

void AppCoordinator::startCalendarServices() {
    // Nothing reads the calendar before a first run's permission question is answered.
    QPointer<AppCoordinator> self(this);
    auto startServices = [self] {
        // A stop that came first wins: nothing starts after termination began.
        if (!self || self->m_stopped) {
            return;
        }
        self->m_model->start();
        self->m_alerts->start();
        self->notch().start();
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
        self->requestCalendarAccess([startServices](bool) { startServices(); });
    });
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
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    QObject::disconnect(m_settingsWatch);
    QObject::disconnect(m_focusWatch);
    QObject::disconnect(m_trustWatch);
    automation().stop();
    awakeTriggers().stop();
    shortcuts().stop();
    notch().stop();
    m_alerts->stop();
    m_model->stop();
    if (m_statusItem) {
        m_statusItem->remove();
        m_statusItem.reset();
    }
    systemStatusItem().remove();
}

} // namespace orvel
