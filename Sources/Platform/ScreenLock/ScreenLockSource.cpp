/*
 * Keeps callbacks in a keyed map that observation handles reach only through a weak reference.
 */
#include "Platform/ScreenLock/ScreenLockSource.h"

namespace orvel {

struct ScreenLockObservers::Shared {
    std::map<int, std::function<void(bool)>> callbacks;
    int nextKey = 0;
};

class ScreenLockObservers::Observation final : public ScreenLockObservation {
public:
    Observation(std::weak_ptr<Shared> shared, int key)
        : m_shared(std::move(shared))
        , m_key(key) {}
    // The lock fails once the observer list is gone, so a handle may outlive it.
    ~Observation() override {
        if (auto shared = m_shared.lock()) {
            shared->callbacks.erase(m_key);
        }
    }

private:
    std::weak_ptr<Shared> m_shared;
    int m_key;
};

ScreenLockObservers::ScreenLockObservers()
    : m_shared(std::make_shared<Shared>()) {}

std::unique_ptr<ScreenLockObservation>
ScreenLockObservers::add(std::function<void(bool)> onChange) {
    // Keys are not reused, so a stale handle cannot erase a newer callback.
    const int key = m_shared->nextKey++;
    m_shared->callbacks.emplace(key, std::move(onChange));
    return std::make_unique<Observation>(m_shared, key);
}

void ScreenLockObservers::notify(bool locked) const {
    // A callback may end its own or another observation.
    const auto callbacks = m_shared->callbacks;
    for (const auto& [key, callback] : callbacks) {
        // The loop walks a copy and checks the live map: if callback 0 ends observation 1,
        // callback 1 is skipped.
        if (m_shared->callbacks.contains(key)) {
            callback(locked);
        }
    }
}

std::size_t ScreenLockObservers::count() const {
    return m_shared->callbacks.size();
}

} // namespace orvel
