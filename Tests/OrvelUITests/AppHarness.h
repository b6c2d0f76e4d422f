#pragma once

#include "AlertHarness.h"

#include "CalendarKit/StubCalendarProvider.h"
#include "MeetingControl/InProcessMeetingEffects.h"
#include "OrvelBase/InProcessUserDefaults.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelBase/UserDefaults.h"
#include "OrvelCore/SettingsStore.h"
#include "OrvelUI/AppCoordinator.h"
#include "Platform/CaptureDevices/InProcessCaptureDevices.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"
#include "Platform/Focus/InProcessFullScreenProbe.h"
#include "Platform/LoginItem/InProcessLoginService.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"
#include "Platform/SessionEvents/SessionEventCenter.h"
#include "Platform/StatusItem/InProcessStatusItem.h"
#include "Platform/StatusItem/StatusItem.h"
#include "Platform/Workspace/InProcessWorkspace.h"
#include "TestSupport/TestSupport.h"

#include <QHash>
#include <QStringList>

namespace orvel {
class InProcessLoginService;
}

namespace orvel::testsupport {

// Seams that write every call into one shared list ("notch.start", "shortcuts.apply 2", ...).
// The recording notch stands behind every face of the notch and every module hook the
// application calls (`hooks`).
class RecordingNotch final : public NotchHost, public NotchModuleSwitches {
public:
    explicit RecordingNotch(QStringList& calls)
        : m_calls(calls) {}

    void connect(MeetingModel&, PresenceMonitor&, Callbacks callbacks, std::int64_t streak,
                 std::optional<Date> lastDay) override;
    void start() override { m_calls.append(QStringLiteral("notch.start")); }
    void stop() override { m_calls.append(QStringLiteral("notch.stop")); }
    [[nodiscard]] bool isEnabled() const override { return enabled; }
    void setEnabled(bool value) override;
    void setSuppressed(bool value) override { suppressed = value; }
    void present(const NotchNotification& notification) override { presented.append(notification); }
    void noticePosted(const NotchNotification& notification) override {
        posted.append(notification);
    }
    void applySettings(const Settings& settings) override;
    [[nodiscard]] QList<ModuleDescriptor> moduleDescriptors() const override { return descriptors; }
    [[nodiscard]] QList<std::pair<QString, bool>> moduleStates() const override { return modules; }
    void setModuleEnabled(const QString& id, bool value) override;
    // The module hooks the application calls, each recording its call on this notch; they
    // keep it alive.
    [[nodiscard]] static NotchModuleHooks hooks(const std::shared_ptr<RecordingNotch>& notch);

    bool enabled = true;
    bool suppressed = false;
    bool separator = false;
    QList<ModuleDescriptor> descriptors;
    QList<std::pair<QString, bool>> modules;
    QList<NotchNotification> presented;
    // The desktop notices it heard of.
    QList<NotchNotification> posted;
    Callbacks callbacks;
    std::int64_t streak = -1;
    std::optional<Date> lastPomodoroDay;
    // The effective settings of the last pass.
    std::optional<Settings> applied;

private:
    QStringList& m_calls;
};

// The app coordinator over the stub calendar on virtual time, with an in-memory settings
// domain, a recording sink, overlay, workspace and tray item, fake presence, recording seams,
// a login service in memory and debug variables and lines kept by the harness.
class AppHarness {
public:
    explicit AppHarness(QList<MeetingEvent> events = {},
                        CalendarAuthorization authorization = CalendarAuthorization::fullAccess,
                        QVariantMap storedValues = {});
    ~AppHarness();

    // Builds the coordinator (settings applied once).
    AppCoordinator& make();
    // Starts it with a quit callback that counts, and lets the start task finish.
    void start();
    void settle() { scheduler.runPosted(); }
    void advance(TimeInterval seconds) { scheduler.advance(seconds); }
    [[nodiscard]] Date now() const {
        return ModelHarness::referenceStart + scheduler.monotonicNow();
    }
    // Writes one stored setting as the settings window would.
    template <typename T> void write(T Settings::*field, T value) {
        app->settings().set(field, std::move(value));
        settle();
    }
    [[nodiscard]] qsizetype count(const QString& call) const { return calls.count(call); }
    // The app becomes active (the accessibility-trust watch looks then).
    void activate();

    TemporaryHome home;
    ManualScheduler scheduler;
    std::shared_ptr<StubCalendarProvider> provider;
    RecordingNotificationSink sink;
    InProcessUserDefaults defaults;
    InProcessScreenLockSource screenLock;
    InProcessFocusStatusCenter focus;
    InProcessFullScreenProbe fullScreen;
    InProcessCaptureDevices captureDevices;
    std::shared_ptr<InProcessSessionEventCenter> session;
    std::shared_ptr<InProcessWorkspace> workspace;
    // The desktop the meeting controller acts on.
    std::shared_ptr<InProcessMeetingEffects> meetingEffects =
        std::make_shared<InProcessMeetingEffects>();
    UsageEventRecorder usage;
    QStringList calls;
    // Null when a test's factory replaced the notch.
    RecordingNotch* notch = nullptr;
    RecordingTakeoverOverlay* overlay = nullptr;
    InProcessStatusItem* item = nullptr;
    InProcessLoginService* login = nullptr;
    // Changes the environment just before the coordinator is built (a factory of the test's).
    std::function<void(AppCoordinator::Environment&)> customize;
    QHash<QByteArray, QByteArray> variables;
    // What the metrics tray item's "open the dashboard" runs, as the coordinator set it.
    std::function<void()> openSystemDashboard;
    QList<QByteArray> debugLines;
    std::mutex debugLinesMutex;
    bool trusted = false;
    QList<bool> activationPolicies;
    int quits = 0;
    std::unique_ptr<AppCoordinator> app;

private:
    std::function<void()> m_onActive;
};

} // namespace orvel::testsupport
