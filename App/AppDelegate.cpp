#include "App/AppDelegate.h"

#include "AXKit/AccessibilityTrust.h"
#include "App/AppSoftwareUpdater.h"
#include "App/DesktopAutomation.h"
#include "App/Intents/FocusFilterService.h"
#include "App/SingleInstance.h"
#include "App/SystemForceDelete.h"
#include "App/SystemTriggerReaders.h"
#include "App/UsageAnalyticsClient.h"
#include "App/UsageReporters.h"
#include "AwakeKit/AwakeController.h"
#include "AwakeKit/AwakeTriggerCoordinator.h"
#include "AwakeKit/SystemTriggerProbe.h"
#include "ForceDeleteUI/ForceDeleteWindow.h"
#include "NotificationsKit/NotificationDelegate.h"
#include "NotificationsKit/UserNotificationSink.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/InterfaceLanguage.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/ActionDispatcher.h"
#include "OrvelUI/AutomationCoordinator.h"
#include "OrvelUI/MenuPanelPopup.h"
#include "OrvelUI/MenuPanelView.h"
#include "OrvelUI/Notch/NotchModuleList.h"
#include "OrvelUI/Notch/SystemMonitorModules.h"
#include "OrvelUI/ShortcutCoordinator.h"
#include "OrvelUI/StatusItemController.h"
#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/X11WindowActions.h"
#include "Platform/DesktopSession/DesktopSession.h"
#include "Platform/EventStore/ICalendarEventStore.h"
#include "Platform/HotKeys/GnomeCustomShortcuts.h"
#include "Platform/HotKeys/HotKeyRoute.h"
#include "Platform/HotKeys/KGlobalAccelHotKeyCenter.h"
#include "Platform/HotKeys/PortalHotKeyCenter.h"
#include "Platform/HotKeys/X11HotKeyCenter.h"
#include "Platform/PowerAssertions/PowerAssertionCenter.h"
#include "Platform/UserNotifications/FreedesktopUserNotificationCenter.h"
#include "Platform/Wayland/WaylandIdleTime.h"
#include "Presence/PresenceMonitor.h"
#include "SettingsUI/AppRelaunch.h"
#include "SettingsUI/SettingsWindowPresenter.h"
#include "SettingsUI/TriggerSystemLists.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>

namespace orvel {

namespace {
AppCoordinator* theCoordinator = nullptr;

// The session's notification service, created on first use on the interface thread. Lives as
// long as the process: the application, its sink and its delegate all keep it.
UserNotificationCenter& sessionNotificationCenter() {
    static auto* center = new FreedesktopUserNotificationCenter(
        QDBusConnection::sessionBus(), QtScheduler::shared(),
        [] { return Date::fromQDateTime(QDateTime::currentDateTimeUtc()); },
        FreedesktopUserNotificationCenter::defaultRecordPath());
    return *center;
}

// Hot keys where nothing can hold one: every registration is refused, so that the shortcuts
// tab says so instead of showing the combinations as set.
class UnavailableHotKeyCenter final : public HotKeyCenter {
public:
    void setHandler(Handler handler) override { m_handler = std::move(handler); }
    [[nodiscard]] bool hasHandler() const override { return static_cast<bool>(m_handler); }
    std::expected<HotKeyReference, HotKeyFailure> registerHotKey(std::uint32_t, std::uint32_t,
                                                                 HotKeyID) override {
        return std::unexpected(
            HotKeyFailure{HotKeyFailure::Reason::refused, hotkeystatus::noDisplay});
    }
    void unregisterHotKey(HotKeyReference) override {}

private:
    Handler m_handler;
};

// The command line that runs one of the application's named actions in the running copy, for a
// desktop's own shortcut: GNOME runs it without a shell.
QString actionCommand(ShortcutAction action) {
    return QStringLiteral("gdbus call --session --dest %1 --object-path %2 --method "
                          "%3.ActivateAction %4 \"[]\" \"{}\"")
        .arg(QLatin1StringView(SingleInstance::serviceName),
             QLatin1StringView(SingleInstance::objectPath),
             QLatin1StringView(SingleInstance::interfaceName), rawText(action));
}

// The action a hot key stands for, by its id: its raw value and its name.
std::pair<QString, QString> hotKeyAction(HotKeyID id) {
    const auto& actions = allCases<ShortcutAction>();
    if (id.id >= actions.size()) {
        return {};
    }
    return {rawText(actions[id.id]), displayName(actions[id.id])};
}

// The global shortcuts of this session: KDE's shortcut service on Plasma in a Wayland session,
// else key grabs on the X server (in a Wayland session XWayland's, which see the keys only while
// one of its windows is in front; on GNOME the tab offers GNOME's own shortcuts beside them).
// Elsewhere in a Wayland session the desktop portal is asked, without waiting, whether it has
// global shortcuts: where it has, they are tried beside the grabs and take over once the portal
// has bound one. Offered is not working: on GNOME a KDE backend installed beside GNOME's serves
// the interface but binds nothing without KDE's shortcut service.
std::unique_ptr<ShortcutSeam> sessionShortcuts() {
    const DesktopSession& session = DesktopSession::current();
    HotKeyRoute route = hotKeyRoute(session, false);
    std::unique_ptr<HotKeyCenter> center;
    if (route == HotKeyRoute::kdeShortcutService) {
        center = std::make_unique<KGlobalAccelHotKeyCenter>(
            QDBusConnection::sessionBus(), QStringLiteral("orvel"), QStringLiteral("Orvel"),
            [](HotKeyID id) -> KGlobalAccelHotKeyCenter::ActionNames {
                const auto [unique, name] = hotKeyAction(id);
                return {unique, name};
            });
    } else if (route != HotKeyRoute::none) {
        center = X11HotKeyCenter::onApplicationConnection();
    }
    if (!center) {
        if (!session.isWayland()) {
            // Not on an X server at all (a test's offscreen run): no shortcuts.
            return nullptr;
        }
        route = HotKeyRoute::none;
        center = std::make_unique<UnavailableHotKeyCenter>();
    }
    auto coordinator = std::make_unique<ShortcutCoordinator>(std::move(center), route);
    if (route == HotKeyRoute::x11WindowsInFront &&
        session.desktop == DesktopSession::Desktop::gnome) {
        coordinator->offerGnomeShortcuts(std::make_unique<GnomeCustomShortcuts>(), actionCommand);
    }
    if (session.isWayland() && route != HotKeyRoute::kdeShortcutService) {
        QPointer<ShortcutCoordinator> weak(coordinator.get());
        PortalHotKeyCenter::askOffered(
            QDBusConnection::sessionBus(), coordinator.get(), [weak, session](bool offered) {
                if (!weak || !offered) {
                    return;
                }
                qCInfo(lcShortcuts, "kısayollar masaüstü portalında deneniyor");
                weak->tryCenter(
                    std::make_unique<PortalHotKeyCenter>(
                        QDBusConnection::sessionBus(),
                        [](HotKeyID id) -> PortalHotKeyCenter::ActionNames {
                            const auto [unique, name] = hotKeyAction(id);
                            return {unique, name};
                        }),
                    hotKeyRoute(session, true), [session](bool taken) {
                        if (!taken) {
                            qCInfo(lcShortcuts, "masaüstü portalı kısayol bağlamadı; kısayollar "
                                                "olduğu gibi kalıyor");
                            return;
                        }
                        // The session's lines say the route now in use.
                        SessionServices::found().portalShortcuts = true;
                        const SessionTool tool =
                            sessionTools(session, SessionServices::found()).value(hotKeysTool);
                        qCInfo(lcLifecycle).noquote()
                            << QStringLiteral("oturum: %1 — %2").arg(tool.name, tool.reach);
                    });
            });
    }
    return coordinator;
}

// The keep-awake triggers as the coordinator's seam: the trigger coordinator over the shared
// controller (kept alive here) and a reader with the system's probe.
class KeepAwakeTriggers final : public KeepAwakeSeam {
public:
    KeepAwakeTriggers(std::shared_ptr<AwakeController> controller, Scheduler& scheduler,
                      std::function<Date()> now)
        : m_controller(std::move(controller))
        , m_triggers(*m_controller,
                     std::make_unique<TriggerEnvironmentReader>(
                         scheduler, SystemTriggerProbe::probe(makeSystemTriggerProbe())),
                     std::move(now)) {}

    void setTriggers(const QList<AwakeTrigger>& triggers) override {
        watchIdleThresholds(triggers);
        m_triggers.setTriggers(triggers);
    }
    void start() override { m_triggers.start(); }
    void stop() override { m_triggers.stop(); }

private:
    std::shared_ptr<AwakeController> m_controller;
    AwakeTriggerCoordinator m_triggers;
};
} // namespace

AppDelegate::AppDelegate(UserDefaults& defaults, QObject* parent)
    : AppDelegate(defaults, Environment{}, parent) {
    assertInterfaceThread();
}

AppDelegate::AppDelegate(UserDefaults& defaults, Environment environment, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_environment(std::move(environment)) {
    assertInterfaceThread();
}

AppDelegate::~AppDelegate() {
    assertInterfaceThread();
    if (m_usageAllowed) {
        m_usageAllowed->store(false);
    }
    if (theCoordinator == m_coordinator.get()) {
        theCoordinator = nullptr;
    }
    if (m_notificationDelegate) {
        notificationCenter().setDelegate(nullptr);
    }
}

AppCoordinator* AppDelegate::coordinator() {
    return theCoordinator;
}

std::optional<QByteArray> AppDelegate::environmentVariable(const char* name) const {
    if (m_environment.environmentVariable) {
        return m_environment.environmentVariable(name);
    }
    if (!qEnvironmentVariableIsSet(name)) {
        return std::nullopt;
    }
    return qgetenv(name);
}

ApplicationActions* AppDelegate::actions() const {
    return m_launched && m_coordinator ? &m_coordinator->actions() : nullptr;
}

UserNotificationCenter& AppDelegate::notificationCenter() const {
    if (m_environment.notificationCenter != nullptr) {
        return *m_environment.notificationCenter;
    }
    return m_shiftedCenter ? *m_shiftedCenter : sessionNotificationCenter();
}

void AppDelegate::applicationDidFinishLaunching(std::function<void()> launched) {
    assertInterfaceThread();
    Scheduler& scheduler = m_environment.coordinator.scheduler != nullptr
                               ? *m_environment.coordinator.scheduler
                               : QtScheduler::shared();
    prepareCalendarsFolder();
    applyInterfaceStyle();
    logInterfaceLanguage();
    logSessionTools();
    createCoordinator();
    // The rest in a turn of its own, so that the event loop is not held for the whole start, and
    // once the font database is built: the status item's first countdown is the first text laid
    // out, which would otherwise wait on the database's lock while a worker builds it.
    QPointer<AppDelegate> self(this);
    auto secondTurn = [self, &scheduler, launched = std::move(launched)] {
        if (!self || self->m_terminated) {
            return;
        }
        scheduler.post([self, launched] {
            if (self && !self->m_terminated) {
                self->finishLaunching(launched);
            }
        });
    };
    if (m_environment.awaitFontDatabase) {
        m_environment.awaitFontDatabase(std::move(secondTurn));
    } else {
        secondTurn();
    }
}

void AppDelegate::finishLaunching(const std::function<void()>& launched) {
    installUsageReporting();
    installSoftwareUpdates();
    offerFocusFilter();
    publishCoordinator();
    routeNotificationAnswers();
    sendLaunchEvents();
    startCoordinator();
    askForNotificationsOrOnboard();
    m_launched = true;
    if (launched) {
        launched();
    }
    if (m_activationPending) {
        m_activationPending = false;
        activate();
    }
}

void AppDelegate::prepareCalendarsFolder() {
    // The folder the user is told to put calendars in exists from the first start on, whatever
    // the calendar source of this run (the demo day included).
    const QString folder = m_environment.calendarsFolder.isEmpty()
                               ? ICalendarEventStore::defaultFolder()
                               : m_environment.calendarsFolder;
    if (QFileInfo::exists(folder)) {
        return;
    }
    if (!QDir().mkpath(folder)) {
        qCWarning(lcLifecycle).noquote()
            << QStringLiteral("takvim klasörü oluşturulamadı: %1").arg(folder);
        return;
    }
    // The calendars are the user's private data.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qCInfo(lcLifecycle).noquote() << QStringLiteral("takvim klasörü oluşturuldu: %1").arg(folder);
}

void AppDelegate::applyInterfaceStyle() {
    // The interface is drawn light whatever the desktop's theme.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
}

void AppDelegate::logInterfaceLanguage() {
    // The language in use and the user's preference.
    const QStringList preferred = Locale::preferredLanguages(&m_defaults);
    const QStringList localizations =
        Locale::preferredLocalizations(Locale::shippedLocalizations(), preferred);
    qCInfo(lcLifecycle).noquote() << QStringLiteral("arayüz dili: %1 — tercih: %2")
                                         .arg(localizations.value(0, QStringLiteral("?")),
                                              preferred.mid(0, 2).join(QLatin1Char(',')));
}

void AppDelegate::logSessionTools() {
    // What the session lets the tools that act on the rest of the desktop reach, in one place.
    const DesktopSession& session = DesktopSession::current();
    const auto write = [session] {
        qCInfo(lcLifecycle).noquote()
            << QStringLiteral("oturum: %1%2")
                   .arg(session.description(), session.isWayland() && !session.hasX11Display
                                                   ? QStringLiteral(", XWayland yok")
                                                   : QString());
        for (const SessionTool& tool : sessionTools(session, SessionServices::found())) {
            qCInfo(lcLifecycle).noquote()
                << QStringLiteral("oturum: %1 — %2").arg(tool.name, tool.reach);
        }
    };
    // Keep-awake reaches only as far as the services on the buses, which answer later: the
    // line is said again with what is there.
    PowerAssertionCenter::shared().findServices([session](bool logind, bool displayInhibitor) {
        SessionServices::found().keepAwake = SessionServices::KeepAwake{logind, displayInhibitor};
        const SessionTool tool =
            sessionTools(session, SessionServices::found()).value(keepAwakeTool);
        qCInfo(lcLifecycle).noquote()
            << QStringLiteral("oturum: %1 — %2").arg(tool.name, tool.reach);
    });
    if (!session.isWayland()) {
        write();
        return;
    }
    // The compositor's idle notifications are there or not from the start: written once its
    // connection, opened off the interface thread, tells.
    WaylandIdleTime::whenSessionReady(this, [write](WaylandIdleTime* idle) {
        SessionServices::found().idleNotifier = idle != nullptr;
        write();
    });
}

void AppDelegate::createCoordinator() {
    // The sink, the calendar source and the coordinator, which builds everything else; then
    // the menu panel's hero and its settings button.
    if (m_environment.notificationCenter == nullptr && !m_environment.coordinator.now &&
        environmentVariable("ORVEL_DEBUG_CLOCK_OFFSET")) {
        // Pending notices are compared by their due dates, and a notice is withdrawn at its
        // meeting's start: the centre must read the same shifted clock as the planning.
        m_shiftedCenter = std::make_unique<FreedesktopUserNotificationCenter>(
            m_environment.bus ? *m_environment.bus : QDBusConnection::sessionBus(),
            QtScheduler::shared(),
            AppCoordinator::defaultClock(environmentVariable("ORVEL_DEBUG_CLOCK_OFFSET")),
            FreedesktopUserNotificationCenter::defaultRecordPath());
    }
    m_sink = std::make_unique<UserNotificationSink>(notificationCenter(),
                                                    m_environment.coordinator.scheduler != nullptr
                                                        ? *m_environment.coordinator.scheduler
                                                        : QtScheduler::shared());
    if (!m_environment.coordinator.subsystems.shortcuts) {
        m_environment.coordinator.subsystems.shortcuts =
            [](SubsystemContext&) -> std::unique_ptr<ShortcutSeam> { return sessionShortcuts(); };
    }
    if (!m_environment.coordinator.subsystems.notch) {
        // The notch panel is a window of its own: without widgets there is no notch.
        m_environment.coordinator.subsystems.notch =
            [](SubsystemContext& context) -> std::unique_ptr<NotchModules> {
            if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
                return nullptr;
            }
            return makeNotch(context, [] {
                if (theCoordinator != nullptr) {
                    theCoordinator->openSettings();
                }
            });
        };
    }
    if (!m_environment.coordinator.subsystems.keepAwake) {
        // Without the shared keep-awake controller there is nothing for the triggers to drive.
        m_environment.coordinator.subsystems.keepAwake =
            [](SubsystemContext& context) -> std::unique_ptr<KeepAwakeSeam> {
            if (!context.keepAwake) {
                return nullptr;
            }
            return std::make_unique<KeepAwakeTriggers>(context.keepAwake, context.scheduler,
                                                       context.now);
        };
    }
    if (!m_environment.coordinator.subsystems.systemStatusItem) {
        // The metrics tray item: a second tray item from the same factory as the meeting item.
        m_environment.coordinator.subsystems.systemStatusItem =
            systemStatusItemFactory(m_environment.coordinator.makeStatusItem);
    }
    if (!m_environment.coordinator.isAccessibilityTrusted) {
        m_environment.coordinator.isAccessibilityTrusted = [] {
            return AccessibilityTrust::isTrusted(Accessibility::shared());
        };
    }
    std::shared_ptr<CalendarProvider> provider = m_environment.makeProvider
                                                     ? m_environment.makeProvider()
                                                     : AppCoordinator::defaultProvider();
    if (!m_environment.coordinator.subsystems.settingsWindow) {
        // The settings and first-run windows; the restart after a language change ends this
        // instance the way the menu's quit command does.
        std::function<void()> quit = m_environment.quit;
        m_environment.coordinator.subsystems.settingsWindow = [quit](SubsystemContext& context) {
            return std::make_unique<SettingsWindowPresenter>(
                context.standardDefaults,
                [quit] { AppRelaunch::now(AppRelaunch::processLauncher(), quit); },
                desktopTriggerSystemReaders());
        };
    }
    if (!m_environment.coordinator.subsystems.forceDelete) {
        // Force delete asks a holding application to quit by closing its windows, as its close
        // button would. The window requests open a display connection of their own each time,
        // so the engine's worker thread may make them.
        m_environment.coordinator.subsystems.forceDelete = [](SubsystemContext& context) {
            auto windows = std::make_shared<X11WindowActions>();
            return makeSystemForceDelete(context.scheduler, [windows](std::int32_t pid) {
                return windows->closeWindows(pid) > 0;
            });
        };
    }
    wireMeetingServices(m_environment.coordinator.subsystems);
    m_awaitInterfaceFonts = m_environment.coordinator.awaitInterfaceFonts;
    m_coordinator = std::make_unique<AppCoordinator>(std::move(provider), *m_sink, m_defaults,
                                                     std::move(m_environment.coordinator));
    AppCoordinator* coordinator = m_coordinator.get();
    MenuPanelView::setOpenSettingsAction([coordinator] {
        if (theCoordinator == coordinator) {
            coordinator->openSettings();
        }
    });
}

void AppDelegate::wireMeetingServices(SubsystemFactories& subsystems) {
    if (!subsystems.automation) {
        subsystems.automation = [](SubsystemContext& context) {
            return std::make_unique<AutomationCoordinator>(
                context.model,
                std::make_unique<AutomationRunner>(desktopAutomationEffects(context.scheduler)));
        };
    }
}

void AppDelegate::installSoftwareUpdates() {
    m_softwareUpdater = std::make_unique<AppSoftwareUpdater>();
    m_updaterController =
        std::make_unique<PackageManagedUpdaterController>(m_softwareUpdater.get());
    m_softwareUpdater->attach(*m_updaterController);
    m_coordinator->setUpdater(m_softwareUpdater.get());
}

void AppDelegate::offerFocusFilter() {
    // The Focus filter, for the desktop to run.
    m_focusFilter = std::make_unique<FocusFilterService>(m_defaults);
    m_focusFilter->registerOn(m_environment.bus ? *m_environment.bus
                                                : QDBusConnection::sessionBus());
}

void AppDelegate::publishCoordinator() {
    // From here on `coordinator()` answers this one; the menu panel's settings button works.
    theCoordinator = m_coordinator.get();
}

void AppDelegate::routeNotificationAnswers() {
    // Answers to notifications go to the coordinator (the notch's own notices, else the alert
    // coordinator); every notice shown joins the notch's history.
    QPointer<AppCoordinator> weakCoordinator(m_coordinator.get());
    m_notificationDelegate = std::make_unique<NotificationDelegate>(
        [weakCoordinator](const NotificationDelegate::Interaction& interaction) {
            if (weakCoordinator) {
                weakCoordinator->handleNotificationAnswer(interaction);
            }
        },
        [] { Usage::send(UsageEvent::notificationShown); });
    m_notificationDelegate->setOnShown([weakCoordinator](const DeliveredNotification& shown) {
        if (weakCoordinator) {
            weakCoordinator->noticeShown(shown);
        }
    });
    notificationCenter().setDelegate(m_notificationDelegate.get());
}

void AppDelegate::sendLaunchEvents() {
    if (!m_coordinator->settings().snapshot().hasCompletedOnboarding) {
        Usage::send(UsageEvent::appLaunchedFirstTime);
    }
    Usage::send(UsageEvent::appLaunched);
}

void AppDelegate::startCoordinator() {
    std::function<void()> quit = m_environment.quit;
    m_coordinator->start([quit] {
        if (quit) {
            quit();
        } else {
            QCoreApplication::quit();
        }
    });
}

void AppDelegate::askForNotificationsOrOnboard() {
    // Notifications now, or the first-run window, which asks for them itself.
    if (m_coordinator->settings().snapshot().hasCompletedOnboarding) {
        requestNotifications({}, true);
        return;
    }
    // The first-run window lays out many texts in several faces at once: it waits for the
    // interface's fonts, as the notch does.
    if (!m_awaitInterfaceFonts) {
        showOnboarding();
        return;
    }
    QPointer<AppDelegate> self(this);
    m_awaitInterfaceFonts([self] {
        if (self && !self->m_terminated) {
            self->showOnboarding();
        }
    });
}

void AppDelegate::installUsageReporting() {
    const bool sends = m_coordinator->settings().snapshot().sendsUsageStatistics;
    UsageAnalyticsClient& client = m_environment.analytics != nullptr
                                       ? *m_environment.analytics
                                       : UsageAnalyticsClient::shared();
    const bool configured = AnalyticsUsageReporter::start(sends, client);
    qCInfo(lcLifecycle).noquote() << QStringLiteral("kullanım sayımı: %1").arg(configured ? 1 : 0);
    if (configured) {
        // The reporter asks at every event; events may come from any thread, so it reads a
        // mirror of the setting that the coordinator keeps current.
        m_usageAllowed = std::make_shared<std::atomic<bool>>(sends);
        std::shared_ptr<std::atomic<bool>> allowed = m_usageAllowed;
        Usage::setReporter(std::make_shared<AnalyticsUsageReporter>(
            [allowed] { return allowed->load(); }, client));
        UsageAnalyticsClient* analytics = &client;
        m_coordinator->setOnUsageSettingChanged([allowed, analytics](bool enabled) {
            analytics->setCollectionEnabled(enabled);
            allowed->store(enabled);
        });
    }
    if (environmentVariable("ORVEL_DEBUG_USAGE") == QByteArrayLiteral("1")) {
        Usage::setReporter(std::make_shared<EchoingUsageReporter>(
            Usage::reporter(), m_environment.usageEchoDescriptor));
    }
}

void AppDelegate::requestNotifications(std::function<void(bool)> completion, bool logs) {
    UserNotificationSink* sink = m_sink.get();
    // Categories first, so that the answer to the prompt finds the actions registered.
    sink->registerCategories();
    sink->requestAuthorization([logs, completion = std::move(completion)](bool granted) {
        Usage::send(granted ? UsageEvent::notificationPermissionGranted
                            : UsageEvent::notificationPermissionDenied);
        if (logs) {
            qCInfo(lcLifecycle).noquote()
                << QStringLiteral("bildirim izni: %1").arg(granted ? 1 : 0);
        }
        if (completion) {
            completion(granted);
        }
    });
}

void AppDelegate::showOnboarding() {
    QPointer<AppDelegate> self(this);
    m_isShowingOnboarding = true;
    OnboardingContent content = m_coordinator->onboardingView(
        [self](std::function<void(bool)> completion) {
            if (!self) {
                completion(false);
                return;
            }
            self->requestNotifications(std::move(completion), false);
        },
        [self] {
            if (self) {
                self->m_isShowingOnboarding = false;
            }
        });
    m_coordinator->showOnboarding(std::move(content));
}

void AppDelegate::activate() {
    assertInterfaceThread();
    if (!m_launched) {
        m_activationPending = true;
        return;
    }
    if (m_terminated || m_coordinator == nullptr) {
        return;
    }
    if (StatusItemController* statusItem = m_coordinator->statusItem()) {
        statusItem->openPanel();
    } else {
        qCInfo(lcLifecycle) << "panel açılamadı: tepsi öğesi kapalı";
    }
}

void AppDelegate::applicationWillTerminate() {
    assertInterfaceThread();
    if (m_terminated || m_coordinator == nullptr) {
        return;
    }
    m_terminated = true;
    m_coordinator->stop();
}

} // namespace orvel
