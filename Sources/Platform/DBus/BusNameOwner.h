#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusMessage;

namespace orvel {

// Who owns a well-known bus name, learnt without ever waiting for the bus: one asynchronous
// GetNameOwner when made, then the bus's NameOwnerChanged for that name alone.
//
// It is there for listening to a service's signals. Naming the service's well-known name in
// QDBusConnection::connect makes QtDBus ask the bus for its owner and wait for the answer on the
// calling thread (hundreds of milliseconds on a loaded desktop). Naming no service costs nothing,
// but then any client of the bus can send a signal with the service's path and interface, so the
// receiver keeps a signal only when isOwner() says its sender owns the name. Until the bus has
// answered nobody is the owner: a signal that early cannot be told from a forged one and is
// dropped (the answer normally comes within one round trip).
class BusNameOwner final : public QObject {
    Q_OBJECT

public:
    BusNameOwner(QDBusConnection connection, QString name, QObject* parent = nullptr);

    [[nodiscard]] const QString& name() const { return m_name; }
    // The unique connection name (":1.42") that owns the name; empty until the bus has told and
    // while nobody owns it.
    [[nodiscard]] const QString& owner() const { return m_owner; }
    // Whether the bus has answered who owns the name.
    [[nodiscard]] bool isKnown() const { return m_known; }
    // Whether `sender`, a unique connection name, owns the name now.
    [[nodiscard]] bool isOwner(const QString& sender) const;
    // Whether the message (a signal being handled) was sent by the name's owner.
    [[nodiscard]] bool isOwner(const QDBusMessage& message) const;

signals:
    // The bus's first answer; `owner` is empty when nobody owns the name.
    void known(const QString& owner);
    // The name changed hands (a service started, stopped or restarted). Emitted for the changes
    // the bus reports, not for the first answer.
    void ownerChanged(const QString& oldOwner, const QString& newOwner);

private slots:
    void onNameOwnerChanged(const QDBusMessage& message);

private:
    void askOwner();

    QDBusConnection m_connection;
    QString m_name;
    QString m_owner;
    bool m_known = false;
    // Whether the bus reported a change of owner before its answer was handled.
    bool m_changedBeforeAnswer = false;
};

} // namespace orvel
