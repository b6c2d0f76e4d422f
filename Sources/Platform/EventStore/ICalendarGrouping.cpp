// A file's events grouped by UID (the series and its overrides), and the choice among several
// versions of one event. A file is grouped once and kept with its parse; the occurrences are
// expanded from the groups in ICalendarExpansion.cpp.

#include "Platform/EventStore/ICalendarExpansion.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace orvel::ical {

namespace {

QString textOf(const char* value) {
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

std::string_view trimmedView(const char* text) {
    if (text == nullptr) {
        return {};
    }
    std::string_view view(text);
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!view.empty() && isSpace(view.front())) {
        view.remove_prefix(1);
    }
    while (!view.empty() && isSpace(view.back())) {
        view.remove_suffix(1);
    }
    return view;
}

// How libical words the marker it leaves where a RECURRENCE-ID's value does not read ("Can't
// parse as DATE value in RECURRENCE-ID property. Removing entire property: 202131012").
constexpr std::string_view kUnreadableRecurrenceID = " in RECURRENCE-ID property.";

// Whether two components read the same, as a file written twice over holds them.
bool sameText(icalcomponent* one, icalcomponent* other) {
    char* oneText = icalcomponent_as_ical_string_r(one);
    char* otherText = icalcomponent_as_ical_string_r(other);
    const bool same = oneText != nullptr && otherText != nullptr &&
                      std::string_view(oneText) == std::string_view(otherText);
    icalmemory_free_buffer(oneText);
    icalmemory_free_buffer(otherText);
    return same;
}

} // namespace

EventProperties indexProperties(icalcomponent* event) {
    EventProperties found;
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
        // A property given twice counts once, as its first copy.
        const auto keepFirst = [property](icalproperty*& slot) {
            if (slot == nullptr) {
                slot = property;
            }
        };
        switch (icalproperty_isa(property)) {
        case ICAL_UID_PROPERTY:
            keepFirst(found.uid);
            break;
        case ICAL_DTSTART_PROPERTY:
            keepFirst(found.start);
            break;
        case ICAL_DTEND_PROPERTY:
            keepFirst(found.end);
            break;
        case ICAL_DURATION_PROPERTY:
            keepFirst(found.duration);
            break;
        case ICAL_RECURRENCEID_PROPERTY:
            keepFirst(found.recurrenceID);
            break;
        case ICAL_STATUS_PROPERTY:
            keepFirst(found.status);
            break;
        case ICAL_SUMMARY_PROPERTY:
            keepFirst(found.summary);
            break;
        case ICAL_SEQUENCE_PROPERTY:
            keepFirst(found.sequence);
            break;
        case ICAL_DTSTAMP_PROPERTY:
            keepFirst(found.stamp);
            break;
        case ICAL_LASTMODIFIED_PROPERTY:
            keepFirst(found.lastModified);
            break;
        case ICAL_RRULE_PROPERTY:
            found.rules.append(property);
            break;
        case ICAL_RDATE_PROPERTY:
            found.extraDates.append(property);
            break;
        case ICAL_EXDATE_PROPERTY:
            found.excludedDates.append(property);
            break;
        case ICAL_XLICERROR_PROPERTY:
            if (const char* text = icalproperty_get_xlicerror(property);
                text != nullptr &&
                std::string_view(text).find(kUnreadableRecurrenceID) != std::string_view::npos) {
                keepFirst(found.unreadableRecurrenceID);
            }
            break;
        default:
            break;
        }
    }
    return found;
}

bool isCancelled(const EventComponent& event) {
    return event.properties.status != nullptr &&
           icalproperty_get_status(event.properties.status) == ICAL_STATUS_CANCELLED;
}

QString summaryOf(icalcomponent* event) {
    return textOf(icalcomponent_get_summary(event));
}

namespace {

// A DTSTAMP's or LAST-MODIFIED's instant; none when the property is missing or holds no time.
std::optional<double> instantOf(icalproperty* property) {
    if (property == nullptr) {
        return std::nullopt;
    }
    icalvalue* value = icalproperty_get_value(property);
    if (value == nullptr || icalvalue_isa(value) != ICAL_DATETIME_VALUE) {
        return std::nullopt;
    }
    const icaltimetype time = icalvalue_get_datetime(value);
    if (icaltime_is_null_time(time)) {
        return std::nullopt;
    }
    return unixTime(time);
}

} // namespace

int sequenceOf(const EventProperties& properties) {
    return properties.sequence != nullptr ? icalproperty_get_sequence(properties.sequence) : 0;
}

int compareVersions(const EventProperties& candidate, const EventProperties& current) {
    if (sequenceOf(candidate) != sequenceOf(current)) {
        return sequenceOf(candidate) > sequenceOf(current) ? 1 : -1;
    }
    for (icalproperty* EventProperties::*stamp :
         {&EventProperties::stamp, &EventProperties::lastModified}) {
        const auto candidateStamp = instantOf(candidate.*stamp);
        const auto currentStamp = instantOf(current.*stamp);
        if (candidateStamp && currentStamp && *candidateStamp != *currentStamp) {
            return *candidateStamp > *currentStamp ? 1 : -1;
        }
    }
    return 0;
}

bool isNewerVersion(const EventProperties& candidate, const EventProperties& current) {
    return compareVersions(candidate, current) >= 0;
}

namespace {

// `candidate` as the group's series, unless the group holds a later version of it.
void takeAsSeries(EventGroup& group, EventComponent&& candidate) {
    if (!group.master) {
        group.master = std::move(candidate);
        return;
    }
    const int order = compareVersions(candidate.properties, group.master->properties);
    if (order < 0) {
        return;
    }
    // A file may hold an edited event beside its earlier version: the latest is the event, the
    // others would show each occurrence twice. Where nothing tells them apart they may be two
    // meetings an exporter gave one UID: the last written is shown, and the other is named
    // rather than silently gone (a copy written twice loses nothing).
    if (order == 0 && !sameText(group.master->component, candidate.component)) {
        group.leftOut.push_back(
            {std::move(*group.master), EventGroup::LeftOut::Reason::sameVersion});
    }
    group.master = std::move(candidate);
}

// A group without a series, one of whose changes repeats by a rule: that change is the series.
// One exporter writes every series so, with a RECURRENCE-ID that names no occurrence of it
// ("19700101T070000Z"); read as a change of one occurrence, the series would show its first
// day only. The changes without a rule stay changes of its occurrences, and a change standing
// alone without a rule stays a meeting of its own.
void adoptSeriesWrittenAsAChange(EventGroup& group) {
    const auto repeats = [](const EventComponent& change) {
        return !change.properties.rules.isEmpty();
    };
    if (std::none_of(group.overrides.begin(), group.overrides.end(), repeats)) {
        return;
    }
    std::vector<EventComponent> changes;
    changes.reserve(group.overrides.size());
    for (EventComponent& change : group.overrides) {
        if (repeats(change)) {
            // Its RECURRENCE-ID names nothing the series has.
            change.properties.recurrenceID = nullptr;
            takeAsSeries(group, std::move(change));
        } else {
            changes.push_back(std::move(change));
        }
    }
    group.overrides = std::move(changes);
}

} // namespace

std::vector<EventGroup> groupEvents(const ParsedFile& file, const QString& calendarIdentifier) {
    std::vector<EventGroup> groups;
    std::size_t count = 0;
    for (icalcomponent* vcalendar : file.calendars) {
        count += static_cast<std::size_t>(
            icalcomponent_count_components(vcalendar, ICAL_VEVENT_COMPONENT));
    }
    groups.reserve(count);
    // Keyed by the UID text inside the parsed tree, which outlives this function's use of it.
    std::unordered_map<std::string_view, std::size_t> byUID;
    byUID.reserve(count);
    for (icalcomponent* vcalendar : file.calendars) {
        for (icalcomponent* event =
                 icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
             event != nullptr;
             event = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
            EventComponent component{event, vcalendar, indexProperties(event)};
            const EventProperties& properties = component.properties;
            const std::string_view uid =
                trimmedView(properties.uid ? icalproperty_get_uid(properties.uid) : nullptr);
            const bool isOverride = properties.recurrenceID != nullptr;
            // A change of one occurrence whose RECURRENCE-ID does not read would otherwise pass
            // for the series, and take its place.
            const bool unplaceable = !isOverride && properties.unreadableRecurrenceID != nullptr;
            if (uid.empty()) {
                EventGroup group{{},
                                 eventstore::stableIdentifier(calendarIdentifier,
                                                              writtenForm(properties.start),
                                                              summaryOf(event)),
                                 std::nullopt,
                                 {},
                                 {}};
                if (unplaceable) {
                    group.leftOut.push_back({std::move(component),
                                             EventGroup::LeftOut::Reason::unreadableRecurrenceID});
                } else if (isOverride) {
                    group.overrides.push_back(std::move(component));
                } else {
                    group.master = std::move(component);
                }
                groups.push_back(std::move(group));
                continue;
            }
            auto found = byUID.find(uid);
            if (found == byUID.end()) {
                found = byUID.emplace(uid, groups.size()).first;
                groups.push_back(EventGroup{uid, {}, std::nullopt, {}, {}});
            }
            EventGroup& group = groups[found->second];
            if (unplaceable) {
                group.leftOut.push_back(
                    {std::move(component), EventGroup::LeftOut::Reason::unreadableRecurrenceID});
            } else if (isOverride) {
                // Several versions of one override are told apart once their occurrences are
                // known (Expander::overridesOf).
                group.overrides.push_back(std::move(component));
            } else {
                takeAsSeries(group, std::move(component));
            }
        }
    }
    for (EventGroup& group : groups) {
        if (!group.master) {
            adoptSeriesWrittenAsAChange(group);
        }
    }
    return groups;
}

const std::vector<EventGroup>& groupsOf(ParsedFile& file, const QString& calendarIdentifier) {
    if (!file.groups) {
        file.groups =
            std::make_shared<const std::vector<EventGroup>>(groupEvents(file, calendarIdentifier));
    }
    return *file.groups;
}

} // namespace orvel::ical
