// Building the application: the debug clock and calendar source, the services and the
// subsystems in their fixed order, and the coordinator's own members. The settings fan-out, the
// named actions, the wiring between the services, the desktop's notices, start and stop and the
// windows each have a file of their own beside this one.

#include "OrvelUI/AppCoordinator.h"

#include "AwakeKit/AwakeController.h"
#include "CalendarKit/CalendarStore.h"
#include "CalendarKit/DemoCalendar.h"
#include "CalendarKit/EventKitCalendarProvider.h"
#include "MeetingControl/MeetingController.h"
#include "MeetingControl/SystemMeetingEffects.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/MeetingControllerControls.h"
#include "OrvelUI/MenuPanelPopup.h"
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

// MARK: members

bool AppCoordinator::needsOnboarding() const {
    return !m_settings->snapshot().hasCompletedOnboarding;
}

void AppCoordinator::setUpdater(SoftwareUpdating* updater) {
    assertInterfaceThread();
    if (m_updater == updater) {
        return;
    }
    m_updater = updater;
    emit updaterChanged();
}

} // namespace orvel
