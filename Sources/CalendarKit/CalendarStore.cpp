/*
 * Reads a window of events from the provider, then its calendars, and applies both to the snapshot
 * in one step. Change signals, requests and a new look-ahead range go through the throttle, while
 * the periodic loop and a granted access request call refresh directly. Each refresh takes a
 * rising generation number, and two counters of applied generations, one for the data and one for
 * the outcome, decide what a late answer may still change. Observers hear of a change through
 * publishIfChanged, which compares the snapshot with a copy taken beforehand.
 */
#include "CalendarKit/CalendarStore.h"

#include "OrvelBase/Logging.h"

#include <QPointer>

namespace orvel {

namespace {

// Text for the log lines: a fixed word for the two kinds with a case of their own, the error's own
// message otherwise.
QString describe(const CalendarProviderError& error) {
    switch (error.kind) {
    case CalendarProviderError::Kind::notAuthorized:
        return QStringLiteral("notAuthorized");
    case CalendarProviderError::Kind::unavailable:
        return QStringLiteral("unavailable");
    case CalendarProviderError::Kind::provider:
        break;
    }
    return error.message;
}

} // namespace

CalendarStore::CalendarStore(std::shared_ptr<CalendarProvider> provider, Clock now,
                             Scheduler& scheduler, TimeInterval refreshThrottle,
                             TimeInterval lookAhead, TimeInterval lookBehind, QObject* parent)
    : QObject(parent)
    , m_provider(std::move(provider))
    , m_now(std::move(now))
    , m_scheduler(scheduler)
    , m_refreshThrottle(refreshThrottle)
    , m_lookAhead(lookAhead)
    , m_lookBehind(lookBehind)
    , m_throttle(scheduler, refreshThrottle, [this] { refresh(); }) {}

CalendarStore::~CalendarStore() = default;

void CalendarStore::setSelectedCalendarIDs(QSet<QString> calendarIDs) {
    if (calendarIDs == m_selectedCalendarIDs) {
        return;
    }
    // Nothing is read here, so a caller that wants the new selection at once has to ask for a
    // refresh itself.
    m_selectedCalendarIDs = std::move(calendarIDs);
    emit selectedCalendarIDsChanged();
}

void CalendarStore::setLookAhead(TimeInterval lookAhead) {
    // A zero or negative range is ignored, not clamped, and the previous one stays in force.
    if (lookAhead == m_lookAhead || !(lookAhead > 0)) {
        return;
    }
    m_lookAhead = lookAhead;
    if (m_running) {
        m_throttle.request();
    }
}

void CalendarStore::start(TimeInterval periodicInterval) {
    m_running = true;
    // The new stream is opened before the assignment ends the old one, so a restart leaves no gap
    // in listening.
    m_changeStream = m_provider->changes([this] {
        // A pending throttled refresh will read the newer state anyway.
        if (!m_throttle.isPending()) {
            m_throttle.request();
        }
    });
    m_periodicTask.cancel();
    m_periodicInterval = periodicInterval;
    // The new number retires the old loop. If loop 1 has a refresh under way when start makes it
    // 2, that refresh's completion compares 1 with 2 and schedules nothing, so two loops never run
    // side by side.
    scheduleNextPeriodicRefresh(++m_periodicLoop);
}

void CalendarStore::scheduleNextPeriodicRefresh(std::uint64_t loop) {
    m_periodicTask =
        m_scheduler.schedule(m_periodicInterval, m_periodicInterval / 10, [this, loop] {
            // The next wait begins when this refresh has completed, so the loop's own reads do not
            // overlap. The bare this in the completion relies on refresh dropping completions once
            // the store is gone.
            refresh([this, loop] {
                if (loop == m_periodicLoop) {
                    scheduleNextPeriodicRefresh(loop);
                }
            });
        });
}

void CalendarStore::requestRefresh() {
    m_throttle.request();
}

void CalendarStore::refresh(std::function<void()> completion) {
    // Taken once, before the read, and used for both the window and the time of success. With 2
    // hours behind and 7 days ahead, a refresh at noon on Monday reads from 10:00 that day to noon
    // the next Monday.
    const Date startedAt = m_now();
    const std::uint64_t generation = ++m_startedGeneration;
    // The completion is handed to the provider, so it must not own it: a provider that keeps
    // a query it never answers would otherwise keep itself (and the completion) alive forever.
    const std::weak_ptr<CalendarProvider> weakProvider = m_provider;
    // Turns null when the store is destroyed; an answer that arrives later is dropped together
    // with its completion.
    QPointer<CalendarStore> self(this);
    m_provider->events(
        startedAt - m_lookBehind, startedAt + m_lookAhead, m_selectedCalendarIDs,
        [self, weakProvider, startedAt, generation, completion = std::move(completion)](
            std::expected<CalendarEvents, CalendarProviderError> result) {
            if (!self) {
                return;
            }
            if (!result) {
                self->applyFailure(generation, result.error());
                if (completion) {
                    completion();
                }
                return;
            }
            // The source that answered, or the one that replaced it meanwhile.
            std::shared_ptr<CalendarProvider> provider = weakProvider.lock();
            if (!provider) {
                provider = self->m_provider;
            }
            // The events wait inside this callback until the calendars arrive, so observers never
            // see new events beside the calendars of an earlier read.
            provider->calendars([self, startedAt, generation, completion,
                                 events =
                                     std::move(*result)](QList<CalendarInfo> calendars) mutable {
                if (!self) {
                    return;
                }
                self->applySuccess(generation, startedAt, std::move(events), std::move(calendars));
                if (completion) {
                    completion();
                }
            });
        });
}

void CalendarStore::applySuccess(std::uint64_t generation, Date startedAt, CalendarEvents events,
                                 QList<CalendarInfo> calendars) {
    // Counted now because the events may be moved out below, before the log line needs the number.
    const auto count = events.events.size();
    // A read that left part of the source out still says what failed, and that before what it
    // read in spite of a problem.
    const std::optional<CalendarProviderError> outcome =
        events.problems.isEmpty() ? events.partialFailure
                                  : summarizeReadProblems(events.problems, calendars);
    const CalendarSnapshot before = m_snapshot;
    // If refresh 2 has been applied and refresh 1 answers afterwards, 1 > 2 fails and the newer
    // data stays.
    if (generation > m_appliedDataGeneration) {
        m_appliedDataGeneration = generation;
        m_snapshot.events = std::move(events.events);
        m_snapshot.calendars = std::move(calendars);
        m_snapshot.lastSuccessfulRefresh = startedAt;
    }
    // Kept apart from the data because a failure advances only this counter. If refresh 2 fails
    // and refresh 1 then succeeds, its data is applied (1 > 0) but the error of refresh 2 stays (1
    // > 2 fails).
    if (generation > m_appliedOutcomeGeneration) {
        m_appliedOutcomeGeneration = generation;
        m_snapshot.lastError = outcome;
    }
    qCDebug(lcCalendarStore).noquote() << QStringLiteral("yenilendi: %1 etkinlik").arg(count);
    if (outcome) {
        qCWarning(lcCalendarStore).noquote()
            << QStringLiteral("takvimin bir kısmı okunamadı: %1").arg(describe(*outcome));
    }
    publishIfChanged(before);
}

void CalendarStore::applyFailure(std::uint64_t generation, const CalendarProviderError& error) {
    qCCritical(lcCalendarStore).noquote()
        << QStringLiteral("yenileme başarısız: %1").arg(describe(error));
    if (generation <= m_appliedOutcomeGeneration) {
        return; // a later refresh has already reported
    }
    m_appliedOutcomeGeneration = generation;
    const CalendarSnapshot before = m_snapshot;
    m_snapshot.lastError = error;
    publishIfChanged(before);
}

void CalendarStore::publishIfChanged(const CalendarSnapshot& before) {
    // A refresh that read the same data moves only the time of the last success; observers hear
    // of it when it changes what they show: the events, the calendars, the error or the grade of
    // freshness.
    const Date t = m_now();
    // Both grades are taken at the same moment, so they differ only when the time of the last
    // success has moved. Identical data read after a 400-second gap is still announced, as the
    // grade goes from aging back to fresh.
    if (m_snapshot.events == before.events && m_snapshot.calendars == before.calendars &&
        m_snapshot.lastError == before.lastError &&
        m_snapshot.freshness(t) == before.freshness(t)) {
        return;
    }
    emit snapshotChanged();
}

void CalendarStore::requestAccess(std::function<void(bool)> completion) {
    QPointer<CalendarStore> self(this);
    m_provider->requestAccess(
        [self, completion = std::move(completion)](std::expected<bool, QString> granted) {
            if (!self) {
                return;
            }
            if (!granted) {
                // Counts as the latest outcome: refreshes begun before it do not clear it.
                self->m_appliedOutcomeGeneration = ++self->m_startedGeneration;
                const CalendarSnapshot before = self->m_snapshot;
                self->m_snapshot.lastError = CalendarProviderError::provider(granted.error());
                self->publishIfChanged(before);
                if (completion) {
                    completion(false);
                }
                return;
            }
            // A refusal is an answer, not an error: the snapshot stays as it was and only the
            // caller is told.
            if (!*granted) {
                if (completion) {
                    completion(false);
                }
                return;
            }
            // The caller hears true after the refresh has ended, even if that read failed; the
            // failure is then found in lastError.
            self->refresh([completion] {
                if (completion) {
                    completion(true);
                }
            });
        });
}

void CalendarStore::authorizationStatus(std::function<void(CalendarAuthorization)> completion) {
    m_provider->authorizationStatus(std::move(completion));
}

std::shared_ptr<CalendarWriting> CalendarStore::writingProvider() const {
    // Null when the provider does not implement CalendarWriting; otherwise the result shares
    // ownership of the provider.
    return std::dynamic_pointer_cast<CalendarWriting>(m_provider);
}

void CalendarStore::replaceProviderForTesting(std::shared_ptr<CalendarProvider> provider) {
    m_provider = std::move(provider);
}

void CalendarStore::stop() {
    m_running = false;
    m_changeStream = ChangeStream();
    // A refresh already handed to the provider still lands in the snapshot after stop. The raised
    // number keeps its completion from starting the loop again.
    ++m_periodicLoop;
    m_periodicTask.cancel();
    m_throttle.cancel();
}

} // namespace orvel
