#pragma once

#include "DirarIvezuzIri/DeletionEngine.h"
#include "OrvelBase/BackgroundRunner.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>

namespace orvel {

class Scheduler;

// One run of force delete: deletes its paths one after another on a deletion engine of its own,
// away from the interface thread, and reports every event and its end on the scheduler's thread.
// Lives on that thread. Destroying it never waits: the path under way is carried to its end by
// the engine, and nothing of it is reported any more.
class DeletionRun final {
public:
    using OnEvent = std::function<void(const DeletionEvent&)>;
    using OnEnd = std::function<void()>;

    DeletionRun(Scheduler& scheduler, std::shared_ptr<const FileEnvironment> environment,
                std::shared_ptr<DeletionOperations> operations, QList<QUrl> targets,
                DeletionMode mode, TerminationPolicy policy, OnEvent onEvent, OnEnd onEnd);
    DeletionRun(const DeletionRun&) = delete;
    DeletionRun& operator=(const DeletionRun&) = delete;

    // Starts with the first path, from the scheduler, so that a run with nothing to do ends the
    // same way as one that worked. `onEnd` may destroy the run.
    void start();
    // Starts no further path; the one under way is carried to its end (its events are still
    // reported), then the run ends.
    void cancel() { m_cancelled = true; }
    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

private:
    void next();

    DeletionEngine m_engine;
    QList<QUrl> m_targets;
    qsizetype m_position = 0;
    bool m_cancelled = false;
    bool m_started = false;
    DeletionMode m_mode;
    TerminationPolicy m_policy;
    OnEvent m_onEvent;
    OnEnd m_onEnd;
    // Last, so that it goes first: nothing is delivered to a run being destroyed.
    BackgroundRunner m_background;
};

} // namespace orvel
