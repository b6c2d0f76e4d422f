#pragma once

#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/MeetingEvent.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvel {

// The three alerts a meeting can get.
enum class AlertKind { notice, takeover, escalation };

template <> struct EnumCases<AlertKind> {
    static constexpr std::array all{AlertKind::notice, AlertKind::takeover, AlertKind::escalation};
    static constexpr std::string_view raw(AlertKind value) {
        switch (value) {
        case AlertKind::notice:
            return "notice";
        case AlertKind::takeover:
            return "takeover";
        case AlertKind::escalation:
            return "escalation";
        }
        return "notice";
    }
};

std::size_t qHash(AlertKind kind, std::size_t seed = 0);

// One alert due at `fireDate`. The id ("orvel.alert.<kind>.<event id>") is also the identifier
// of the local notification, stable from one plan to the next.
struct PlannedAlert {
    static constexpr std::string_view identifierPrefix = "orvel.alert.";

    QString id;
    QString eventID;
    AlertKind kind = AlertKind::notice;
    Date fireDate;

    PlannedAlert(QString eventID, AlertKind kind, Date fireDate);

    friend bool operator==(const PlannedAlert& lhs, const PlannedAlert& rhs);
};

std::size_t qHash(const PlannedAlert& alert, std::size_t seed = 0);

// The user's alert preferences and the run-time alert state.
struct AlertSettings {
    // 0 or less: no notice.
    TimeInterval noticeLeadTime = 300;
    // 0: at the start.
    TimeInterval takeoverLeadTime = 60;
    // Off: neither takeover nor escalation.
    bool takeoverEnabled = true;
    // 0 or less: no escalation.
    TimeInterval escalationDelay = 120;
    // No escalation for these.
    QSet<QString> joinedEventIDs;
    EventFilter filter;
    // No alert of any kind for these.
    QSet<QString> mutedEventIDs;
    // Only the notice remains for these.
    QSet<QString> dismissedEventIDs;
    // The takeover of a meeting fires no earlier than this (and never after the start).
    QHash<QString, Date> snoozedUntil;

    // Built once, on first use; its filter is EventFilter::defaultValue().
    static const AlertSettings& defaultValue();

    friend bool operator==(const AlertSettings& lhs, const AlertSettings& rhs);
};

std::size_t qHash(const AlertSettings& settings, std::size_t seed = 0);

// The alerts still to come for `events` (any order), earliest first (ties: earlier-starting
// meeting first, then notice, takeover, escalation), at most `limit` (none for 0 or less). Every
// fire time is strictly after `now`. The same meeting seen through several calendars is planned
// once, under the id the meeting selection follows.
[[nodiscard]] QList<PlannedAlert> alertPlan(const QList<MeetingEvent>& events,
                                            const AlertSettings& settings, Date now,
                                            std::int64_t limit);

} // namespace orvel

template <> struct std::hash<orvel::PlannedAlert> {
    std::size_t operator()(const orvel::PlannedAlert& value) const { return orvel::qHash(value); }
};
