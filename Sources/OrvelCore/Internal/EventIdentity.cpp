/*
 * Decides when two meetings are the same one and thins lists of meetings by that rule. Meetings
 * equal in normalized title, start and end are duplicates. Since duplicates share their start, the
 * drop functions split a list into runs of equal start and compare only inside each run, which
 * works only when the list is already ordered by start. The lists hold plain pointers: meetings
 * are neither copied nor deleted here and must outlive the call.
 */
#include "OrvelCore/Internal/EventIdentity.h"

#include "OrvelCore/Hashing.h"
#include "OrvelCore/Text.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <unordered_set>

namespace orvel::detail {

// Canonical form is applied last, to the trimmed and lower-cased text, so " Standup " and
// "standup" give the same key and operator== can compare titles plainly.
EventIdentity::EventIdentity(const MeetingEvent& event)
    : title(text::canonical(
          text::lowercasedLocaleFree(text::trimmedWhitespaceAndNewlines(event.title))))
    , start(event.start)
    , end(event.end) {}

bool operator==(const EventIdentity& lhs, const EventIdentity& rhs) {
    return sameInstant(lhs.start, rhs.start) && sameInstant(lhs.end, rhs.end) &&
           lhs.title == rhs.title;
}

// The title is already canonical, so its plain hash agrees with the plain comparison in
// operator==.
std::size_t qHash(const EventIdentity& identity, std::size_t seed) {
    seed = hashing::plain(seed, identity.title);
    seed = hashing::real(seed, identity.start.secondsSinceReference);
    return hashing::real(seed, identity.end.secondsSinceReference);
}

bool sameInstant(Date lhs, Date rhs) {
    return lhs == rhs ||
           (std::isnan(lhs.secondsSinceReference) && std::isnan(rhs.secondsSinceReference));
}

// For example (5, NaN) is true, while (NaN, 5) and (NaN, NaN) are false. A bare < would make NaN
// equivalent to every number and break the ordering std::stable_sort requires.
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
// hold one meeting. Titles are worked out only for meetings that also share their end.
void dropRepeatsInGroup(std::vector<const MeetingEvent*>::const_iterator first,
                        std::vector<const MeetingEvent*>::const_iterator last,
                        std::vector<const MeetingEvent*>& kept) {
    const auto count = last - first;
    if (count == 1) {
        kept.push_back(*first);
        return;
    }
    constexpr std::ptrdiff_t linearLimit = 16;
    // A group of 16 is still compared pairwise; from 17 on a hash set avoids the quadratic number
    // of comparisons, at the price of building every identity.
    if (count <= linearLimit) {
        struct Seen {
            const MeetingEvent* event;
            std::optional<EventIdentity> identity;
        };
        // Holds only kept meetings, since a repeat equals one of them. Each identity is built at
        // most once and cached: with ends 10:00, 10:00 and 11:00, the third meeting's title is
        // never worked out.
        std::vector<Seen> seen;
        seen.reserve(static_cast<std::size_t>(count));
        for (auto it = first; it != last; ++it) {
            std::optional<EventIdentity> identity;
            bool repeated = false;
            for (auto& earlier : seen) {
                if (!sameInstant(earlier.event->end, (*it)->end)) {
                    continue;
                }
                if (!earlier.identity) {
                    earlier.identity.emplace(*earlier.event);
                }
                if (!identity) {
                    identity.emplace(**it);
                }
                if (*identity == *earlier.identity) {
                    repeated = true;
                    break;
                }
            }
            if (!repeated) {
                seen.push_back({*it, std::move(identity)});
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

// Calls visit with each run of neighbours that share a start. Setting groupEnd one past groupStart
// makes every run hold at least one meeting and keeps the loop advancing.
template <typename Visit>
void forEachStartGroup(const std::vector<const MeetingEvent*>& meetings, Visit visit) {
    auto groupStart = meetings.cbegin();
    while (groupStart != meetings.cend()) {
        auto groupEnd = groupStart + 1;
        while (groupEnd != meetings.cend() &&
               sameInstant((*groupEnd)->start, (*groupStart)->start)) {
            ++groupEnd;
        }
        visit(groupStart, groupEnd);
        groupStart = groupEnd;
    }
}

} // namespace

void dropRepeatedIdentities(std::vector<const MeetingEvent*>& sortedMeetings) {
    std::vector<const MeetingEvent*> kept;
    // The groups are iterators into sortedMeetings, so the result is collected apart and swapped
    // in only after the walk.
    kept.reserve(sortedMeetings.size());
    forEachStartGroup(sortedMeetings,
                      [&](auto first, auto last) { dropRepeatsInGroup(first, last, kept); });
    sortedMeetings.swap(kept);
}

void dropDuplicatesOrderedByStart(std::vector<const MeetingEvent*>& meetings) {
    std::vector<const MeetingEvent*> kept;
    kept.reserve(meetings.size());
    std::vector<const MeetingEvent*> ranked;
    std::vector<const MeetingEvent*> survivors;
    forEachStartGroup(meetings, [&](auto first, auto last) {
        if (last - first == 1) {
            kept.push_back(*first);
            return;
        }
        // The survivor of a group of duplicates is decided in (start, id) order; the caller's
        // order is kept for the survivors.
        ranked.assign(first, last);
        sortByStartThenID(ranked);
        survivors.clear();
        dropRepeatsInGroup(ranked.cbegin(), ranked.cend(), survivors);
        if (survivors.size() == ranked.size()) {
            kept.insert(kept.end(), first, last);
            return;
        }
        // Filters the caller's order by the survivors' addresses: for ids c, b, a with b a
        // duplicate of a, ranking keeps a and c, and the result is c, a.
        const std::unordered_set<const MeetingEvent*> survivorSet(survivors.begin(),
                                                                  survivors.end());
        std::copy_if(first, last, std::back_inserter(kept),
                     [&](const MeetingEvent* event) { return survivorSet.contains(event); });
    });
    meetings.swap(kept);
}

} // namespace orvel::detail
