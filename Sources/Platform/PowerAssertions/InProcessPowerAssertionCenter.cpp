/*
 * Keeps power assertions in maps keyed by id, without asking a system service. Creating one
 * records it and gives it the configured first state; answer later changes that state for held
 * assertions of a type and runs their watchers; releasing removes the id from the maps but leaves
 * the logs of creations and releases intact.
 */
#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"

#include "OrvelBase/InterfaceThread.h"

#include <vector>

namespace orvel {

std::optional<PowerAssertionID> InProcessPowerAssertionCenter::create(const QString& type,
                                                                      const QString& name) {
    assertInterfaceThread();
    if (m_refused.contains(type)) {
        return std::nullopt;
    }
    const Assertion assertion{m_nextID++, type, name};
    m_held.emplace(assertion.id, assertion);
    m_states[assertion.id] = m_initialState;
    m_created.append(assertion);
    return assertion.id;
}

void InProcessPowerAssertionCenter::release(PowerAssertionID id) {
    assertInterfaceThread();
    // Logged before the erasures and without a lookup, so a repeated or unknown id still shows up
    // in the log.
    m_releases.append(id);
    m_held.erase(id);
    m_states.erase(id);
    m_watchers.erase(id);
}

PowerAssertionState InProcessPowerAssertionCenter::state(PowerAssertionID id) const {
    assertInterfaceThread();
    const auto found = m_states.find(id);
    // An id that was released or not created here reads as refused.
    return found == m_states.end() ? PowerAssertionState::refused : found->second;
}

void InProcessPowerAssertionCenter::watch(PowerAssertionID id, std::function<void()> onChange) {
    assertInterfaceThread();
    if (m_held.contains(id)) {
        m_watchers[id] = std::move(onChange);
    }
}

void InProcessPowerAssertionCenter::answer(const QString& type, PowerAssertionState state) {
    // The ids are copied first because a watcher may release or create assertions and so change
    // m_held. With ids 1 and 2 held, the watcher of 1 may release 2, which is then skipped.
    std::vector<PowerAssertionID> ids;
    for (const auto& [id, assertion] : m_held) {
        if (assertion.type == type) {
            ids.push_back(id);
        }
    }
    for (const PowerAssertionID id : ids) {
        if (!m_held.contains(id)) {
            continue; // released by an earlier watcher
        }
        m_states[id] = state;
        const auto watcher = m_watchers.find(id);
        if (watcher != m_watchers.end() && watcher->second) {
            // Run from a copy: a watcher that releases its own id destroys the stored function
            // while it is running.
            const std::function<void()> onChange = watcher->second;
            onChange();
        }
    }
}

QList<InProcessPowerAssertionCenter::Assertion> InProcessPowerAssertionCenter::held() const {
    QList<Assertion> assertions;
    for (const auto& [id, assertion] : m_held) {
        assertions.append(assertion);
    }
    return assertions;
}

} // namespace orvel
