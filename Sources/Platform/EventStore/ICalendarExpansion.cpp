#include "Platform/EventStore/ICalendarExpansion.h"

#include "Platform/EventStore/ICalendarRules.h"

#include "OrvelBase/Localization.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace orvel::ical {

namespace {

constexpr const char* kModule = "EventStore";
constexpr double kDay = 86400;
constexpr QLatin1StringView kDropped("Removing entire property: ");

QString textOfMarker(icalproperty* marker) {
    const char* text = marker == nullptr ? nullptr : icalproperty_get_xlicerror(marker);
    return text == nullptr ? QString() : QString::fromUtf8(text);
}

QString dateKey(const icaltimetype& time) {
    return QString::asprintf("%04d%02d%02d", time.year, time.month, time.day);
}

// The instant an occurrence's key names: the local midnight of a date ("yyyyMMdd"), the UTC
// time of a date-time ("yyyyMMddTHHmmssZ"). Read by hand: a series with hundreds of overrides
// reads one key each, and a general date parser costs more than the rest of the look at them.
std::optional<double> instantOfKey(const QString& key) {
    const bool isDate = key.size() == 8;
    if (!isDate &&
        (key.size() != 16 || key[8] != QLatin1Char('T') || key[15] != QLatin1Char('Z'))) {
        return std::nullopt;
    }
    const auto number = [&key](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype index = from; index < from + length; ++index) {
            const char16_t digit = key[index].unicode();
            if (digit < u'0' || digit > u'9') {
                return -1;
            }
            value = value * 10 + (digit - u'0');
        }
        return value;
    };
    const int year = number(0, 4);
    const QDate date(year, number(4, 2), number(6, 2));
    if (year < 0 || !date.isValid()) {
        return std::nullopt;
    }
    if (isDate) {
        icaltimetype day = icaltime_null_date();
        day.year = date.year();
        day.month = date.month();
        day.day = date.day();
        return localMidnight(day);
    }
    const int hour = number(9, 2);
    const int minute = number(11, 2);
    const int second = number(13, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
        return std::nullopt;
    }
    constexpr qint64 unixEpochDay = 2440588; // the Julian day of 1970-01-01
    return static_cast<double>((date.toJulianDay() - unixEpochDay) * qint64(kDay) + hour * 3600 +
                               minute * 60 + second);
}

// Whether the series' own properties repeat it (rather than only its overrides).
bool hasOwnRepetition(const EventComponent& master) {
    return !master.properties.rules.isEmpty() || !master.properties.extraDates.isEmpty();
}

} // namespace

struct Expander::SeriesLook {
    // The original starts the series makes, by key: whether an EXDATE removes the occurrence.
    QHash<QString, bool> made;
    // The EXDATEs of one time, by key: they may name an occurrence the series does not make.
    QSet<QString> excludedKeys;
    // False when a rule was cut off before the end of the span: what the look did not find
    // may still be there.
    bool complete = true;
};

Expander::Expander(double from, double to, QString label, QStringList& problems, ReadLimits* limits)
    : m_from(from)
    , m_to(to)
    , m_label(std::move(label))
    , m_problems(problems)
    , m_limits(limits) {
    if (m_limits == nullptr) {
        m_ownLimits.emplace();
        m_ownLimits->beginCalendar();
        m_ownLimits->beginFile();
        m_limits = &*m_ownLimits;
    }
}

ZoneResolver& Expander::zonesFor(icalcomponent* vcalendar) {
    auto found = m_zones.find(vcalendar);
    if (found == m_zones.end()) {
        found = m_zones.insert(vcalendar, ZoneResolver(vcalendar));
        if (const auto& unknown = found->unknownFloatingZone()) {
            m_problems.append(localizedFormat(
                kModule,
                QStringLiteral("%@: takvimin saat dilimi “%@” bilinmiyor; saat dilimi "
                               "yazılmamış saatler yerel saat sayıldı"),
                {m_label, QString::fromUtf8(*unknown)}));
        }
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
    if (fallback != nullptr) {
        // A change of an occurrence written without a zone is on its series' clock.
        timing.start = onClockOf(timing.start, fallback->start.time);
    }
    timing.isAllDay = timing.start.time.is_date != 0;

    if (icalproperty* endProperty = properties.end) {
        const ZonedTime end = onClockOf(timeOf(endProperty, event.vcalendar), timing.start.time);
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
                          uid,
                          false};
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
    std::vector<KeyedOverride> overrides =
        overridesOf(group, masterTiming ? &*masterTiming : nullptr);
    if (masterTiming) {
        for (KeyedOverride& override : overrides) {
            override.judge = true;
        }
        settleOverrides(group, *masterTiming, overrides);
    }
    for (const KeyedOverride& override : overrides) {
        if (override.key != key) {
            continue;
        }
        if (isCancelled(*override.component) || override.deleted) {
            return std::nullopt;
        }
        const Timing fallback = masterTiming.value_or(Timing{});
        const auto timing = timingOf(*override.component, &fallback);
        if (!timing) {
            return std::nullopt;
        }
        return Occurrence{*override.component,
                          override.recurrenceID.time,
                          unixTime(timing->start.time),
                          endOf(timing->start.time, *timing),
                          timing->isAllDay,
                          identifier,
                          false};
    }
    if (!masterTiming || !repeats(group)) {
        return std::nullopt;
    }

    const auto instant = instantOfKey(key);
    if (!instant) {
        return std::nullopt;
    }
    m_from = *instant;
    m_to = *instant + 1;
    m_wantedKey = key;
    std::vector<Occurrence> found;
    expandSeries(group, *masterTiming, {}, found);
    m_wantedKey.reset();
    for (auto& occurrence : found) {
        if (occurrence.identifier == identifier) {
            return std::move(occurrence);
        }
    }
    return std::nullopt;
}

std::vector<Expander::KeyedOverride> Expander::overridesOf(const EventGroup& group,
                                                           const Timing* masterTiming) {
    std::vector<KeyedOverride> chosen;
    chosen.reserve(group.overrides.size());
    QHash<QString, std::size_t> positions;
    for (const EventComponent& override : group.overrides) {
        const ZonedTime recurrenceID = timeOf(override.properties.recurrenceID, override.vcalendar);
        if (icaltime_is_null_time(recurrenceID.time)) {
            continue;
        }
        KeyedOverride keyed{&override, recurrenceID, overrideKey(recurrenceID, masterTiming)};
        if (masterTiming != nullptr && masterTiming->start.time.is_date &&
            !recurrenceID.time.is_date && recurrenceID.time.zone != nullptr) {
            // An instant names the day it falls on where the series lives, e.g. Berlin's
            // midnight written in UTC ("20200415T220000Z" for the 16th).
            icaltimetype inZone = icaltime_null_time();
            inZone.zone = dateSeriesZone(*group.master);
            const QString day = dateKey(sameFormAs(unixTime(recurrenceID.time), inZone));
            if (day != keyed.key) {
                keyed.otherDay = day;
            }
        }
        // One occurrence changed twice in the file: its latest version holds.
        const auto same = positions.constFind(keyed.key);
        if (same == positions.constEnd()) {
            positions.insert(keyed.key, chosen.size());
            chosen.push_back(std::move(keyed));
        } else if (KeyedOverride& earlier = chosen[*same];
                   isNewerVersion(override.properties, earlier.component->properties)) {
            earlier = std::move(keyed);
        }
    }
    return chosen;
}

QString Expander::overrideKey(const ZonedTime& recurrenceID, const Timing* masterTiming) {
    const icaltimetype& named = recurrenceID.time;
    if (masterTiming == nullptr) {
        return occurrenceKey(named);
    }
    const icaltimetype& start = masterTiming->start.time;
    if (start.is_date) {
        // The date as written, in the RECURRENCE-ID's own zone: a calendar that keeps its own
        // zone names the day "20200416T000000" there, and its midnight is another day's evening
        // further west.
        return dateKey(named);
    }
    if (named.is_date) {
        icaltimetype sameDay = start;
        sameDay.year = named.year;
        sameDay.month = named.month;
        sameDay.day = named.day;
        return occurrenceKey(sameDay);
    }
    return occurrenceKey(onClockOf(recurrenceID, start).time);
}

icaltimezone* Expander::dateSeriesZone(const EventComponent& master) {
    icalparameter* tzid =
        master.properties.start == nullptr
            ? nullptr
            : icalproperty_get_first_parameter(master.properties.start, ICAL_TZID_PARAMETER);
    const char* id = tzid == nullptr ? nullptr : icalparameter_get_tzid(tzid);
    if (id == nullptr || *id == '\0') {
        // Floating dates are on the calendar's clock (X-WR-TIMEZONE), else on the viewer's.
        return zonesFor(master.vcalendar).floatingZone();
    }
    return zonesFor(master.vcalendar).resolve(id);
}

void Expander::settleOverrides(const EventGroup& group, const Timing& timing,
                               std::vector<KeyedOverride>& overrides) {
    if (!group.master || !hasOwnRepetition(*group.master)) {
        return; // only the start occurs: nothing a change could have gone with
    }
    // The span of the original starts to look at, so that one expansion of the series answers
    // for every override however many there are.
    double from = std::numeric_limits<double>::infinity();
    double to = -from;
    const auto include = [&](const QString& key) {
        if (const auto instant = instantOfKey(key)) {
            from = std::min(from, *instant);
            to = std::max(to, *instant);
        }
    };
    for (const KeyedOverride& override : overrides) {
        if (override.judge) {
            include(override.key);
            if (override.otherDay) {
                include(*override.otherDay);
            }
        }
    }
    if (from > to) {
        return;
    }
    const SeriesLook look = lookAt(group, timing, from, to);
    const int seriesSequence = sequenceOf(group.master->properties);
    for (KeyedOverride& override : overrides) {
        if (!override.judge) {
            continue;
        }
        if (const auto made = look.made.constFind(override.key); made != look.made.constEnd()) {
            override.deleted = *made;
            continue;
        }
        if (override.otherDay) {
            if (const auto made = look.made.constFind(*override.otherDay);
                made != look.made.constEnd()) {
                override.key = *override.otherDay;
                override.deleted = *made;
                continue;
            }
        }
        if (look.excludedKeys.contains(override.key)) {
            override.deleted = true;
        } else if (look.complete) {
            // The series does not make the occurrence it names. Where a newer version of the
            // series ended sooner or changed its rule, the change went with the occurrence;
            // otherwise it is a meeting whose occurrence cannot be found (the series was split,
            // or the override names it in a form the series does not take) and is shown at its
            // own time. A look cut short cannot tell, and shows it.
            override.deleted = sequenceOf(override.component->properties) < seriesSequence;
        }
    }
}

bool Expander::endsBeforeItsStart(const EventComponent& master, const Timing& timing) {
    if (master.properties.rules.isEmpty()) {
        return false;
    }
    const icaltimetype& start = timing.start.time;
    for (icalproperty* rule : master.properties.rules) {
        icaltimetype until = icalproperty_get_rrule(rule).until;
        if (icaltime_is_null_time(until)) {
            return false;
        }
        bool before = false;
        if (until.is_date) {
            before = QDate(until.year, until.month, until.day) <
                     QDate(start.year, start.month, start.day);
        } else {
            if (until.zone == nullptr && !start.is_date) {
                until.zone = start.zone; // a floating UNTIL is on the start's clock
            }
            before = unixTime(until) < unixTime(start);
        }
        if (!before) {
            return false;
        }
    }
    return true;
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

void Expander::reportLeftOut(const EventGroup& group) {
    for (const EventGroup::LeftOut& left : group.leftOut) {
        const QString title = summaryOf(left.component.component);
        switch (left.reason) {
        case EventGroup::LeftOut::Reason::unreadableRecurrenceID: {
            // libical's marker ends with the value it could not read.
            const QString marker = textOfMarker(left.component.properties.unreadableRecurrenceID);
            const qsizetype dropped = marker.indexOf(kDropped);
            const QString value =
                dropped < 0 ? QString() : marker.mid(dropped + kDropped.size()).trimmed();
            m_problems.append(localizedFormat(
                kModule,
                QStringLiteral("%@: “%@” etkinliğinin değiştirilmiş bir tekrarının RECURRENCE-ID "
                               "değeri “%@” okunamadı; yalnızca o atlandı"),
                {m_label, title, value}));
            break;
        }
        case EventGroup::LeftOut::Reason::sameVersion:
            m_problems.append(localizedFormat(
                kModule,
                QStringLiteral("%@: bir etkinliğin iki sürümü var; sonra yazılan gösteriliyor, "
                               "“%@” (%@) atlandı"),
                {m_label, title, writtenForm(left.component.properties.start)}));
            break;
        }
    }
}

void Expander::expand(const EventGroup& group, std::vector<Occurrence>& out) {
    reportLeftOut(group);
    if (outOfTime()) {
        return;
    }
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

    const Timing* seriesTiming = masterTiming ? &*masterTiming : nullptr;
    std::vector<KeyedOverride> overrides = overridesOf(group, seriesTiming);
    // The overrides in the window, placed; each is judged against the series, as is any that
    // may name another day than the one it is written for.
    struct Placed {
        std::size_t index = 0;
        double start = 0;
        double end = 0;
        bool isAllDay = false;
    };
    std::vector<Placed> placed;
    const Timing fallback = masterTiming.value_or(Timing{});
    for (std::size_t index = 0; index < overrides.size(); ++index) {
        KeyedOverride& override = overrides[index];
        override.judge = override.otherDay.has_value();
        if (isCancelled(*override.component)) {
            continue; // the occurrence was deleted
        }
        const auto timing = timingOf(*override.component, &fallback);
        if (!timing) {
            continue;
        }
        const double start = unixTime(timing->start.time);
        const double end = endOf(timing->start.time, *timing);
        if (!overlaps(start, end)) {
            continue;
        }
        override.judge = true;
        placed.push_back({index, start, end, timing->isAllDay});
    }
    if (seriesTiming) {
        settleOverrides(group, *seriesTiming, overrides);
    }
    QSet<QString> overridden;
    overridden.reserve(static_cast<qsizetype>(overrides.size()));
    for (const KeyedOverride& override : overrides) {
        overridden.insert(override.key);
    }
    for (const Placed& place : placed) {
        const KeyedOverride& override = overrides[place.index];
        if (override.deleted) {
            continue;
        }
        if (!takeFromBudget()) {
            return;
        }
        out.push_back(Occurrence{*override.component, override.recurrenceID.time, place.start,
                                 place.end, place.isAllDay,
                                 group.uid() + QLatin1Char('/') + override.key, false});
    }

    if (!group.master || !masterTiming) {
        return;
    }
    if (!repeats(group)) {
        const double start = unixTime(masterTiming->start.time);
        const double end = endOf(masterTiming->start.time, *masterTiming);
        if (overlaps(start, end) && takeFromBudget()) {
            out.push_back(Occurrence{*group.master, masterTiming->start.time, start, end,
                                     masterTiming->isAllDay, group.uid(), false});
        }
        return;
    }
    expandSeries(group, *masterTiming, overridden, out);
}

std::vector<Expander::RangeOverride> Expander::rangeOverridesOf(const EventGroup& group,
                                                                const Timing& timing) {
    std::vector<RangeOverride> ranges;
    for (const EventComponent& override : group.overrides) {
        icalproperty* recurrenceID = override.properties.recurrenceID;
        icalparameter* range = icalproperty_get_first_parameter(recurrenceID, ICAL_RANGE_PARAMETER);
        if (range == nullptr || icalparameter_get_range(range) != ICAL_RANGE_THISANDFUTURE) {
            continue;
        }
        const ZonedTime original =
            onClockOf(timeOf(recurrenceID, override.vcalendar), timing.start.time);
        if (icaltime_is_null_time(original.time)) {
            continue;
        }
        RangeOverride found;
        found.component = &override;
        found.originalStart = unixTime(original.time);
        found.cancelled = isCancelled(override);
        if (!found.cancelled) {
            const auto own = timingOf(override, &timing);
            if (!own) {
                continue;
            }
            found.startShift = unixTime(own->start.time) - found.originalStart;
            found.endShift = endOf(own->start.time, *own) - endOf(original.time, timing);
            found.isAllDay = own->isAllDay;
        }
        ranges.push_back(found);
    }
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto& lhs, const auto& rhs) {
        return lhs.originalStart < rhs.originalStart;
    });
    return ranges;
}

// Gathers a series' occurrences: each once, only inside the window (or, while find() looks for
// one, only that one), none that an override replaces or an EXDATE removes, each moved by the
// override of this and later occurrences that covers it, and no more than a series may add.
// While lookAt() looks, it notes every original start the series makes instead.
class Expander::SeriesOccurrences {
public:
    SeriesOccurrences(Expander& expander, const EventGroup& group, const Timing& timing,
                      const QSet<QString>& overridden, std::vector<RangeOverride> ranges,
                      std::vector<Occurrence>& out)
        : m_expander(expander)
        , m_master(*group.master)
        , m_uid(group.uid())
        , m_timing(timing)
        , m_overridden(overridden)
        , m_ranges(std::move(ranges))
        , m_out(out) {
        readExclusions();
        if (m_expander.m_look != nullptr) {
            m_expander.m_look->excludedKeys = m_excludedKeys;
        }
    }

    // False once the series takes no more occurrences.
    bool consider(const icaltimetype& original, double start, std::optional<double> explicitEnd) {
        if (SeriesLook* look = m_expander.m_look) {
            const QString key = occurrenceKey(original);
            look->made.insert(key, m_excludedKeys.contains(key) ||
                                       m_excludedDates.contains(dateKey(original)));
            return true;
        }
        if (m_full) {
            return false;
        }
        double end = explicitEnd.value_or(m_expander.endOf(original, m_timing));
        const EventComponent* source = &m_master;
        bool isAllDay = m_timing.isAllDay;
        if (const RangeOverride* range = rangeCovering(start)) {
            if (range->cancelled) {
                return true;
            }
            start += range->startShift;
            end += range->endShift;
            source = range->component;
            isAllDay = range->isAllDay;
        }
        if (!m_expander.m_wantedKey && !m_expander.overlaps(start, end)) {
            return true;
        }
        const QString key = occurrenceKey(original);
        if ((m_expander.m_wantedKey && key != *m_expander.m_wantedKey) || m_emitted.contains(key) ||
            m_overridden.contains(key) || m_excludedKeys.contains(key) ||
            m_excludedDates.contains(dateKey(original))) {
            return true;
        }
        if (m_emitted.size() >= maximumOccurrencesPerSeries) {
            m_expander.reportTooMany(m_master);
            m_full = true;
            return false;
        }
        if (!m_expander.takeFromBudget()) {
            m_full = true;
            return false;
        }
        m_emitted.insert(key);
        m_out.push_back(Occurrence{*source, original, start, end, isAllDay,
                                   m_uid + QLatin1Char('/') + key, true});
        return true;
    }

    [[nodiscard]] bool full() const { return m_full; }

private:
    // An EXDATE with a time removes that one occurrence; one with a date only, the whole day.
    void readExclusions() {
        // A series written without a zone in a calendar that names its clock (X-WR-TIMEZONE)
        // has one reading for every viewer, so an exporter may as well have turned its
        // exclusions into true instants: one in UTC is taken both as written on that clock and
        // as the instant it names.
        const bool onTheCalendarsClock =
            m_timing.start.floating && m_timing.start.time.zone != nullptr;
        for (icalproperty* exdate : m_master.properties.excludedDates) {
            const ZonedTime written = m_expander.timeOf(exdate, m_master.vcalendar);
            const ZonedTime excluded = exclusionOnClockOf(written, m_timing.start);
            if (icaltime_is_null_time(excluded.time)) {
                continue;
            }
            if (excluded.time.is_date) {
                m_excludedDates.insert(dateKey(excluded.time));
                continue;
            }
            m_excludedKeys.insert(occurrenceKey(excluded.time));
            if (onTheCalendarsClock && !written.time.is_date && icaltime_is_utc(written.time)) {
                m_excludedKeys.insert(occurrenceKey(written.time));
            }
        }
    }

    // The latest override of this and later occurrences at or before `originalStart`.
    const RangeOverride* rangeCovering(double originalStart) const {
        for (auto range = m_ranges.rbegin(); range != m_ranges.rend(); ++range) {
            if (range->originalStart <= originalStart) {
                return &*range;
            }
        }
        return nullptr;
    }

    Expander& m_expander;
    const EventComponent& m_master;
    const QString m_uid;
    const Timing& m_timing;
    const QSet<QString>& m_overridden;
    const std::vector<RangeOverride> m_ranges;
    std::vector<Occurrence>& m_out;
    QSet<QString> m_excludedKeys;
    QSet<QString> m_excludedDates;
    QSet<QString> m_emitted;
    bool m_full = false;
};

Expander::SeriesLook Expander::lookAt(const EventGroup& group, const Timing& timing, double from,
                                      double to) {
    SeriesLook look;
    m_look = &look;
    const EventComponent& master = *group.master;
    const QSet<QString> none;
    std::vector<Occurrence> unused;
    if (refuseIfTooCostly(master)) {
        m_look = nullptr;
        return look;
    }
    SeriesOccurrences occurrences(*this, group, timing, none, {}, unused);
    if (!endsBeforeItsStart(master, timing)) {
        occurrences.consider(timing.start.time, unixTime(timing.start.time), std::nullopt);
    }
    // Iteration begins a little before `from` by itself (see iterationStart()); `to` is
    // inclusive.
    for (icalproperty* rule : master.properties.rules) {
        expandRule(rule, master, timing, from, to + 1, occurrences);
    }
    for (icalproperty* rdate : master.properties.extraDates) {
        addExtraDate(rdate, master, timing, occurrences);
    }
    m_look = nullptr;
    return look;
}

void Expander::expandSeries(const EventGroup& group, const Timing& timing,
                            const QSet<QString>& overridden, std::vector<Occurrence>& out) {
    const EventComponent& master = *group.master;
    if (refuseIfTooCostly(master)) {
        return;
    }
    std::vector<RangeOverride> ranges = rangeOverridesOf(group, timing);
    // The original starts whose occurrences can reach the window: those that start before its
    // end and last into it, widened by how far an override moves later occurrences.
    const double longest = timing.isAllDay ? (timing.days + 1) * kDay : timing.seconds;
    double from = m_from - longest - 1;
    double to = m_to;
    if (!m_wantedKey) {
        for (const RangeOverride& range : ranges) {
            if (!range.cancelled) {
                from -= std::max(0.0, range.endShift);
                to += std::max(0.0, -range.startShift);
            }
        }
    }
    SeriesOccurrences occurrences(*this, group, timing, overridden, std::move(ranges), out);
    // The first occurrence is the start itself, whether or not the rule would produce it, unless
    // the rule ended before it.
    if (!endsBeforeItsStart(master, timing)) {
        occurrences.consider(timing.start.time, unixTime(timing.start.time), std::nullopt);
    }
    for (icalproperty* rule : master.properties.rules) {
        if (occurrences.full()) {
            return;
        }
        expandRule(rule, master, timing, from, to, occurrences);
    }
    for (icalproperty* rdate : master.properties.extraDates) {
        if (occurrences.full()) {
            return;
        }
        addExtraDate(rdate, master, timing, occurrences);
    }
}

namespace {

bool hasPart(const short* values) {
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

bool partAllows(const short* values, int value) {
    if (!hasPart(values)) {
        return true;
    }
    for (const short* entry = values; *entry != ICAL_RECURRENCE_ARRAY_MAX; ++entry) {
        if (*entry == value) {
            return true;
        }
    }
    return false;
}

// Whether the time of day and weekday of `time` are among those the rule picks.
bool matchesTimeParts(const icalrecurrencetype& rule, const icaltimetype& time) {
    if (!partAllows(rule.by_hour, time.hour) || !partAllows(rule.by_minute, time.minute) ||
        !partAllows(rule.by_second, time.second)) {
        return false;
    }
    if (!hasPart(rule.by_day)) {
        return true;
    }
    const int weekday = icaltime_day_of_week(time);
    for (const short* entry = rule.by_day; *entry != ICAL_RECURRENCE_ARRAY_MAX; ++entry) {
        if (static_cast<int>(icalrecurrencetype_day_day_of_week(*entry)) == weekday) {
            return true;
        }
    }
    return false;
}

// Where to begin iterating a rule without COUNT so that it skips what starts before `from`,
// where that is exact. libical's own skip ahead (icalrecur_iterator_set_start) keeps an
// interval's phase for daily and longer rules, but starts a sub-daily rule afresh at the day the
// time lies in (every five hours from 09:00 would become 00:00, 05:00, ...). A sub-daily rule
// iterates from a DTSTART moved by whole intervals instead, which keeps the phase and every time
// part the rule takes from DTSTART; and since libical adjusts a DTSTART that its rule does not
// match, the moved one also keeps DTSTART's time of day when the rule picks hours, minutes or
// seconds, and its weekday when it picks days of the week; a DTSTART the rule does not match is
// not moved at all. Days of the month or the year have no fixed period, so a sub-daily rule that
// picks those runs from DTSTART too. A moved start is yielded first, but it lies before
// `from`.
struct IterationStart {
    icaltimetype time = icaltime_null_time();
    bool movesDTSTART = false;
};

std::optional<IterationStart> iterationStart(const icalrecurrencetype& rule,
                                             const icaltimetype& dtstart, double from) {
    // Rules step on the wall clock of DTSTART's zone, where a change of clocks can give a later
    // instant an earlier time of day: begin early enough for any such change.
    const double margin = icaltime_is_utc(dtstart) ? 0 : 3 * 3600;
    const double target = from - margin;
    if (target <= unixTime(dtstart)) {
        return std::nullopt;
    }
    qint64 unit = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE:
        unit = 1;
        break;
    case ICAL_MINUTELY_RECURRENCE:
        unit = 60;
        break;
    case ICAL_HOURLY_RECURRENCE:
        unit = 3600;
        break;
    default:
        return IterationStart{sameFormAs(target, dtstart), false};
    }
    if (dtstart.is_date) {
        return std::nullopt; // a sub-daily rule on a date: no phase to keep, so no skipping
    }
    if (hasPart(rule.by_month_day) || hasPart(rule.by_year_day) || hasPart(rule.by_week_no) ||
        hasPart(rule.by_month) || hasPart(rule.by_set_pos) || !matchesTimeParts(rule, dtstart)) {
        return std::nullopt;
    }
    qint64 step = unit * std::max<qint64>(1, rule.interval);
    if (hasPart(rule.by_day)) {
        step = std::lcm(step, qint64{7 * 86400});
    } else if (hasPart(rule.by_hour) || hasPart(rule.by_minute) || hasPart(rule.by_second)) {
        step = std::lcm(step, qint64{86400});
    }
    const qint64 elapsed = wallSeconds(sameFormAs(target, dtstart)) - wallSeconds(dtstart);
    if (elapsed < step) {
        return std::nullopt;
    }
    const qint64 skipped = elapsed / step * step;
    icaltimetype start = dtstart;
    icaltime_adjust(&start, static_cast<int>(skipped / 86400), 0, 0,
                    static_cast<int>(skipped % 86400));
    return IterationStart{start, true};
}

} // namespace

void Expander::reportTooMany(const EventComponent& master) {
    if (m_look != nullptr) {
        m_look->complete = false;
        return;
    }
    if (m_reportedTooMany.contains(master.component)) {
        return;
    }
    m_reportedTooMany.insert(master.component);
    m_problems.append(localizedFormat(
        kModule, QStringLiteral("%@: “%@” yinelemesi çok fazla tekrar üretiyor; sonrası alınmadı"),
        {m_label, summaryOf(master.component)}));
}

void Expander::reportNeverRepeats(const EventComponent& master) {
    if (m_look != nullptr || m_reportedNeverRepeats.contains(master.component)) {
        return; // the expansion of the window says it
    }
    m_reportedNeverRepeats.insert(master.component);
    m_problems.append(localizedFormat(
        kModule, QStringLiteral("%@: “%@” yinelemesi hiçbir tarihe denk gelmiyor; yinelenmedi"),
        {m_label, summaryOf(master.component)}));
}

bool Expander::refuseIfTooCostly(const EventComponent& master) {
    const bool tooCostly =
        std::any_of(master.properties.rules.begin(), master.properties.rules.end(),
                    [](icalproperty* rule) { return isTooCostly(icalproperty_get_rrule(rule)); });
    if (!tooCostly) {
        return false;
    }
    if (m_look != nullptr) {
        m_look->complete = false; // what the series would make is not known
        return true;
    }
    if (!m_reportedTooCostly.contains(master.component)) {
        m_reportedTooCostly.insert(master.component);
        m_problems.append(localizedFormat(
            kModule,
            QStringLiteral("%@: “%@” yinelemesinin okunması çok uzun sürüyor; yinelenmedi"),
            {m_label, summaryOf(master.component)}));
    }
    return true;
}

void Expander::reportUnknownCalendar(const EventComponent& master, const icalrecurrencetype& rule) {
    if (m_look != nullptr || m_reportedNeverRepeats.contains(master.component)) {
        return;
    }
    m_reportedNeverRepeats.insert(master.component);
    m_problems.append(localizedFormat(
        kModule,
        QStringLiteral("%@: “%@” yinelemesinin takvimi (RSCALE=%@) okunamıyor; yinelenmedi"),
        {m_label, summaryOf(master.component), QString::fromUtf8(rule.rscale)}));
}

void Expander::expandRule(icalproperty* rule, const EventComponent& master, const Timing& timing,
                          double from, double to, SeriesOccurrences& occurrences) {
    const icaltimetype dtstart = timing.start.time;
    icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
    // Some exporters write COUNT=-1 for "no count" beside an UNTIL.
    recurrence.count = std::max(0, recurrence.count);
    // A rule that names only days that do not exist would keep libical looking for one until
    // the year 2582 (or 20000) inside a single call.
    if (!canEverMatch(recurrence, dtstart)) {
        reportNeverRepeats(master);
        return;
    }
    if (needsDayWalk(recurrence)) {
        expandByDays(recurrence, master, timing, from, to, occurrences);
        return;
    }
    if (outOfTime()) {
        return;
    }
    // Skip close to the window when the rule allows it (a COUNT must be counted from the
    // start). libical gets there by stepping through the candidates of the period before that
    // point, as it does to DTSTART on its first call: no more than a rule it is given at all
    // may step through in one call (see isTooCostly, judged before the series is expanded).
    const auto skip =
        recurrence.count == 0 ? iterationStart(recurrence, dtstart, from) : std::nullopt;
    icalrecur_iterator* iterator =
        icalrecur_iterator_new(recurrence, skip && skip->movesDTSTART ? skip->time : dtstart);
    if (iterator == nullptr) {
        if (isNonGregorian(recurrence)) {
            reportUnknownCalendar(master, recurrence);
        } else {
            reportNeverRepeats(master);
        }
        return;
    }
    if (skip && !skip->movesDTSTART) {
        icalrecur_iterator_set_start(iterator, skip->time);
    }
    int steps = 0;
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(iterator)) {
        if (++steps > maximumSteps) {
            reportTooMany(master);
            break;
        }
        // Out of time, the file says it: the series is not to blame.
        if (outOfTime()) {
            break;
        }
        next.zone = dtstart.zone;
        const double start = unixTime(next);
        if (start >= to || !occurrences.consider(next, start, std::nullopt)) {
            break;
        }
    }
    icalrecur_iterator_free(iterator);
}

void Expander::expandByDays(const icalrecurrencetype& recurrence, const EventComponent& master,
                            const Timing& timing, double from, double to,
                            SeriesOccurrences& occurrences) {
    const icaltimetype dtstart = timing.start.time;
    // The rule steps on the wall clock of DTSTART's zone, where a change of clocks moves an
    // instant's time of day by up to a few hours.
    const double margin = icaltime_is_utc(dtstart) ? 0 : 3 * 3600;
    DayWalkLimits limits;
    if (from - margin > unixTime(dtstart)) {
        limits.from = wallSeconds(sameFormAs(from - margin, dtstart));
    }
    limits.until = wallSeconds(sameFormAs(to + margin, dtstart));
    limits.work = maximumDayWalkWork;
    const auto end = walkSubDaily(recurrence, dtstart, limits, [&](const icaltimetype& next) {
        const double start = unixTime(next);
        return start < to && occurrences.consider(next, start, std::nullopt);
    });
    if (end == DayWalkEnd::exhausted) {
        reportTooMany(master);
    }
}

void Expander::addExtraDate(icalproperty* rdate, const EventComponent& master, const Timing& timing,
                            SeriesOccurrences& occurrences) {
    const icaldatetimeperiodtype value = icalproperty_get_rdate(rdate);
    ZoneResolver& zones = zonesFor(master.vcalendar);
    const icaltimetype& clock = timing.start.time;
    if (!icaltime_is_null_time(value.time)) {
        const ZonedTime time = onClockOf(withZoneOf(rdate, value.time, zones), clock);
        reportUnknownZone(time);
        occurrences.consider(time.time, unixTime(time.time), std::nullopt);
    } else if (!icaltime_is_null_time(value.period.start)) {
        const ZonedTime start = onClockOf(withZoneOf(rdate, value.period.start, zones), clock);
        reportUnknownZone(start);
        const double startUnix = unixTime(start.time);
        double end = startUnix;
        if (!icaltime_is_null_time(value.period.end)) {
            end = unixTime(onClockOf(withZoneOf(rdate, value.period.end, zones), clock).time);
        } else {
            end = startUnix + std::max(0, icaldurationtype_as_int(value.period.duration));
        }
        occurrences.consider(start.time, startUnix, std::max(startUnix, end));
    }
}

} // namespace orvel::ical
