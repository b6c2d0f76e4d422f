/*
 * Runs an AlertCoordinator against a recording overlay and a recording notification sink, so a
 * test can move the model's clock and then read what was shown, scheduled or withdrawn. The
 * harness constructor wires everything to that one clock; start() must run before advanceTo() to
 * get the coordinator going. Usage events take a separate path: a recorder replaces the global
 * reporter for its own lifetime and keeps event texts under a lock.
 */
#include "AlertHarness.h"

#include "Presence/PresenceMonitor.h"

namespace orvel::testsupport {

void RecordingTakeoverOverlay::show(const OverlayContent& content,
                                    const OverlayReadiness& readiness, ActionHandler onAction) {
    // Readiness is stored twice: setReadiness later overwrites one field, so the other keeps the
    // value the overlay opened with.
    shown.append({content, readiness, readiness});
    m_visible = true;
    m_onAction = std::move(onAction);
}

void RecordingTakeoverOverlay::setReadiness(const OverlayReadiness& readiness) {
    // An update after hide() is dropped, so the last entry keeps the readiness it had while
    // visible.
    if (m_visible && !shown.isEmpty()) {
        shown.last().readiness = readiness;
    }
}

void RecordingTakeoverOverlay::hide() {
    // Counts calls, including those made when nothing is visible.
    ++hides;
    m_visible = false;
    m_onAction = nullptr;
}

// True means a handler ran, and says nothing about what it did; false means no overlay was up to
// answer.
bool RecordingTakeoverOverlay::answer(const OverlayAction& action) {
    if (!m_visible || !m_onAction) {
        return false;
    }
    // A copy: the handler may hide the overlay, which drops the stored one.
    const ActionHandler handler = m_onAction;
    handler(action);
    return true;
}

TextRecordingNotificationSink::TextRecordingNotificationSink(std::function<Date()> now)
    : recording(std::nullopt, std::move(now)) {}

void TextRecordingNotificationSink::schedule(const QString& identifier, const QString& title,
                                             const QString& body, TimeInterval after,
                                             const QString& categoryIdentifier,
                                             const QString& threadIdentifier,
                                             ScheduleCompletion completion) {
    // A refusal completes before schedule returns and leaves both texts and recording untouched.
    if (refusesRequests) {
        completion(std::unexpected(UserNotificationError{
            UserNotificationError::Code::serviceConnectionInterrupted, QStringLiteral("kopuk")}));
        return;
    }
    // Scheduling an identifier again replaces its text, while cancel leaves the entry here, so a
    // text does not prove that the notification is still pending.
    texts.insert(identifier, {title, body});
    recording.schedule(identifier, title, body, after, categoryIdentifier, threadIdentifier,
                       std::move(completion));
}

void TextRecordingNotificationSink::cancel(const QStringList& identifiers,
                                           std::function<void()> completion) {
    recording.cancel(identifiers, std::move(completion));
}

void TextRecordingNotificationSink::pendingNotifications(
    std::function<void(PendingNotifications)> completion) {
    recording.pendingNotifications(std::move(completion));
}

void TextRecordingNotificationSink::scheduleExpiring(const QString& identifier,
                                                     const QString& title, const QString& body,
                                                     TimeInterval after, Date expiresAt,
                                                     const QString& categoryIdentifier,
                                                     const QString& threadIdentifier,
                                                     ScheduleCompletion completion) {
    // schedule makes its own refusal check, but the expiry is written before that call, so it
    // needs this one to keep refused requests out of expiries.
    if (!refusesRequests) {
        expiries.insert(identifier, expiresAt);
    }
    schedule(identifier, title, body, after, categoryIdentifier, threadIdentifier,
             std::move(completion));
}

void TextRecordingNotificationSink::deliveredIdentifiers(
    std::function<void(QSet<QString>)> completion) {
    completion(delivered);
}

void TextRecordingNotificationSink::withdraw(const QStringList& identifiers,
                                             std::function<void()> completion) {
    // Logged before the removal, so identifiers that were never delivered appear here too.
    withdrawals.append(identifiers);
    for (const QString& identifier : identifiers) {
        delivered.remove(identifier);
    }
    completion();
}

class UsageEventRecorder::Reporter final : public UsageReporting {
public:
    void send(UsageEvent event) override {
        // The meeting model's own reports are not what these tests look at.
        static const QSet<UsageEvent> modelEvents{
            UsageEvent::meetingUpcoming,   UsageEvent::firstMeetingSeen,
            UsageEvent::noMeetingsFound,   UsageEvent::meetingConflictShown,
            UsageEvent::calendarDataStale, UsageEvent::calendarRefreshFailed};
        if (modelEvents.contains(event)) {
            return;
        }
        // The filter above reads only a constant set and needs no lock; the list is shared with
        // events() and clear().
        const std::lock_guard lock(mutex);
        events.append(rawText(event));
    }
    mutable std::mutex mutex;
    QStringList events;
};

UsageEventRecorder::UsageEventRecorder()
    : m_reporter(std::make_shared<Reporter>())
    , m_previous(Usage::reporter()) {
    // The initializer list has already saved the old reporter; reading it after this call would
    // save our own.
    Usage::setReporter(m_reporter);
}

UsageEventRecorder::~UsageEventRecorder() {
    // Nested recorders must end in reverse order of creation, or the last to go reinstalls the
    // reporter of one already destroyed.
    Usage::setReporter(m_previous);
}

QStringList UsageEventRecorder::events() const {
    const std::lock_guard lock(m_reporter->mutex);
    return m_reporter->events;
}

qsizetype UsageEventRecorder::count(UsageEvent event) const {
    // events() takes the lock and returns a copy, so locking here as well would deadlock on the
    // non-recursive mutex. Events that send filters out count as zero.
    return events().count(rawText(event));
}

void UsageEventRecorder::clear() {
    const std::lock_guard lock(m_reporter->mutex);
    m_reporter->events.clear();
}

AlertHarness::AlertHarness(QList<MeetingEvent> events, Settings settings, bool cameraSettings)
    : model(std::move(events))
    , sink([this] { return model.now(); }) {
    auto recordingOverlay = std::make_unique<RecordingTakeoverOverlay>();
    // Taken before ownership moves into the environment; the tests read the overlay through this
    // plain pointer.
    overlay = recordingOverlay.get();
    // The last entry runs work at once on the calling thread, so there is no background thread to
    // wait for.
    PresenceMonitor::Environment presenceEnvironment{&model.scheduler, &screenLock, &focus,
                                                     &fullScreen,
                                                     [](std::function<void()> work) { work(); }};
    AlertCoordinator::Environment environment;
    environment.scheduler = &model.scheduler;
    environment.overlay = std::move(recordingOverlay);
    environment.presence = std::make_unique<PresenceMonitor>(captureDevices, presenceEnvironment);
    if (cameraSettings) {
        environment.openCameraSettings = [this] { ++cameraSettingsOpened; };
    }
    alerts = std::make_unique<AlertCoordinator>(
        *model.model, sink, [this] { return model.now(); }, std::move(environment));
    // Connected before applyPreferences, so a reschedule emitted by that call is counted.
    QObject::connect(alerts.get(), &AlertCoordinator::rescheduled, [this] { ++reschedules; });
    alerts->setOnNotchNotification([this](const MeetingEvent& event, const QList<DetectedLink>&) {
        notchNotifications.append(event.id);
    });
    // The model's callback holds a bare pointer, so the model must not report changes once alerts
    // is destroyed.
    AlertCoordinator* coordinator = alerts.get();
    model.model->setOnEventsChanged([coordinator] { coordinator->rescheduleSoon(); });
    alerts->applyPreferences(settings);
}

void AlertHarness::start() {
    model.startModel();
    alerts->start();
    // Steps just past the delay, so a reschedule queued through rescheduleSoon during startup has
    // come due before the test goes on.
    model.advance(AlertCoordinator::rescheduleDelay + 0.1);
}

void AlertHarness::advanceTo(TimeInterval seconds) {
    // A hair past the instant: deadlines computed from wall-clock dates carry rounding.
    model.advance(std::max(0.0, seconds + 0.01 - elapsed()));
}

std::optional<Date> AlertHarness::noticeDue(const QString& eventID) const {
    std::optional<Date> due;
    bool found = false;
    // The locals are captured by reference, so this relies on the recording sink calling back
    // before it returns.
    const_cast<RecordingNotificationSink&>(sink.recording)
        .pendingNotifications([&](const PendingNotifications& pending) {
            const auto entry =
                pending.constFind(PlannedAlert(eventID, AlertKind::notice, Date()).id);
            if (entry != pending.cend()) {
                found = true;
                due = *entry;
            }
        });
    return found ? due : std::nullopt;
}

QList<QString> AlertHarness::shownEventIDs() const {
    QList<QString> ids;
    // One id per show() call in order, so repeats and overlays since hidden stay in the list.
    for (const auto& shown : overlay->shown) {
        ids.append(shown.content.eventID);
    }
    return ids;
}

QString meetLink(const QString& code) {
    return QStringLiteral("https://meet.google.com/") + code;
}

} // namespace orvel::testsupport
