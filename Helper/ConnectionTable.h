#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace orvel {

// The connections the helper serves at once: at most `total`, at most `perUser` of one user.
// When a bound is reached, a new connection takes the place of the longest-waiting idle one
// (a kept connection between requests), which is shut down; when none is idle, it is refused.
// So idle connections, however many are opened, never keep a request from being served, and the
// threads and descriptors they take stay bounded. Safe to call from any thread.
class ConnectionTable {
public:
    ConnectionTable(int total, int perUser);

    // A slot for a connection of `user` on socket `fd`, or none when every slot that counts is
    // busy. May wait briefly for a shut-down idle connection to give its slot back.
    [[nodiscard]] std::optional<std::uint64_t> admit(std::uint32_t user, int fd);
    // Whether the connection waits for its next request (and may make room for another).
    void setIdle(std::uint64_t slot, bool idle);
    // Gives the slot back; call before closing the socket, so that it is never shut down after
    // its descriptor was reused.
    void release(std::uint64_t slot);

private:
    struct Slot {
        std::uint32_t user = 0;
        int fd = -1;
        bool idle = false;
        std::uint64_t idleSince = 0; // orders idle slots, oldest first
    };
    // Shuts down the longest-waiting idle slot (of `user`, when given); false when none is idle.
    bool evictIdle(std::optional<std::uint32_t> user);
    [[nodiscard]] int countOf(std::optional<std::uint32_t> user) const;

    const int m_total;
    const int m_perUser;
    std::mutex m_lock;
    std::condition_variable m_released;
    std::map<std::uint64_t, Slot> m_slots;
    std::uint64_t m_next = 1;
    std::uint64_t m_clock = 0;
};

} // namespace orvel
