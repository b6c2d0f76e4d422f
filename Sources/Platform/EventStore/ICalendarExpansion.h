#pragma once

// Turns the VEVENTs of a parsed file into the occurrences that overlap a window: repeating
// events expanded by RRULE and RDATE, minus EXDATE, with RECURRENCE-ID overrides in place of the
// occurrences they replace. Internal to the iCalendar event store.

#include "Platform/EventStore/EventStore.h"
#include "Platform/EventStore/ICalendarFiles.h"
#include "Platform/EventStore/ICalendarReadLimits.h"
#include "Platform/EventStore/ICalendarTime.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>
#include <string_view>
#include <vector>

namespace orvel::ical {

// The properties of one VEVENT that grouping and expansion look at, found in one pass (libical
// finds a property by walking the component's list).
struct EventProperties {
    icalproperty* uid = nullptr;
    icalproperty* start = nullptr;
    icalproperty* end = nullptr;
    icalproperty* duration = nullptr;
    icalproperty* recurrenceID = nullptr;
    icalproperty* status = nullptr;
    icalproperty* summary = nullptr;
    // What tells versions of one event apart when a file holds several.
    icalproperty* sequence = nullptr;
    icalproperty* stamp = nullptr;
    icalproperty* lastModified = nullptr;
    // The error marker libical left where a RECURRENCE-ID did not read: the component is a
    // change of one occurrence that cannot be placed.
    icalproperty* unreadableRecurrenceID = nullptr;
    QVarLengthArray<icalproperty*, 1> rules;
    QVarLengthArray<icalproperty*, 1> extraDates;
    QVarLengthArray<icalproperty*, 2> excludedDates;
};
EventProperties indexProperties(icalcomponent* event);

struct EventComponent {
    icalcomponent* component = nullptr;
    icalcomponent* vcalendar = nullptr;
    EventProperties properties;
};

// The components that share one UID: the series (or single event) and its overrides.
struct EventGroup {
    // The UID as written (inside the parsed tree, so nothing is copied for the thousands of
    // events a read passes over), or the identifier made for an event without one.
    std::string_view writtenUID;
    QString madeUID;
    std::optional<EventComponent> master;
    std::vector<EventComponent> overrides;
    // Components of the group that are not read, each named among a read's problems.
    struct LeftOut {
        enum class Reason {
            // A change of one occurrence whose RECURRENCE-ID does not read.
            unreadableRecurrenceID,
            // An earlier copy of the event that nothing tells apart from a later one.
            sameVersion,
        };
        EventComponent component;
        Reason reason;
    };
    std::vector<LeftOut> leftOut;

    [[nodiscard]] QString uid() const {
        return writtenUID.empty() ? madeUID
                                  : QString::fromUtf8(writtenUID.data(),
                                                      static_cast<qsizetype>(writtenUID.size()));
    }
};

// Groups a file's events by UID, in file order. An event without a UID gets an identifier
// derived from its calendar, start and title. Where a file holds an event in several versions
// (an edited event exported with its earlier copy), the latest is the event and the others are
// dropped: see isNewerVersion(); a copy that nothing tells apart from a later one is left out
// and named, as is a change whose RECURRENCE-ID does not read.
std::vector<EventGroup> groupEvents(const ParsedFile& file, const QString& calendarIdentifier);
// The same, kept with the parsed file so that later reads of an unchanged file skip the work.
const std::vector<EventGroup>& groupsOf(ParsedFile& file, const QString& calendarIdentifier);

struct Occurrence {
    // The component whose details the occurrence shows: the series, an override of this
    // occurrence, or an override of this and later occurrences.
    EventComponent source;
    icaltimetype originalStart = icaltime_null_time();
    double start = 0;
    double end = 0;
    bool isAllDay = false;
    QString identifier;
    // Made by the series' rule or extra dates rather than written as a component of its own: a
    // change to it needs an override of its own.
    bool generated = false;
};

// Expansion bounded by the window: a rule never runs further than the window's end, and a rule
// that needs absurdly many steps to get there is cut off and reported; a rule that libical could
// only expand within calls too long to interrupt is not expanded at all (isTooCostly). What a
// series may add to one read is bounded too, and the read's limits (ReadLimits) bound what a
// calendar adds and how long a file takes: a rule every second for an event that lasts
// centuries overlaps any window with every occurrence, and a file of a few such events would
// otherwise become millions of meetings.
class Expander final {
public:
    // Steps one rule may take per query; a weekly rule from the year 1900 needs about 6,500.
    static constexpr int maximumSteps = 50'000;
    // Occurrences one series may add to one read; the busiest real calendars hold a few hundred
    // meetings in the store's window, all series together.
    static constexpr int maximumOccurrencesPerSeries = 1'000;
    // Work one rule expanded day by day (see needsDayWalk) may spend per query: a step of the
    // rule, or a skip over a day, hour or minute that cannot match.
    static constexpr int maximumDayWalkWork = 4 * maximumSteps;

    // `limits`, when given, are the read's (the caller has begun the file); otherwise the
    // expansion has limits of its own, those of one file of a read.
    Expander(double from, double to, QString label, QStringList& problems,
             ReadLimits* limits = nullptr);

    void expand(const EventGroup& group, std::vector<Occurrence>& out);
    // The occurrence of the group with this identifier, wherever it lies in time (the window
    // is not used).
    std::optional<Occurrence> find(const EventGroup& group, const QString& identifier);
    // Whether the expansion stopped short (see ReadLimits::fileCut).
    [[nodiscard]] bool cut() const { return m_limits->fileCut() != ReadCut::none; }
    // Whether a series was cut off for its steps or its occurrences.
    [[nodiscard]] bool cutASeries() const { return !m_reportedTooMany.isEmpty(); }
    // Whether a series was left out as too costly to expand.
    [[nodiscard]] bool refusedASeries() const { return !m_reportedTooCostly.isEmpty(); }

private:
    struct Timing {
        ZonedTime start;
        bool isAllDay = false;
        double seconds = 0;
        int days = 0;
    };
    // An override of one occurrence "and all that follow" (RANGE=THISANDFUTURE): later
    // occurrences move by the same offsets and take its details.
    struct RangeOverride {
        const EventComponent* component = nullptr;
        double originalStart = 0;
        double startShift = 0;
        double endShift = 0;
        bool isAllDay = false;
        bool cancelled = false;
    };

    ZoneResolver& zonesFor(icalcomponent* vcalendar);
    ZonedTime timeOf(icalproperty* property, icalcomponent* vcalendar);
    std::optional<Timing> timingOf(const EventComponent& event, const Timing* fallback);
    [[nodiscard]] double endOf(const icaltimetype& start, const Timing& timing) const;
    [[nodiscard]] bool overlaps(double start, double end) const;
    [[nodiscard]] static bool repeats(const EventGroup& group);
    [[nodiscard]] bool clearlyOutside(const EventProperties& properties) const;
    // Whether one more occurrence may be added (ReadLimits::takeOccurrence).
    bool takeFromBudget() { return m_limits->takeOccurrence(); }
    // Whether the time is up or the read was told to stop (ReadLimits::outOfTime).
    bool outOfTime() { return m_limits->outOfTime(); }
    std::vector<RangeOverride> rangeOverridesOf(const EventGroup& group, const Timing& timing);
    // An override with the key of the occurrence it replaces.
    struct KeyedOverride {
        const EventComponent* component = nullptr;
        ZonedTime recurrenceID;
        QString key;
        // For a series of dates named by an instant: the day that instant falls on in the
        // series' zone, where it is not the date as written. The override replaces that day's
        // occurrence when the written date names none.
        std::optional<QString> otherDay;
        // Whether settleOverrides() looks at it.
        bool judge = false;
        // Its occurrence was deleted (an EXDATE names it), or a newer version of the series no
        // longer has it: the change went with it.
        bool deleted = false;
    };
    // The group's overrides of single occurrences, one per occurrence (the latest version of
    // each), in file order.
    std::vector<KeyedOverride> overridesOf(const EventGroup& group, const Timing* masterTiming);
    // Which occurrence each override marked `judge` replaces, and which of them went with their
    // occurrence (see KeyedOverride::deleted): one look at the series for all of them.
    void settleOverrides(const EventGroup& group, const Timing& timing,
                         std::vector<KeyedOverride>& overrides);
    // The key of the occurrence a RECURRENCE-ID names, read against the series' start: for a
    // series of dates, the date it falls on in its own zone; for a series of times, the instant
    // it names (a date: that day's occurrence at the series' time of day; a floating time: on
    // the series' clock).
    [[nodiscard]] static QString overrideKey(const ZonedTime& recurrenceID,
                                             const Timing* masterTiming);
    // What the series' own rules, extra dates and exclusions make of the original starts in
    // [from, to].
    struct SeriesLook;
    SeriesLook lookAt(const EventGroup& group, const Timing& timing, double from, double to);
    // The zone a series of dates lives in: the one its start names (a date itself has none);
    // none for floating dates, which are on the viewer's calendar.
    icaltimezone* dateSeriesZone(const EventComponent& master);
    // A rule that ends before the series starts is a deleted series: not even its start occurs.
    [[nodiscard]] bool endsBeforeItsStart(const EventComponent& master, const Timing& timing);
    class SeriesOccurrences;
    void expandSeries(const EventGroup& group, const Timing& timing,
                      const QSet<QString>& overridden, std::vector<Occurrence>& out);
    // One RRULE's occurrences whose original start lies in [from, to), bounded by maximumSteps;
    // stops early when the series wants no more.
    void expandRule(icalproperty* rule, const EventComponent& master, const Timing& timing,
                    double from, double to, SeriesOccurrences& occurrences);
    // The same for a sub-daily rule that picks days, hours or minutes (needsDayWalk), without
    // libical: only the steps within matching days are made.
    void expandByDays(const icalrecurrencetype& recurrence, const EventComponent& master,
                      const Timing& timing, double from, double to, SeriesOccurrences& occurrences);
    // Said once per series and read; while lookAt() looks, a cut marks the look incomplete.
    void reportTooMany(const EventComponent& master);
    // A rule that can never give an occurrence (see canEverMatch) or that libical refuses.
    void reportNeverRepeats(const EventComponent& master);
    // A series with a rule that costs libical too much (see isTooCostly): it adds nothing, not
    // even its start. Said once per series and read; true when the series is left out.
    bool refuseIfTooCostly(const EventComponent& master);
    // A rule of a calendar system libical cannot expand (it was built without ICU).
    void reportUnknownCalendar(const EventComponent& master, const icalrecurrencetype& rule);
    void reportLeftOut(const EventGroup& group);
    // One RDATE: a date, a date-time or a period.
    void addExtraDate(icalproperty* rdate, const EventComponent& master, const Timing& timing,
                      SeriesOccurrences& occurrences);
    void reportUnknownZone(const ZonedTime& time);

    double m_from;
    double m_to;
    QString m_label;
    QStringList& m_problems;
    std::optional<ReadLimits> m_ownLimits;
    ReadLimits* m_limits;
    // Set while find() looks for one occurrence: the key of its original start.
    std::optional<QString> m_wantedKey;
    // Set while lookAt() looks at a series.
    SeriesLook* m_look = nullptr;
    QSet<icalcomponent*> m_reportedTooMany;
    QSet<icalcomponent*> m_reportedNeverRepeats;
    QSet<icalcomponent*> m_reportedTooCostly;
    QHash<icalcomponent*, ZoneResolver> m_zones;
    QSet<QByteArray> m_reportedZones;
};

[[nodiscard]] bool isCancelled(const EventComponent& event);
// Whether `candidate` is a later version of the same event than `current`, which comes before
// it in the file: the higher SEQUENCE, then the later DTSTAMP, then the later LAST-MODIFIED;
// where nothing tells them apart, the one written last.
[[nodiscard]] bool isNewerVersion(const EventProperties& candidate, const EventProperties& current);
// The same as an order: above zero when `candidate` is the later version, below when `current`
// is, zero when nothing tells them apart.
[[nodiscard]] int compareVersions(const EventProperties& candidate, const EventProperties& current);
// The SEQUENCE, 0 when none is written.
[[nodiscard]] int sequenceOf(const EventProperties& properties);
[[nodiscard]] QString summaryOf(icalcomponent* event);

} // namespace orvel::ical
