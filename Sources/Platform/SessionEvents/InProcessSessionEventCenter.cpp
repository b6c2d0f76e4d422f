/*
 * Passes registration and removal straight to the shared observer list, whose post() runs the
 * blocks inside the caller's own call.
 */
#include "Platform/SessionEvents/InProcessSessionEventCenter.h"

#include <algorithm>

namespace orvel {

SessionEventCenter::ObserverToken
InProcessSessionEventCenter::addObserver(SessionNotification notification,
                                         std::function<void()> block) {
    return m_observers.add(notification, std::move(block));
}

void InProcessSessionEventCenter::removeObserver(ObserverToken token) {
    m_observers.remove(token);
}

} // namespace orvel
