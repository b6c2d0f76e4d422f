/*
 * Keeps the domain in a map that is read and changed under one mutex; the shared userdefaults
 * helpers decide what the map may hold and which keys a change touched.
 */
#include "OrvelBase/InProcessUserDefaults.h"

#include "OrvelBase/DomainChange.h"
#include "OrvelBase/PropertyList.h"

namespace orvel {

InProcessUserDefaults::InProcessUserDefaults(const QVariantMap& values)
    : m_values(userdefaults::normalizedDomain(values)) {}

std::optional<QVariant> InProcessUserDefaults::object(const QString& key) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

QVariantMap InProcessUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool InProcessUserDefaults::update(const QVariantMap& values, const QStringList& removals) {
    std::optional<QStringList> changed;
    {
        std::lock_guard lock(m_mutex);
        changed = userdefaults::applyChange(m_values, values, removals);
    }
    if (!changed) {
        return false;
    }
    // The lock has been released by now, so a directly connected slot may call back into this
    // object without deadlocking on the non-recursive mutex.
    if (!changed->isEmpty()) {
        emit valuesChanged(*changed);
    }
    return true;
}

} // namespace orvel
