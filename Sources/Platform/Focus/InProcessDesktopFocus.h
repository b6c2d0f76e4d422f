#pragma once

#include "Platform/Focus/DesktopFocus.h"

#include <atomic>
#include <mutex>

namespace orvel {

// A do-not-disturb state set by the test; counts its readings. Any thread.
class InProcessDesktopFocus final : public DesktopFocus {
public:
    [[nodiscard]] DoNotDisturbState read() override {
        ++m_reads;
        const std::lock_guard lock(m_mutex);
        return m_state;
    }
    void setState(DoNotDisturbState state) {
        const std::lock_guard lock(m_mutex);
        m_state = state;
    }
    [[nodiscard]] int reads() const { return m_reads; }

private:
    std::mutex m_mutex;
    DoNotDisturbState m_state;
    std::atomic<int> m_reads{0};
};

} // namespace orvel
