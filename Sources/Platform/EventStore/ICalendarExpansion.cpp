#include "Platform/EventStore/ICalendarExpansion.h"

#include "OrvelBase/Localization.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace orvel::ical {

namespace {

constexpr const char* kModule = "EventStore";
constexpr double kDay = 86400;

QString textOf(const char* value) {
    return value == nullptr ? QString() : QString::fromUtf8(value);
}

QString dateKey(const icaltimetype& time) {
    return QString::asprintf("%04d%02d%02d", time.year, time.month, time.day);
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

} // namespace

EventProperties indexProperties(icalcomponent* event) {
    EventProperties found;
    for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_ANY_PROPERTY);
         property != nullptr;
         property = icalcomponent_get_next_property(event, ICAL_ANY_PROPERTY)) {
        switch (icalproperty_isa(property)) {
        case ICAL_UID_PROPERTY:
            found.uid = found.uid ? found.uid : property;
            break;
        case ICAL_DTSTART_PROPERTY:
            found.start = found.start ? found.start : property;
            break;
        case ICAL_DTEND_PROPERTY:
            found.end = found.end ? found.end : property;
            break;
        case ICAL_DURATION_PROPERTY:
            found.duration = found.duration ? found.duration : property;
            break;
        case ICAL_RECURRENCEID_PROPERTY:
            found.recurrenceID = found.recurrenceID ? found.recurrenceID : property;
            break;
        case ICAL_STATUS_PROPERTY:
            found.status = found.status ? found.status : property;
            break;
        case ICAL_SUMMARY_PROPERTY:
            found.summary = found.summary ? found.summary : property;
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
            if (uid.empty()) {
                EventGroup group{{},
                                 eventstore::stableIdentifier(calendarIdentifier,
                                                              writtenForm(properties.start),
                                                              summaryOf(event)),
                                 std::nullopt,
                                 {}};
                if (isOverride) {
                    group.overrides.push_back(std::move(component));
                } else {
                    group.master = std::move(component);
                }
                groups.push_back(std::move(group));
                continue;
            }
            auto found = byUID.find(uid);
            // A second series with a UID already taken stands on its own.
            if (found == byUID.end() || (!isOverride && groups[found->second].master)) {
                byUID[uid] = groups.size();
                found = byUID.find(uid);
                groups.push_back(EventGroup{uid, {}, std::nullopt, {}});
            }
            EventGroup& group = groups[found->second];
            if (isOverride) {
                group.overrides.push_back(std::move(component));
            } else {
                group.master = std::move(component);
            }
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

Expander::Expander(double from, double to, QString label, QStringList& problems)
    : m_from(from)
    , m_to(to)
    , m_label(std::move(label))
    , m_problems(problems) {}

ZoneResolver& Expander::zonesFor(icalcomponent* vcalendar) {
    auto found = m_zones.find(vcalendar);
    if (found == m_zones.end()) {
        found = m_zones.insert(vcalendar, ZoneResolver(vcalendar));
    }
    return found.value();
}

void Expander::reportUnknownZone(const ZonedTime& time) {
    if (!time.unknownZone || m_reportedZones.contains(*time.unknownZone)) {
        return;
    }
    m_reportedZones.insert(*time.unknownZone);
    m_problems.append(localizedFormat(
        kModule, QStringLiteral("%@: bilinmeyen saat dilimi “%@”; saatler yerel saat sayıldı"),
        {m_label, QString::fromUtf8(*time.unknownZone)}));
}

ZonedTime Expander::timeOf(icalproperty* property, icalcomponent* vcalendar) {
    ZonedTime time = zonedTimeOf(property, zonesFor(vcalendar));
    reportUnknownZone(time);
    return time;
}

std::optional<Expander::Timing> Expander::timingOf(const EventComponent& event,
                                                   const Timing* fallback) {
    Timing timing;
    const EventProperties& properties = event.properties;
    timing.start = timeOf(properties.start, event.vcalendar);
    if (icaltime_is_null_time(timing.start.time)) {
        if (fallback == nullptr) {
            return std::nullopt;
        }
        // An override may leave its start out: it then keeps the original one.
        timing.start = timeOf(properties.recurrenceID, event.vcalendar);
        if (icaltime_is_null_time(timing.start.time)) {
            return std::nullopt;
        }
    }
    timing.isAllDay = timing.start.time.is_date != 0;

    if (icalproperty* endProperty = properties.end) {
        const ZonedTime end = timeOf(endProperty, event.vcalendar);
        if (!icaltime_is_null_time(end.time)) {
            if (timing.isAllDay && end.time.is_date) {
                const QDate first(timing.start.time.year, timing.start.time.month,
                                  timing.start.time.day);
                const QDate last(end.time.year, end.time.month, end.time.day);
                timing.days = static_cast<int>(std::max<qint64>(1, first.daysTo(last)));
            } else {
                timing.seconds = std::max(0.0, unixTime(end.time) - unixTime(timing.start.time));
                timing.days = std::max(1, static_cast<int>(std::ceil(timing.seconds / kDay)));
            }
            return timing;
        }
    }
    if (icalproperty* duration = properties.duration) {
        const icaldurationtype value = icalproperty_get_duration(duration);
        const double seconds = std::max(0, icaldurationtype_as_int(value));
        timing.seconds = seconds;
        timing.days = std::max(1, static_cast<int>(std::ceil(seconds / kDay)));
        return timing;
    }
    if (fallback != nullptr) {
        timing.seconds = fallback->seconds;
        timing.days = fallback->days;
        return timing;
    }
    // Without an end a date lasts the day and a date-time is an instant.
    timing.days = 1;
    timing.seconds = 0;
    return timing;
}

double Expander::endOf(const icaltimetype& start, const Timing& timing) const {
    if (start.is_date) {
        return localMidnight(start, std::max(1, timing.days));
    }
    return unixTime(start) + timing.seconds;
}

bool Expander::overlaps(double start, double end) const {
    if (end <= start) {
        return start >= m_from && start < m_to;
    }
    return start < m_to && end > m_from;
}

bool Expander::repeats(const EventGroup& group) {
    if (!group.overrides.empty()) {
        return true;
    }
    if (!group.master) {
        return false;
    }
    return !group.master->properties.rules.isEmpty() ||
           !group.master->properties.extraDates.isEmpty();
}

std::optional<Occurrence> Expander::find(const EventGroup& group, const QString& identifier) {
    const QString uid = group.uid();
    if (identifier == uid) {
        if (!group.master || repeats(group) || isCancelled(*group.master)) {
            return std::nullopt;
        }
        const auto timing = timingOf(*group.master, nullptr);
        if (!timing) {
            return std::nullopt;
        }
        return Occurrence{*group.master,
                          timing->start.time,
                          unixTime(timing->start.time),
                          endOf(timing->start.time, *timing),
                          timing->isAllDay,
                          uid};
    }
    if (!identifier.startsWith(uid + QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QString key = identifier.mid(uid.size() + 1);

    std::optional<Timing> masterTiming;
    if (group.master) {
        if (isCancelled(*group.master)) {
            return std::nullopt;
        }
        masterTiming = timingOf(*group.master, nullptr);
    }
    for (const EventComponent& override : group.overrides) {
        const ZonedTime recurrenceID = timeOf(override.properties.recurrenceID, override.vcalendar);
        if (icaltime_is_null_time(recurrenceID.time) || occurrenceKey(recurrenceID.time) != key) {
            continue;
        }
        if (isCancelled(override)) {
            return std::nullopt;
        }
        const Timing fallback = masterTiming.value_or(Timing{});
        const auto timing = timingOf(override, &fallback);
        if (!timing) {
            return std::nullopt;
        }
        return Occurrence{override,
                          recurrenceID.time,
                          unixTime(timing->start.time),
                          endOf(timing->start.time, *timing),
                          timing->isAllDay,
                          identifier};
    }
    if (!masterTiming || !repeats(group)) {
        return std::nullopt;
    }

    // A generated occurrence starts at its original start: expand over that one second.
    double instant = 0;
    if (key.size() == 8) {
        const QDate date = QDate::fromString(key, QStringLiteral("yyyyMMdd"));
        if (!date.isValid()) {
            return std::nullopt;
        }
        icaltimetype day = icaltime_null_date();
        day.year = date.year();
        day.month = date.month();
        day.day = date.day();
        instant = localMidnight(day);
    } else {
        QDateTime utc = QDateTime::fromString(key, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        if (!utc.isValid()) {
            return std::nullopt;
        }
        utc.setTimeZone(QTimeZone::utc());
        instant = static_cast<double>(utc.toSecsSinceEpoch());
    }
    m_from = instant;
    m_to = instant + 1;
    std::vector<Occurrence> found;
    expandSeries(group, *masterTiming, {}, found);
    for (auto& occurrence : found) {
        if (occurrence.identifier == identifier) {
            return std::move(occurrence);
        }
    }
    return std::nullopt;
}

bool Expander::clearlyOutside(const EventProperties& properties) const {
    // The written times read as if they were UTC are within a day of the real instants (no
    // zone is more than 14 hours off), so two days of margin make the test safe without
    // resolving any zone.
    constexpr double margin = 2 * kDay;
    if (properties.start == nullptr) {
        return false;
    }
    const icaltimetype start = icalproperty_get_dtstart(properties.start);
    if (icaltime_is_null_time(start)) {
        return false;
    }
    const auto startSeconds = static_cast<double>(icaltime_as_timet(start));
    if (startSeconds - margin >= m_to) {
        return true;
    }
    double endSeconds = startSeconds + (start.is_date ? kDay : 0);
    if (properties.end != nullptr) {
        const icaltimetype end = icalproperty_get_dtend(properties.end);
        if (!icaltime_is_null_time(end)) {
            endSeconds = static_cast<double>(icaltime_as_timet(end));
        }
    } else if (properties.duration != nullptr) {
        endSeconds += icaldurationtype_as_int(icalproperty_get_duration(properties.duration));
    }
    return std::max(startSeconds, endSeconds) + margin < m_from;
}

void Expander::expand(const EventGroup& group, std::vector<Occurrence>& out) {
    std::optional<Timing> masterTiming;
    if (group.master) {
        if (isCancelled(*group.master)) {
            return;
        }
        if (!repeats(group) && clearlyOutside(group.master->properties)) {
            return; // most of a calendar lies far from the window
        }
        masterTiming = timingOf(*group.master, nullptr);
        if (!masterTiming) {
            const QString title = summaryOf(group.master->component);
            m_problems.append(localizedFormat(
                kModule, QStringLiteral("%@: “%@” etkinliğinin başlangıcı (DTSTART) yok; atlandı"),
                {m_label, title}));
        }
    }

    QSet<QString> overridden;
    for (const EventComponent& override : group.overrides) {
        const ZonedTime recurrenceID = timeOf(override.properties.recurrenceID, override.vcalendar);
        if (icaltime_is_null_time(recurrenceID.time)) {
            continue;
        }
        const QString key = occurrenceKey(recurrenceID.time);
        overridden.insert(key);
        if (isCancelled(override)) {
            continue; // the occurrence was deleted
        }
        const Timing fallback = masterTiming.value_or(Timing{});
        const auto timing = timingOf(override, &fallback);
        if (!timing) {
            continue;
        }
        const double start = unixTime(timing->start.time);
        const double end = endOf(timing->start.time, *timing);
        if (overlaps(start, end)) {
            out.push_back(Occurrence{override, recurrenceID.time, start, end, timing->isAllDay,
                                     group.uid() + QLatin1Char('/') + key});
        }
    }

    if (!group.master || !masterTiming) {
        return;
    }
    if (!repeats(group)) {
        const double start = unixTime(masterTiming->start.time);
        const double end = endOf(masterTiming->start.time, *masterTiming);
        if (overlaps(start, end)) {
            out.push_back(Occurrence{*group.master, masterTiming->start.time, start, end,
                                     masterTiming->isAllDay, group.uid()});
        }
        return;
    }
    expandSeries(group, *masterTiming, overridden, out);
}

// Gathers a series' occurrences: each once, only inside the window, and none that an override
// replaces or an EXDATE removes.
class Expander::SeriesOccurrences {
public:
    SeriesOccurrences(Expander& expander, const EventGroup& group, const Timing& timing,
                      const QSet<QString>& overridden, std::vector<Occurrence>& out)
        : m_expander(expander)
        , m_master(*group.master)
        , m_uid(group.uid())
        , m_timing(timing)
        , m_overridden(overridden)
        , m_out(out) {
        readExclusions();
    }

    void consider(const icaltimetype& original, double start, std::optional<double> explicitEnd) {
        const double end = explicitEnd.value_or(m_expander.endOf(original, m_timing));
        if (!m_expander.overlaps(start, end)) {
            return;
        }
        const QString key = occurrenceKey(original);
        if (m_emitted.contains(key) || m_overridden.contains(key) || m_excludedKeys.contains(key) ||
            m_excludedDates.contains(dateKey(original))) {
            return;
        }
        m_emitted.insert(key);
        m_out.push_back(Occurrence{m_master, original, start, end, m_timing.isAllDay,
                                   m_uid + QLatin1Char('/') + key});
    }

private:
    // An EXDATE with a time removes that one occurrence; one with a date only, the whole day.
    void readExclusions() {
        for (icalproperty* exdate : m_master.properties.excludedDates) {
            const ZonedTime excluded = m_expander.timeOf(exdate, m_master.vcalendar);
            if (icaltime_is_null_time(excluded.time)) {
                continue;
            }
            if (excluded.time.is_date) {
                m_excludedDates.insert(dateKey(excluded.time));
            } else {
                m_excludedKeys.insert(occurrenceKey(excluded.time));
            }
        }
    }

    Expander& m_expander;
    const EventComponent& m_master;
    const QString m_uid;
    const Timing& m_timing;
    const QSet<QString>& m_overridden;
    std::vector<Occurrence>& m_out;
    QSet<QString> m_excludedKeys;
    QSet<QString> m_excludedDates;
    QSet<QString> m_emitted;
};

void Expander::expandSeries(const EventGroup& group, const Timing& timing,
                            const QSet<QString>& overridden, std::vector<Occurrence>& out) {
    const EventComponent& master = *group.master;
    SeriesOccurrences occurrences(*this, group, timing, overridden, out);
    // The first occurrence is the start itself, whether or not the rule would produce it.
    occurrences.consider(timing.start.time, unixTime(timing.start.time), std::nullopt);
    for (icalproperty* rule : master.properties.rules) {
        expandRule(rule, master, timing, occurrences);
    }
    for (icalproperty* rdate : master.properties.extraDates) {
        addExtraDate(rdate, master, occurrences);
    }
}

void Expander::expandRule(icalproperty* rule, const EventComponent& master, const Timing& timing,
                          SeriesOccurrences& occurrences) {
    const icaltimetype dtstart = timing.start.time;
    const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
    if (recurrence.freq == ICAL_NO_RECURRENCE) {
        return;
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, dtstart);
    if (iterator == nullptr) {
        return;
    }
    // Jump close to the window when the rule allows it (a COUNT must be counted from the
    // start).
    const double longest = timing.isAllDay ? (timing.days + 1) * kDay : timing.seconds;
    const double earliestStart = m_from - longest - 1;
    if (recurrence.count == 0 && earliestStart > unixTime(dtstart)) {
        icalrecur_iterator_set_start(iterator, sameFormAs(earliestStart, dtstart));
    }
    int steps = 0;
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(iterator)) {
        if (++steps > maximumSteps) {
            m_problems.append(localizedFormat(
                kModule,
                QStringLiteral("%@: “%@” yinelemesi çok fazla tekrar üretiyor; sonrası alınmadı"),
                {m_label, summaryOf(master.component)}));
            break;
        }
        next.zone = dtstart.zone;
        const double start = unixTime(next);
        if (start >= m_to) {
            break;
        }
        occurrences.consider(next, start, std::nullopt);
    }
    icalrecur_iterator_free(iterator);
}

void Expander::addExtraDate(icalproperty* rdate, const EventComponent& master,
                            SeriesOccurrences& occurrences) {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
    ZoneResolver& zones = zonesFor(master.vcalendar);
    if (!icaltime_is_null_time(value.time)) {
        const ZonedTime time = withZoneOf(rdate, value.time, zones);
        reportUnknownZone(time);
        occurrences.consider(time.time, unixTime(time.time), std::nullopt);
    } else if (!icaltime_is_null_time(value.period.start)) {
        const ZonedTime start = withZoneOf(rdate, value.period.start, zones);
        reportUnknownZone(start);
        const double startUnix = unixTime(start.time);
        double end = startUnix;
        if (!icaltime_is_null_time(value.period.end)) {
            end = unixTime(withZoneOf(rdate, value.period.end, zones).time);
        } else {
            end = startUnix + std::max(0, icaldurationtype_as_int(value.period.duration));
        }
        occurrences.consider(start.time, startUnix, std::max(startUnix, end));
    }
}

} // namespace orvel::ical
