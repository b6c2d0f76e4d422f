/*
 * Keeps a slot for each admitted connection and limits how many are held, per user and in all,
 * under one mutex. admit() may shut down an idle connection and then sleeps until release() erases
 * a slot and wakes it. Waiting slots are counted apart from idle and busy ones, so beginWaiting()
 * frees an ordinary place without ending the connection.
 */
#include "ConnectionTable.h"

#include <algorithm>
#include <sys/socket.h>

namespace orvel {

namespace {

// How long a new connection waits for an idle one it displaced to be gone: a shut-down idle
// connection ends at once, so this is only a bound.
constexpr auto displacementBound = std::chrono::seconds(2);

} // namespace

// Each count is raised to at least 1, so a zero or negative bound can't refuse every connection.
ConnectionTable::ConnectionTable(Bounds bounds)
    : m_bounds{std::max(bounds.total, 1), std::max(bounds.perUser, 1),
               std::max(bounds.waitingTotal, 1), std::max(bounds.waitingPerUser, 1), bounds.fresh} {
}

int ConnectionTable::countOf(std::optional<std::uint32_t> user, bool waiting) const {
    return static_cast<int>(std::count_if(m_slots.cbegin(), m_slots.cend(), [&](const auto& entry) {
        const Slot& slot = entry.second;
        return (!user || slot.user == *user) && (slot.state == State::waiting) == waiting;
    }));
}

bool ConnectionTable::evictIdle(std::optional<std::uint32_t> user) {
    const auto now = std::chrono::steady_clock::now();
    Slot* oldest = nullptr;
    for (auto& [id, slot] : m_slots) {
        // A connection still within its first request's deadline is not idle yet.
        const bool fresh = !slot.begunRequest && now < slot.admitted + m_bounds.fresh;
        if (slot.state == State::idle && !fresh && slot.fd >= 0 && (!user || slot.user == *user) &&
            (oldest == nullptr || slot.idleSince < oldest->idleSince)) {
            oldest = &slot;
        }
    }
    if (oldest == nullptr) {
        return false;
    }
    // Its thread sees the connection end and gives the slot back; the descriptor stays its own.
    ::shutdown(oldest->fd, SHUT_RDWR);
    // Without a descriptor the slot can't be picked again, and setIdle() leaves it alone. It still
    // counts as busy until its own thread releases it.
    oldest->fd = -1;
    oldest->state = State::busy;
    return true;
}

std::optional<std::uint64_t> ConnectionTable::admit(std::uint32_t user, int fd) {
    std::unique_lock lock(m_lock);
    const auto deadline = std::chrono::steady_clock::now() + displacementBound;
    // The user's bound comes first, then everybody's. With perUser 4 and four ordinary slots held,
    // a fifth connection displaces that user's longest-idle one and goes on once the count is 3.
    for (const auto scope : {std::optional(user), std::optional<std::uint32_t>()}) {
        const int bound = scope ? m_bounds.perUser : m_bounds.total;
        if (countOf(scope, false) >= bound) {
            if (!evictIdle(scope)) {
                return std::nullopt;
            }
            // The wait gives up the mutex, which release() needs to erase the slot. Both rounds
            // share one deadline, so two displacements together still wait within a single bound.
            if (!m_released.wait_until(lock, deadline,
                                       [&] { return countOf(scope, false) < bound; })) {
                return std::nullopt;
            }
        }
    }
    const std::uint64_t id = m_next++;
    // Idle until its first request arrives, as between requests.
    m_slots.emplace(
        id, Slot{user, fd, State::idle, ++m_clock, false, std::chrono::steady_clock::now()});
    return id;
}

void ConnectionTable::setIdle(std::uint64_t slot, bool idle) {
    const std::lock_guard guard(m_lock);
    const auto found = m_slots.find(slot);
    if (found != m_slots.end() && found->second.fd >= 0) {
        found->second.state = idle ? State::idle : State::busy;
        // Once set, this stays set: later idle periods get no grace from the fresh time.
        found->second.begunRequest = found->second.begunRequest || !idle;
        // A counter rather than a clock reading, so that two slots never tie for the oldest.
        found->second.idleSince = ++m_clock;
    }
}

bool ConnectionTable::beginWaiting(std::uint64_t slot) {
    const std::lock_guard guard(m_lock);
    const auto found = m_slots.find(slot);
    // An unknown slot is refused too. With waitingPerUser 2, a user's third simultaneous wait
    // fails and its slot keeps its state.
    if (found == m_slots.end() || countOf(found->second.user, true) >= m_bounds.waitingPerUser ||
        countOf(std::nullopt, true) >= m_bounds.waitingTotal) {
        return false;
    }
    found->second.state = State::waiting;
    return true;
}

void ConnectionTable::endWaiting(std::uint64_t slot) {
    const std::lock_guard guard(m_lock);
    const auto found = m_slots.find(slot);
    if (found != m_slots.end() && found->second.state == State::waiting) {
        found->second.state = State::busy;
    }
}

void ConnectionTable::release(std::uint64_t slot) {
    {
        const std::lock_guard guard(m_lock);
        m_slots.erase(slot);
    }
    // Everyone is woken because sleepers test different counts: a single wake could reach one
    // whose user's count hasn't dropped.
    m_released.notify_all();
}

} // namespace orvel
