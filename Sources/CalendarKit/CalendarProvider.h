#pragma once

#include "CalendarKit/ChangeStream.h"
#include "OrvelBase/Date.h"
#include "OrvelCore/Enumeration.h"
#include "OrvelCore/MeetingEvent.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>

namespace orvel {

// How far a calendar source may read.
enum class CalendarAuthorization : std::int64_t {
    notDetermined,
    restricted,
    denied,
    writeOnly,
    fullAccess,
};

template <> struct EnumCases<CalendarAuthorization> {
    static constexpr std::array all{CalendarAuthorization::notDetermined,
                                    CalendarAuthorization::restricted,
                                    CalendarAuthorization::denied, CalendarAuthorization::writeOnly,
                                    CalendarAuthorization::fullAccess};
    static constexpr std::int64_t raw(CalendarAuthorization value) {
        return static_cast<std::int64_t>(value);
    }
};

// Only full access reads; write-only access does not.
[[nodiscard]] constexpr bool canReadEvents(CalendarAuthorization authorization) {
    return authorization == CalendarAuthorization::fullAccess;
}

// Why a read failed. It carries no text of its own except `provider`'s message: the surfaces that
// show it word the other cases themselves.
struct CalendarProviderError {
    enum class Kind : std::int64_t { notAuthorized, unavailable, provider };

    Kind kind = Kind::provider;
    QString message; // for `provider` only

    [[nodiscard]] static CalendarProviderError notAuthorized() { return {Kind::notAuthorized, {}}; }
    [[nodiscard]] static CalendarProviderError unavailable() { return {Kind::unavailable, {}}; }
    [[nodiscard]] static CalendarProviderError provider(QString message) {
        return {Kind::provider, std::move(message)};
    }

    friend bool operator==(const CalendarProviderError& lhs, const CalendarProviderError& rhs);
};
std::size_t qHash(const CalendarProviderError& error, std::size_t seed = 0);

// Why a write failed.
struct CalendarWriteError {
    enum class Kind : std::int64_t {
        notAuthorized,
        eventNotFound,
        calendarIsReadOnly,
        notAnAttendee,
        provider,
    };

    Kind kind = Kind::provider;
    QString message; // for `provider` only

    [[nodiscard]] static CalendarWriteError notAuthorized() { return {Kind::notAuthorized, {}}; }
    [[nodiscard]] static CalendarWriteError eventNotFound() { return {Kind::eventNotFound, {}}; }
    [[nodiscard]] static CalendarWriteError calendarIsReadOnly() {
        return {Kind::calendarIsReadOnly, {}};
    }
    [[nodiscard]] static CalendarWriteError notAnAttendee() { return {Kind::notAnAttendee, {}}; }
    [[nodiscard]] static CalendarWriteError provider(QString message) {
        return {Kind::provider, std::move(message)};
    }

    friend bool operator==(const CalendarWriteError& lhs, const CalendarWriteError& rhs);
};
std::size_t qHash(const CalendarWriteError& error, std::size_t seed = 0);

// What an event query yields: the events, ordered by start, and, when part of the source could
// not be read (one broken file among many), what failed. The events that could be read are
// still all there.
struct CalendarEvents {
    QList<MeetingEvent> events;
    std::optional<CalendarProviderError> partialFailure;
    // Every line the read said of what it could not read, or read in spite of a problem, in the
    // read's order (`partialFailure` sums them up); empty for a source that says no lines.
    QStringList problems;
};

// A read's lines summed up in one: first the lines that say a calendar, or part of one, could
// not be read, then those that say what was read in spite of a problem (a line among a
// calendar's `problems`), each kind in the read's order; the first line, and how many more
// ("%@ (ve %lld sorun daha)"). None without lines. The calendars are those listed after the read.
[[nodiscard]] std::optional<CalendarProviderError>
summarizeReadProblems(const QStringList& lines, const QList<CalendarInfo>& calendars);
// Whether a summary of summarizeReadProblems() leads with a line that did not stop its calendar
// being read: nothing in the read failed.
[[nodiscard]] bool leadsWithReadableProblem(const QString& summary,
                                            const QList<CalendarInfo>& calendars);

// A calendar source. Every operation is asynchronous: it returns at once and calls its
// completion later on the interface thread, never from inside the call. Operations may be called
// in any order and while others are running.
class CalendarProvider {
public:
    using AuthorizationCompletion = std::function<void(CalendarAuthorization)>;
    // The error is the description of why asking failed (of whatever kind).
    using AccessCompletion = std::function<void(std::expected<bool, QString>)>;
    using CalendarsCompletion = std::function<void(QList<CalendarInfo>)>;
    using EventsCompletion =
        std::function<void(std::expected<CalendarEvents, CalendarProviderError>)>;

    virtual ~CalendarProvider() = default;

    // The current state; never asks the user.
    virtual void authorizationStatus(AuthorizationCompletion completion) = 0;
    // Asks for read access (may show a prompt or a sign-in); reports whether it is granted.
    virtual void requestAccess(AccessCompletion completion) = 0;
    // The source's calendars; empty when it cannot list them.
    virtual void calendars(CalendarsCompletion completion) = 0;
    // Events overlapping [from, to] from the calendars in `calendarIDs` (empty: every calendar),
    // by start ascending (equal starts in the source's order), repeating events one per
    // occurrence. Without read access: `notAuthorized`, and no prompt.
    virtual void events(Date from, Date to, QSet<QString> calendarIDs,
                        EventsCompletion completion) = 0;
    // A new stream that receives a signal whenever the source's data may have changed.
    [[nodiscard]] virtual ChangeStream changes(std::function<void()> onChange) = 0;
};

// The optional write side of a source. A conformer serializes its own calls.
class CalendarWriting {
public:
    using Completion = std::function<void(std::expected<void, CalendarWriteError>)>;
    using CreateCompletion = std::function<void(std::expected<QString, CalendarWriteError>)>;
    using WritableCalendarsCompletion = std::function<void(QList<CalendarInfo>)>;

    virtual ~CalendarWriting() = default;

    // Records the user's reply to the invitation the event belongs to.
    virtual void respond(QString eventID, ParticipantStatus status, Completion completion) = 0;
    // Creates an event (no calendar id: the default calendar for new events); gives its id.
    virtual void createEvent(QString title, Date start, Date end, std::optional<QString> calendarID,
                             std::optional<QString> notes, std::optional<QUrl> url,
                             CreateCompletion completion) = 0;
    // Moves this one event (one occurrence of a series) by `shift` seconds.
    virtual void reschedule(QString eventID, TimeInterval shift, Completion completion) = 0;
    // The calendars whose content may be modified.
    virtual void writableCalendars(WritableCalendarsCompletion completion) = 0;
};

} // namespace orvel
