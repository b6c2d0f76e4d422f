/*
 * Runs one keep-awake session as a set of power assertions plus an expiry poll and an application
 * watch. Starting tears down the old session, makes the new assertions, reads their states and
 * only then records the session and sets up its watches. Later answers from the assertions, the
 * expiry pass and the termination watch all come back through callbacks that end in the same
 * teardown steps. Public operations take a snapshot first and compare it at the end, so listeners
 * hear of the final state only.
 */
#include "AwakeKit/AwakeController.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/Workspace/RunningApplications.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace orvel {

// Copy of the values the accessors answer, taken before an operation and compared after it. The
// held assertions and the watches are left out, so replacing those alone signals nothing.
struct AwakeController::Snapshot {
    std::optional<AwakeSessionKind> kind;
    std::optional<Date> endsAt;
    std::optional<Date> startedAt;
    std::optional<QString> reason;
    std::set<PowerAssertionKind> activeKinds;
    bool nothingCanHold = false;
    TimeInterval tickInterval = 0;

    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

AwakeController::AwakeController(Scheduler& scheduler, std::function<Date()> now,
                                 AssertionFactory makeAssertion, RunningApplications& applications,
                                 QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_now(std::move(now))
    , m_makeAssertion(std::move(makeAssertion))
    , m_applications(applications) {
    assertInterfaceThread();
}

AwakeController::~AwakeController() = default;

AwakeController::Snapshot AwakeController::snapshot() const {
    // The values are matched to Snapshot's fields by position. The end and the start have the same
    // type, so swapping them would still compile.
    return {m_kind,        m_endsAt,         m_startedAt,   m_reason,
            m_activeKinds, m_nothingCanHold, m_tickInterval};
}

// Call this as the last step of an operation. Stopping an idle controller leaves both snapshots
// equal and emits nothing.
void AwakeController::notifyIfChanged(const Snapshot& before) {
    if (!(snapshot() == before)) {
        emit changed();
    }
}

void AwakeController::start(const AwakeSessionKind& kind, const AwakeOptions& options,
                            const QString& reason) {
    assertInterfaceThread();
    // Taken before the teardown, so replacing a running session gives one signal rather than one
    // for the end and another for the start.
    const Snapshot before = snapshot();
    m_expiryTask.cancel();
    // A start that is not bound to an application sets no new watch, so one left here could later
    // stop an unrelated session.
    m_applicationWatch.reset();
    releaseAll();
    const Date startedAt = m_now();
    const QString name = powerAssertionName(reason);
    // Created in the order of the kinds' raw values.
    std::vector<PowerAssertionKind> kinds;
    for (const PowerAssertionKind required : requiredAssertions(options)) {
        kinds.push_back(required);
    }
    std::sort(kinds.begin(), kinds.end(), [](PowerAssertionKind lhs, PowerAssertionKind rhs) {
        return toRaw(lhs) < toRaw(rhs);
    });
    // The callbacks may run after the controller has gone; the guarded pointer is null by then and
    // they do nothing.
    QPointer<AwakeController> self(this);
    for (const PowerAssertionKind required : kinds) {
        if (std::unique_ptr<AssertionHolding> assertion = m_makeAssertion(required, name)) {
            assertion->watch([self] {
                if (self) {
                    self->assertionsAnswered();
                }
            });
            m_held.push_back(std::move(assertion));
        }
    }
    // Reads the states the assertions have already, since their watches report only later changes.
    // It can also empty the held list when every kind is refused, so it comes before the check
    // below.
    updateActiveKinds();
    if (m_held.empty()) {
        // Nothing made at all: the desktop has nothing that holds any of the kinds (a refusal
        // would have left the assertion made, and refused).
        m_nothingCanHold = !kinds.empty();
        clearSession();
        notifyIfChanged(before);
        return;
    }
    m_kind = kind;
    m_reason = reason;
    m_startedAt = startedAt;
    // Counted from the start time read above. A kind without an end leaves this empty, and then no
    // expiry pass is scheduled.
    m_endsAt = awakeSessionEnd(kind, startedAt);
    startExpiryWatch();
    // Comes after the session is recorded because it reads the kind, and may clear the session
    // again if the application is not running.
    startApplicationWatch();
    notifyIfChanged(before);
}

void AwakeController::extend(TimeInterval seconds) {
    assertInterfaceThread();
    // Writing the test as a negated comparison also turns away NaN. A session whose assertions are
    // all still pending or waiting has no active kind and is not extended.
    if (m_activeKinds.empty() || !m_endsAt || !(seconds > 0)) {
        return;
    }
    const Snapshot before = snapshot();
    m_endsAt = *m_endsAt + seconds;
    if (m_kind) {
        // The stored length grows with the end: a session of 1800 s extended by 900 becomes one of
        // 2700 s. Other kinds keep their value and only the end moves.
        if (const auto* duration = std::get_if<AwakeSessionKind::Duration>(&m_kind->value)) {
            m_kind = AwakeSessionKind::duration(duration->seconds + seconds);
        }
    }
    startExpiryWatch();
    notifyIfChanged(before);
}

void AwakeController::stop() {
    assertInterfaceThread();
    const Snapshot before = snapshot();
    m_expiryTask.cancel();
    m_applicationWatch.reset();
    releaseAll();
    clearSession();
    m_nothingCanHold = false;
    notifyIfChanged(before);
}

std::optional<TimeInterval> AwakeController::remaining(Date at) const {
    if (!m_endsAt) {
        return std::nullopt;
    }
    // With the end 30 s in the past the difference is -30 and the answer is 0, which stays
    // distinct from the empty answer for no end.
    return std::max(0.0, *m_endsAt - at);
}

void AwakeController::setTickInterval(TimeInterval interval) {
    assertInterfaceThread();
    const Snapshot before = snapshot();
    // A pass already scheduled keeps its old delay; the new interval counts from the next one.
    m_tickInterval = interval;
    notifyIfChanged(before);
}

void AwakeController::updateActiveKinds() {
    // Only what the system really holds counts: a kind refused, or still asked, is not shown as
    // keeping the machine awake. With every kind refused the session ends.
    m_activeKinds.clear();
    // Starts false for an empty list, so having no assertions is not taken for a refusal of all.
    bool allRefused = !m_held.empty();
    // Nothing held or still asked, and some kind waits for a service that is not there.
    bool asked = false;
    bool waiting = false;
    for (const auto& assertion : m_held) {
        const PowerAssertionState state = assertion->state();
        if (state == PowerAssertionState::held) {
            m_activeKinds.insert(assertion->kind());
        }
        asked =
            asked || state == PowerAssertionState::held || state == PowerAssertionState::pending;
        waiting = waiting || state == PowerAssertionState::waiting;
        allRefused = allRefused && state == PowerAssertionState::refused;
    }
    // One refused and one waiting assertion give true and the session stays, since the waiting one
    // may still be granted. A single held or pending assertion makes it false.
    m_nothingCanHold = waiting && !asked;
    // Leaves the kind, reason and times alone; the callers see the empty held list and clear those
    // themselves.
    if (allRefused) {
        m_expiryTask.cancel();
        m_applicationWatch.reset();
        releaseAll();
    }
}

void AwakeController::assertionsAnswered() {
    const Snapshot before = snapshot();
    updateActiveKinds();
    if (m_held.empty()) {
        clearSession();
    }
    notifyIfChanged(before);
}

void AwakeController::releaseAll() {
    for (const auto& assertion : m_held) {
        // Released explicitly because the interface's own destructor gives nothing back.
        assertion->release();
    }
    m_held.clear();
    m_activeKinds.clear();
}

void AwakeController::clearSession() {
    m_kind.reset();
    m_reason.reset();
    m_startedAt.reset();
    m_endsAt.reset();
}

void AwakeController::startExpiryWatch() {
    m_expiryTask.cancel();
    if (!m_endsAt) {
        return;
    }
    // The first pass comes as soon as the interface thread is free, so a session whose end has
    // passed ends at once.
    QPointer<AwakeController> self(this);
    m_expiryTask = m_scheduler.after(0, [self] {
        if (self) {
            self->expiryPass();
        }
    });
}

void AwakeController::expiryPass() {
    if (!m_endsAt) {
        return;
    }
    // The end is compared with the clock on each pass instead of being timed once. With 0.4 s left
    // and a 1 s interval, the session ends about 0.6 s late.
    const TimeInterval left = std::max(0.0, *m_endsAt - m_now());
    if (left <= 0) {
        stop();
        return;
    }
    QPointer<AwakeController> self(this);
    m_expiryTask = m_scheduler.after(m_tickInterval, [self] {
        if (self) {
            self->expiryPass();
        }
    });
}

void AwakeController::startApplicationWatch() {
    const auto* bound =
        m_kind ? std::get_if<AwakeSessionKind::WhileAppRunning>(&m_kind->value) : nullptr;
    if (bound == nullptr) {
        return;
    }
    // Copied, because the bound value lives inside the session kind and goes when the session is
    // cleared.
    m_watchedApplication = bound->bundleIdentifier;
    if (m_applications.applications(m_watchedApplication).isEmpty()) {
        // Not running: the session ends before start returns.
        m_applicationWatch.reset();
        releaseAll();
        clearSession();
        return;
    }
    QPointer<AwakeController> self(this);
    m_applicationWatch =
        m_applications.watchTerminations(m_watchedApplication, [self](const RunningApplication&) {
            if (self) {
                self->onApplicationTerminated();
            }
        });
}

void AwakeController::onApplicationTerminated() {
    // With two instances running, the first to quit leaves the list non-empty and the session goes
    // on; the last one ends it.
    if (m_applications.applications(m_watchedApplication).isEmpty()) {
        stop();
    }
}

} // namespace orvel
