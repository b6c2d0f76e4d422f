#pragma once

#include "OrvelBase/Date.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// How far this process may use the user's calendars.
enum class EventStoreAuthorization {
    notDetermined,
    restricted,
    denied,
    fullAccess,
    writeOnly,
};

enum class EventStoreParticipantStatus {
    unknown,
    pending,
    accepted,
    declined,
    tentative,
    delegated,
    completed,
    inProcess,
};

enum class EventStoreParticipantRole { unknown, required, optional, chair, nonParticipant };

enum class EventStoreParticipantType { unknown, person, room, resource, group };

struct EventStoreCalendar {
    QString identifier;
    QString title;
    // The account that holds the calendar; absent for calendars kept on this computer.
    std::optional<QString> sourceTitle;
    // sRGB red, green, blue, alpha in 0...1; absent when the calendar names no colour.
    std::optional<QList<double>> colorRGBA;
    bool allowsContentModifications = false;
    // Why the calendar cannot be read, or only in part (a calendar file without permission to
    // read it, or damaged); absent for a calendar that reads.
    std::optional<QString> failure = std::nullopt;
    // What its last read said of it that did not stop it being read (two copies of one event, a
    // change of one occurrence left out, an unknown time zone read as local time), one line
    // each, as the read's problems word them.
    QStringList problems = {};

    friend bool operator==(const EventStoreCalendar&, const EventStoreCalendar&) = default;
};

struct EventStoreParticipant {
    // The participant's address as a URL text, "mailto:" with a lower-case scheme for mail.
    QString url;
    std::optional<QString> name;
    EventStoreParticipantStatus status = EventStoreParticipantStatus::unknown;
    EventStoreParticipantRole role = EventStoreParticipantRole::unknown;
    EventStoreParticipantType type = EventStoreParticipantType::unknown;
    bool isCurrentUser = false;

    friend bool operator==(const EventStoreParticipant&, const EventStoreParticipant&) = default;
};

// One occurrence of an event as the store finds it in a date range.
struct EventStoreEvent {
    // Unique per occurrence: the event's UID for a single event, the UID followed by "/" and the
    // occurrence's original start for each occurrence of a repeating one. Absent only when the
    // store cannot name the event.
    std::optional<QString> identifier;
    std::optional<QString> title;
    Date start;
    Date end;
    bool isAllDay = false;
    std::optional<QString> calendarIdentifier;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    std::optional<QString> organizerName;
    QList<EventStoreParticipant> participants;

    friend bool operator==(const EventStoreEvent&, const EventStoreEvent&) = default;
};

// The result of a date-range query: what could be read, and one line per thing that could not
// (a file that does not parse, an event without a start, an unknown time zone...). A problem
// never hides the rest of the calendars.
struct EventStoreQueryResult {
    QList<EventStoreEvent> events;
    QStringList problems;
    // Set when a calendar that was asked for could not be read at all (its service did not
    // answer, or went away during the read): the events are then incomplete and must not take
    // the place of an earlier read.
    std::optional<QString> failure;
};

struct EventStoreNewEvent {
    QString title;
    Date start;
    Date end;
    QString calendarIdentifier;
    std::optional<QString> notes;
    std::optional<QUrl> url;
};

struct EventStoreWriteError {
    enum class Kind { notFound, readOnly, notAnAttendee, failed };
    Kind kind = Kind::failed;
    QString message;

    friend bool operator==(const EventStoreWriteError&, const EventStoreWriteError&) = default;
};

namespace detail {
struct ChangeObservers;
}

// Keeps a change handler registered; destroying it unregisters the handler.
class EventStoreObservation final {
public:
    EventStoreObservation() = default;
    EventStoreObservation(std::weak_ptr<detail::ChangeObservers> observers, std::uint64_t id);
    EventStoreObservation(EventStoreObservation&& other) noexcept;
    EventStoreObservation& operator=(EventStoreObservation&& other) noexcept;
    EventStoreObservation(const EventStoreObservation&) = delete;
    EventStoreObservation& operator=(const EventStoreObservation&) = delete;
    ~EventStoreObservation();

private:
    void release();

    std::weak_ptr<detail::ChangeObservers> m_observers;
    std::uint64_t m_id = 0;
};

// The handlers of one store's change notification. Thread-safe; handlers run on the thread
// that calls notify().
class ChangeNotifier final {
public:
    ChangeNotifier();
    [[nodiscard]] EventStoreObservation observe(std::function<void()> handler);
    void notify() const;

private:
    std::shared_ptr<detail::ChangeObservers> m_observers;
};

// The user's calendar database: calendars, events in a date range with repeating events
// expanded, saving and changing events, the user's own participation and a notification when
// the data may have changed. Calls are synchronous and may touch the disk, so callers run them
// off the interface thread; every implementation is safe to call from any thread.
class EventStore {
public:
    virtual ~EventStore() = default;

    // The current state; never asks the user.
    [[nodiscard]] virtual EventStoreAuthorization authorizationStatus() const = 0;
    // Asks for full access; true when granted. The error says why asking itself failed.
    virtual std::expected<bool, QString> requestFullAccess() = 0;

    [[nodiscard]] virtual QList<EventStoreCalendar> calendars() = 0;
    // The calendar new events go into by default. A store that can make calendars makes one
    // when it has none that takes new events; absent when there is none all the same.
    [[nodiscard]] virtual std::optional<EventStoreCalendar> defaultCalendarForNewEvents() = 0;

    // Occurrences that overlap [from, to) in the named calendars, in no particular order.
    [[nodiscard]] virtual EventStoreQueryResult
    events(Date from, Date to, const QSet<QString>& calendarIdentifiers) = 0;
    // The occurrence with this identifier, wherever it lies in time.
    [[nodiscard]] virtual std::optional<EventStoreEvent> event(const QString& identifier) = 0;

    // Saves a new event; returns its identifier (absent when the store could not name it).
    virtual std::expected<std::optional<QString>, EventStoreWriteError>
    saveNewEvent(const EventStoreNewEvent& event) = 0;
    // Moves this occurrence only (start and end by the same shift); the rest of a series stays.
    virtual std::expected<void, EventStoreWriteError> moveEvent(const QString& identifier,
                                                                TimeInterval shift) = 0;
    // Records the user's own reply to the invitation the occurrence belongs to.
    virtual std::expected<void, EventStoreWriteError>
    setParticipation(const QString& identifier, EventStoreParticipantStatus status) = 0;

    // Calls `handler` whenever the store's data may have changed (also after the store's own
    // writes). The handler runs on whatever thread notices the change.
    [[nodiscard]] virtual EventStoreObservation observeChanges(std::function<void()> handler) = 0;

    // For a process that is quitting: a read under way ends as soon as it can, and every later
    // one at once, each with its `failure` set. Callable from any thread, also during a read. A
    // store whose reads end soon by themselves need not do anything.
    virtual void abandonReads() {}
};

namespace eventstore {

// A stable identifier for an event that carries none of its own, derived from its calendar,
// start and title, so that it stays the same from one read to the next.
[[nodiscard]] QString stableIdentifier(const QString& calendarIdentifier, const QString& start,
                                       const QString& title);

// An instant in the iCalendar basic UTC form, e.g. "20261214T090000Z".
[[nodiscard]] QString basicUtcText(Date date);

} // namespace eventstore

} // namespace orvel
