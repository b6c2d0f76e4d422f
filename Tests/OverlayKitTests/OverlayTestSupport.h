#pragma once

#include "MeetingLinks/LinkDetection.h"
#include "OrvelBase/ManualScheduler.h"
#include "OrvelCore/MeetingEvent.h"
#include "OverlayKit/OverlayContent.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>

#include <functional>

class QWidget;

namespace orvel::overlaytest {

// 2024-05-14 12:30 UTC, a Tuesday.
inline constexpr Date meetingStart{737382600.0};

inline DetectedLink link(const char* url, MeetingProvider provider,
                         LinkSource source = LinkSource::location) {
    return DetectedLink{QUrl(QString::fromUtf8(url)), provider, source};
}

inline DetectedLink meetLink() {
    return link("https://meet.google.com/abc-defg-hij", MeetingProvider::googleMeet);
}
inline DetectedLink zoomLink() {
    return link("https://acme.zoom.us/j/123456789", MeetingProvider::zoom, LinkSource::notes);
}
inline DetectedLink teamsLink() {
    return link("https://teams.microsoft.com/l/meetup-join/19%3ameeting",
                MeetingProvider::microsoftTeams, LinkSource::notes);
}

inline MeetingAttendee attendee(const QString& id, const QString& name, ParticipantStatus status,
                                bool organizer = false, bool currentUser = false) {
    return MeetingAttendee{id, name, status, organizer, currentUser};
}

// Formats times and numbers the Turkish way while it lives (the suite runs in the C locale, whose
// short time has seconds).
struct TurkishLocale {
    TurkishLocale()
        : previous(QLocale()) {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    ~TurkishLocale() { QLocale::setDefault(previous); }
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;
    QLocale previous;
};

// The widget and its children drawn onto a transparent image, as a translucent window shows them.
QImage renderTranslucent(QWidget& widget);

// Whether two colours differ by at most `tolerance` in each channel.
bool closeColours(const QColor& lhs, const QColor& rhs, int tolerance = 1);

// Twelve people in every state, the organizer among them.
QList<MeetingAttendee> twelveAttendees();

inline MeetingEvent meeting(const QString& title, QList<MeetingAttendee> attendees = {},
                            std::optional<QString> notes = std::nullopt,
                            Date start = meetingStart) {
    return MeetingEvent(QStringLiteral("event-1"), title, start, start + 1800, false,
                        QStringLiteral("work"), std::nullopt, std::move(notes), std::nullopt,
                        ParticipantStatus::accepted, std::nullopt, std::move(attendees));
}

// A scheduler on virtual time and a wall clock that moves with it, starting `offset` seconds
// after the meeting's start (negative: before it).
struct VirtualClock {
    explicit VirtualClock(double offset = -125)
        : origin(meetingStart + offset) {}
    ManualScheduler scheduler;
    Date origin;
    [[nodiscard]] std::function<Date()> now() {
        return [this] { return origin + scheduler.monotonicNow(); };
    }
};

// Every action a handler received, in order.
struct ActionLog {
    QList<OverlayAction> actions;
    [[nodiscard]] std::function<void(const OverlayAction&)> handler() {
        return [this](const OverlayAction& action) { actions.append(action); };
    }
};

} // namespace orvel::overlaytest
