#include "ConnectionTable.h"

#include <chrono>
#include <sys/socket.h>

namespace orvel {

namespace {

// How long a new connection waits for an idle one it displaced to be gone: a shut-down idle
// connection ends at once, so this is only a bound.
constexpr auto displacementBound = std::chrono::seconds(2);

} // namespace

ConnectionTable::ConnectionTable(int total, int perUser)
    : m_total(total > 0 ? total : 1)
    , m_perUser(perUser > 0 ? perUser : 1) {}

int ConnectionTable::countOf(std::optional<std::uint32_t> user) const {
    int count = 0;
    for (const auto& [id, slot] : m_slots) {
        count += !user || slot.user == *user ? 1 : 0;
    }
    return count;
}

bool ConnectionTable::evictIdle(std::optional<std::uint32_t> user) {
    Slot* oldest = nullptr;
    for (auto& [id, slot] : m_slots) {
        if (slot.idle && slot.fd >= 0 && (!user || slot.user == *user) &&
            (oldest == nullptr || slot.idleSince < oldest->idleSince)) {
            oldest = &slot;
        }
    }
    if (oldest == nullptr) {
        return false;
    }
    // Its thread sees the connection end and gives the slot back; the descriptor stays its own.
    ::shutdown(oldest->fd, SHUT_RDWR);
    oldest->fd = -1;
    oldest->idle = false;
    return true;
}

std::optional<std::uint64_t> ConnectionTable::admit(std::uint32_t user, int fd) {
    std::unique_lock lock(m_lock);
    const auto deadline = std::chrono::steady_clock::now() + displacementBound;
    for (const auto scope : {std::optional(user), std::optional<std::uint32_t>()}) {
        const int bound = scope ? m_perUser : m_total;
        if (countOf(scope) >= bound) {
            if (!evictIdle(scope)) {
                return std::nullopt;
            }
            if (!m_released.wait_until(lock, deadline, [&] { return countOf(scope) < bound; })) {
                return std::nullopt;
            }
        }
    }
    const std::uint64_t id = m_next++;
    // Idle until its first request arrives, as between requests.
    m_slots.emplace(id, Slot{user, fd, true, ++m_clock});
    return id;
}

void ConnectionTable::setIdle(std::uint64_t slot, bool idle) {
    const std::lock_guard guard(m_lock);
    const auto found = m_slots.find(slot);
    if (found != m_slots.end() && found->second.fd >= 0) {
        found->second.idle = idle;
        found->second.idleSince = ++m_clock;
    }
}

void ConnectionTable::release(std::uint64_t slot) {
    {
        const std::lock_guard guard(m_lock);
        m_slots.erase(slot);
    }
    m_released.notify_all();
}

} // namespace orvel
