#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace orvel {

// The connections the helper serves at once: at most `total`, at most `perUser` of one user.
// When a bound is reached, a new connection takes the place of the longest-waiting idle one
// (a kept connection between requests), which is shut down; when none is idle, it is refused.
// A connection that has not yet begun its first request is idle only once `fresh` has passed
// since it was admitted: until then the newcomer is refused instead, so that no connection is
// closed before its first request could arrive. So idle connections, however many are opened,
// never keep a request from being served, and the threads and descriptors they take stay
// bounded.
//
// A connection that waits for the administrator's answer (which may take minutes) counts apart,
// at most `waitingPerUser` of one user and `waitingTotal` in all: the answers awaited never fill
// the places of the connections served meanwhile. Safe to call from any thread.
class ConnectionTable {
public:
    struct Bounds {
        int total = 32;
        int perUser = 4;
        int waitingTotal = 16;
        int waitingPerUser = 2;
        std::chrono::milliseconds fresh{5000};
    };

    explicit ConnectionTable(Bounds bounds);

    // A slot for a connection of `user` on socket `fd`, or none when every slot that counts is
    // busy. May wait briefly for a shut-down idle connection to give its slot back.
    [[nodiscard]] std::optional<std::uint64_t> admit(std::uint32_t user, int fd);
    // Whether the connection waits for its next request (and may make room for another).
    void setIdle(std::uint64_t slot, bool idle);
    // The connection is about to wait for the administrator: false, and nothing changes, when
    // its user or everybody already has as many waiting as the bounds allow.
    [[nodiscard]] bool beginWaiting(std::uint64_t slot);
    // The administrator answered (or the wait was given up).
    void endWaiting(std::uint64_t slot);
    // Gives the slot back; call before closing the socket, so that it is never shut down after
    // its descriptor was reused.
    void release(std::uint64_t slot);

private:
    enum class State { idle, busy, waiting };
    struct Slot {
        std::uint32_t user = 0;
        int fd = -1;
        State state = State::idle;
        std::uint64_t idleSince = 0; // orders idle slots, oldest first
        bool begunRequest = false;   // it has begun a request since it was admitted
        std::chrono::steady_clock::time_point admitted;
    };
    // Shuts down the longest-waiting idle slot (of `user`, when given); false when none is idle.
    bool evictIdle(std::optional<std::uint32_t> user);
    // The slots of `user` (of everybody when none) in `waiting` or in the other states.
    [[nodiscard]] int countOf(std::optional<std::uint32_t> user, bool waiting) const;

    const Bounds m_bounds;
    std::mutex m_lock;
    std::condition_variable m_released;
    std::map<std::uint64_t, Slot> m_slots;
    std::uint64_t m_next = 1;
    std::uint64_t m_clock = 0;
};

} // namespace orvel
