#include "OrvelUI/AppCoordinator.h"

#include "AwakeKit/AwakeController.h"
#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/DemoCalendar.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingControl/SystemMeetingEffects.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "NotificationsKit/AlertActions.h"
#include "NotificationsKit/NotificationSink.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/Actions/AwakeActions.h"
#include "OrvelUI/Actions/ForceDeleteActions.h"
#include "OrvelUI/Actions/MeetingActions.h"
#include "OrvelUI/Actions/MenuBarActions.h"
#include "OrvelUI/Actions/NotchActions.h"
#include "OrvelUI/Actions/PanelActions.h"
#include "OrvelUI/Actions/SettingsActions.h"
#include "OrvelUI/Actions/TakeoverActions.h"
#include "OrvelUI/Actions/VisibleTextActions.h"
#include "OrvelUI/Actions/WindowPlacementActions.h"
#include "OrvelUI/AlertCoordinatorOverlay.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/Notch/DebugSampleMeeting.h"
#include "OrvelUI/SettingsFanOut.h"
#include "OrvelUI/StatusItemController.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/WindowActions.h"
#include "Platform/AudioDevices/AudioDevices.h"
#include "Platform/CaptureDevices/CameraSettings.h"
#include "Platform/PowerSources/PowerSources.h"
#include "Platform/SessionEvents/LinuxSessionEventCenter.h"
#include "Platform/Workspace/RunningApplications.h"
#include "Platform/Workspace/XdgWorkspace.h"
#include "Presence/PresenceMonitor.h"
#include "SystemMetrics/SystemMetricsStore.h"

#include <QLocale>

#include <cmath>

namespace orvel {

namespace {

Scheduler& schedulerOf(const AppCoordinator::Environment& environment) {
    return environment.scheduler != nullptr ? *environment.scheduler : QtScheduler::shared();
}

constexpr const char* debugClockVariable = "ORVEL_DEBUG_CLOCK_OFFSET";

std::optional<QByteArray> processVariable(const char* name) {
    return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                           : std::nullopt;
}

// The seconds a debug clock offset shifts by; none for a value that is not a finite number.
std::optional<double> clockOffset(const QByteArray& value) {
    bool isNumber = false;
    const double offset = value.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(offset)) {
        return std::nullopt;
    }
    return offset;
}

AppCoordinator::Clock clockOf(const AppCoordinator::Environment& environment) {
    if (environment.now) {
        return environment.now;
    }
    const std::optional<QByteArray> variable =
        environment.environmentVariable ? environment.environmentVariable(debugClockVariable)
                                        : processVariable(debugClockVariable);
    if (variable) {
        // A shifted clock changes every alert's timing: say so where a bug report would show it.
        if (const std::optional<double> offset = clockOffset(*variable)) {
            qCWarning(lcApp).noquote() << QStringLiteral("saat kaydırıldı: %1 sn").arg(*offset);
        } else {
            qCWarning(lcApp).noquote() << QStringLiteral("saat kaydırması yok sayıldı: %1")
                                              .arg(QString::fromUtf8(*variable));
        }
    }
    return AppCoordinator::defaultClock(variable);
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

// One subsystem from its factory: the default `Fallback` when there is no factory, and also
// when the factory cannot build the subsystem, which is then left out with one log line.
template <typename Fallback, typename Subsystem>
std::unique_ptr<Subsystem> build(const SubsystemFactory<Subsystem>& factory,
                                 SubsystemContext& context, const char* name) {
    if (factory) {
        if (std::unique_ptr<Subsystem> built = factory(context)) {
            return built;
        }
        qCWarning(lcApp).noquote() << QStringLiteral("%1 başlatılamadı: onsuz devam ediliyor")
                                          .arg(QString::fromUtf8(name));
    }
    return std::make_unique<Fallback>();
}

} // namespace

AppCoordinator::Clock
AppCoordinator::defaultClock(const std::optional<QByteArray>& debugClockOffset) {
    const double offset = debugClockOffset ? clockOffset(*debugClockOffset).value_or(0) : 0;
    if (offset == 0) {
        return [] { return DemoCalendar::currentDate(); };
    }
    return [offset] { return DemoCalendar::currentDate() + offset; };
}

AppCoordinator::Clock AppCoordinator::defaultClock() {
    return defaultClock(processVariable(debugClockVariable));
}

std::shared_ptr<CalendarProvider>
AppCoordinator::defaultProvider(const std::optional<QByteArray>& debugCalendar,
                                Scheduler* scheduler, Clock now) {
    Scheduler& target = scheduler != nullptr ? *scheduler : QtScheduler::shared();
    if (!now) {
        now = [] { return DemoCalendar::currentDate(); };
    }
    if (debugCalendar == QByteArrayLiteral("demo")) {
        return DemoCalendar::provider(now, 5, true, target);
    }
    if (debugCalendar == QByteArrayLiteral("demo-hint")) {
        return DemoCalendar::provider(now, 4.6, false, target);
    }
    if (debugCalendar == QByteArrayLiteral("demo-calm")) {
        return DemoCalendar::provider(now, 200, true, target);
    }
    return std::make_shared<EventKitCalendarProvider>(target);
}

std::shared_ptr<CalendarProvider> AppCoordinator::defaultProvider() {
    const std::optional<QByteArray> debugCalendar = processVariable("ORVEL_DEBUG_CALENDAR");
    // Only the demo day needs the clock (and says so in the log when it is shifted).
    return defaultProvider(debugCalendar, nullptr, debugCalendar ? defaultClock() : Clock{});
}

AppCoordinator::AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                               UserDefaults& defaults, QObject* parent)
    : AppCoordinator(std::move(provider), sink, defaults, Environment{}, parent) {
    assertInterfaceThread();
}

AppCoordinator::AppCoordinator(std::shared_ptr<CalendarProvider> provider, NotificationSink& sink,
                               UserDefaults& defaults, Environment environment, QObject* parent)
    : QObject(parent)
    , m_scheduler(schedulerOf(environment))
    , m_now(clockOf(environment))
    , m_standardDefaults(environment.standardDefaults != nullptr ? *environment.standardDefaults
                                                                 : defaults)
    , m_makeStatusItem(std::move(environment.makeStatusItem))
    , m_awaitInterfaceFonts(std::move(environment.awaitInterfaceFonts)) {
    assertInterfaceThread();
    createServices(std::move(provider), sink, defaults, environment);
    createSubsystems(environment.subsystems, std::move(environment.meetingEffects),
                     std::move(environment.meetingExecutor));
    createSettingsFanOut(environment);
    createActionDispatcher(environment);
    wireCallbacks();
    applyInterfaceLanguage();
    applyInitialSettings();
}

AppCoordinator::~AppCoordinator() = default;

// MARK: construction

void AppCoordinator::createServices(std::shared_ptr<CalendarProvider> provider,
                                    NotificationSink& sink, UserDefaults& defaults,
                                    Environment& environment) {
    // The settings, the calendar store, the launcher, the meeting model, the alert coordinator
    // (which owns the one presence monitor).
    m_sink = &sink;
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
    // The takeover's camera row opens the desktop's camera page, as the notch's pill does, only
    // where there is one.
    if (!environment.alerts.openCameraSettings) {
        if (std::shared_ptr<CameraSettings> camera = CameraSettings::system(); camera->canOpen()) {
            environment.alerts.openCameraSettings = [camera] { camera->open(); };
        }
    }
    m_alerts =
        std::make_unique<AlertCoordinator>(*m_model, sink, m_now, std::move(environment.alerts));
}

void AppCoordinator::createSubsystems(const SubsystemFactories& factories,
                                      std::shared_ptr<MeetingEffects> meetingEffects,
                                      BackgroundExecutor meetingExecutor) {
    // The one keep-awake session of the application, shared by every subsystem that starts or
    // shows one.
    m_keepAwakeController = std::make_shared<AwakeController>(
        m_scheduler, m_now, powerAssertionFactory(&PowerAssertionCenter::shared),
        RunningApplications::shared());
    // The one meeting controller: the notch's live band and meeting tab and the takeover's
    // readiness rows draw its state, whether or not there is a notch. It follows the model's
    // next meeting before any subsystem does, so its state is current when they look.
    if (!meetingEffects) {
        meetingEffects = std::make_shared<SystemMeetingEffects>(SystemMeetingEffects::Desktop{
            AudioDevices::system(), Accessibility::shared(), RunningApplications::shared(),
            WindowActions::shared(), XdgWorkspace::shared()});
    }
    m_meetingController = std::make_shared<MeetingController>(
        std::move(meetingEffects), m_scheduler, std::move(meetingExecutor));
    m_meetingControls =
        std::make_unique<MeetingControllerControls>(m_meetingController, *m_model, *m_settings);
    // The one metrics store: the notch's system monitor and the metrics tray item read the same
    // samples. It samples only while one of them holds a demand. Built only when one of them
    // will be (its battery source starts following the machine's power sources at once).
    if (factories.notch || factories.systemStatusItem) {
        m_metrics =
            std::make_shared<SystemMetricsStore>(standardSources(PowerSources::system()),
                                                 m_scheduler, LinuxSessionEventCenter::shared());
    }
    SubsystemContext context{*m_settings,          *m_calendarStore,      *m_model,
                             m_alerts->presence(), m_scheduler,           m_now,
                             m_standardDefaults,   m_keepAwakeController, m_metrics,
                             m_meetingController};
    // Force delete and the shortcuts first; the keep-awake triggers after the notch, whose
    // keep-awake module they share the controller with.
    m_forceDelete = build<NoForceDelete>(factories.forceDelete, context, "zorla silme");
    m_shortcuts = build<NoShortcuts>(factories.shortcuts, context, "genel kısayollar");
    m_notch = std::move(*build<NotchModules>(factories.notch, context, "notch"));
    m_notch.fillAbsent();
    m_automation = build<NoAutomation>(factories.automation, context, "otomasyon");
    m_awakeTriggers = build<NoKeepAwake>(factories.keepAwake, context, "uyanık tutma");
    m_systemStatusItem =
        build<NoSystemStatusItem>(factories.systemStatusItem, context, "sistem durumu öğesi");
    m_settingsWindow =
        build<NoSettingsWindow>(factories.settingsWindow, context, "ayarlar penceresi");
}

void AppCoordinator::createSettingsFanOut(Environment& environment) {
    SettingsFanOut::Consumers consumers{
        *m_calendarStore,    *m_model,     *m_alerts,     m_notch,
        *m_systemStatusItem, *m_shortcuts, *m_automation, *m_awakeTriggers};
    SettingsFanOut::Environment fanOutEnvironment{std::move(environment.isAccessibilityTrusted),
                                                  std::move(environment.observeActivation),
                                                  std::move(environment.setActivationPolicy)};
    m_fanOut = std::make_unique<SettingsFanOut>(*m_settings, m_standardDefaults, m_scheduler,
                                                consumers, std::move(fanOutEnvironment));
    connect(m_fanOut.get(), &SettingsFanOut::activeFocusMaskChanged, this,
            &AppCoordinator::activeFocusMaskChanged);
    if (environment.defersModuleSettings) {
        m_fanOut->deferModuleSettings();
    }
}

void AppCoordinator::createActionDispatcher(Environment& environment) {
    QPointer<AppCoordinator> self(this);
    m_actions = std::make_unique<ActionDispatcher>(
        m_scheduler,
        ActionDispatcher::Environment{m_now, std::move(environment.environmentVariable),
                                      std::move(environment.writeDebugLine), [self] {
                                          if (self) {
                                              self->m_fanOut->applyDeferredModuleSettings();
                                          }
                                      }});
    // Each subsystem's actions, in the order they are listed.
    ActionContext& context = m_actions->context();
    m_actions->addSource(meetingActions(context, *m_model, *m_meetingControls));
    m_actions->addSource(panelActions(context));
    m_actions->addSource(takeoverActions(context, *m_alerts, *m_model, [self] {
        return self ? self->sampleReadiness() : OverlayReadiness::unknown();
    }));
    m_actions->addSource(notchActions(*m_settings, m_notch));
    m_actions->addSource(awakeActions(m_notch, m_keepAwakeController));
    m_actions->addSource(windowPlacementActions(m_notch));
    m_actions->addSource(menuBarActions(context, m_notch));
    m_actions->addSource(forceDeleteActions(*m_forceDelete));
    m_actions->addSource(settingsActions([self] {
        if (self) {
            self->openSettings();
        }
    }));
    m_actions->addSource(visibleTextActions(context));
}

void AppCoordinator::wireCallbacks() {
    QPointer<AlertCoordinator> alerts(m_alerts.get());
    QPointer<AppCoordinator> self(this);

    connect(m_model.get(), &MeetingModel::launchFailed, this, &AppCoordinator::reportLaunchFailure);
    m_model->setOnEventsChanged([alerts] {
        if (alerts) {
            alerts->rescheduleSoon();
        }
    });
    connectNotch();
    m_alerts->setOnNotchNotification(
        [self](const MeetingEvent& event, const QList<DetectedLink>& links) {
            if (self) {
                self->presentNotchNotification(event, links);
            }
        });
    m_alerts->setReadiness(
        [self] { return self ? self->readiness() : OverlayReadiness::unknown(); });
    // The takeover opens with the last reading of the devices and follows the fresh one.
    m_meetingControls->setOnReadinessChanged([alerts](const OverlayReadiness& readiness) {
        if (alerts) {
            alerts->updateReadiness(readiness);
        }
    });
    // The takeover's demand on the meeting controller lasts as long as a takeover shows.
    connect(m_alerts.get(), &AlertCoordinator::visibleEventIDChanged, this, [this] {
        if (!m_alerts->visibleEventID()) {
            m_meetingControls->takeoverClosed();
        }
    });
    m_systemStatusItem->setOnOpenDashboard([self] {
        if (self && self->m_notch.hooks.openSystemMonitorDashboard) {
            self->m_notch.hooks.openSystemMonitorDashboard();
        }
    });
}

void AppCoordinator::reportLaunchFailure(const QString& message) {
    qCWarning(lcApp).noquote() << QStringLiteral("toplantıya katılınamadı: %1").arg(message);
    // One identifier outside the planned alerts' prefix: the reconciler leaves it alone, and a
    // second failure replaces the first instead of stacking up.
    m_sink->schedule(QStringLiteral("orvel.launch-failure"),
                     localized("OrvelUI", QStringLiteral("Toplantıya katılınamadı")), message, 0,
                     QString(), QString(), [](std::expected<void, UserNotificationError> result) {
                         if (!result) {
                             qCWarning(lcApp).noquote()
                                 << QStringLiteral("katılma hatası bildirilemedi: %1")
                                        .arg(result.error().message);
                         }
                     });
}

void AppCoordinator::postNotice(const DesktopNotice& notice, std::function<void()> onAnswered) {
    // A notice posted again replaces the first, and so does its answer.
    m_noticeAnswers.insert(notice.identifier, std::move(onAnswered));
    QPointer<AppCoordinator> self(this);
    m_sink->schedule(
        notice.identifier, notice.title, notice.body, 0, QString(), QString(),
        [self, identifier = notice.identifier](std::expected<void, UserNotificationError> result) {
            if (result) {
                return;
            }
            qCWarning(lcApp).noquote() << QStringLiteral("bildirim gösterilemedi: %1 — %2")
                                              .arg(identifier, result.error().message);
            if (self) {
                self->m_noticeAnswers.remove(identifier);
            }
        });
}

void AppCoordinator::withdrawNotice(const QString& identifier) {
    m_noticeAnswers.remove(identifier);
    // Still waiting for its moment, or already on screen.
    m_sink->cancel({identifier}, [] {});
    m_sink->withdraw({identifier}, [] {});
}

void AppCoordinator::handleNotificationAnswer(
    const NotificationDelegate::Interaction& interaction) {
    assertInterfaceThread();
    if (const std::function<void()> answer = m_noticeAnswers.take(interaction.alertIdentifier)) {
        answer();
        return;
    }
    m_alerts->handleNotificationAction(interaction);
}

void AppCoordinator::noticeShown(const DeliveredNotification& notification) {
    assertInterfaceThread();
    const NotificationContent& content = notification.request.content;
    m_notch.host->noticePosted(NotchNotification{
        notification.request.identifier,
        content.title,
        content.body.isEmpty() ? std::nullopt : std::optional<QString>(content.body),
        {},
        notification.date});
}

void AppCoordinator::connectNotch() {
    QPointer<AlertCoordinator> alerts(m_alerts.get());
    QPointer<AppCoordinator> self(this);
    NotchHost::Callbacks callbacks;
    callbacks.onStreakChanged = [self](std::int64_t streak, Date day) {
        if (self) {
            self->m_settings->set(&Settings::pomodoroStreak, streak);
            self->m_settings->set(&Settings::pomodoroLastDay, std::optional<Date>(day));
        }
    };
    callbacks.onOpenForceDelete = [self] {
        if (self) {
            self->m_forceDelete->present({});
        }
    };
    callbacks.onNotificationAction = [alerts](const QString& id, const QString& action) {
        if (alerts) {
            const QString prefix =
                QString::fromLatin1(PlannedAlert::identifierPrefix.data(),
                                    qsizetype(PlannedAlert::identifierPrefix.size()));
            alerts->handleNotificationAction({prefix + QStringLiteral("notch.") + id, action});
        }
    };
    callbacks.onSendToForceDelete = [self](const QList<QUrl>& urls) {
        if (self) {
            self->m_forceDelete->present(urls);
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
    callbacks.postNotice = [self](const DesktopNotice& notice, std::function<void()> onAnswered) {
        if (self) {
            self->postNotice(notice, std::move(onAnswered));
        }
    };
    callbacks.withdrawNotice = [self](const QString& identifier) {
        if (self) {
            self->withdrawNotice(identifier);
        }
    };
    const Settings snapshot = m_settings->snapshot();
    m_notch.host->connect(*m_model, m_alerts->presence(), std::move(callbacks),
                          snapshot.pomodoroStreak, snapshot.pomodoroLastDay);
}

void AppCoordinator::applyInterfaceLanguage() {
    // The language takes effect at the next launch.
    apply(m_settings->snapshot().interfaceLanguage, m_standardDefaults);
}

void AppCoordinator::applyInitialSettings() {
    // Every setting once; changes are watched only from start() on.
    m_fanOut->apply();
}

// MARK: start and stop

void AppCoordinator::start(std::function<void()> onQuit) {
    assertInterfaceThread();
    if (m_started) {
        return;
    }
    m_started = true;
    installStatusItem(std::move(onQuit));
    m_actions->runStartVariables();
    // The calendar's first read runs off this thread while the rest starts.
    startCalendarServices();
    startWatchLoops();
    startSubsystems();
}

void AppCoordinator::installStatusItem(std::function<void()> onQuit) {
    removeStatusItems();
    // Read here only: a change takes effect at the next launch.
    if (!m_settings->snapshot().showsStatusItem) {
        return;
    }
    QPointer<AppCoordinator> self(this);
    StatusItemController::Environment environment;
    environment.makeStatusItem = m_makeStatusItem;
    environment.scheduler = &m_scheduler;
    environment.now = m_now;
    m_statusItem = std::make_unique<StatusItemController>(
        *m_model,
        [self](bool visible) {
            if (self) {
                self->m_notch.host->setSuppressed(visible);
            }
        },
        std::move(onQuit), std::move(environment));
    m_statusItem->setOnForceDelete([self] {
        if (self) {
            self->m_forceDelete->present({});
        }
    });
    m_statusItem->install();
    m_actions->setStatusItem(m_statusItem.get());
}

void AppCoordinator::startWatchLoops() {
    m_fanOut->startWatching();
}

void AppCoordinator::startSubsystems() {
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
        self->requestCalendarAccess([startServices](bool) { startServices(); });
    });
}

void AppCoordinator::startNotch() {
    if (m_notchStarting || m_stopped) {
        return;
    }
    m_notchStarting = true;
    m_notchBound.cancel();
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
    stopSubsystems();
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

void AppCoordinator::removeStatusItems() {
    m_actions->setStatusItem(nullptr);
    if (m_statusItem) {
        m_statusItem->remove();
        m_statusItem.reset();
    }
}

// MARK: between the services

void AppCoordinator::presentNotchNotification(const MeetingEvent& event,
                                              const QList<DetectedLink>& links) {
    NotchNotification notification;
    notification.id = event.id;
    notification.title = event.title;
    notification.detail =
        QLocale().toString(event.start.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
    // "Katıl" only where joining can open the meeting: with several links the user must choose,
    // which a button in the notch cannot offer.
    if (links.size() == 1) {
        notification.actions.append({rawText(AlertAction::join), title(AlertAction::join), true});
    }
    notification.actions.append(
        {rawText(AlertAction::snooze5), title(AlertAction::snooze5), false});
    notification.actions.append(
        {rawText(AlertAction::dismiss), title(AlertAction::dismiss), false});
    notification.createdAt = m_now();
    m_notch.host->present(notification);
}

OverlayReadiness AppCoordinator::readiness() const {
    return m_meetingControls->readiness(m_alerts->presence().isCameraInUse());
}

OverlayReadiness AppCoordinator::sampleReadiness() const {
    const OverlayReadiness shown = readiness();
    // The sample takeover's end is not heard of here: it keeps the fresh reading it asked for
    // (which reaches it as a real takeover's would) and no demand beyond it.
    if (!m_alerts->visibleEventID()) {
        m_meetingControls->takeoverClosed();
    }
    return shown;
}

// MARK: members and actions

bool AppCoordinator::needsOnboarding() const {
    return !m_settings->snapshot().hasCompletedOnboarding;
}

const FocusFilterState& AppCoordinator::activeFocusMask() const {
    return m_fanOut->activeFocusMask();
}

void AppCoordinator::setOnUsageSettingChanged(std::function<void(bool)> callback) {
    assertInterfaceThread();
    m_fanOut->setOnUsageSettingChanged(std::move(callback));
}

void AppCoordinator::setUpdater(SoftwareUpdating* updater) {
    assertInterfaceThread();
    if (m_updater == updater) {
        return;
    }
    m_updater = updater;
    emit updaterChanged();
}

void AppCoordinator::perform(ShortcutAction action) {
    assertInterfaceThread();
    m_actions->perform(action);
}

void AppCoordinator::createQuickMeeting(
    const QString& title, int minutes,
    std::function<void(std::expected<QString, CalendarWriteError>)> completion) {
    assertInterfaceThread();
    const std::shared_ptr<CalendarWriting> writer = m_calendarStore->writingProvider();
    if (!writer) {
        completion(std::unexpected(CalendarWriteError::provider(
            localized("OrvelUI", QStringLiteral("Bu takvim kaynağı yazmayı desteklemiyor.")))));
        return;
    }
    const Date start = m_now();
    const Date end = start + double(minutes) * 60;
    QPointer<AppCoordinator> self(this);
    writer->createEvent(title, start, end, std::nullopt, std::nullopt, std::nullopt,
                        [self, completion](std::expected<QString, CalendarWriteError> created) {
                            if (!created || !self) {
                                completion(std::move(created));
                                return;
                            }
                            self->m_calendarStore->refresh([self, completion, id = *created] {
                                if (self) {
                                    self->m_model->recompute();
                                }
                                completion(id);
                            });
                        });
}

MeetingEvent AppCoordinator::debugSampleEvent(Date now) {
    return debugSampleMeeting(now);
}

} // namespace orvel
