#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <mutex>
#include <optional>

namespace orvel {

// A domain of property-list values addressed by key. The kinds are dictionary, array, text,
// integer, real, Boolean, date and data, held as QVariantMap, QVariantList, QString, qint64,
// double, bool, QDateTime and QByteArray; other integer and real types are stored as qint64 and
// double, and values of any other kind are refused (logged, nothing changes).
//
// Every member may be called from any thread. Observers hear of each change through
// `valuesChanged`, emitted on the thread that made the change after it took effect.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    ~UserDefaults() override = default;

    // The value stored under `key`, or no value.
    [[nodiscard]] virtual std::optional<QVariant> object(const QString& key) const = 0;
    // Every key of the domain with its value.
    [[nodiscard]] virtual QVariantMap dictionaryRepresentation() const = 0;

    // Sets `values` and removes `removals` as one change: observers hear of it once, and a
    // domain kept in a file writes it in one atomic step. Values equal in kind and content to
    // the stored ones are no change. Returns false (and changes nothing) when a value is refused.
    virtual bool update(const QVariantMap& values, const QStringList& removals) = 0;

    bool set(const QString& key, const QVariant& value) { return update({{key, value}}, {}); }
    void remove(const QString& key) { update({}, {key}); }

signals:
    // The keys whose value was set to a different value or removed.
    void valuesChanged(const QStringList& keys);
};

} // namespace orvel
