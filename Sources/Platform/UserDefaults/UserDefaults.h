#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace orvel {

// A domain of property-list values addressed by key (dictionary, array, text, integer, real,
// Boolean, date, data), as QVariant: QVariantMap, QVariantList, QString, qint64, double, bool,
// QDateTime, QByteArray.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The value stored under `key`, or no value.
    [[nodiscard]] virtual std::optional<QVariant> object(const QString& key) const = 0;
    virtual void set(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Every key of the domain with its value.
    [[nodiscard]] virtual QVariantMap dictionaryRepresentation() const = 0;
};

// A domain kept in memory only: for tests and as the fallback when no file can be used.
class InMemoryUserDefaults final : public UserDefaults {
public:
    InMemoryUserDefaults() = default;
    explicit InMemoryUserDefaults(QVariantMap values) : m_values(std::move(values)) {}

    [[nodiscard]] std::optional<QVariant> object(const QString& key) const override;
    void set(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    [[nodiscard]] QVariantMap dictionaryRepresentation() const override { return m_values; }

private:
    QVariantMap m_values;
};

} // namespace orvel
