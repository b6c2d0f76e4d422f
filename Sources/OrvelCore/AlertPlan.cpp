#include "OrvelCore/AlertPlan.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Internal/EventIdentity.h"
#include "OrvelCore/Internal/TextLookup.h"
#include "OrvelCore/TextSets.h"

#include <algorithm>
#include <vector>

namespace orvel {

std::size_t qHash(AlertKind kind, std::size_t seed) {
    return ::qHash(rawText(kind), seed);
}

namespace {

// "orvel.alert.<kind>." for each kind, built once: plans build many ids.
const QString& identifierStem(AlertKind kind) {
    static const std::array<QString, 3> stems = [] {
        std::array<QString, 3> result;
        for (const AlertKind each : allCases<AlertKind>()) {
            result[static_cast<std::size_t>(each)] =
                QLatin1StringView(PlannedAlert::identifierPrefix.data(),
                                  static_cast<qsizetype>(PlannedAlert::identifierPrefix.size())) +
                rawText(each) + QLatin1Char('.');
        }
        return result;
    }();
    return stems[static_cast<std::size_t>(kind)];
}

} // namespace

PlannedAlert::PlannedAlert(QString eventID, AlertKind kind, Date fireDate)
    : id(identifierStem(kind) + eventID)
    , eventID(std::move(eventID))
    , kind(kind)
    , fireDate(fireDate) {}

bool operator==(const PlannedAlert& lhs, const PlannedAlert& rhs) {
    return text::canonicallyEqual(lhs.id, rhs.id) &&
           text::canonicallyEqual(lhs.eventID, rhs.eventID) && lhs.kind == rhs.kind &&
           lhs.fireDate == rhs.fireDate;
}

std::size_t qHash(const PlannedAlert& alert, std::size_t seed) {
    seed = hashing::text(seed, alert.id);
    seed = hashing::text(seed, alert.eventID);
    seed = hashing::combine(seed, qHash(alert.kind));
    return hashing::real(seed, alert.fireDate.secondsSinceReference);
}

const AlertSettings& AlertSettings::defaultValue() {
    static const AlertSettings value{
        .noticeLeadTime = 300,
        .takeoverLeadTime = 60,
        .takeoverEnabled = true,
        .escalationDelay = 120,
        .joinedEventIDs = {},
        .filter = EventFilter::defaultValue(),
        .mutedEventIDs = {},
        .dismissedEventIDs = {},
        .snoozedUntil = {},
    };
    return value;
}

bool operator==(const AlertSettings& lhs, const AlertSettings& rhs) {
    return lhs.noticeLeadTime == rhs.noticeLeadTime &&
           lhs.takeoverLeadTime == rhs.takeoverLeadTime &&
           lhs.takeoverEnabled == rhs.takeoverEnabled &&
           lhs.escalationDelay == rhs.escalationDelay &&
           text::setsCanonicallyEqual(lhs.joinedEventIDs, rhs.joinedEventIDs) &&
           lhs.filter == rhs.filter &&
           text::setsCanonicallyEqual(lhs.mutedEventIDs, rhs.mutedEventIDs) &&
           text::setsCanonicallyEqual(lhs.dismissedEventIDs, rhs.dismissedEventIDs) &&
           detail::dateMapsEqual(lhs.snoozedUntil, rhs.snoozedUntil);
}

std::size_t qHash(const AlertSettings& settings, std::size_t seed) {
    seed = hashing::real(seed, settings.noticeLeadTime);
    seed = hashing::real(seed, settings.takeoverLeadTime);
    seed = hashing::plain(seed, settings.takeoverEnabled);
    seed = hashing::real(seed, settings.escalationDelay);
    seed = text::canonicalSetHash(settings.joinedEventIDs, seed);
    seed = hashing::combine(seed, qHash(settings.filter));
    seed = text::canonicalSetHash(settings.mutedEventIDs, seed);
    seed = text::canonicalSetHash(settings.dismissedEventIDs, seed);
    return detail::dateMapHash(seed, settings.snoozedUntil);
}

namespace {

// Admission: the filter, not ended, one meeting per identity (the copy the selection follows,
// so that joins, dismissals and snoozes recorded for it apply), then not muted (in
// collectAlerts). Duplicates are dropped before the mute so that muting the followed copy
// silences its twins too.
std::vector<const MeetingEvent*> admittedMeetings(const QList<MeetingEvent>& events,
                                                  const AlertSettings& settings, Date now) {
    std::vector<const MeetingEvent*> meetings;
    meetings.reserve(static_cast<std::size_t>(events.size()));
    for (const auto& event : events) {
        if (now < event.end && settings.filter.admits(event)) {
            meetings.push_back(&event);
        }
    }
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const MeetingEvent* lhs, const MeetingEvent* rhs) {
                         return detail::instantBefore(lhs->start, rhs->start);
                     });
    detail::dropDuplicatesOrderedByStart(meetings);
    return meetings;
}

// Ids compare canonically; canonical forms made once keep every lookup a hash probe.
struct CanonicalSettings {
    explicit CanonicalSettings(const AlertSettings& settings)
        : muted(detail::canonicalMembers(settings.mutedEventIDs))
        , dismissed(detail::canonicalMembers(settings.dismissedEventIDs))
        , joined(detail::canonicalMembers(settings.joinedEventIDs))
        , snoozed(detail::canonicalKeys(settings.snoozedUntil)) {}

    QSet<QString> muted;
    QSet<QString> dismissed;
    QSet<QString> joined;
    QHash<QString, Date> snoozed;
};

// Alerts are collected as light entries and only the first `limit` become PlannedAlerts.
struct Entry {
    Date fireDate;
    std::size_t order;
    const MeetingEvent* event;
    AlertKind kind;
};

// Appends the alerts still to come for one admitted meeting, in the order notice, takeover,
// escalation.
void collectAlerts(const MeetingEvent& event, const AlertSettings& settings,
                   const CanonicalSettings& canonical, Date now, std::vector<Entry>& entries) {
    const auto append = [&](AlertKind kind, Date fireDate) {
        if (fireDate > now) {
            entries.push_back({fireDate, entries.size(), &event, kind});
        }
    };
    const QString id = text::canonical(event.id);
    if (canonical.muted.contains(id)) {
        return;
    }
    const bool dismissed = canonical.dismissed.contains(id);
    if (event.start > now) {
        if (settings.noticeLeadTime > 0) {
            append(AlertKind::notice, event.start - settings.noticeLeadTime);
        }
        if (!settings.takeoverEnabled) {
            return;
        }
        if (!dismissed) {
            Date candidate = event.start - settings.takeoverLeadTime;
            if (const auto snooze = canonical.snoozed.constFind(id);
                snooze != canonical.snoozed.cend() && snooze.value() > candidate) {
                candidate = snooze.value(); // a snooze only delays
            }
            // Never after the start, however far it was snoozed.
            append(AlertKind::takeover, candidate < event.start ? candidate : event.start);
        }
    } else if (!settings.takeoverEnabled) {
        return;
    }
    if (settings.escalationDelay > 0 && !dismissed && !canonical.joined.contains(id)) {
        const Date fireDate = event.start + settings.escalationDelay;
        if (fireDate < event.end) {
            append(AlertKind::escalation, fireDate);
        }
    }
}

// Puts the first `limit` entries in place and returns how many that is. By fire time; equal
// times keep the order of collection. Every fire time is after `now`, so none is NaN, and the
// order index makes the keys unique: a partial sort is stable too.
std::size_t sortFirst(std::vector<Entry>& entries, std::int64_t limit) {
    const auto earlier = [](const Entry& lhs, const Entry& rhs) {
        return lhs.fireDate < rhs.fireDate ||
               (lhs.fireDate == rhs.fireDate && lhs.order < rhs.order);
    };
    const std::size_t count = static_cast<std::uint64_t>(limit) < entries.size()
                                  ? static_cast<std::size_t>(limit)
                                  : entries.size();
    if (count == entries.size()) {
        std::sort(entries.begin(), entries.end(), earlier);
    } else {
        std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count),
                          entries.end(), earlier);
    }
    return count;
}

} // namespace

QList<PlannedAlert> alertPlan(const QList<MeetingEvent>& events, const AlertSettings& settings,
                              Date now, std::int64_t limit) {
    if (limit <= 0) {
        return {};
    }
    const std::vector<const MeetingEvent*> meetings = admittedMeetings(events, settings, now);
    const CanonicalSettings canonical(settings);
    std::vector<Entry> entries;
    entries.reserve(meetings.size() * 3);
    for (const MeetingEvent* event : meetings) {
        collectAlerts(*event, settings, canonical, now, entries);
    }
    const std::size_t count = sortFirst(entries, limit);

    QList<PlannedAlert> plan;
    plan.reserve(static_cast<qsizetype>(count));
    for (std::size_t index = 0; index < count; ++index) {
        plan.append(
            PlannedAlert(entries[index].event->id, entries[index].kind, entries[index].fireDate));
    }
    return plan;
}

} // namespace orvel
