#pragma once

#include "AwakeKit/PowerAssertion.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"
#include "OrvelCore/AwakeSession.h"

#include <QObject>

#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace orvel {

class RunningApplications;
class TerminationWatch;

// The one keep-awake session of the application: holds the power assertions its options need,
// remembers its kind, reason, start and end, ends timed sessions when their time is up and
// sessions bound to an application when its last instance quits. Every start replaces the
// running session. Interface thread only; `changed` follows every operation that changed what
// the accessors answer (once per operation, with the final state in place).
class AwakeController final : public QObject {
    Q_OBJECT

public:
    // `makeAssertion` holds the assertions a session needs; `applications` (which outlives the
    // controller) tells when an application a session is bound to quits.
    AwakeController(Scheduler& scheduler, std::function<Date()> now, AssertionFactory makeAssertion,
                    RunningApplications& applications, QObject* parent = nullptr);
    // Leaves the held assertions to give themselves back; the watches end with the controller.
    ~AwakeController() override;

    // Starts a session of `kind`, replacing the running one. Stays idle when no assertion could
    // be created or the system refused every one. Only the kinds the system holds are active:
    // one still being asked, or waiting for its service to appear, becomes active when it is
    // granted; a refused one is skipped, and when all are refused the session ends.
    void start(const AwakeSessionKind& kind, const AwakeOptions& options, const QString& reason);
    // Moves the end of a timed session `seconds` later (a duration grows by as much).
    void extend(TimeInterval seconds);
    void stop();
    // Seconds left until the end, never negative; none for an untimed or no session.
    [[nodiscard]] std::optional<TimeInterval> remaining(Date at) const;

    [[nodiscard]] const std::optional<AwakeSessionKind>& kind() const { return m_kind; }
    [[nodiscard]] const std::optional<Date>& endsAt() const { return m_endsAt; }
    [[nodiscard]] const std::optional<Date>& startedAt() const { return m_startedAt; }
    [[nodiscard]] const std::optional<QString>& reason() const { return m_reason; }
    [[nodiscard]] const std::set<PowerAssertionKind>& activeKinds() const { return m_activeKinds; }
    [[nodiscard]] bool isActive() const { return !m_activeKinds.empty(); }
    // The last start found nothing on this desktop that can hold what it asked for: no assertion
    // could be made, or every one waits for a service that is not there (no screen saver
    // service, no logind). A service that appears later still takes the session up; a start that
    // something holds, or stop(), clears it.
    [[nodiscard]] bool nothingCanHold() const { return m_nothingCanHold; }
    // The period of the expiry watch (1 s).
    [[nodiscard]] TimeInterval tickInterval() const { return m_tickInterval; }
    void setTickInterval(TimeInterval interval);

signals:
    void changed();

private:
    struct Snapshot;
    [[nodiscard]] Snapshot snapshot() const;
    void notifyIfChanged(const Snapshot& before);

    void releaseAll();
    void updateActiveKinds();
    void assertionsAnswered();
    void clearSession();
    void startExpiryWatch();
    void expiryPass();
    void startApplicationWatch();
    void onApplicationTerminated();

    Scheduler& m_scheduler;
    std::function<Date()> m_now;
    AssertionFactory m_makeAssertion;
    RunningApplications& m_applications;

    std::optional<AwakeSessionKind> m_kind;
    std::optional<Date> m_endsAt;
    std::optional<Date> m_startedAt;
    std::optional<QString> m_reason;
    std::set<PowerAssertionKind> m_activeKinds;
    bool m_nothingCanHold = false;
    TimeInterval m_tickInterval = 1;

    std::vector<std::unique_ptr<AssertionHolding>> m_held;
    TaskHandle m_expiryTask;
    std::unique_ptr<TerminationWatch> m_applicationWatch;
    QString m_watchedApplication;
};

} // namespace orvel
