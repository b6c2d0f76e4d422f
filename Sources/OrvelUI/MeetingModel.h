#pragma once

#include "CalendarKit/CalendarSnapshot.h"
#include "MeetingLinks/LinkDetection.h"
#include "MeetingLinks/MeetingLauncher.h"
#include "OrvelCore/Countdown.h"
#include "OrvelCore/CountdownTicker.h"
#include "OrvelCore/EventFilter.h"
#include "OrvelCore/MenuBarText.h"
#include "SystemEvents/SystemEventObserver.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class CalendarStore;
class Scheduler;
class SessionEventCenter;

// Turns the calendar store's snapshot into what every meeting surface shows: the meeting the
// countdown follows, the upcoming meetings, those that start together with it, the countdown
// state and the menu-bar presentation. It keeps itself current with a countdown ticker, with
// system events and, while started, with every snapshot the store publishes, caches each event's
// meeting links, joins meetings and reserves focus blocks. Interface thread only.
//
// Outputs notify (their *Changed signal) only when a value differs; the inputs' effects (a
// recompute) run on every assignment, equal or not.
class MeetingModel final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<Date()>;

    // What the model runs on besides its collaborators.
    struct Environment {
        // The ticker's scheduler; the application's when null.
        Scheduler* scheduler = nullptr;
        // The session notifications its system-event observer follows; the application's when
        // null.
        std::shared_ptr<SessionEventCenter> sessionEvents;
    };

    // Starts nothing. `store` must outlive the model.
    MeetingModel(CalendarStore& store, Clock now, MeetingLauncher launcher,
                 QObject* parent = nullptr);
    MeetingModel(CalendarStore& store, Clock now, MeetingLauncher launcher, Environment environment,
                 QObject* parent = nullptr);
    ~MeetingModel() override;

    // MARK: outputs
    [[nodiscard]] const std::optional<MeetingEvent>& nextMeeting() const { return m_nextMeeting; }
    [[nodiscard]] const QList<MeetingEvent>& upcoming() const { return m_upcoming; }
    [[nodiscard]] const QList<MeetingEvent>& conflicts() const { return m_conflicts; }
    [[nodiscard]] const CountdownState& state() const { return m_state; }
    [[nodiscard]] const StatusBarPresentation& presentation() const { return m_presentation; }

    // MARK: inputs
    [[nodiscard]] const EventFilter& filter() const { return m_filter; }
    void setFilter(EventFilter filter);
    [[nodiscard]] const StatusBarStyle& statusBarStyle() const { return m_statusBarStyle; }
    // Rebuilds the presentation at once; the ticking cadence follows at the ticker's next start.
    void setStatusBarStyle(StatusBarStyle style);
    [[nodiscard]] TimeInterval imminentThreshold() const { return m_imminentThreshold; }
    void setImminentThreshold(TimeInterval threshold);
    [[nodiscard]] std::int64_t upcomingLimit() const { return m_upcomingLimit; }
    void setUpcomingLimit(std::int64_t limit);
    [[nodiscard]] bool prefersNativeApp() const { return m_prefersNativeApp; }
    void setPrefersNativeApp(bool prefers);
    [[nodiscard]] const std::optional<QString>& browserBundleIdentifier() const {
        return m_browserBundleIdentifier;
    }
    void setBrowserBundleIdentifier(std::optional<QString> identifier);
    [[nodiscard]] const std::optional<QString>& preferredEventID() const {
        return m_preferredEventID;
    }

    // MARK: collaborators
    [[nodiscard]] CalendarStore& store() const { return m_store; }
    // The model's clock now.
    [[nodiscard]] Date now() const { return m_now(); }
    [[nodiscard]] CountdownTicker& ticker() { return *m_ticker; }
    [[nodiscard]] SystemEventObserver& systemEvents() { return *m_systemEvents; }
    [[nodiscard]] const MeetingLauncher& launcher() const { return m_launcher; }
    // Called after a recompute found the snapshot's event list changed (compared unfiltered).
    void setOnEventsChanged(std::function<void()> onEventsChanged);

    // MARK: operations
    // Starts following the store's snapshots, the store's cycle (180 s), the ticker, the
    // system-event observer, and one refresh followed by a recompute, then `afterFirstRefresh`
    // (when given).
    void start(std::function<void()> afterFirstRefresh = {});
    // Stops the ticker, the system-event observer and the store's cycle, in that order, and no
    // longer follows the store's snapshots.
    void stop();
    // Asks for calendar access, reports the answer as a usage event, recomputes and answers.
    void requestCalendarAccess(std::function<void(bool granted)> completion = {});
    // One refresh of the store, then a recompute.
    void refreshNow(std::function<void()> completion = {});

    // The meeting links of an event, found once per event and served from the cache until the
    // event's address, location or notes change. Only links the launcher can open are offered.
    [[nodiscard]] QList<DetectedLink> links(const MeetingEvent& event);
    [[nodiscard]] bool hasAmbiguousLinks(const MeetingEvent& event);
    // Opens one link through the launcher with the model's application and browser choices. A
    // link that does not open is announced with launchFailed.
    void join(const DetectedLink& link);
    // Joins the event when it has exactly one link; false (and nothing opened) otherwise.
    bool joinBestLink(const MeetingEvent& event);
    // The user's choice among meetings that start together; recomputes unless unchanged.
    void preferMeeting(const QString& id);
    // Writes a focus event ("Derin çalışma") over [from, to] into the default calendar, then
    // refreshes and recomputes; answers whether it was written.
    void reserveFocusBlock(Date from, Date to, std::function<void(bool written)> completion = {});
    // The colour of the event's calendar; the accent colour for an unknown calendar.
    [[nodiscard]] QColor calendarColor(const MeetingEvent& event) const;

    // One full pass over the store's current snapshot.
    void recompute();
    // Rebuilds the presentation alone.
    void recomputePresentation();

signals:
    void nextMeetingChanged();
    void upcomingChanged();
    void conflictsChanged();
    void stateChanged();
    void presentationChanged();
    void filterChanged();
    void statusBarStyleChanged();
    void imminentThresholdChanged();
    void upcomingLimitChanged();
    void prefersNativeAppChanged();
    void browserBundleIdentifierChanged();
    void preferredEventIDChanged();
    // A join did not open its link (refused, its application missing, or the desktop failed to
    // open it), from whichever surface asked: `message` is the short text to show the user.
    void launchFailed(const QString& message);

private:
    struct CachedLinks {
        std::optional<QUrl> url;
        std::optional<QString> location;
        std::optional<QString> notes;
        QList<DetectedLink> links;
    };

    void restartTicker();
    void resynchronizeTicker();
    void handleNewSnapshot();
    void handleSystemEvent(SystemEvent event);
    void reportUsage(const CalendarSnapshot& snapshot, Date now);
    [[nodiscard]] TimeInterval remainingSeconds() const;

    std::optional<MeetingEvent> m_nextMeeting;
    QList<MeetingEvent> m_upcoming;
    QList<MeetingEvent> m_conflicts;
    CountdownState m_state = CountdownState::idle();
    StatusBarPresentation m_presentation{QString(), QStringLiteral("circle"), false, false};
    EventFilter m_filter = EventFilter::defaultValue();
    StatusBarStyle m_statusBarStyle = StatusBarStyle::defaultValue();
    TimeInterval m_imminentThreshold = 600;
    std::int64_t m_upcomingLimit = 8;
    bool m_prefersNativeApp = true;
    std::optional<QString> m_browserBundleIdentifier;

    CalendarStore& m_store;
    Clock m_now;
    std::unique_ptr<CountdownTicker> m_ticker;
    std::unique_ptr<SystemEventObserver> m_systemEvents;
    MeetingLauncher m_launcher;
    QHash<QString, CachedLinks> m_linkCache;
    std::function<void()> m_onEventsChanged;
    std::optional<QList<MeetingEvent>> m_lastSignalledEvents;
    bool m_hasSeenAnyMeeting = false;
    bool m_hasReportedEmptyCalendar = false;
    qsizetype m_lastConflictCount = 0;
    DataFreshness m_lastFreshness = DataFreshness::fresh;
    bool m_lastRefreshFailed = false;
    QSet<QString> m_announcedUpcoming;
    std::optional<QString> m_preferredEventID;
    QMetaObject::Connection m_snapshotFollower;
};

} // namespace orvel
