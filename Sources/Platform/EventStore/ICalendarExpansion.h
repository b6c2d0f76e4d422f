#pragma once

// Turns the VEVENTs of a parsed file into the occurrences that overlap a window: repeating
// events expanded by RRULE and RDATE, minus EXDATE, with RECURRENCE-ID overrides in place of the
// occurrences they replace. Internal to the iCalendar event store.

#include "Platform/EventStore/EventStore.h"
#include "Platform/EventStore/ICalendarFiles.h"
#include "Platform/EventStore/ICalendarTime.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvel::ical {

struct EventComponent {
    icalcomponent* component = nullptr;
    icalcomponent* vcalendar = nullptr;
};

// The components that share one UID: the series (or single event) and its overrides.
struct EventGroup {
    QString uid;
    std::optional<EventComponent> master;
    std::vector<EventComponent> overrides;
};

// Groups a file's events by UID, in file order. An event without a UID gets an identifier
// derived from its calendar, start and title.
std::vector<EventGroup> groupEvents(const ParsedFile& file, const QString& calendarIdentifier);

struct Occurrence {
    EventComponent source;
    icaltimetype originalStart = icaltime_null_time();
    double start = 0;
    double end = 0;
    bool isAllDay = false;
    QString identifier;
};

// Expansion bounded by the window: a rule never runs further than the window's end, and a rule
// that needs absurdly many steps to get there is cut off and reported.
class Expander final {
public:
    // Steps one rule may take per query; a weekly rule from the year 1900 needs about 6,500.
    static constexpr int maximumSteps = 50'000;

    Expander(double from, double to, QString label, QStringList& problems);

    void expand(const EventGroup& group, std::vector<Occurrence>& out);
    // The occurrence of the group with this identifier, wherever it lies in time (the window
    // is not used).
    std::optional<Occurrence> find(const EventGroup& group, const QString& identifier);

private:
    struct Timing {
        ZonedTime start;
        bool isAllDay = false;
        double seconds = 0;
        int days = 0;
    };

    ZoneResolver& zonesFor(icalcomponent* vcalendar);
    ZonedTime timeOf(icalproperty* property, icalcomponent* vcalendar);
    std::optional<Timing> timingOf(const EventComponent& event, const Timing* fallback);
    [[nodiscard]] double endOf(const icaltimetype& start, const Timing& timing) const;
    [[nodiscard]] bool overlaps(double start, double end) const;
    [[nodiscard]] static bool repeats(const EventGroup& group);
    void expandSeries(const EventGroup& group, const Timing& timing,
                      const QSet<QString>& overridden, std::vector<Occurrence>& out);
    void reportUnknownZone(const ZonedTime& time);

    double m_from;
    double m_to;
    QString m_label;
    QStringList& m_problems;
    QHash<icalcomponent*, ZoneResolver> m_zones;
    QSet<QByteArray> m_reportedZones;
};

// The occurrence as the store hands it out.
EventStoreEvent toEvent(const Occurrence& occurrence, const QString& calendarIdentifier,
                        const QSet<QString>& userAddresses);

[[nodiscard]] bool isCancelled(icalcomponent* event);
[[nodiscard]] QString summaryOf(icalcomponent* event);

} // namespace orvel::ical
