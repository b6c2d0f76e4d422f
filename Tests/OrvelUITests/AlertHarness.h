#pragma once

#include "ModelHarness.h"

#include "NotificationsKit/RecordingNotificationSink.h"
#include "OrvelCore/Settings.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/AlertCoordinator.h"
#include "Platform/CaptureDevices/InProcessCaptureDevices.h"
#include "Platform/Focus/FocusStatusCenter.h"
#include "Platform/Focus/FullScreenProbe.h"
#include "Platform/Focus/InProcessFocusStatusCenter.h"
#include "Platform/Focus/InProcessFullScreenProbe.h"
#include "Platform/ScreenLock/InProcessScreenLockSource.h"
#include "Platform/ScreenLock/ScreenLockSource.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace orvel::testsupport {

// A takeover overlay that records what it is asked to show and lets the test answer it.
class RecordingTakeoverOverlay final : public TakeoverOverlay {
public:
    struct Shown {
        OverlayContent content;
        // What the takeover shows now: the readiness it opened with, then each newer one.
        OverlayReadiness readiness;
        // The readiness it opened with.
        OverlayReadiness openedWith;
    };

    void show(const OverlayContent& content, const OverlayReadiness& readiness,
              ActionHandler onAction) override;
    void setReadiness(const OverlayReadiness& readiness) override;
    void hide() override;
    [[nodiscard]] bool isVisible() const override { return m_visible; }
    void setScrimOpacity(double opacity) override { scrimOpacity = opacity; }
    void setArmingDelay(double seconds) override { armingDelay = seconds; }
    void setPrimaryScreenOnly(bool primaryOnly) override { primaryScreenOnly = primaryOnly; }

    // Answers the overlay on screen as its buttons or keys would; false when none is shown.
    bool answer(const OverlayAction& action);

    QList<Shown> shown;
    int hides = 0;
    double scrimOpacity = -1;
    double armingDelay = -1;
    bool primaryScreenOnly = false;

private:
    bool m_visible = false;
    ActionHandler m_onAction;
};

// The notification sink the reconciler talks to: a recording sink with the harness's clock that
// keeps each request's texts and can refuse every new request.
class TextRecordingNotificationSink final : public NotificationSink {
public:
    explicit TextRecordingNotificationSink(std::function<Date()> now);

    void schedule(const QString& identifier, const QString& title, const QString& body,
                  TimeInterval after, const QString& categoryIdentifier,
                  const QString& threadIdentifier, ScheduleCompletion completion) override;
    void cancel(const QStringList& identifiers, std::function<void()> completion) override;
    void pendingNotifications(std::function<void(PendingNotifications)> completion) override;
    void scheduleExpiring(const QString& identifier, const QString& title, const QString& body,
                          TimeInterval after, Date expiresAt, const QString& categoryIdentifier,
                          const QString& threadIdentifier, ScheduleCompletion completion) override;
    void deliveredIdentifiers(std::function<void(QSet<QString>)> completion) override;
    void withdraw(const QStringList& identifiers, std::function<void()> completion) override;
    [[nodiscard]] bool hasLostNotificationService() const override { return lostService; }

    bool refusesRequests = false;
    bool lostService = false;
    // Title and body of each scheduled request, by identifier.
    QHash<QString, QPair<QString, QString>> texts;
    // When each scheduled request expires, for those that do.
    QHash<QString, Date> expiries;
    // The notifications on screen (a test puts them there) and each withdraw call.
    QSet<QString> delivered;
    QList<QStringList> withdrawals;
    RecordingNotificationSink recording;
};

// Records the usage events by name while it lives, all but the meeting model's own reports.
class UsageEventRecorder final {
public:
    UsageEventRecorder();
    ~UsageEventRecorder();
    UsageEventRecorder(const UsageEventRecorder&) = delete;
    UsageEventRecorder& operator=(const UsageEventRecorder&) = delete;

    [[nodiscard]] QStringList events() const;
    [[nodiscard]] qsizetype count(UsageEvent event) const;
    void clear();

private:
    class Reporter;
    std::shared_ptr<Reporter> m_reporter;
    std::shared_ptr<UsageReporting> m_previous;
};

// The alert coordinator over the meeting model's harness, on virtual time: the stub calendar,
// the recording sink, a presence monitor over in-memory desktop services with camera and
// microphone answers the test sets, and the recording overlay. Wired as the application wires
// it: the model's event changes ask for a reschedule.
class AlertHarness {
public:
    // Without `cameraSettings` the desktop has no camera settings to open.
    explicit AlertHarness(QList<MeetingEvent> events, Settings settings = Settings{},
                          bool cameraSettings = true);

    // Starts the model and the coordinator and lets the first plan arrive.
    void start();
    // Moves virtual time to just after `seconds` after the harness's start.
    void advanceTo(TimeInterval seconds);
    [[nodiscard]] TimeInterval elapsed() const { return model.scheduler.monotonicNow(); }
    [[nodiscard]] Date at(TimeInterval seconds) const { return model.start + seconds; }

    // When the pending notice for this alert id is due, if one is pending.
    [[nodiscard]] std::optional<Date> noticeDue(const QString& eventID) const;
    [[nodiscard]] QList<QString> shownEventIDs() const;
    // The ids of the meetings handed to the notch callback, in order.
    QStringList notchNotifications;

    ModelHarness model;
    TextRecordingNotificationSink sink;
    // Reschedules that finished, in order.
    int reschedules = 0;
    InProcessScreenLockSource screenLock;
    InProcessFocusStatusCenter focus;
    InProcessFullScreenProbe fullScreen;
    InProcessCaptureDevices captureDevices;
    RecordingTakeoverOverlay* overlay = nullptr;
    UsageEventRecorder usage;
    std::unique_ptr<AlertCoordinator> alerts;
    int cameraSettingsOpened = 0;
};

// "https://meet.google.com/abc-defg-hij" and so on: links the detection finds in notes.
[[nodiscard]] QString meetLink(const QString& code = QStringLiteral("abc-defg-hij"));

} // namespace orvel::testsupport
