#include "OrvelCore/Internal/EventIdentity.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orvel::detail {

EventIdentity::EventIdentity(const MeetingEvent& event)
    : title(text::canonical(text::lowercasedLocaleFree(text::trimmedWhitespaceAndNewlines(event.title)))),
      start(event.start), end(event.end) {}

bool operator==(const EventIdentity& lhs, const EventIdentity& rhs) {
    return sameInstant(lhs.start, rhs.start) && sameInstant(lhs.end, rhs.end) &&
           lhs.title == rhs.title;
}

std::size_t qHash(const EventIdentity& identity, std::size_t seed) {
    seed = hashing::plain(seed, identity.title);
    seed = hashing::real(seed, identity.start.secondsSinceReference);
    return hashing::real(seed, identity.end.secondsSinceReference);
}

bool sameInstant(Date lhs, Date rhs) {
    return lhs == rhs ||
           (std::isnan(lhs.secondsSinceReference) && std::isnan(rhs.secondsSinceReference));
}

bool instantBefore(Date lhs, Date rhs) {
    if (std::isnan(lhs.secondsSinceReference)) {
        return false;
    }
    return std::isnan(rhs.secondsSinceReference) || lhs < rhs;
}

void sortByStartThenID(std::vector<const MeetingEvent*>& meetings) {
    std::stable_sort(meetings.begin(), meetings.end(),
                     [](const MeetingEvent* lhs, const MeetingEvent* rhs) {
                         if (instantBefore(lhs->start, rhs->start)) {
                             return true;
                         }
                         if (!sameInstant(lhs->start, rhs->start)) {
                             return false;
                         }
                         // Ids are compared only on equal starts, where the order matters.
                         return text::compareScalars(lhs->id, rhs->id) < 0;
                     });
}

namespace {

struct IdentityHash {
    std::size_t operator()(const EventIdentity& identity) const { return qHash(identity); }
};

// Duplicates share their start, so only meetings of one start group need comparing; most groups
// hold one meeting and never compute an identity.
void dropRepeatsInGroup(std::vector<const MeetingEvent*>::const_iterator first,
                        std::vector<const MeetingEvent*>::const_iterator last,
                        std::vector<const MeetingEvent*>& kept) {
    const auto count = last - first;
    if (count == 1) {
        kept.push_back(*first);
        return;
    }
    constexpr std::ptrdiff_t linearLimit = 16;
    if (count <= linearLimit) {
        std::vector<EventIdentity> seen;
        seen.reserve(static_cast<std::size_t>(count));
        for (auto it = first; it != last; ++it) {
            EventIdentity identity(**it);
            if (std::find(seen.begin(), seen.end(), identity) == seen.end()) {
                seen.push_back(std::move(identity));
                kept.push_back(*it);
            }
        }
        return;
    }
    std::unordered_set<EventIdentity, IdentityHash> seen;
    for (auto it = first; it != last; ++it) {
        if (seen.emplace(**it).second) {
            kept.push_back(*it);
        }
    }
}

} // namespace

void dropRepeatedIdentities(std::vector<const MeetingEvent*>& sortedMeetings) {
    std::vector<const MeetingEvent*> kept;
    kept.reserve(sortedMeetings.size());
    auto groupStart = sortedMeetings.cbegin();
    while (groupStart != sortedMeetings.cend()) {
        auto groupEnd = groupStart + 1;
        while (groupEnd != sortedMeetings.cend() &&
               sameInstant((*groupEnd)->start, (*groupStart)->start)) {
            ++groupEnd;
        }
        dropRepeatsInGroup(groupStart, groupEnd, kept);
        groupStart = groupEnd;
    }
    sortedMeetings.swap(kept);
}

void dropDuplicateMeetings(std::vector<const MeetingEvent*>& meetings) {
    if (meetings.size() < 2) {
        return;
    }
    std::vector<const MeetingEvent*> ranked = meetings;
    sortByStartThenID(ranked);
    dropRepeatedIdentities(ranked);
    if (ranked.size() == meetings.size()) {
        return;
    }
    const std::unordered_set<const MeetingEvent*> survivors(ranked.begin(), ranked.end());
    std::erase_if(meetings, [&](const MeetingEvent* meeting) { return !survivors.contains(meeting); });
}

} // namespace orvel::detail
