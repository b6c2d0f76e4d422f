#pragma once

#include "OrvelBase/InterfaceThread.h"

#include <functional>
#include <utility>

namespace orvel {

// Runs a pass (a read, a refresh) at most once at a time. A request while a pass runs marks one
// follow-up, started as soon as the running pass ends; further requests meanwhile fold into it,
// since it sees everything they would. A burst of any length therefore costs two passes, and a
// change made during a pass is never missed. Interface thread only.
class CoalescedPasses final {
public:
    // `start` begins one pass; whoever runs it calls finished() once it has ended.
    explicit CoalescedPasses(std::function<void()> start)
        : m_start(std::move(start)) {}

    void request() {
        assertInterfaceThread();
        if (m_running) {
            m_followUp = true;
            return;
        }
        m_running = true;
        m_start();
    }

    // The running pass has ended (its result applied or dropped): the follow-up starts now.
    void finished() {
        assertInterfaceThread();
        if (!m_running) {
            return;
        }
        m_running = false;
        if (std::exchange(m_followUp, false)) {
            request();
        }
    }

    // Forgets the pass under way and the follow-up; their owner drops the results.
    void reset() {
        m_running = false;
        m_followUp = false;
    }

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] bool hasFollowUp() const { return m_followUp; }

private:
    std::function<void()> m_start;
    bool m_running = false;
    bool m_followUp = false;
};

} // namespace orvel
