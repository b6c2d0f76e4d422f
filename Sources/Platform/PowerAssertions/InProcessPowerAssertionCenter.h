#pragma once

#include "Platform/PowerAssertions/PowerAssertionCenter.h"

#include <QList>
#include <QSet>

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
    PowerAssertionID m_nextID = 1;
};

} // namespace orvel
