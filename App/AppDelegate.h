#pragma once

#include "OrvelUI/AppCoordinator.h"

#include <QDBusConnection>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AppSoftwareUpdater;
class ApplicationActions;
class FocusFilterService;
class NotificationDelegate;
class UpdaterController;
class UsageAnalyticsClient;
class UserDefaults;
class UserNotificationCenter;
class UserNotificationSink;

// Start-up and termination of the application: what is created before and around the app
// coordinator, in which order and under which conditions, and what a first run shows. Lives as
// long as the process. Interface thread only.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // What the delegate runs on; empty members take the process's own.
    struct Environment {
        UserNotificationCenter* notificationCenter = nullptr;
        std::function<std::shared_ptr<CalendarProvider>()> makeProvider;
        AppCoordinator::Environment coordinator;
        UsageAnalyticsClient* analytics = nullptr;
        std::function<std::optional<QByteArray>(const char* name)> environmentVariable;
        // Where echoed usage events go.
        int usageEchoDescriptor = 2;
        // The session bus the Focus filter is offered on.
        std::optional<QDBusConnection> bus;
        // Ends the application (the menu's quit command).
        std::function<void()> quit;
        // The calendars folder made at start ($XDG_DATA_HOME/Orvel/Calendars when empty).
        QString calendarsFolder;
        // Waits for the font database before the second turn, whose first countdown is the
        // first text the interface lays out (none: the second turn follows at once). The
        // coordinator's construction lays out none and is made meanwhile.
        std::function<void(std::function<void()> then)> awaitFontDatabase;
    };

    // `defaults` is the application's domain; it must outlive the delegate.
    explicit AppDelegate(UserDefaults& defaults, QObject* parent = nullptr);
    AppDelegate(UserDefaults& defaults, Environment environment, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The one coordinator, from the end of start-up on; never cleared while the process runs.
    [[nodiscard]] static AppCoordinator* coordinator();

    // Start-up: the steps below, in this order, in two turns of the event loop (the coordinator's
    // construction, the long part, in the first; the second once the font database is ready);
    // `launched` runs at the end of the second. Termination in between ends the start-up there.
    void applicationDidFinishLaunching(std::function<void()> launched = {});
    // Stops the coordinator (once).
    void applicationWillTerminate();
    // Another start (or the desktop) asks the running application to show itself: the tray
    // item's panel opens. One asked for before start-up has finished opens once it has.
    void activate();

    [[nodiscard]] NotificationDelegate* notificationDelegate() const {
        return m_notificationDelegate.get();
    }
    [[nodiscard]] AppSoftwareUpdater* softwareUpdater() const { return m_softwareUpdater.get(); }
    [[nodiscard]] FocusFilterService* focusFilter() const { return m_focusFilter.get(); }
    [[nodiscard]] bool isShowingOnboarding() const { return m_isShowingOnboarding; }
    // The application's named actions, from the end of start-up on (null before).
    [[nodiscard]] ApplicationActions* actions() const;

private:
    // The steps of start-up.
    void prepareCalendarsFolder();
    void applyInterfaceStyle();
    void logInterfaceLanguage();
    void logSessionTools();
    void createCoordinator();
    void finishLaunching(const std::function<void()>& launched);
    // Meeting automation with the desktop's effects.
    static void wireMeetingServices(SubsystemFactories& subsystems);
    void installUsageReporting();
    void installSoftwareUpdates();
    void offerFocusFilter();
    void publishCoordinator();
    void routeNotificationAnswers();
    void sendLaunchEvents();
    void startCoordinator();
    void askForNotificationsOrOnboard();

    void requestNotifications(std::function<void(bool)> completion, bool logs);
    void showOnboarding();
    [[nodiscard]] std::optional<QByteArray> environmentVariable(const char* name) const;
    [[nodiscard]] UserNotificationCenter& notificationCenter() const;

    UserDefaults& m_defaults;
    Environment m_environment;
    // The notification centre on the application's own clock, made only when a debug clock
    // offset shifts that clock (the process's shared centre runs on the system clock).
    std::unique_ptr<UserNotificationCenter> m_shiftedCenter;
    std::unique_ptr<UserNotificationSink> m_sink;
    std::unique_ptr<AppCoordinator> m_coordinator;
    std::unique_ptr<NotificationDelegate> m_notificationDelegate;
    std::unique_ptr<AppSoftwareUpdater> m_softwareUpdater;
    std::unique_ptr<UpdaterController> m_updaterController;
    std::unique_ptr<FocusFilterService> m_focusFilter;
    // The usage-statistics setting as the analytics reporter reads it (from any thread).
    std::shared_ptr<std::atomic<bool>> m_usageAllowed;
    // The coordinator's wait for the interface's fonts, which the first-run window shares.
    std::function<void(std::function<void()> then)> m_awaitInterfaceFonts;
    bool m_isShowingOnboarding = false;
    bool m_launched = false;
    bool m_activationPending = false;
    bool m_terminated = false;
};

} // namespace orvel
