#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/MeetingEvent.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <cstdint>

namespace orvel::testsupport {

// An instant from an ISO text; without an offset the text is UTC.
inline Date at(const char* iso) {
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    if (dateTime.timeSpec() == Qt::LocalTime) {
        dateTime.setTimeZone(QTimeZone::utc());
    }
    return Date::fromQDateTime(dateTime);
}

// A wall-clock time in a named zone.
inline Date atIn(const char* zone, const char* localIso) {
    QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(localIso), Qt::ISODate);
    dateTime.setTimeZone(QTimeZone(QByteArray(zone)));
    return Date::fromQDateTime(dateTime);
}

// A meeting with one accepted attendee (so the solo rule does not bite), accepted by the user.
inline MeetingEvent meeting(const char* id, Date start, Date end, const char* title = "Toplantı",
                            const char* calendarID = "cal") {
    return MeetingEvent(QString::fromUtf8(id), QString::fromUtf8(title), start, end, false,
                        QString::fromUtf8(calendarID), std::nullopt, std::nullopt, std::nullopt,
                        ParticipantStatus::accepted, std::nullopt, std::int64_t{1});
}

inline MeetingEvent meeting(const char* id, const char* start, const char* end,
                            const char* title = "Toplantı", const char* calendarID = "cal") {
    return meeting(id, at(start), at(end), title, calendarID);
}

} // namespace orvel::testsupport
