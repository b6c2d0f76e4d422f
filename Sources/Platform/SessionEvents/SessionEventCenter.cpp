/*
 * Keeps registrations in a vector in the order they were added. Delivery works in two passes:
 * post() first collects the matching entries, then calls them one by one, so blocks can change the
 * vector without upsetting the loop.
 */
#include "Platform/SessionEvents/SessionEventCenter.h"

#include <algorithm>

namespace orvel {

SessionEventCenter::ObserverToken SessionObserverList::add(SessionNotification notification,
                                                           std::function<void()> block) {
    const SessionEventCenter::ObserverToken token = m_nextToken++;
    m_entries.push_back(
        {token, notification, std::make_shared<std::function<void()>>(std::move(block))});
    return token;
}

void SessionObserverList::remove(SessionEventCenter::ObserverToken token) {
    std::erase_if(m_entries, [token](const Entry& entry) { return entry.token == token; });
}

void SessionObserverList::post(SessionNotification notification) {
    // Holding the shared pointer keeps a block alive while it runs, even if it removes its own
    // entry.
    std::vector<
        std::pair<SessionEventCenter::ObserverToken, std::shared_ptr<std::function<void()>>>>
        targets;
    for (const Entry& entry : m_entries) {
        if (entry.notification == notification) {
            targets.emplace_back(entry.token, entry.block);
        }
    }
    for (const auto& [token, block] : targets) {
        // Looked up again before each call. If tokens 1 and 2 are collected and block 1 removes 2,
        // the search for 2 fails and its block is skipped.
        const bool stillRegistered =
            std::any_of(m_entries.begin(), m_entries.end(),
                        [token](const Entry& entry) { return entry.token == token; });
        if (stillRegistered && *block) {
            (*block)();
        }
    }
}

std::size_t SessionObserverList::count(SessionNotification notification) const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [notification](const Entry& entry) {
            return entry.notification == notification;
        }));
}

} // namespace orvel
