#pragma once

#include "Platform/SessionEvents/SessionEventCenter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {

// A centre that tests post to directly.
class InProcessSessionEventCenter final : public SessionEventCenter {
public:
    [[nodiscard]] ObserverToken addObserver(SessionNotification notification,
                                            std::function<void()> block) override;
    void removeObserver(ObserverToken token) override;

    // Delivers `notification` to its observers at once.
    void post(SessionNotification notification) { m_observers.post(notification); }
    [[nodiscard]] std::size_t observerCount() const { return m_observers.count(); }

private:
    SessionObserverList m_observers;
};

} // namespace orvel
