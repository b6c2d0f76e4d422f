#include "OrvelCore/EventFilter.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Internal/EventIdentity.h"
#include "OrvelCore/Text.h"
#include "OrvelCore/TextSets.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

// Admitted by the filter and not ended at `now`; a meeting whose end is `now` has ended.
bool isCandidate(const MeetingEvent& event, Date now, const EventFilter& filter) {
    return now < event.end && filter.admits(event);
}

std::vector<const MeetingEvent*> candidatesUnsorted(const QList<MeetingEvent>& events, Date now,
                                                    const EventFilter& filter) {
    std::vector<const MeetingEvent*> result;
    result.reserve(static_cast<std::size_t>(events.size()));
    for (const auto& event : events) {
        if (isCandidate(event, now, filter)) {
            result.push_back(&event);
        }
    }
    return result;
}

// The candidates that start at the earliest start among those accepted by `include`, by id, with
// duplicates dropped: the front of the candidate list restricted to them. Duplicates share their
// start, so no other meeting can affect this group.
template <typename Include>
std::vector<const MeetingEvent*>
earliestStartGroup(const std::vector<const MeetingEvent*>& candidates, Include include) {
    const MeetingEvent* earliest = nullptr;
    for (const MeetingEvent* event : candidates) {
        if (include(*event) &&
            (earliest == nullptr || detail::instantBefore(event->start, earliest->start))) {
            earliest = event;
        }
    }
    std::vector<const MeetingEvent*> group;
    if (earliest == nullptr) {
        return group;
    }
    for (const MeetingEvent* event : candidates) {
        if (include(*event) && detail::sameInstant(event->start, earliest->start)) {
            group.push_back(event);
        }
    }
    detail::sortByStartThenID(group);
    detail::dropRepeatedIdentities(group);
    return group;
}

QList<MeetingEvent> copied(const std::vector<const MeetingEvent*>& meetings) {
    QList<MeetingEvent> result;
    result.reserve(static_cast<qsizetype>(meetings.size()));
    for (const MeetingEvent* meeting : meetings) {
        result.append(*meeting);
    }
    return result;
}

} // namespace

const EventFilter& EventFilter::defaultValue() {
    static const EventFilter value{
        .excludedCalendarIDs = {},
        .excludesAllDay = true,
        .excludesDeclined = true,
        .excludesSoloEvents = false,
        .minimumDuration = 0,
    };
    return value;
}

bool EventFilter::admits(const MeetingEvent& event) const {
    if (text::setCanonicallyContains(excludedCalendarIDs, event.calendarID)) {
        return false;
    }
    if (excludesAllDay && event.isAllDay) {
        return false;
    }
    if (excludesDeclined && event.selfStatus == ParticipantStatus::declined) {
        return false;
    }
    if (excludesSoloEvents && event.attendeeCount() == 0) {
        return false;
    }
    // A duration that is not a number is not shorter than anything.
    return !(minimumDuration > 0 && event.duration() < minimumDuration);
}

bool operator==(const EventFilter& lhs, const EventFilter& rhs) {
    if (lhs.excludesAllDay != rhs.excludesAllDay || lhs.excludesDeclined != rhs.excludesDeclined ||
        lhs.excludesSoloEvents != rhs.excludesSoloEvents ||
        !(lhs.minimumDuration == rhs.minimumDuration)) {
        return false;
    }
    return text::setsCanonicallyEqual(lhs.excludedCalendarIDs, rhs.excludedCalendarIDs);
}

std::size_t qHash(const EventFilter& filter, std::size_t seed) {
    seed = text::canonicalSetHash(filter.excludedCalendarIDs, seed);
    seed = hashing::plain(seed, filter.excludesAllDay);
    seed = hashing::plain(seed, filter.excludesDeclined);
    seed = hashing::plain(seed, filter.excludesSoloEvents);
    return hashing::real(seed, filter.minimumDuration);
}

std::optional<MeetingEvent> selectNextMeeting(const QList<MeetingEvent>& events, Date now,
                                              const EventFilter& filter,
                                              const std::optional<QString>& preferredID) {
    // The chosen meeting is always the first candidate, and a preferred one must share its start,
    // so only the earliest start group needs ordering; the rest is one linear pass.
    const auto candidates = candidatesUnsorted(events, now, filter);
    const auto group = earliestStartGroup(candidates, [](const MeetingEvent&) { return true; });
    if (group.empty()) {
        return std::nullopt;
    }
    const MeetingEvent* chosen = group.front();
    if (preferredID) {
        const auto preferred =
            std::find_if(group.begin(), group.end(), [&](const MeetingEvent* event) {
                return text::canonicallyEqual(event->id, *preferredID);
            });
        // No match in this group means the first candidate with the id starts later (or does not
        // exist): the choice stays.
        if (preferred != group.end()) {
            chosen = *preferred;
        }
    }
    return *chosen;
}

QList<MeetingEvent> upcomingMeetings(const QList<MeetingEvent>& events, Date now,
                                     const EventFilter& filter, std::int64_t limit) {
    if (limit <= 0) {
        return {};
    }
    auto candidates = candidatesUnsorted(events, now, filter);
    detail::sortByStartThenID(candidates);
    detail::dropRepeatedIdentities(candidates);
    if (static_cast<std::uint64_t>(limit) < candidates.size()) {
        candidates.resize(static_cast<std::size_t>(limit));
    }
    return copied(candidates);
}

QList<MeetingEvent> concurrentMeetings(const QList<MeetingEvent>& events, Date now,
                                       const EventFilter& filter) {
    const auto candidates = candidatesUnsorted(events, now, filter);
    // The anchor is the first candidate still to begin; when every candidate runs, the first one.
    auto group = earliestStartGroup(
        candidates, [now](const MeetingEvent& event) { return !event.isInProgress(now); });
    if (group.empty()) {
        group = earliestStartGroup(candidates, [](const MeetingEvent&) { return true; });
    }
    if (group.size() < 2) {
        return {};
    }
    return copied(group);
}

} // namespace orvel
