#pragma once

#include "Platform/EventStore/EventStore.h"

#include <chrono>
#include <memory>

namespace orvel {

// The calendars of the desktop's calendar service (Evolution Data Server, which the desktop's
// calendar, mail client and online accounts fill): every enabled calendar the desktop shows as
// selected, read and written through libecal. Calendar identifiers are "eds:" and the source's
// UID, stable across runs. Occurrences are expanded and mapped exactly as for calendar files,
// within the same limits (ical::ReadLimits), each calendar as one file.
//
// Every libecal call runs on the store's own GLib thread, whose main context also receives the
// service's change signals (a view per calendar, and the source registry's additions, removals
// and switches); a caller waits for a call at most its time-out and then gets a failure. The
// registry is asked for once, asynchronously, on the store's first use, with a short time-out:
// when the service is not installed or cannot be started, the store has no calendars and
// reports no error.
class EvolutionEventStore final : public EventStore {
public:
    struct Options {
        // How long one read or write may wait for the service.
        std::chrono::milliseconds callTimeout{5000};
        // How long the first contact with the source registry may take.
        std::chrono::milliseconds connectTimeout{3000};
        // Where the user's own addresses are read from besides the service's accounts (the
        // calendars folder's "addresses" file, and $EMAIL); empty for none but $EMAIL.
        QString addressesFolder;
    };

    EvolutionEventStore();
    explicit EvolutionEventStore(Options options);
    ~EvolutionEventStore() override;
    EvolutionEventStore(const EvolutionEventStore&) = delete;
    EvolutionEventStore& operator=(const EvolutionEventStore&) = delete;

    // The prefix of every calendar identifier of this store.
    static constexpr auto identifierPrefix = "eds:";

    // Whether the source registry answered; the first call asks for it and waits at most the
    // connection time-out (the bus answers at once when it cannot start the service).
    [[nodiscard]] bool isAvailable() const;

    // Whether a call to the service is under way now (for diagnostics: a hung service shows
    // as a call that stays under way until its time-out).
    [[nodiscard]] bool isWaitingForService() const;

    [[nodiscard]] EventStoreAuthorization authorizationStatus() const override;
    std::expected<bool, QString> requestFullAccess() override;
    [[nodiscard]] QList<EventStoreCalendar> calendars() override;
    // The desktop's default calendar, when it is one of the calendars listed and takes events.
    [[nodiscard]] std::optional<EventStoreCalendar> defaultCalendarForNewEvents() override;
    [[nodiscard]] EventStoreQueryResult events(Date from, Date to,
                                               const QSet<QString>& calendarIdentifiers) override;
    [[nodiscard]] std::optional<EventStoreEvent> event(const QString& identifier) override;
    std::expected<std::optional<QString>, EventStoreWriteError>
    saveNewEvent(const EventStoreNewEvent& event) override;
    std::expected<void, EventStoreWriteError> moveEvent(const QString& identifier,
                                                        TimeInterval shift) override;
    // Replies go to the organizer through the account, which the service does not do for a
    // local change; refused.
    std::expected<void, EventStoreWriteError>
    setParticipation(const QString& identifier, EventStoreParticipantStatus status) override;
    [[nodiscard]] EventStoreObservation observeChanges(std::function<void()> handler) override;
    // A read under way stops expanding at once; later reads end at once.
    void abandonReads() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace orvel
