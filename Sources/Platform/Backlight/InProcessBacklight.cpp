/*
 * Keeps at most one level per kind of light and a log of the thread behind each level() call, both
 * under one mutex. readCount() and readThreads() report from that log.
 */
#include "Platform/Backlight/InProcessBacklight.h"

namespace orvel {

void InProcessBacklight::setLevel(BacklightKind kind, std::optional<double> level) {
    const std::lock_guard lock(m_mutex);
    if (level) {
        m_levels[kind] = *level;
    } else {
        m_levels.erase(kind);
    }
}

std::optional<double> InProcessBacklight::level(BacklightKind kind) {
    const std::lock_guard lock(m_mutex);
    // Logged before the lookup, so a read that finds no level counts too.
    m_readThreads.push_back(std::this_thread::get_id());
    const auto found = m_levels.find(kind);
    return found == m_levels.end() ? std::nullopt : std::optional<double>(found->second);
}

int InProcessBacklight::readCount() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_readThreads.size());
}

std::vector<std::thread::id> InProcessBacklight::readThreads() const {
    const std::lock_guard lock(m_mutex);
    return m_readThreads;
}

} // namespace orvel
