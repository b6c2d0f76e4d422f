#pragma once

#include "OrvelBase/UserDefaults.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <mutex>
#include <optional>

namespace orvel {

// A domain kept in memory only: for tests and as the fallback when no file can be used.
class InProcessUserDefaults final : public UserDefaults {
    Q_OBJECT
public:
    InProcessUserDefaults() = default;
    // Values of kinds the domain cannot hold are left out.
    explicit InProcessUserDefaults(const QVariantMap& values);

    [[nodiscard]] std::optional<QVariant> object(const QString& key) const override;
    [[nodiscard]] QVariantMap dictionaryRepresentation() const override;
    bool update(const QVariantMap& values, const QStringList& removals) override;

private:
    mutable std::mutex m_mutex;
    QVariantMap m_values;
};

} // namespace orvel
