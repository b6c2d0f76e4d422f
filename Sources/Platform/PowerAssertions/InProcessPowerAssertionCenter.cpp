#include "Platform/PowerAssertions/InProcessPowerAssertionCenter.h"

namespace orvel {

std::optional<PowerAssertionID> InProcessPowerAssertionCenter::create(const QString& type,
                                                                      const QString& name) {
    if (m_refused.contains(type)) {
        return std::nullopt;
    }
    const Assertion assertion{m_nextID++, type, name};
    m_held.emplace(assertion.id, assertion);
    m_created.append(assertion);
    return assertion.id;
}

void InProcessPowerAssertionCenter::release(PowerAssertionID id) {
    m_releases.append(id);
    m_held.erase(id);
}

QList<InProcessPowerAssertionCenter::Assertion> InProcessPowerAssertionCenter::held() const {
    QList<Assertion> assertions;
    for (const auto& [id, assertion] : m_held) {
        assertions.append(assertion);
    }
    return assertions;
}

} // namespace orvel
