#pragma once

#include "Platform/Secrets/SecretStore.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QObject>

namespace orvel {

// The desktop's Secret Service (org.freedesktop.secrets on the session bus: GNOME Keyring,
// KeePassXC, KWallet). Each pair is one item of the default collection whose attributes are
// "service" and "account"; secrets travel in a "plain" session (the bus is private to the user).
// A locked collection or item is unlocked through the service, which may ask the user; when the
// user dismisses that prompt the call fails with `locked`.
class FreedesktopSecretStore final : public QObject, public SecretStore {
    Q_OBJECT

public:
    explicit FreedesktopSecretStore(QDBusConnection bus, QObject* parent = nullptr);
    ~FreedesktopSecretStore() override;

    void store(const QString& service, const QString& account, const QByteArray& secret,
               const QString& label, WriteCompletion completion) override;
    void lookup(const QString& service, const QString& account, ReadCompletion completion) override;
    void remove(const QString& service, const QString& account,
                WriteCompletion completion) override;

private:
    using Paths = QList<QDBusObjectPath>;
    template <typename T> using Result = std::expected<T, SecretStoreError>;

    void call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments, std::function<void(const QDBusMessage&)> onReply);
    void search(const QString& service, const QString& account,
                std::function<void(Result<std::pair<Paths, Paths>>)> done);
    void unlock(const Paths& objects, std::function<void(Result<Paths>)> done);
    // `service` is the unique name of the connection that handed out the prompt.
    void prompt(const QDBusObjectPath& prompt, const QString& service,
                std::function<void(Result<QVariant>)> done);
    void openSession(std::function<void(Result<QDBusObjectPath>)> done);
    void closeSession(const QDBusObjectPath& session);
    void readSecret(const QDBusObjectPath& item, ReadCompletion completion);
    void deleteItems(Paths items, WriteCompletion completion);

    QDBusConnection m_bus;
};

// Waits for one prompt's Completed signal. It is taken from any sender (naming the service would
// make the bus be asked for its owner, and waited for) and kept only from `service`, the unique
// name of the connection that handed out the prompt: another client of the bus could otherwise
// complete it with a result of its choosing.
class SecretServicePrompt final : public QObject {
    Q_OBJECT

public:
    SecretServicePrompt(QString service,
                        std::function<void(bool dismissed, QVariant result)> onCompleted,
                        QObject* parent)
        : QObject(parent)
        , m_service(std::move(service))
        , m_onCompleted(std::move(onCompleted)) {}

public slots:
    void completed(bool dismissed, const QDBusVariant& result, const QDBusMessage& message);

private:
    QString m_service;
    std::function<void(bool, QVariant)> m_onCompleted;
};

} // namespace orvel
