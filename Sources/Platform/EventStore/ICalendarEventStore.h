#pragma once

#include "Platform/EventStore/EventStore.h"

#include <memory>

namespace orvel {

class Scheduler;

// The user's calendars as iCalendar (RFC 5545) files in one folder,
// $XDG_DATA_HOME/Orvel/Calendars by default: each *.ics file is one calendar, and each
// sub-folder of *.ics items (the layout calendar synchronisers write, with optional
// "displayname" and "color" files) is one calendar. The user's own addresses come from $EMAIL
// and the folder's "addresses" file, one a line.
//
// A read is bounded (ical::ReadLimits): each file's expansion gets at most
// ical::ReadLimits::maximumFileMilliseconds of processor time, and a read as a whole a budget of
// its own, after which each file left gets only a short slice; a file that does not finish in
// its slice keeps the events its last read gave. A rule too costly to expand adds nothing. A
// file cut short says so beside its calendar until a read takes it whole, and what it gave is
// kept while the file does not change, so that later reads do not spend the same time again.
//
// Reads never change a file. Asked for the default calendar for new events when no calendar
// takes them (a fresh install), it makes "Orvel.ics", titled "Orvel". Writes replace the one file
// they change atomically, and are refused for a file that libical could read only in part, since
// writing it back would lose what it could not read. Changes by other programs are noticed by
// watching the folder.
//
// Create and destroy it on a thread that runs an event loop (the folder watch lives there); its
// reading and writing calls may come from any thread.
class ICalendarEventStore final : public EventStore {
public:
    // Over defaultFolder(); the folder watch's delays run on `scheduler`.
    explicit ICalendarEventStore(Scheduler& scheduler);
    ICalendarEventStore(QString folder, Scheduler& scheduler);
    ~ICalendarEventStore() override;
    ICalendarEventStore(const ICalendarEventStore&) = delete;
    ICalendarEventStore& operator=(const ICalendarEventStore&) = delete;

    // $XDG_DATA_HOME/Orvel/Calendars.
    [[nodiscard]] static QString defaultFolder();
    [[nodiscard]] QString folder() const;

    [[nodiscard]] EventStoreAuthorization authorizationStatus() const override;
    std::expected<bool, QString> requestFullAccess() override;
    [[nodiscard]] QList<EventStoreCalendar> calendars() override;
    [[nodiscard]] std::optional<EventStoreCalendar> defaultCalendarForNewEvents() override;
    [[nodiscard]] EventStoreQueryResult events(Date from, Date to,
                                               const QSet<QString>& calendarIdentifiers) override;
    [[nodiscard]] std::optional<EventStoreEvent> event(const QString& identifier) override;
    std::expected<std::optional<QString>, EventStoreWriteError>
    saveNewEvent(const EventStoreNewEvent& event) override;
    std::expected<void, EventStoreWriteError> moveEvent(const QString& identifier,
                                                        TimeInterval shift) override;
    std::expected<void, EventStoreWriteError>
    setParticipation(const QString& identifier, EventStoreParticipantStatus status) override;
    [[nodiscard]] EventStoreObservation observeChanges(std::function<void()> handler) override;
    void abandonReads() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace orvel
