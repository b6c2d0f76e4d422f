/*
 * Works through the targets one at a time: `next` queues a single path on the engine, and the
 * engine's `done` callback, brought back through a ticket, calls `next` again until the list is
 * used up or the run is cancelled.
 */
#include "DirarIvezuzIri/DeletionRun.h"

namespace orvel {

DeletionRun::DeletionRun(Scheduler& scheduler, std::shared_ptr<const FileEnvironment> environment,
                         std::shared_ptr<DeletionOperations> operations, QList<QUrl> targets,
                         DeletionMode mode, TerminationPolicy policy, OnEvent onEvent, OnEnd onEnd)
    : m_engine(std::move(environment), std::move(operations))
    , m_targets(std::move(targets))
    , m_mode(mode)
    , m_policy(policy)
    , m_onEvent(std::move(onEvent))
    , m_onEnd(std::move(onEnd))
    , m_background(scheduler) {}

void DeletionRun::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_background.ticket().deliver([this] { next(); });
}

void DeletionRun::next() {
    if (m_cancelled || m_position >= m_targets.size()) {
        // A copy: ending may destroy this run and the callback with it.
        const OnEnd onEnd = m_onEnd;
        if (onEnd) {
            onEnd();
        }
        // No member may be touched after `onEnd`, since the run may no longer exist.
        return;
    }
    const QUrl url = m_targets.at(m_position++);
    const BackgroundTicket ticket = m_background.ticket();
    m_engine.enqueue(
        url, m_mode, m_policy,
        [ticket, this](const DeletionEvent& event) {
            // The event is captured by value because the delivery may run after the engine's
            // reference has ended.
            ticket.deliver([this, event] {
                if (m_onEvent) {
                    m_onEvent(event);
                }
            });
        },
        [ticket, this] { ticket.deliver([this] { next(); }); });
}

} // namespace orvel
