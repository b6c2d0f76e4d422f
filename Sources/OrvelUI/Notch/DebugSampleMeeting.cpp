/*
 * Builds one fixed sample meeting in which only the times depend on the caller; the title and
 * notes go through the string table, the attendees do not.
 */
#include "OrvelUI/Notch/DebugSampleMeeting.h"

#include "OrvelBase/Localization.h"

#include <QList>

namespace orvel {

MeetingEvent debugSampleMeeting(Date now) {
    const QList<MeetingAttendee> attendees{
        {QStringLiteral("deniz.aksoy@example.com"), QStringLiteral("Deniz Aksoy"),
         ParticipantStatus::accepted, true, false},
        {QStringLiteral("ece.yildiz@example.com"), QStringLiteral("Ece Yıldız"),
         ParticipantStatus::accepted, false, false},
        {QStringLiteral("mert.kaya@example.com"), QStringLiteral("Mert Kaya"),
         ParticipantStatus::tentative, false, false},
        {QStringLiteral("sen@example.com"), QStringLiteral("Sen"), ParticipantStatus::accepted,
         false, true},
    };
    // Both times count from `now`, so the meeting itself runs 1800 - 90 = 1710 s. The first
    // attendee's name is also passed on its own, so the list must not be empty and its order
    // matters.
    return MeetingEvent(
        QStringLiteral("orvel.debug"), localized("OrvelUI", QStringLiteral("Örnek Toplantı")),
        now + 90, now + 1800, false, QString(), std::nullopt,
        localized("OrvelUI", QStringLiteral("Gündem:\n- Sprint durumu\n"
                                            "https://meet.google.com/orv-elde-bug\n"
                                            "- Riskler")),
        std::nullopt, ParticipantStatus::accepted, attendees.first().name, attendees);
}

} // namespace orvel
