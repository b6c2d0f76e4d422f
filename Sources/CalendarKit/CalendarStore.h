#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "CalendarKit/CalendarSnapshot.h"
#include "OrvelBase/RateControl.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace orvel {

// The one place the application reads the user's meetings from. It owns one calendar source,
// reads a window of events around the present from it (on a periodic loop, on the source's
// change signals, on requests and on direct calls) and publishes the result as a snapshot with
// its freshness. Change signals and requests go through a throttle so a burst costs one read.
// Lives on the interface thread; the reads themselves run in the source, off that thread.
class CalendarStore final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;

    // The application passes a 2-second throttle, 7 days ahead and 2 hours behind.
    CalendarStore(std::shared_ptr<CalendarProvider> provider, Clock now, Scheduler& scheduler,
                  TimeInterval refreshThrottle, TimeInterval lookAhead, TimeInterval lookBehind,
                  QObject* parent = nullptr);
    ~CalendarStore() override;

    [[nodiscard]] const CalendarSnapshot& snapshot() const { return m_snapshot; }

    // The calendars to read; empty means every calendar. Takes effect at the next refresh.
    [[nodiscard]] const QSet<QString>& selectedCalendarIDs() const { return m_selectedCalendarIDs; }
    void setSelectedCalendarIDs(QSet<QString> calendarIDs);

    // How far ahead of now a refresh reads. A new range is read from the next refresh on; a
    // running store asks for one (throttled) so that the list follows the change.
    [[nodiscard]] TimeInterval lookAhead() const { return m_lookAhead; }
    void setLookAhead(TimeInterval lookAhead);

    // Starts (or restarts) listening to the source's changes and the periodic loop, which
    // sleeps first; it refreshes nothing itself.
    void start(TimeInterval periodicInterval);
    // A refresh after the throttle delay; requests while one is pending are absorbed.
    void requestRefresh();
    // One refresh now; `completion` runs once its result is in the snapshot. Never fails: a
    // failure is recorded in the snapshot's `lastError` and the last good data stays.
    void refresh(std::function<void()> completion = {});
    // Asks the source for access and refreshes at once when granted.
    void requestAccess(std::function<void(bool)> completion);
    void authorizationStatus(std::function<void(CalendarAuthorization)> completion);
    // The source's write side, when it has one.
    [[nodiscard]] std::shared_ptr<CalendarWriting> writingProvider() const;
    // Swaps the source in place; starts nothing and keeps the old change stream until the next
    // start().
    void replaceProviderForTesting(std::shared_ptr<CalendarProvider> provider);
    // Cancels the change listener, the periodic loop and a pending throttled refresh. The
    // snapshot and the selection stay.
    void stop();

signals:
    // The snapshot's events, calendars, error or grade of freshness changed; a refresh that
    // only moves the time of the last success is not announced.
    void snapshotChanged();
    void selectedCalendarIDsChanged();

private:
    void scheduleNextPeriodicRefresh(std::uint64_t loop);
    void applySuccess(std::uint64_t generation, Date startedAt, CalendarEvents events,
                      QList<CalendarInfo> calendars);
    void applyFailure(std::uint64_t generation, const CalendarProviderError& error);
    void publishIfChanged(const CalendarSnapshot& before);

    CalendarSnapshot m_snapshot;
    std::shared_ptr<CalendarProvider> m_provider;
    Clock m_now;
    Scheduler& m_scheduler;
    TimeInterval m_refreshThrottle;
    TimeInterval m_lookAhead;
    TimeInterval m_lookBehind;
    Debouncer m_throttle;
    ChangeStream m_changeStream;
    TaskHandle m_periodicTask;
    TimeInterval m_periodicInterval = 0;
    std::uint64_t m_periodicLoop = 0;
    bool m_running = false;
    QSet<QString> m_selectedCalendarIDs;

    // Refreshes may finish out of order; a result is applied only when no later-started refresh
    // has been applied already, so older data never replaces newer data and the time of the
    // last success never goes back.
    std::uint64_t m_startedGeneration = 0;
    std::uint64_t m_appliedDataGeneration = 0;
    std::uint64_t m_appliedOutcomeGeneration = 0;
};

} // namespace orvel
