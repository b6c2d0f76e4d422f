/*
 * Keeps a set of preference values in memory, applies changes to it and tells listeners which keys
 * changed. update() passes the stored map to applyChange() under the mutex, and the key list that
 * comes back decides both the return value and the signal. Values go through
 * propertylist::normalized() at construction as well as on update.
 */
#include "Platform/UserDefaults/UserDefaults.h"

#include "Platform/UserDefaults/DomainChange.h"
#include "Platform/UserDefaults/PropertyList.h"

Q_LOGGING_CATEGORY(lcUserDefaults, "com.qelvoran.Orvel.userdefaults")

namespace orvel {

namespace userdefaults {

std::optional<QStringList> applyChange(QVariantMap& values, const QVariantMap& updates,
                                       const QStringList& removals) {
    QVariantMap accepted;
    // Every update is checked before `values` is touched, so one refused value leaves the whole
    // map as it was.
    for (auto it = updates.cbegin(); it != updates.cend(); ++it) {
        auto value = propertylist::normalized(it.value());
        if (!value) {
            qCWarning(lcUserDefaults) << "refused a value of a kind the domain cannot hold for key"
                                      << it.key() << "of type" << it.value().typeName();
            return std::nullopt;
        }
        accepted.insert(it.key(), std::move(*value));
    }
    QStringList changed;
    for (auto it = accepted.cbegin(); it != accepted.cend(); ++it) {
        const auto existing = values.constFind(it.key());
        // Writing an identical value again is not reported as a change.
        if (existing != values.cend() && propertylist::identical(*existing, it.value())) {
            continue;
        }
        values.insert(it.key(), it.value());
        changed.append(it.key());
    }
    for (const QString& key : removals) {
        // A key that is both updated and removed keeps its new value. A removal listed twice is
        // reported once, since the second finds nothing.
        if (!accepted.contains(key) && values.remove(key) > 0) {
            changed.append(key);
        }
    }
    return changed;
}

QVariantMap normalizedDomain(const QVariantMap& values) {
    QVariantMap result;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Unlike in applyChange(), a refused value costs only its own key.
        if (auto value = propertylist::normalized(it.value())) {
            result.insert(it.key(), std::move(*value));
        } else {
            qCWarning(lcUserDefaults)
                << "left out a value of a kind the domain cannot hold for key" << it.key();
        }
    }
    return result;
}

} // namespace userdefaults

InMemoryUserDefaults::InMemoryUserDefaults(const QVariantMap& values)
    : m_values(userdefaults::normalizedDomain(values)) {}

std::optional<QVariant> InMemoryUserDefaults::object(const QString& key) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

QVariantMap InMemoryUserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool InMemoryUserDefaults::update(const QVariantMap& values, const QStringList& removals) {
    // Declared outside the block so that it outlives the lock. The signal goes out after
    // unlocking, so a directly connected slot can call object() without finding the mutex still
    // held.
    std::optional<QStringList> changed;
    {
        std::lock_guard lock(m_mutex);
        changed = userdefaults::applyChange(m_values, values, removals);
    }
    if (!changed) {
        return false;
    }
    // An empty list means the change was accepted but altered nothing: the result is true, without
    // a signal.
    if (!changed->isEmpty()) {
        emit valuesChanged(*changed);
    }
    return true;
}

} // namespace orvel
