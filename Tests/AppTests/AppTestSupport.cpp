/*
 * Implements the recorders the application tests use to observe side effects. Usage events are
 * kept by raw name under a mutex, while a UsageRecording swaps its reporter in for the
 * process-wide one. Closed notifications are kept as their D-Bus signals are delivered, stamped
 * with the arrival time in UTC.
 */
#include "AppTestSupport.h"

#include <QSet>

namespace orvel::testsupport {

void RecordingUsageReporter::send(UsageEvent event) {
    // The meeting model's own reports are not what these tests look at.
    static const QSet<UsageEvent> modelEvents{
        UsageEvent::meetingUpcoming,   UsageEvent::firstMeetingSeen,
        UsageEvent::noMeetingsFound,   UsageEvent::meetingConflictShown,
        UsageEvent::calendarDataStale, UsageEvent::calendarRefreshFailed};
    if (modelEvents.contains(event)) {
        return;
    }
    const std::lock_guard lock(m_mutex);
    m_events.append(rawText(event));
}

QStringList RecordingUsageReporter::events() const {
    // The list is copied out under the lock, so a caller can go through it while other threads
    // still send.
    const std::lock_guard lock(m_mutex);
    return m_events;
}

UsageRecording::UsageRecording()
    : m_reporter(std::make_shared<RecordingUsageReporter>())
    , m_previous(Usage::reporter()) {
    // The initializer list has already saved the previous reporter, which the destructor puts
    // back; nested recordings must therefore end in reverse order.
    Usage::setReporter(m_reporter);
}

UsageRecording::~UsageRecording() {
    Usage::setReporter(m_previous);
}

NotificationClosedRecorder::NotificationClosedRecorder(QDBusConnection bus,
                                                       const QString& service) {
    // False when the bus refuses the match; closings sent before this point are not recorded.
    m_listening =
        bus.connect(service, QStringLiteral("/org/freedesktop/Notifications"),
                    QStringLiteral("org.freedesktop.Notifications"),
                    QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void NotificationClosedRecorder::onClosed(uint id, uint reason) {
    m_closed.append({id, reason, QDateTime::currentDateTimeUtc()});
}

} // namespace orvel::testsupport
