#pragma once

#include "Platform/PowerAssertions/PowerAssertionCenter.h"

#include <QList>
#include <QSet>

#include <functional>
#include <map>

namespace orvel {

// Assertions kept in memory, for tests: which are held, how often each id was released, and
// types the "system" refuses.
class InProcessPowerAssertionCenter final : public PowerAssertionCenter {
public:
    struct Assertion {
        PowerAssertionID id = 0;
        QString type;
        QString name;
    };

    std::optional<PowerAssertionID> create(const QString& type, const QString& name) override;
    void release(PowerAssertionID id) override;
    [[nodiscard]] PowerAssertionState state(PowerAssertionID id) const override;
    void watch(PowerAssertionID id, std::function<void()> onChange) override;

    // The state new assertions start in (held unless told otherwise), as a service that answers
    // later would leave them.
    void setInitialState(PowerAssertionState state) { m_initialState = state; }
    // The system's answer for a held assertion of `type`: its state changes and its watcher is
    // told.
    void answer(const QString& type, PowerAssertionState state);

    // Types whose creation fails from now on.
    void setRefusedTypes(QSet<QString> types) { m_refused = std::move(types); }

    // The assertions held now, in creation order.
    [[nodiscard]] QList<Assertion> held() const;
    // Every creation that succeeded, in order.
    [[nodiscard]] const QList<Assertion>& created() const { return m_created; }
    // Every call of release, with the id it was given, in order.
    [[nodiscard]] const QList<PowerAssertionID>& releases() const { return m_releases; }

private:
    std::map<PowerAssertionID, Assertion> m_held;
    QList<Assertion> m_created;
    QList<PowerAssertionID> m_releases;
    QSet<QString> m_refused;
    PowerAssertionState m_initialState = PowerAssertionState::held;
    std::map<PowerAssertionID, PowerAssertionState> m_states;
    std::map<PowerAssertionID, std::function<void()>> m_watchers;
    PowerAssertionID m_nextID = 1;
};

} // namespace orvel
