#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace orvel {

// Why the desktop's secret storage refused a call.
struct SecretStoreError {
    enum class Kind {
        // The service answered with an error (or did not answer): `name` and `message` carry the
        // D-Bus error unchanged, e.g. "org.freedesktop.DBus.Error.ServiceUnknown".
        service,
        // The collection or item is locked and the user did not unlock it.
        locked,
    };

    Kind kind = Kind::service;
    QString name;
    QString message;

    friend bool operator==(const SecretStoreError&, const SecretStoreError&) = default;
};

// One secret per (service, account) pair, like a generic password: storing replaces what the pair
// had, so there is at most one item per pair. Operations return at once and call their completion
// later on the interface thread, never from inside the call.
class SecretStore {
public:
    using WriteCompletion = std::function<void(std::expected<void, SecretStoreError>)>;
    // No value: nothing is stored for the pair.
    using ReadCompletion =
        std::function<void(std::expected<std::optional<QByteArray>, SecretStoreError>)>;

    virtual ~SecretStore() = default;

    // `label` is what secret managers show for the item.
    virtual void store(const QString& service, const QString& account, const QByteArray& secret,
                       const QString& label, WriteCompletion completion) = 0;
    virtual void lookup(const QString& service, const QString& account,
                        ReadCompletion completion) = 0;
    // Removing a pair that has nothing stored is no error.
    virtual void remove(const QString& service, const QString& account,
                        WriteCompletion completion) = 0;
};

} // namespace orvel
