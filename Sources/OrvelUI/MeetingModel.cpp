/*
 * Derives what the interface shows about meetings from the calendar store's snapshot, the user's
 * choices and the clock. New snapshots, ticker passes and most setters lead to recompute(), which
 * replaces the next meeting, the upcoming list, the conflicts and the countdown state together,
 * then signals, and ends with the status bar's presentation. The same object finds and opens
 * meeting links and writes focus blocks to the calendar. start() and stop() bracket the store, the
 * ticker and the system events. Asynchronous callbacks hold the model by guarded pointer, because
 * they may arrive after it is gone.
 */
#include "OrvelUI/MeetingModel.h"

#include "CalendarKit/CalendarStore.h"
#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/QtScheduler.h"
#include "OrvelCore/Usage.h"
#include "OrvelUI/CalendarColor.h"
#include "Platform/SessionEvents/LinuxSessionEventCenter.h"

#include <QPointer>

#include <cmath>

namespace orvel {

namespace {

// Assigns and tells observers only when the value differs.
template <typename T, typename Signal>
void assign(MeetingModel* model, T& stored, T value, Signal signal) {
    if (stored == value) {
        return;
    }
    // The value is stored before the signal goes out, so a slot that reads the model back finds
    // the new one.
    stored = std::move(value);
    emit(model->*signal)();
}

// Assigns without telling anyone; whether the value differed.
template <typename T> bool replace(T& stored, T value) {
    if (stored == value) {
        return false;
    }
    stored = std::move(value);
    return true;
}

QString describe(const CalendarWriteError& error) {
    switch (error.kind) {
    case CalendarWriteError::Kind::notAuthorized:
        return QStringLiteral("notAuthorized");
    case CalendarWriteError::Kind::eventNotFound:
        return QStringLiteral("eventNotFound");
    case CalendarWriteError::Kind::calendarIsReadOnly:
        return QStringLiteral("calendarIsReadOnly");
    case CalendarWriteError::Kind::notAnAttendee:
        return QStringLiteral("notAnAttendee");
    case CalendarWriteError::Kind::provider:
        return QStringLiteral("provider(%1)").arg(error.message);
    }
    return QStringLiteral("unknown");
}

} // namespace

MeetingModel::MeetingModel(CalendarStore& store, Clock now, MeetingLauncher launcher,
                           QObject* parent)
    : MeetingModel(store, std::move(now), std::move(launcher), Environment{}, parent) {
    assertInterfaceThread();
}

// A null scheduler or an empty session event source falls back to the shared one. The ticker is
// built from m_now because the parameter has been moved from by then, so m_now must stay declared
// before m_ticker in the class.
MeetingModel::MeetingModel(CalendarStore& store, Clock now, MeetingLauncher launcher,
                           Environment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_now(std::move(now))
    , m_ticker(std::make_unique<CountdownTicker>(
          environment.scheduler != nullptr ? *environment.scheduler : QtScheduler::shared(), m_now))
    , m_systemEvents(std::make_unique<SystemEventObserver>(environment.sessionEvents
                                                               ? environment.sessionEvents
                                                               : LinuxSessionEventCenter::shared()))
    , m_launcher(std::move(launcher)) {
    assertInterfaceThread();
}

// Stops the two sources the model owns. The store is only referenced, and it is stop() that ends
// it.
MeetingModel::~MeetingModel() {
    assertInterfaceThread();
    m_ticker->stop();
    m_systemEvents->stop();
}

// MARK: inputs

void MeetingModel::setFilter(EventFilter filter) {
    assertInterfaceThread();
    // filterChanged goes out before the recompute, so its observers still read the meetings chosen
    // by the old filter. An equal filter sends no signal but recomputes all the same.
    assign(this, m_filter, std::move(filter), &MeetingModel::filterChanged);
    recompute();
}

void MeetingModel::setStatusBarStyle(StatusBarStyle style) {
    assertInterfaceThread();
    assign(this, m_statusBarStyle, std::move(style), &MeetingModel::statusBarStyleChanged);
    // The style affects neither which meetings are chosen nor the countdown state, so only the
    // presentation is rebuilt.
    recomputePresentation();
}

void MeetingModel::setImminentThreshold(TimeInterval threshold) {
    assertInterfaceThread();
    // NaN never equals itself; compare so that an unchanged NaN does not notify.
    if (!(m_imminentThreshold == threshold ||
          (std::isnan(m_imminentThreshold) && std::isnan(threshold)))) {
        m_imminentThreshold = threshold;
        emit imminentThresholdChanged();
    }
    recompute();
}

void MeetingModel::setUpcomingLimit(std::int64_t limit) {
    assertInterfaceThread();
    assign(this, m_upcomingLimit, limit, &MeetingModel::upcomingLimitChanged);
    recompute();
}

void MeetingModel::setPrefersNativeApp(bool prefers) {
    assertInterfaceThread();
    // Nothing shown depends on this; join() reads it when a link is opened.
    assign(this, m_prefersNativeApp, prefers, &MeetingModel::prefersNativeAppChanged);
}

void MeetingModel::setBrowserBundleIdentifier(std::optional<QString> identifier) {
    assertInterfaceThread();
    assign(this, m_browserBundleIdentifier, std::move(identifier),
           &MeetingModel::browserBundleIdentifierChanged);
}

// Holds a single callback; setting another replaces it. recompute() records the events as
// signalled even when none is set, so a callback installed later hears only of the next
// difference.
void MeetingModel::setOnEventsChanged(std::function<void()> onEventsChanged) {
    assertInterfaceThread();
    m_onEventsChanged = std::move(onEventsChanged);
}

// MARK: recompute

void MeetingModel::recompute() {
    assertInterfaceThread();
    // One reading of the clock serves all four values below, so they describe the same moment. The
    // next meeting has to be replaced before the countdown state, which is worked out from it.
    const Date t = m_now();
    // A copy: a callback below may lead to a new snapshot being published.
    const CalendarSnapshot snapshot = m_store.snapshot();
    const QList<MeetingEvent>& events = snapshot.events;

    // Every value first, then the signals: an observer of one reads the others as they are now
    // (the meeting tab shows the next meeting beside the later ones, and would otherwise make
    // rows for a list that is about to change).
    const bool nextDiffers =
        replace(m_nextMeeting, selectNextMeeting(events, t, m_filter, m_preferredEventID));
    const bool upcomingDiffers =
        replace(m_upcoming, upcomingMeetings(events, t, m_filter, m_upcomingLimit));
    const bool conflictsDiffer = replace(m_conflicts, concurrentMeetings(events, t, m_filter));
    const bool stateDiffers =
        replace(m_state, countdownState(m_nextMeeting, t, m_imminentThreshold));
    if (nextDiffers) {
        emit nextMeetingChanged();
    }
    if (upcomingDiffers) {
        emit upcomingChanged();
    }
    if (conflictsDiffer) {
        emit conflictsChanged();
    }
    if (stateDiffers) {
        emit stateChanged();
    }

    // Reads the members just replaced, so it has to follow them.
    reportUsage(snapshot, t);

    // Link cache entries of events that left the snapshot are dropped, or the cache would grow
    // with every event ever seen. With A, B and C cached and only A and C in the snapshot, B goes
    // and the walk continues at its successor.
    QSet<QString> ids;
    ids.reserve(events.size());
    for (const MeetingEvent& event : events) {
        ids.insert(event.id);
    }
    for (auto it = m_linkCache.begin(); it != m_linkCache.end();) {
        it = ids.contains(it.key()) ? std::next(it) : m_linkCache.erase(it);
    }

    // The whole event list is compared, not the next meeting, so a change to an event the filter
    // hides also reaches the alert plan. The first pass signals even an empty list, since nothing
    // is recorded yet. The list is recorded before the callback runs, so a recompute started from
    // within it does not signal the same events again.
    if (!m_lastSignalledEvents || *m_lastSignalledEvents != events) {
        m_lastSignalledEvents = events;
        if (m_onEventsChanged) {
            // A copy, so that the callback may replace itself.
            const auto callback = m_onEventsChanged;
            callback();
        }
    }

    recomputePresentation();
}

void MeetingModel::recomputePresentation() {
    assertInterfaceThread();
    const Date t = m_now();
    // Data goes stale through time alone, so the presentation can change although no event did;
    // the ticker's recomputes pick that up.
    const bool isStale = m_store.snapshot().freshness(t) == DataFreshness::stale;
    assign(this, m_presentation,
           statusBarPresentation(m_state, m_nextMeeting, m_statusBarStyle, isStale),
           &MeetingModel::presentationChanged);
}

// Reports changes, not conditions: recompute() runs at every tick, so each report is held back by
// a member that remembers what was already sent.
void MeetingModel::reportUsage(const CalendarSnapshot& snapshot, Date t) {
    if (m_state.kind == CountdownState::Kind::imminent && m_nextMeeting &&
        !m_announcedUpcoming.contains(m_nextMeeting->id)) {
        Usage::send(UsageEvent::meetingUpcoming);
        m_announcedUpcoming.insert(m_nextMeeting->id);
    }

    QSet<QString> ids;
    for (const MeetingEvent& event : snapshot.events) {
        ids.insert(event.id);
    }
    // An identifier is forgotten once its event leaves the snapshot, which keeps the set small. An
    // event that comes back and is imminent again is reported again.
    m_announcedUpcoming.intersect(ids);

    if (m_nextMeeting && !m_hasSeenAnyMeeting) {
        Usage::send(UsageEvent::firstMeetingSeen);
        m_hasSeenAnyMeeting = true;
    }

    // Sent at most once per model, and only when a read succeeded and found calendars; an empty
    // list before the first read says nothing about the user's meetings.
    if (snapshot.events.isEmpty() && snapshot.lastSuccessfulRefresh &&
        !snapshot.calendars.isEmpty() && !m_hasReportedEmptyCalendar) {
        Usage::send(UsageEvent::noMeetingsFound);
        m_hasReportedEmptyCalendar = true;
    }

    // Only the step from at most one meeting to several counts: sizes 0, 2, 3, 1, 2 report twice,
    // at each 2.
    if (m_conflicts.size() > 1 && m_lastConflictCount <= 1) {
        Usage::send(UsageEvent::meetingConflictShown);
    }
    m_lastConflictCount = m_conflicts.size();

    const DataFreshness freshness = snapshot.freshness(t);
    if (snapshot.lastSuccessfulRefresh && freshness == DataFreshness::stale &&
        m_lastFreshness != DataFreshness::stale) {
        Usage::send(UsageEvent::calendarDataStale);
    }
    // Before the first successful read the data is remembered as fresh, so that the first
    // staleness after it still counts as a change.
    m_lastFreshness = snapshot.lastSuccessfulRefresh ? freshness : DataFreshness::fresh;

    if (snapshot.lastError && !m_lastRefreshFailed) {
        Usage::send(UsageEvent::calendarRefreshFailed);
    }
    // Repeated failures are reported once, until a snapshot without an error resets this.
    m_lastRefreshFailed = snapshot.lastError.has_value();
}

// MARK: ticking and system events

TimeInterval MeetingModel::remainingSeconds() const {
    return m_state.remainingSeconds().value_or(0);
}

void MeetingModel::restartTicker() {
    QPointer<MeetingModel> weak(this);
    // The remaining time goes in as a function, so the ticker can ask for the value the latest
    // recompute left instead of one fixed at the start.
    m_ticker->start([weak] { return weak ? weak->remainingSeconds() : 0.0; },
                    m_statusBarStyle.showsSecondsBelow,
                    [weak] {
                        if (weak) {
                            weak->recompute();
                        }
                    });
}

void MeetingModel::resynchronizeTicker() {
    QPointer<MeetingModel> weak(this);
    m_ticker->resynchronize([weak] { return weak ? weak->remainingSeconds() : 0.0; },
                            m_statusBarStyle.showsSecondsBelow,
                            [weak] {
                                if (weak) {
                                    weak->recompute();
                                }
                            });
}

void MeetingModel::handleNewSnapshot() {
    // New calendar data reaches every surface and the alert plan at once: waiting for the next
    // tick (up to a minute) would show a replaced meeting meanwhile and drop a notice that falls
    // due before that tick, since the plan keeps only alerts still ahead.
    const CountdownState before = m_state;
    recompute();
    // A meeting that arrives, moves or goes can change the ticking cadence (minutes or seconds);
    // the running loop follows the new state from now rather than from its next pass.
    if (m_ticker->isRunning() && m_state != before) {
        // The running check above keeps a ticker that sleep or stop() halted from being revived by
        // a late snapshot.
        restartTicker();
    }
}

void MeetingModel::handleSystemEvent(SystemEvent event) {
    switch (event) {
    case SystemEvent::didWake:
    case SystemEvent::clockChanged:
    case SystemEvent::timeZoneChanged:
    case SystemEvent::dayChanged:
    case SystemEvent::sessionBecameActive:
        // After any of these the countdown on screen may no longer match the clock. It is
        // realigned first, without waiting for the calendar refresh that is requested next.
        resynchronizeTicker();
        m_store.requestRefresh();
        break;
    case SystemEvent::willSleep:
        // The didWake case above is the counterpart that takes up the ticking again.
        m_ticker->stop();
        break;
    case SystemEvent::screensChanged:
        break;
    }
}

void MeetingModel::start(std::function<void()> afterFirstRefresh) {
    assertInterfaceThread();
    // Connected once, so a second start() does not run the handler twice for each snapshot, and
    // before the store starts, so that nothing it publishes is missed.
    if (!m_snapshotFollower) {
        m_snapshotFollower = connect(&m_store, &CalendarStore::snapshotChanged, this,
                                     &MeetingModel::handleNewSnapshot);
    }
    m_store.start(180);
    restartTicker();
    QPointer<MeetingModel> weak(this);
    m_systemEvents->start([weak](SystemEvent event) {
        if (weak) {
            weak->handleSystemEvent(event);
        }
    });
    // Recomputes even when the refresh published no new snapshot. The caller's function runs
    // afterwards, and also when the model has gone meanwhile, so it must not assume that the model
    // exists.
    m_store.refresh([weak, afterFirstRefresh = std::move(afterFirstRefresh)] {
        if (weak) {
            weak->recompute();
        }
        if (afterFirstRefresh) {
            afterFirstRefresh();
        }
    });
}

void MeetingModel::stop() {
    assertInterfaceThread();
    m_ticker->stop();
    m_systemEvents->stop();
    m_store.stop();
    // Without this a snapshot published later would still recompute a stopped model; dropping the
    // connection also lets the next start() connect again.
    disconnect(m_snapshotFollower);
    m_snapshotFollower = {};
}

void MeetingModel::requestCalendarAccess(std::function<void(bool)> completion) {
    assertInterfaceThread();
    QPointer<MeetingModel> weak(this);
    m_store.requestAccess([weak, completion = std::move(completion)](bool granted) {
        Usage::send(granted ? UsageEvent::calendarPermissionGranted
                            : UsageEvent::calendarPermissionDenied);
        // The model is brought up to date before the completion, which can therefore read the
        // result of the answer from it.
        if (weak) {
            weak->recompute();
        }
        if (completion) {
            completion(granted);
        }
    });
}

void MeetingModel::refreshNow(std::function<void()> completion) {
    assertInterfaceThread();
    QPointer<MeetingModel> weak(this);
    m_store.refresh([weak, completion = std::move(completion)] {
        if (weak) {
            weak->recompute();
        }
        if (completion) {
            completion();
        }
    });
}

// MARK: links and joining

QList<DetectedLink> MeetingModel::links(const MeetingEvent& event) {
    assertInterfaceThread();
    // A native link that only its application opens is offered while that application is
    // installed, which can change while the event stays as it is: asked at every call.
    const auto openable = [this](QList<DetectedLink> links) {
        // Works on its own copy of the list, so the cache keeps links that cannot be opened now
        // and offers them once their application is installed.
        links.removeIf([this](const DetectedLink& link) { return !m_launcher.canOpen(link); });
        return links;
    };
    const auto found = m_linkCache.constFind(event.id);
    // An organiser who replaces the link must not leave the user joining the old one, so an
    // entry holds only while the fields that links are found in stay as they were.
    if (found != m_linkCache.cend() && found->url == event.url &&
        found->location == event.location && found->notes == event.notes) {
        return openable(found->links);
    }
    QList<DetectedLink> detected = detectLinks(event);
    // Stores the unfiltered links beside the three fields they came from. If the notes change from
    // one link to another, the comparison above fails, detection runs again and this insert
    // replaces the entry under the same identifier.
    m_linkCache.insert(event.id, CachedLinks{event.url, event.location, event.notes, detected});
    return openable(std::move(detected));
}

bool MeetingModel::hasAmbiguousLinks(const MeetingEvent& event) {
    assertInterfaceThread();
    // Counts only links that can be opened now: two detected links of which one lacks its
    // application are not ambiguous.
    return links(event).size() > 1;
}

void MeetingModel::join(const DetectedLink& link) {
    assertInterfaceThread();
    Usage::send(UsageEvent::joinTapped);
    QPointer<MeetingModel> weak(this);
    // The launcher answers through the callback, and a failure travels on as launchFailed, which
    // the application coordinator turns into a report to the user.
    m_launcher.open(link, m_prefersNativeApp, m_browserBundleIdentifier,
                    [weak](LaunchResult result) {
                        if (!result && weak) {
                            emit weak->launchFailed(failureMessage(result.error()));
                        }
                    });
    Usage::send(UsageEvent::joinSucceeded);
}

// Joins only when exactly one link can be opened. None and several both return false, so a caller
// that has to tell them apart asks hasAmbiguousLinks(). True means the link was handed to the
// launcher, not that the meeting opened.
bool MeetingModel::joinBestLink(const MeetingEvent& event) {
    assertInterfaceThread();
    const QList<DetectedLink> found = links(event);
    if (found.isEmpty()) {
        Usage::send(UsageEvent::joinFailed);
        return false;
    }
    if (found.size() > 1) {
        Usage::send(UsageEvent::joinAmbiguityShown);
        return false;
    }
    join(found.first());
    return true;
}

void MeetingModel::preferMeeting(const QString& id) {
    assertInterfaceThread();
    if (m_preferredEventID == id) {
        return;
    }
    m_preferredEventID = id;
    // Observers of this signal still see the earlier next meeting; the recompute that follows
    // applies the preference.
    emit preferredEventIDChanged();
    recompute();
}

void MeetingModel::reserveFocusBlock(Date from, Date to, std::function<void(bool)> completion) {
    assertInterfaceThread();
    // Every path below reports through this, and it tolerates a missing completion.
    const auto finish = [completion](bool written) {
        if (completion) {
            completion(written);
        }
    };
    const std::shared_ptr<CalendarWriting> writer = m_store.writingProvider();
    if (!writer) {
        qCWarning(lcMeetingModel, "takvim kaynağı yazmayı desteklemiyor; blok ayrılamadı");
        finish(false);
        return;
    }
    const QString title = localized("OrvelUI", QStringLiteral("Derin çalışma"));
    QPointer<MeetingModel> weak(this);
    writer->createEvent(title, from, to, std::nullopt, std::nullopt, std::nullopt,
                        [weak, finish](std::expected<QString, CalendarWriteError> result) {
                            if (!result) {
                                qCWarning(lcMeetingModel, "boş blok ayrılamadı: %s",
                                          qUtf8Printable(describe(result.error())));
                                finish(false);
                                return;
                            }
                            if (!weak) {
                                // The block is already in the calendar, so the answer is true
                                // although no model is left to refresh.
                                finish(true);
                                return;
                            }
                            // Success is reported only after the refresh, so the caller finds the
                            // model recomputed. The true refers to the write alone; the outcome of
                            // the refresh is not looked at.
                            weak->m_store.refresh([weak, finish] {
                                if (weak) {
                                    weak->recompute();
                                }
                                finish(true);
                            });
                        });
}

QColor MeetingModel::calendarColor(const MeetingEvent& event) const {
    for (const CalendarInfo& calendar : m_store.snapshot().calendars) {
        if (calendar.id == event.calendarID) {
            return orvel::calendarColor(calendar.colorRGBA);
        }
    }
    // An event whose calendar is not in the snapshot gets the accent colour. The namespace is
    // spelled out because this method's name hides the free function.
    return orvel::calendarColor(std::nullopt);
}

} // namespace orvel
