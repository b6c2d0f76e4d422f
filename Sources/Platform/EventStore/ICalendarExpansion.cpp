#include "Platform/EventStore/ICalendarExpansion.h"

#include "OrvelCore/Localization.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvel::ical {

namespace {

constexpr const char* kModule = "EventStore";
constexpr double kDay = 86400;

QString textOf(const char* value) { return value == nullptr ? QString() : QString::fromUtf8(value); }

std::optional<QString> optionalText(const char* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    return QString::fromUtf8(value);
}

QString dateKey(const icaltimetype& time) {
    return QString::asprintf("%04d%02d%02d", time.year, time.month, time.day);
}

EventStoreParticipantStatus statusOf(icalproperty* attendee) {
    icalparameter* parameter = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
    if (parameter == nullptr) {
        return EventStoreParticipantStatus::pending; // NEEDS-ACTION is the default
    }
    switch (icalparameter_get_partstat(parameter)) {
    case ICAL_PARTSTAT_NEEDSACTION:
        return EventStoreParticipantStatus::pending;
    case ICAL_PARTSTAT_ACCEPTED:
        return EventStoreParticipantStatus::accepted;
    case ICAL_PARTSTAT_DECLINED:
        return EventStoreParticipantStatus::declined;
    case ICAL_PARTSTAT_TENTATIVE:
        return EventStoreParticipantStatus::tentative;
    case ICAL_PARTSTAT_DELEGATED:
        return EventStoreParticipantStatus::delegated;
    case ICAL_PARTSTAT_COMPLETED:
        return EventStoreParticipantStatus::completed;
    case ICAL_PARTSTAT_INPROCESS:
        return EventStoreParticipantStatus::inProcess;
    default:
        return EventStoreParticipantStatus::unknown;
    }
}

EventStoreParticipantRole roleOf(icalproperty* attendee) {
    icalparameter* parameter = icalproperty_get_first_parameter(attendee, ICAL_ROLE_PARAMETER);
    if (parameter == nullptr) {
        return EventStoreParticipantRole::required; // REQ-PARTICIPANT is the default
    }
    switch (icalparameter_get_role(parameter)) {
    case ICAL_ROLE_CHAIR:
        return EventStoreParticipantRole::chair;
    case ICAL_ROLE_REQPARTICIPANT:
        return EventStoreParticipantRole::required;
    case ICAL_ROLE_OPTPARTICIPANT:
        return EventStoreParticipantRole::optional;
    case ICAL_ROLE_NONPARTICIPANT:
        return EventStoreParticipantRole::nonParticipant;
    default:
        return EventStoreParticipantRole::unknown;
    }
}

EventStoreParticipantType typeOf(icalproperty* attendee) {
    icalparameter* parameter = icalproperty_get_first_parameter(attendee, ICAL_CUTYPE_PARAMETER);
    if (parameter == nullptr) {
        return EventStoreParticipantType::person; // INDIVIDUAL is the default
    }
    switch (icalparameter_get_cutype(parameter)) {
    case ICAL_CUTYPE_INDIVIDUAL:
        return EventStoreParticipantType::person;
    case ICAL_CUTYPE_GROUP:
        return EventStoreParticipantType::group;
    case ICAL_CUTYPE_RESOURCE:
        return EventStoreParticipantType::resource;
    case ICAL_CUTYPE_ROOM:
        return EventStoreParticipantType::room;
    default:
        return EventStoreParticipantType::unknown;
    }
}

std::optional<QString> commonNameOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER);
    return parameter == nullptr ? std::nullopt : optionalText(icalparameter_get_cn(parameter));
}

QString participantURL(const char* value) {
    QString url = textOf(value).trimmed();
    if (url.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        url.replace(0, 7, QStringLiteral("mailto:"));
    }
    return url;
}

} // namespace

bool isCancelled(icalcomponent* event) {
    icalproperty* status = icalcomponent_get_first_property(event, ICAL_STATUS_PROPERTY);
    return status != nullptr && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED;
}

QString summaryOf(icalcomponent* event) { return textOf(icalcomponent_get_summary(event)); }

std::vector<EventGroup> groupEvents(const ParsedFile& file, const QString& calendarIdentifier) {
    std::vector<EventGroup> groups;
    QHash<QString, std::size_t> byUID;
    for (icalcomponent* vcalendar : file.calendars) {
        for (icalcomponent* event = icalcomponent_get_first_component(vcalendar, ICAL_VEVENT_COMPONENT);
             event != nullptr;
             event = icalcomponent_get_next_component(vcalendar, ICAL_VEVENT_COMPONENT)) {
            const EventComponent component{event, vcalendar};
            QString uid = textOf(icalcomponent_get_uid(event)).trimmed();
            const bool isOverride =
                icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            if (uid.isEmpty()) {
                uid = eventstore::stableIdentifier(
                    calendarIdentifier,
                    writtenForm(icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY)),
                    summaryOf(event));
                EventGroup group{uid, std::nullopt, {}};
                if (isOverride) {
                    group.overrides.push_back(component);
                } else {
                    group.master = component;
                }
                groups.push_back(std::move(group));
                continue;
            }
            auto found = byUID.constFind(uid);
            // A second series with a UID already taken stands on its own.
            if (found == byUID.constEnd() || (!isOverride && groups[*found].master)) {
                found = byUID.insert(uid, groups.size());
                groups.push_back(EventGroup{uid, std::nullopt, {}});
            }
            EventGroup& group = groups[*found];
            if (isOverride) {
                group.overrides.push_back(component);
            } else {
                group.master = component;
            }
        }
    }
    return groups;
}

Expander::Expander(double from, double to, QString label, QStringList& problems)
    : m_from(from), m_to(to), m_label(std::move(label)), m_problems(problems) {}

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
    icalcomponent* component = event.component;
    Timing timing;
    timing.start =
        timeOf(icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY), event.vcalendar);
    if (icaltime_is_null_time(timing.start.time)) {
        if (fallback == nullptr) {
            return std::nullopt;
        }
        // An override may leave its start out: it then keeps the original one.
        timing.start = timeOf(icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY),
                              event.vcalendar);
        if (icaltime_is_null_time(timing.start.time)) {
            return std::nullopt;
        }
    }
    timing.isAllDay = timing.start.time.is_date != 0;

    if (icalproperty* endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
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
    if (icalproperty* duration = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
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
    icalcomponent* master = group.master->component;
    return icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY) != nullptr ||
           icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY) != nullptr;
}

std::optional<Occurrence> Expander::find(const EventGroup& group, const QString& identifier) {
    if (identifier == group.uid) {
        if (!group.master || repeats(group) || isCancelled(group.master->component)) {
            return std::nullopt;
        }
        const auto timing = timingOf(*group.master, nullptr);
        if (!timing) {
            return std::nullopt;
        }
        return Occurrence{*group.master, timing->start.time, unixTime(timing->start.time),
                          endOf(timing->start.time, *timing), timing->isAllDay, group.uid};
    }
    if (!identifier.startsWith(group.uid + QLatin1Char('/'))) {
        return std::nullopt;
    }
    const QString key = identifier.mid(group.uid.size() + 1);

    std::optional<Timing> masterTiming;
    if (group.master) {
        if (isCancelled(group.master->component)) {
            return std::nullopt;
        }
        masterTiming = timingOf(*group.master, nullptr);
    }
    for (const EventComponent& override : group.overrides) {
        const ZonedTime recurrenceID = timeOf(
            icalcomponent_get_first_property(override.component, ICAL_RECURRENCEID_PROPERTY),
            override.vcalendar);
        if (icaltime_is_null_time(recurrenceID.time) || occurrenceKey(recurrenceID.time) != key) {
            continue;
        }
        if (isCancelled(override.component)) {
            return std::nullopt;
        }
        const Timing fallback = masterTiming.value_or(Timing{});
        const auto timing = timingOf(override, &fallback);
        if (!timing) {
            return std::nullopt;
        }
        return Occurrence{override, recurrenceID.time, unixTime(timing->start.time),
                          endOf(timing->start.time, *timing), timing->isAllDay, identifier};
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

void Expander::expand(const EventGroup& group, std::vector<Occurrence>& out) {
    std::optional<Timing> masterTiming;
    if (group.master) {
        if (isCancelled(group.master->component)) {
            return;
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
        const ZonedTime recurrenceID = timeOf(
            icalcomponent_get_first_property(override.component, ICAL_RECURRENCEID_PROPERTY),
            override.vcalendar);
        if (icaltime_is_null_time(recurrenceID.time)) {
            continue;
        }
        const QString key = occurrenceKey(recurrenceID.time);
        overridden.insert(key);
        if (isCancelled(override.component)) {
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
                                     group.uid + QLatin1Char('/') + key});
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
                                     masterTiming->isAllDay, group.uid});
        }
        return;
    }
    expandSeries(group, *masterTiming, overridden, out);
}

void Expander::expandSeries(const EventGroup& group, const Timing& timing,
                            const QSet<QString>& overridden, std::vector<Occurrence>& out) {
    const EventComponent& master = *group.master;
    const icaltimetype dtstart = timing.start.time;

    QSet<QString> excludedKeys;
    QSet<QString> excludedDates;
    for (icalproperty* exdate = icalcomponent_get_first_property(master.component, ICAL_EXDATE_PROPERTY);
         exdate != nullptr;
         exdate = icalcomponent_get_next_property(master.component, ICAL_EXDATE_PROPERTY)) {
        const ZonedTime excluded = timeOf(exdate, master.vcalendar);
        if (icaltime_is_null_time(excluded.time)) {
            continue;
        }
        if (excluded.time.is_date) {
            excludedDates.insert(dateKey(excluded.time));
        } else {
            excludedKeys.insert(occurrenceKey(excluded.time));
        }
    }

    QSet<QString> emitted;
    const auto consider = [&](const icaltimetype& original, double start,
                              std::optional<double> explicitEnd) {
        const double end = explicitEnd.value_or(endOf(original, timing));
        if (!overlaps(start, end)) {
            return;
        }
        const QString key = occurrenceKey(original);
        if (emitted.contains(key) || overridden.contains(key) || excludedKeys.contains(key) ||
            excludedDates.contains(dateKey(original))) {
            return;
        }
        emitted.insert(key);
        out.push_back(Occurrence{master, original, start, end, timing.isAllDay,
                                 group.uid + QLatin1Char('/') + key});
    };

    // The first occurrence is the start itself, whether or not the rule would produce it.
    consider(dtstart, unixTime(dtstart), std::nullopt);

    const double longest = timing.isAllDay ? (timing.days + 1) * kDay : timing.seconds;
    const double earliestStart = m_from - longest - 1;
    for (icalproperty* rule = icalcomponent_get_first_property(master.component, ICAL_RRULE_PROPERTY);
         rule != nullptr;
         rule = icalcomponent_get_next_property(master.component, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        if (recurrence.freq == ICAL_NO_RECURRENCE) {
            continue;
        }
        icalrecur_iterator* iterator = icalrecur_iterator_new(recurrence, dtstart);
        if (iterator == nullptr) {
            continue;
        }
        // Jump close to the window when the rule allows it (a COUNT must be counted from the
        // start).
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
            consider(next, start, std::nullopt);
        }
        icalrecur_iterator_free(iterator);
    }

    for (icalproperty* rdate = icalcomponent_get_first_property(master.component, ICAL_RDATE_PROPERTY);
         rdate != nullptr;
         rdate = icalcomponent_get_next_property(master.component, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
        ZoneResolver& zones = zonesFor(master.vcalendar);
        if (!icaltime_is_null_time(value.time)) {
            const ZonedTime time = withZoneOf(rdate, value.time, zones);
            reportUnknownZone(time);
            consider(time.time, unixTime(time.time), std::nullopt);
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
            consider(start.time, startUnix, std::max(startUnix, end));
        }
    }
}

EventStoreEvent toEvent(const Occurrence& occurrence, const QString& calendarIdentifier,
                        const QSet<QString>& userAddresses) {
    icalcomponent* component = occurrence.source.component;
    EventStoreEvent event;
    event.identifier = occurrence.identifier;
    event.title = optionalText(icalcomponent_get_summary(component));
    event.start = Date::fromUnix(occurrence.start);
    event.end = Date::fromUnix(occurrence.end);
    event.isAllDay = occurrence.isAllDay;
    event.calendarIdentifier = calendarIdentifier;
    event.location = optionalText(icalcomponent_get_location(component));
    event.notes = optionalText(icalcomponent_get_description(component));
    if (icalproperty* url = icalcomponent_get_first_property(component, ICAL_URL_PROPERTY)) {
        const QUrl parsed(textOf(icalproperty_get_url(url)).trimmed(), QUrl::StrictMode);
        if (parsed.isValid() && !parsed.isEmpty()) {
            event.url = parsed;
        }
    }

    QString organizerAddress;
    if (icalproperty* organizer = icalcomponent_get_first_property(component, ICAL_ORGANIZER_PROPERTY)) {
        event.organizerName = commonNameOf(organizer);
        organizerAddress = comparableAddress(textOf(icalproperty_get_organizer(organizer)));
    }

    for (icalproperty* attendee = icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY);
         attendee != nullptr;
         attendee = icalcomponent_get_next_property(component, ICAL_ATTENDEE_PROPERTY)) {
        EventStoreParticipant participant;
        participant.url = participantURL(icalproperty_get_attendee(attendee));
        participant.name = commonNameOf(attendee);
        participant.status = statusOf(attendee);
        participant.type = typeOf(attendee);
        const QString address = comparableAddress(participant.url);
        participant.role = (!organizerAddress.isEmpty() && address == organizerAddress)
                               ? EventStoreParticipantRole::chair
                               : roleOf(attendee);
        participant.isCurrentUser = !address.isEmpty() && userAddresses.contains(address);
        event.participants.append(participant);
    }
    return event;
}

} // namespace orvel::ical
