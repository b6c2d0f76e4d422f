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

QList<PlannedAlert> alertPlan(const QList<MeetingEvent>& events, const AlertSettings& settings,
                              Date now, std::int64_t limit) {
    if (limit <= 0) {
        return {};
    }
    // Admission: the filter, not ended, one meeting per identity (the copy the selection follows,
    // so that joins, dismissals and snoozes recorded for it apply), then not muted (below).
    // Duplicates are dropped before the mute so that muting the followed copy silences its twins
    // too.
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
    // Ids compare canonically; canonical forms made once keep every lookup a hash probe.
    const QSet<QString> muted = detail::canonicalMembers(settings.mutedEventIDs);
    const QSet<QString> dismissedIDs = detail::canonicalMembers(settings.dismissedEventIDs);
    const QSet<QString> joined = detail::canonicalMembers(settings.joinedEventIDs);
    const QHash<QString, Date> snoozed = detail::canonicalKeys(settings.snoozedUntil);

    // Alerts are collected as light entries and only the first `limit` become PlannedAlerts.
    struct Entry {
        Date fireDate;
        std::size_t order;
        const MeetingEvent* event;
        AlertKind kind;
    };
    std::vector<Entry> entries;
    entries.reserve(meetings.size() * 3);
    const auto append = [&](const MeetingEvent* event, AlertKind kind, Date fireDate) {
        if (fireDate > now) {
            entries.push_back({fireDate, entries.size(), event, kind});
        }
    };
    for (const MeetingEvent* event : meetings) {
        const QString id = text::canonical(event->id);
        if (muted.contains(id)) {
            continue;
        }
        const bool dismissed = dismissedIDs.contains(id);
        if (event->start > now) {
            if (settings.noticeLeadTime > 0) {
                append(event, AlertKind::notice, event->start - settings.noticeLeadTime);
            }
            if (!settings.takeoverEnabled) {
                continue;
            }
            if (!dismissed) {
                Date candidate = event->start - settings.takeoverLeadTime;
                if (const auto snooze = snoozed.constFind(id);
                    snooze != snoozed.cend() && snooze.value() > candidate) {
                    candidate = snooze.value(); // a snooze only delays
                }
                // Never after the start, however far it was snoozed.
                append(event, AlertKind::takeover,
                       candidate < event->start ? candidate : event->start);
            }
        } else if (!settings.takeoverEnabled) {
            continue;
        }
        if (settings.escalationDelay > 0 && !dismissed && !joined.contains(id)) {
            const Date fireDate = event->start + settings.escalationDelay;
            if (fireDate < event->end) {
                append(event, AlertKind::escalation, fireDate);
            }
        }
    }

    // By fire time; equal times keep the order of collection. Every fire time is after `now`, so
    // none is NaN, and the order index makes the keys unique: a partial sort is stable too.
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

    QList<PlannedAlert> plan;
    plan.reserve(static_cast<qsizetype>(count));
    for (std::size_t index = 0; index < count; ++index) {
        plan.append(
            PlannedAlert(entries[index].event->id, entries[index].kind, entries[index].fireDate));
    }
    return plan;
}

} // namespace orvel
