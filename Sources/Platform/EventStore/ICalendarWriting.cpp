/*
 * Builds libical components for new events and edits parsed ones in place. Small helpers replace
 * whole properties or rewrite a time value while keeping its parameters; moveOccurrence and
 * setParticipation are put together from them. A move goes from reading a time with its zone,
 * through shifting it in the same form, to writing it back, and a refusal travels up as a
 * localized text. Components reached through an occurrence or group are borrowed from their
 * calendar tree, and whatever is added to a component belongs to it from then on. Edited
 * components end with a fresh DTSTAMP and LAST-MODIFIED.
 */
#include "Platform/EventStore/ICalendarWriting.h"

#include "OrvelBase/Localization.h"

#include <cmath>

namespace orvel::ical {

namespace {

constexpr const char* kModule = "EventStore";
constexpr double kDay = 86400;

icaltimetype utcTime(const QDateTime& dateTime) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(dateTime.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// Rounds down rather than toward zero, which matters before 1970: -0.5 becomes -1, where the cast
// alone would give 0.
icaltimetype utcTime(Date date) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(date.unixTime())), 0,
                                         icaltimezone_get_utc_timezone());
}

// Starts again from the first property on each turn, because removing one disturbs libical's
// iteration. Removal hands the property back to the caller, so it has to be freed here.
void removeAll(icalcomponent* component, icalproperty_kind kind) {
    while (icalproperty* property = icalcomponent_get_first_property(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

// Takes over `property`. The old ones go first: added earlier, the new property would be of the
// same kind and be removed and freed with them.
void replaceProperty(icalcomponent* component, icalproperty* property) {
    removeAll(component, icalproperty_isa(property));
    icalcomponent_add_property(component, property);
}

// Resets the component's internal property iterator through removeAll(), so it must not be called
// in the middle of a walk over the same component's properties.
void touch(icalcomponent* event, const QDateTime& now) {
    replaceProperty(event, icalproperty_new_dtstamp(utcTime(now)));
    replaceProperty(event, icalproperty_new_lastmodified(utcTime(now)));
}

// Writes `time` into a time property, keeping its parameters. With a TZID parameter the value
// is the local time of that zone and carries no "Z".
void setTimeValue(icalproperty* property, icaltimetype time) {
    if (icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER) != nullptr) {
        time.zone = nullptr;
    }
    // The value type follows the time: a date-only time stays a DATE value and does not turn into
    // midnight. The property takes over the new value and drops its old one.
    icalproperty_set_value(property,
                           time.is_date ? icalvalue_new_date(time) : icalvalue_new_datetime(time));
}

// `time` moved by `shift` seconds in the same form (zone, floating or date).
std::expected<icaltimetype, QString> shifted(const icaltimetype& time, TimeInterval shift) {
    if (time.is_date) {
        // A shift of 172800 gives 2 and passes, -86400 gives -1 and passes, 129600 gives 1.5 and
        // is refused.
        const double days = shift / kDay;
        if (days != std::trunc(days)) {
            return std::unexpected(localized(
                kModule,
                QStringLiteral("Tüm gün etkinlikleri yalnız tam günlerle kaydırılabilir")));
        }
        icaltimetype moved = time;
        // Works on calendar fields and normalizes them, so the last day of a month plus 1 becomes
        // the first of the next.
        icaltime_adjust(&moved, static_cast<int>(days), 0, 0, 0);
        return moved;
    }
    return sameFormAs(unixTime(time) + shift, time);
}

// `clock`, when given, is the start beside which `property` (an end) was written: a floating
// end is on its clock.
std::expected<void, QString> shiftProperty(icalproperty* property, ZoneResolver& zones,
                                           TimeInterval shift,
                                           const icaltimetype& clock = icaltime_null_time()) {
    // An event may have no DTEND, so a missing property is a success with nothing to do; so is a
    // null time below.
    if (property == nullptr) {
        return {};
    }
    const ZonedTime current = onClockOf(zonedTimeOf(property, zones), clock);
    if (icaltime_is_null_time(current.time)) {
        return {};
    }
    const auto moved = shifted(current.time, shift);
    if (!moved) {
        return std::unexpected(moved.error());
    }
    // Reached only with a valid result, so a refused shift leaves this property as it was.
    setTimeValue(property, *moved);
    return {};
}

icalparameter_partstat partstatOf(EventStoreParticipantStatus status) {
    switch (status) {
    case EventStoreParticipantStatus::accepted:
        return ICAL_PARTSTAT_ACCEPTED;
    case EventStoreParticipantStatus::declined:
        return ICAL_PARTSTAT_DECLINED;
    case EventStoreParticipantStatus::tentative:
        return ICAL_PARTSTAT_TENTATIVE;
    case EventStoreParticipantStatus::delegated:
        return ICAL_PARTSTAT_DELEGATED;
    case EventStoreParticipantStatus::completed:
        return ICAL_PARTSTAT_COMPLETED;
    case EventStoreParticipantStatus::inProcess:
        return ICAL_PARTSTAT_INPROCESS;
    // Both have no answer to record and fall through to NEEDS-ACTION, the value iCalendar uses for
    // an invitation not yet answered.
    case EventStoreParticipantStatus::unknown:
    case EventStoreParticipantStatus::pending:
        break;
    }
    return ICAL_PARTSTAT_NEEDSACTION;
}

} // namespace

ComponentPtr newCalendar() {
    ComponentPtr calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Qelvoran//Orvel//TR"));
    return calendar;
}

// The component is returned on its own, not yet inside a calendar; the caller owns it until it is
// added to one. The temporary UTF-8 buffers only have to last for each call, since libical copies
// the text.
ComponentPtr newEvent(const EventStoreNewEvent& event, const QString& uid, const QDateTime& now) {
    ComponentPtr component(icalcomponent_new_vevent());
    icalcomponent* vevent = component.get();
    icalcomponent_add_property(vevent, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(utcTime(now)));
    icalcomponent_add_property(vevent, icalproperty_new_created(utcTime(now)));
    icalcomponent_add_property(vevent, icalproperty_new_summary(event.title.toUtf8().constData()));
    icalcomponent_add_property(vevent, icalproperty_new_dtstart(utcTime(event.start)));
    icalcomponent_add_property(vevent, icalproperty_new_dtend(utcTime(event.end)));
    // Notes that are present but empty still write a DESCRIPTION line, while an empty URL below
    // writes nothing.
    if (event.notes) {
        icalcomponent_add_property(vevent,
                                   icalproperty_new_description(event.notes->toUtf8().constData()));
    }
    if (event.url && !event.url->isEmpty()) {
        icalcomponent_add_property(
            vevent,
            icalproperty_new_url(event.url->toString(QUrl::FullyEncoded).toUtf8().constData()));
    }
    return component;
}

// Takes one of two paths. An event or override with a component of its own is edited where it is;
// an occurrence generated from a series gets a clone of the component it came from, reduced to a
// single override and added to the master's calendar.
std::expected<void, QString> moveOccurrence(const Occurrence& occurrence, const EventGroup& group,
                                            TimeInterval shift, const QDateTime& now) {
    ZoneResolver zones(occurrence.source.vcalendar);
    icalcomponent* source = occurrence.source.component;

    if (!occurrence.generated || !group.master) {
        icalproperty* start = icalcomponent_get_first_property(source, ICAL_DTSTART_PROPERTY);
        if (start == nullptr) {
            // An override that kept its original start: give it one.
            icalproperty* recurrenceID =
                icalcomponent_get_first_property(source, ICAL_RECURRENCEID_PROPERTY);
            if (recurrenceID == nullptr) {
                return std::unexpected(
                    localized(kModule, QStringLiteral("Etkinliğin başlangıcı yok")));
            }
            // The null time is only a placeholder until the RECURRENCE-ID's value is cloned in.
            // The TZID is copied along with it, since the local time means nothing without its
            // zone.
            start = icalproperty_new_dtstart(icaltime_null_time());
            if (icalparameter* tzid =
                    icalproperty_get_first_parameter(recurrenceID, ICAL_TZID_PARAMETER)) {
                icalproperty_add_parameter(start, icalparameter_new_clone(tzid));
            }
            icalproperty_set_value(start,
                                   icalvalue_new_clone(icalproperty_get_value(recurrenceID)));
            icalcomponent_add_property(source, start);
        }
        // Check both before changing either, so a refused move leaves the event whole.
        const ZonedTime startTime = zonedTimeOf(start, zones);
        if (const auto check = shifted(startTime.time, shift); !check) {
            return std::unexpected(check.error());
        }
        if (auto moved = shiftProperty(start, zones, shift); !moved) {
            return moved;
        }
        // `startTime` was read before the start moved, so a floating end is interpreted on the old
        // start's clock. An event with a DURATION instead of DTEND passes null here and keeps its
        // length by itself.
        if (auto moved =
                shiftProperty(icalcomponent_get_first_property(source, ICAL_DTEND_PROPERTY), zones,
                              shift, startTime.time);
            !moved) {
            return moved;
        }
        touch(source, now);
        return {};
    }

    // An occurrence the series made: an override of its own, with the details it shows (the
    // series', or those of an override of this and later occurrences).
    icalproperty* masterStart =
        icalcomponent_get_first_property(group.master->component, ICAL_DTSTART_PROPERTY);
    // Where it is now: its original start, unless an override of later occurrences moved it.
    const icaltimetype current = unixTime(occurrence.originalStart) == occurrence.start
                                     ? occurrence.originalStart
                                     : sameFormAs(occurrence.start, occurrence.originalStart);
    // With an original start of 10:00 that a later override moved to 11:00, a shift of 1800 gives
    // 11:30, not 10:30. A refusal returns before anything is cloned, so there is nothing to undo.
    const auto movedStart = shifted(current, shift);
    if (!movedStart) {
        return std::unexpected(movedStart.error());
    }

    // Nothing owns this clone until it is added to the calendar at the end; an early return put in
    // between would have to free it.
    icalcomponent* override = icalcomponent_new_clone(source);
    // With its recurrence rules left in, the override would repeat as a series of its own. Its
    // source's RECURRENCE-ID goes too, as this occurrence gets its own below.
    for (const icalproperty_kind kind :
         {ICAL_RRULE_PROPERTY, ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY, ICAL_EXRULE_PROPERTY,
          ICAL_RECURRENCEID_PROPERTY}) {
        removeAll(override, kind);
    }

    icalproperty* recurrenceID = icalproperty_new_recurrenceid(icaltime_null_time());
    if (icalparameter* tzid = icalproperty_get_first_parameter(masterStart, ICAL_TZID_PARAMETER)) {
        icalproperty_add_parameter(recurrenceID, icalparameter_new_clone(tzid));
    }
    // Names the slot in the series being replaced, so it takes the original start and not the
    // moved one. The TZID parameter must already be attached, because setTimeValue() looks for it
    // to decide how to write the value.
    setTimeValue(recurrenceID, occurrence.originalStart);
    icalcomponent_add_property(override, recurrenceID);

    icalproperty* overrideStart = icalcomponent_get_first_property(override, ICAL_DTSTART_PROPERTY);
    if (source != group.master->component) {
        // The override of later occurrences may name another zone than the series.
        removeAll(override, ICAL_DTSTART_PROPERTY);
        overrideStart = icalproperty_new_clone(masterStart);
        icalcomponent_add_property(override, overrideStart);
    }
    setTimeValue(overrideStart, *movedStart);
    // The cloned DTEND is that of the source component, often on another day, so only its form is
    // used and the value comes from the occurrence. An occurrence ending at 11:00 with a shift of
    // 3600 ends at 12:00 on its own day. The start has to be written first, since a floating end
    // is read on its clock.
    if (icalproperty* end = icalcomponent_get_first_property(override, ICAL_DTEND_PROPERTY)) {
        const ZonedTime endForm =
            onClockOf(zonedTimeOf(end, zones), zonedTimeOf(overrideStart, zones).time);
        setTimeValue(end, sameFormAs(occurrence.end + shift, endForm.time));
    }
    touch(override, now);
    // The calendar owns the override from here on.
    icalcomponent_add_component(group.master->vcalendar, override);
    return {};
}

// Covers the master and its overrides, because an override carries its own ATTENDEE lines and
// would otherwise keep the old answer. The count is of lines, not people: a user listed in the
// master and two overrides gives 3, and 0 means nothing was changed.
int setParticipation(const EventGroup& group, const QSet<QString>& userAddresses,
                     EventStoreParticipantStatus status, const QDateTime& now) {
    std::vector<icalcomponent*> components;
    if (group.master) {
        components.push_back(group.master->component);
    }
    for (const auto& override : group.overrides) {
        components.push_back(override.component);
    }
    int answered = 0;
    for (icalcomponent* component : components) {
        bool changed = false;
        for (icalproperty* attendee =
                 icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY);
             attendee != nullptr;
             attendee = icalcomponent_get_next_property(component, ICAL_ATTENDEE_PROPERTY)) {
            const char* value = icalproperty_get_attendee(attendee);
            // The file's address is normalized before the lookup, so `userAddresses` must hold
            // addresses in that same comparable form.
            if (value == nullptr ||
                !userAddresses.contains(comparableAddress(QString::fromUtf8(value)))) {
                continue;
            }
            // Setting replaces a PARTSTAT already on the line; adding would leave two.
            icalproperty_set_parameter(attendee, icalparameter_new_partstat(partstatOf(status)));
            ++answered;
            changed = true;
        }
        // Waits until the attendee loop is over, as touch() would reset the iterator that
        // icalcomponent_get_next_property() depends on.
        if (changed) {
            touch(component, now);
        }
    }
    return answered;
}

} // namespace orvel::ical
