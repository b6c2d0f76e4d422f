/*
 * Brings the notifications held by a sink into line with a plan of alerts. Passes run strictly one
 * after another: each reads what is pending, cancels what is outdated, schedules what is missing
 * one alert at a time, withdraws ended notices if lifetimes were given, and finally reads the
 * pending ones again to count losses. The steps are chained through the sink's callbacks, and each
 * callback checks a lifetime ticket before it touches the reconciler. A pass must end in
 * finishPass, or those waiting behind it never start.
 */
#include "NotificationsKit/NotificationReconciler.h"

#include "NotificationsKit/AlertActions.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Hashing.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

// Guards every removal: identifiers without the alert prefix belong to other notices and are left
// alone.
bool isOwnIdentifier(const QString& identifier) {
    const std::string_view prefix = PlannedAlert::identifierPrefix;
    return identifier.startsWith(
        QLatin1StringView(prefix.data(), static_cast<qsizetype>(prefix.size())));
}

// Plain code-point order (UTF-16 code units would misorder characters beyond U+FFFF).
bool codePointLess(const QString& lhs, const QString& rhs) {
    // For example, U+1F600 begins with the code unit 0xD83D and would sort before U+FF01; compared
    // as whole code points it comes after.
    const QList<uint> left = lhs.toUcs4();
    const QList<uint> right = rhs.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

// Iterating a QSet has no fixed order, so sorting makes the same input give the same list.
QStringList sortedRemovals(QStringList identifiers) {
    std::sort(identifiers.begin(), identifiers.end(), codePointLess);
    return identifiers;
}

QSet<QString> identifiersOf(const QList<PlannedAlert>& plan) {
    QSet<QString> identifiers;
    identifiers.reserve(plan.size());
    for (const PlannedAlert& alert : plan) {
        identifiers.insert(alert.id);
    }
    return identifiers;
}

} // namespace

// One running seed goes through both lists; an empty outcome returns the seed unchanged.
std::size_t qHash(const ReconciliationOutcome& outcome, std::size_t seed) {
    for (const PlannedAlert& alert : outcome.toAdd) {
        seed = hashing::combine(seed, qHash(alert));
    }
    for (const QString& identifier : outcome.toRemove) {
        seed = hashing::plain(seed, identifier);
    }
    return seed;
}

// Compares by identifier alone, so a pending alert is kept whatever its date. With A and B planned
// and B and C pending, A is added and C removed, provided C carries our prefix.
ReconciliationOutcome reconcile(const QList<PlannedAlert>& plan, const QSet<QString>& pending) {
    const QSet<QString> planned = identifiersOf(plan);
    ReconciliationOutcome outcome;
    for (const PlannedAlert& alert : plan) {
        if (!pending.contains(alert.id)) {
            outcome.toAdd.append(alert);
        }
    }
    QStringList removals;
    for (const QString& identifier : pending) {
        if (isOwnIdentifier(identifier) && !planned.contains(identifier)) {
            removals.append(identifier);
        }
    }
    outcome.toRemove = sortedRemovals(std::move(removals));
    return outcome;
}

// Also compares dates: an alert pending at the wrong time is listed both for removal and for
// adding. The caller must therefore cancel before it schedules, or it would cancel the
// replacement.
ReconciliationOutcome reconcile(const QList<PlannedAlert>& plan,
                                const PendingNotifications& pending, Date now) {
    const QSet<QString> planned = identifiersOf(plan);
    ReconciliationOutcome outcome;
    QStringList removals;
    QSet<QString> replaced;
    for (const PlannedAlert& alert : plan) {
        const auto found = pending.constFind(alert.id);
        if (found == pending.constEnd()) {
            outcome.toAdd.append(alert);
            continue;
        }
        // Without a known date there is nothing to compare, so the pending request stays. An
        // identifier already replaced is not listed a second time when the plan repeats it.
        if (!found->has_value() || replaced.contains(alert.id)) {
            continue;
        }
        // Uses the same lower bound as scheduleNext, so an overdue alert is compared with the time
        // it would really be scheduled for, not with its past date.
        const Date expected =
            std::max(alert.fireDate, now + NotificationReconciler::minimumInterval);
        // Also true when either date is not a number: such a request is replaced as well.
        if (!(std::abs(found->value() - expected) <= NotificationReconciler::fireDateTolerance)) {
            outcome.toAdd.append(alert);
            removals.append(alert.id);
            replaced.insert(alert.id);
        }
    }
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (isOwnIdentifier(it.key()) && !planned.contains(it.key())) {
            removals.append(it.key());
        }
    }
    outcome.toRemove = sortedRemovals(std::move(removals));
    return outcome;
}

// One apply pass in flight; kept alive by the continuations that carry it.
struct NotificationReconciler::Pass {
    QList<PlannedAlert> plan;
    TextFor titleFor;
    TextFor bodyFor;
    // Without a value, delivered notices are left alone. An empty map is different: it names no
    // notice as still alive, so each delivered one of ours is withdrawn.
    std::optional<NoticeLifetimes> lifetimes;
    ApplyCompletion completion;
    ReconciliationOutcome outcome;
    // Read once per pass, so the date comparison and all the delays start from the same moment.
    Date now;
    int withdrawn = 0;
};

NotificationReconciler::NotificationReconciler(NotificationSink& sink, Scheduler& scheduler,
                                               std::function<Date()> now)
    : m_sink(sink)
    , m_now(std::move(now))
    , m_lifetime(scheduler) {}

NotificationReconciler::~NotificationReconciler() = default;

// Runs the start at once when idle, else keeps it in arrival order. m_running stays true from the
// first start until finishPass finds nothing waiting.
void NotificationReconciler::enqueue(std::function<void()> start) {
    if (m_running) {
        m_waiting.push_back(std::move(start));
        return;
    }
    m_running = true;
    start();
}

void NotificationReconciler::finishPass() {
    if (m_waiting.empty()) {
        m_running = false;
        return;
    }
    // The entry leaves the queue before it runs, because a sink that answers immediately can lead
    // back into finishPass from within next(). m_running stays true meanwhile, so new requests
    // still queue up.
    auto next = std::move(m_waiting.front());
    m_waiting.pop_front();
    next();
}

void NotificationReconciler::apply(QList<PlannedAlert> plan, TextFor titleFor, TextFor bodyFor,
                                   ApplyCompletion completion) {
    auto pass = std::make_shared<Pass>(Pass{std::move(plan),
                                            std::move(titleFor),
                                            std::move(bodyFor),
                                            std::nullopt,
                                            std::move(completion),
                                            {},
                                            {},
                                            0});
    start(pass);
}

void NotificationReconciler::apply(QList<PlannedAlert> plan, TextFor titleFor, TextFor bodyFor,
                                   NoticeLifetimes lifetimes, ApplyCompletion completion) {
    auto pass = std::make_shared<Pass>(Pass{std::move(plan),
                                            std::move(titleFor),
                                            std::move(bodyFor),
                                            std::move(lifetimes),
                                            std::move(completion),
                                            {},
                                            {},
                                            0});
    start(pass);
}

void NotificationReconciler::start(std::shared_ptr<Pass> pass) {
    enqueue([this, pass, lifetime = m_lifetime.ticket()] {
        // Pending requests are read when the pass gets its turn, not when apply was called, so it
        // sees what earlier passes left behind.
        m_sink.pendingNotifications([this, pass, lifetime](PendingNotifications pending) {
            if (!lifetime.isCurrent()) {
                return;
            }
            pass->now = m_now();
            pass->outcome = reconcile(pass->plan, pending, pass->now);
            if (pass->outcome.toRemove.isEmpty()) {
                scheduleNext(pass, 0);
                return;
            }
            // Scheduling waits until the cancellation is done, since a replaced alert uses the
            // same identifier in both steps.
            m_sink.cancel(pass->outcome.toRemove, [this, pass, lifetime] {
                if (lifetime.isCurrent()) {
                    scheduleNext(pass, 0);
                }
            });
        });
    });
}

// Handles the alert at `index` and calls itself with the next index once the sink has accepted it;
// past the end the pass moves on to the delivered notices.
void NotificationReconciler::scheduleNext(std::shared_ptr<Pass> pass, qsizetype index) {
    if (index >= pass->outcome.toAdd.size()) {
        withdrawEnded(std::move(pass));
        return;
    }
    const PlannedAlert& alert = pass->outcome.toAdd.at(index);
    const TimeInterval delay = alert.fireDate - pass->now;
    // std::max would hand back a first argument that is not a number, so that case is caught
    // before. A delay of -30, for an overdue alert, becomes minimumInterval.
    const TimeInterval after =
        std::isnan(delay) ? minimumInterval : std::max(delay, minimumInterval);
    const QString title = pass->titleFor(alert);
    const QString body = pass->bodyFor(alert);
    auto completion = [this, pass, index, lifetime = m_lifetime.ticket()](
                          std::expected<void, UserNotificationError> outcome) {
        if (!lifetime.isCurrent()) {
            return;
        }
        if (!outcome) {
            // The first refusal ends the pass: alerts already scheduled stay, the remaining ones
            // are not tried, and neither withdrawal nor verification follows.
            pass->completion(std::unexpected(outcome.error()));
            // The completion may have ended the reconciler's lifetime, so the ticket is asked
            // again before a member is used.
            if (lifetime.isCurrent()) {
                finishPass();
            }
            return;
        }
        scheduleNext(pass, index + 1);
    };
    const QString category = rawText(AlertCategory::meeting);
    // Only alerts with an entry in the lifetimes are scheduled to expire; the others go the
    // ordinary way.
    if (pass->lifetimes && pass->lifetimes->contains(alert.id)) {
        m_sink.scheduleExpiring(alert.id, title, body, after, pass->lifetimes->value(alert.id),
                                category, alert.eventID, std::move(completion));
    } else {
        m_sink.schedule(alert.id, title, body, after, category, alert.eventID,
                        std::move(completion));
    }
}

// The keys of the lifetimes double as the list of notices that may remain on screen. With A and B
// delivered and only B among the keys, A is withdrawn and counted as 1.
void NotificationReconciler::withdrawEnded(std::shared_ptr<Pass> pass) {
    if (!pass->lifetimes) {
        verify(std::move(pass));
        return;
    }
    m_sink.deliveredIdentifiers(
        [this, pass, lifetime = m_lifetime.ticket()](QSet<QString> delivered) {
            if (!lifetime.isCurrent()) {
                return;
            }
            QStringList ended;
            for (const QString& identifier : delivered) {
                if (isOwnIdentifier(identifier) && !pass->lifetimes->contains(identifier)) {
                    ended.append(identifier);
                }
            }
            if (ended.isEmpty()) {
                verify(pass);
                return;
            }
            pass->withdrawn = static_cast<int>(ended.size());
            m_sink.withdraw(sortedRemovals(std::move(ended)), [this, pass, lifetime] {
                if (lifetime.isCurrent()) {
                    verify(pass);
                }
            });
        });
}

// Accepted requests are checked against a fresh reading: with five identifiers planned and four
// pending, one counts as dropped. The count covers the whole plan, not just what this pass added.
void NotificationReconciler::verify(std::shared_ptr<Pass> pass) {
    m_sink.pendingNotifications([this, pass,
                                 lifetime = m_lifetime.ticket()](PendingNotifications pending) {
        if (!lifetime.isCurrent()) {
            return;
        }
        int dropped = 0;
        for (const QString& identifier : identifiersOf(pass->plan)) {
            if (!pending.contains(identifier)) {
                ++dropped;
            }
        }
        if (dropped > 0) {
            qCCritical(lcNotifications, "%d bildirim sessizce düştü — sınıra yaklaşıldı", dropped);
        }
        // A replaced alert counts both as added and as removed.
        const ApplyResult result{static_cast<int>(pass->outcome.toAdd.size()),
                                 static_cast<int>(pass->outcome.toRemove.size()), dropped,
                                 pass->withdrawn, m_sink.hasLostNotificationService()};
        // The completion runs while the pass still counts as running, so an apply made from it
        // waits behind the passes already queued.
        pass->completion(result);
        if (lifetime.isCurrent()) {
            finishPass();
        }
    });
}

// Takes its turn in the queue, so it also cancels what earlier passes have scheduled. The
// completion is called even when nothing was pending, and must not be empty.
void NotificationReconciler::cancelAll(std::function<void()> completion) {
    enqueue([this, completion = std::move(completion), lifetime = m_lifetime.ticket()] {
        m_sink.pendingNotifications([this, completion, lifetime](PendingNotifications pending) {
            if (!lifetime.isCurrent()) {
                return;
            }
            QStringList own;
            for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
                if (isOwnIdentifier(it.key())) {
                    own.append(it.key());
                }
            }
            m_sink.cancel(own, [this, completion, lifetime] {
                if (!lifetime.isCurrent()) {
                    return;
                }
                completion();
                if (lifetime.isCurrent()) {
                    finishPass();
                }
            });
        });
    });
}

// Concerns notices already delivered, not the pending requests that cancelAll handles. It queues
// in the same way, but here the completion may be empty.
void NotificationReconciler::withdrawAll(std::function<void()> completion) {
    enqueue([this, completion = std::move(completion), lifetime = m_lifetime.ticket()] {
        m_sink.deliveredIdentifiers([this, completion, lifetime](QSet<QString> delivered) {
            if (!lifetime.isCurrent()) {
                return;
            }
            QStringList own;
            for (const QString& identifier : delivered) {
                if (isOwnIdentifier(identifier)) {
                    own.append(identifier);
                }
            }
            m_sink.withdraw(sortedRemovals(std::move(own)), [this, completion, lifetime] {
                if (!lifetime.isCurrent()) {
                    return;
                }
                if (completion) {
                    completion();
                }
                if (lifetime.isCurrent()) {
                    finishPass();
                }
            });
        });
    });
}

} // namespace orvel
