#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {

// The operating system's notifications about the session, the clock and the screens.
enum class SessionNotification {
    didWake,
    willSleep,
    sessionDidBecomeActive,
    systemClockDidChange,
    systemTimeZoneDidChange,
    calendarDayDidChange,
    screenParametersDidChange,
};

// Delivers session notifications to registered blocks on the interface thread, one call per
// occurrence, in registration order.
class SessionEventCenter {
public:
    using ObserverToken = std::uint64_t;

    virtual ~SessionEventCenter() = default;

    // Registers `block` for `notification`; the token removes it again.
    [[nodiscard]] virtual ObserverToken addObserver(SessionNotification notification,
                                                    std::function<void()> block) = 0;
    // Removes a registration; unknown tokens are ignored.
    virtual void removeObserver(ObserverToken token) = 0;
};

// Bookkeeping shared by the centres. Blocks may add or remove registrations (their own
// included) while a notification is delivered: a block removed during delivery is not called
// afterwards, one added during delivery waits for the next notification.
class SessionObserverList final {
public:
    SessionEventCenter::ObserverToken add(SessionNotification notification,
                                          std::function<void()> block);
    void remove(SessionEventCenter::ObserverToken token);
    void post(SessionNotification notification);
    [[nodiscard]] std::size_t count() const { return m_entries.size(); }
    [[nodiscard]] std::size_t count(SessionNotification notification) const;

private:
    struct Entry {
        SessionEventCenter::ObserverToken token;
        SessionNotification notification;
        std::shared_ptr<std::function<void()>> block;
    };
    std::vector<Entry> m_entries;
    SessionEventCenter::ObserverToken m_nextToken = 1;
};

} // namespace orvel
