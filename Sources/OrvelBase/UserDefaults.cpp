/*
 * Merges a batch of sets and removals into a map of property-list values and reports which keys
 * really changed. Both functions pass incoming values through propertylist::normalized, but
 * applyChange refuses the whole batch for one bad value, while normalizedDomain leaves out just
 * that entry.
 */
#include "OrvelBase/UserDefaults.h"

#include "OrvelBase/DomainChange.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/PropertyList.h"

namespace orvel {

namespace userdefaults {

std::optional<QStringList> applyChange(QVariantMap& values, const QVariantMap& updates,
                                       const QStringList& removals) {
    // All updates are normalized here before `values` is touched, so the early return below leaves
    // the map as it was.
    QVariantMap accepted;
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
        if (existing != values.cend() && propertylist::identical(*existing, it.value())) {
            continue;
        }
        values.insert(it.key(), it.value());
        changed.append(it.key());
    }
    for (const QString& key : removals) {
        // A key both set and removed keeps its new value. An absent key, or the second mention of
        // a removed one, makes remove() return 0 and goes unreported.
        if (!accepted.contains(key) && values.remove(key) > 0) {
            changed.append(key);
        }
    }
    return changed;
}

QVariantMap normalizedDomain(const QVariantMap& values) {
    QVariantMap result;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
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

} // namespace orvel
