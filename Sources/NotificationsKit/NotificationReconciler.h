#pragma once

#include "NotificationsKit/AlertActions.h"
#include "NotificationsKit/NotificationSink.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelCore/AlertPlan.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <deque>
#include <memory>

namespace orvel {

// What a reconcile pass has to do: schedule `toAdd` (in plan order) and cancel `toRemove`
// (sorted). An identifier in both is a pending request that is replaced.
struct ReconciliationOutcome {
    QList<PlannedAlert> toAdd;
    QStringList toRemove;

    friend bool operator==(const ReconciliationOutcome&, const ReconciliationOutcome&) = default;
};

std::size_t qHash(const ReconciliationOutcome& outcome, std::size_t seed = 0);

// The difference by identifier alone: planned alerts without a pending request are added, the
// application's pending requests (identifiers with the planned-alert prefix) that are not
// planned are removed. Requests of others are never touched.
[[nodiscard]] ReconciliationOutcome reconcile(const QList<PlannedAlert>& plan,
                                              const QSet<QString>& pending);

// The same, and a planned alert whose pending request is due at another time than the plan says
// is replaced, so a moved meeting is announced at its new time and with its new text. The
// request is expected at the alert's fire date, or `minimumInterval` after `now` when that has
// passed; pending requests whose due time the sink does not know are kept.
[[nodiscard]] ReconciliationOutcome reconcile(const QList<PlannedAlert>& plan,
                                              const PendingNotifications& pending, Date now);

// Keeps the pending local notifications equal to the notices of the alert plan. It keeps no
// record of what it scheduled: every pass asks the sink what is pending, removes the
// application's requests that are no longer planned, adds what is missing and then checks what
// the centre really kept. Passes run one after another; a pass requested while one runs waits
// for it.
class NotificationReconciler final {
public:
    struct ApplyResult {
        int added = 0;
        int removed = 0;
        // Planned alerts that are still not pending after the pass (dropped by the centre, or
        // fired in the meantime).
        int droppedCount = 0;
        // Delivered notices taken off the screen because their meeting is no longer ahead.
        int withdrawn = 0;
        // The sink's word, after the pass, that notifications cannot reach the user for want
        // of a notification service.
        bool serviceLost = false;
        friend bool operator==(const ApplyResult&, const ApplyResult&) = default;
    };
    using TextFor = std::function<QString(const PlannedAlert&)>;
    // The notices still worth showing, by identifier, each with the instant it stops being so
    // (its meeting's start).
    using NoticeLifetimes = QHash<QString, Date>;
    using ApplyCompletion = std::function<void(std::expected<ApplyResult, UserNotificationError>)>;

    // The shortest delay handed to the sink.
    static constexpr TimeInterval minimumInterval = 0.5;
    // How far a pending request's due time may lie from the plan's before it is replaced.
    static constexpr TimeInterval fireDateTolerance = 1.0;

    // `scheduler` runs on the thread the sink answers on (the interface thread).
    NotificationReconciler(NotificationSink& sink, Scheduler& scheduler, std::function<Date()> now);
    ~NotificationReconciler();
    NotificationReconciler(const NotificationReconciler&) = delete;
    NotificationReconciler& operator=(const NotificationReconciler&) = delete;

    // Schedules the missing notices of `plan` and cancels the application's requests it no
    // longer holds. `titleFor` and `bodyFor` give each new request's texts. A failing schedule
    // ends the pass with the sink's error; what was done before stays done.
    void apply(QList<PlannedAlert> plan, TextFor titleFor, TextFor bodyFor,
               ApplyCompletion completion);
    // The same, and the notices also leave the screen in time: each new request expires at its
    // lifetime's end, and the application's delivered notifications that `lifetimes` no longer
    // holds are withdrawn.
    void apply(QList<PlannedAlert> plan, TextFor titleFor, TextFor bodyFor,
               NoticeLifetimes lifetimes, ApplyCompletion completion);
    // Removes every pending request of the application.
    void cancelAll(std::function<void()> completion);
    // Takes every delivered notification of the application off the screen.
    void withdrawAll(std::function<void()> completion);

    [[nodiscard]] NotificationSink& sink() const { return m_sink; }

private:
    struct Pass;

    void start(std::shared_ptr<Pass> pass);
    void enqueue(std::function<void()> start);
    void finishPass();
    void scheduleNext(std::shared_ptr<Pass> pass, qsizetype index);
    void withdrawEnded(std::shared_ptr<Pass> pass);
    void verify(std::shared_ptr<Pass> pass);

    NotificationSink& m_sink;
    std::function<Date()> m_now;
    bool m_running = false;
    std::deque<std::function<void()>> m_waiting;
    // Lapses when the reconciler goes: answers of the sink that arrive later touch nothing.
    BackgroundRunner m_lifetime;
};

} // namespace orvel
