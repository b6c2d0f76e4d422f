#include "Platform/UserDefaults/UserDefaults.h"

namespace orvel {

std::optional<QVariant> InMemoryUserDefaults::object(const QString& key) const {
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void InMemoryUserDefaults::set(const QString& key, const QVariant& value) { m_values.insert(key, value); }

void InMemoryUserDefaults::remove(const QString& key) { m_values.remove(key); }

} // namespace orvel
