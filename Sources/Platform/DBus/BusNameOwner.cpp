#include "Platform/DBus/BusNameOwner.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace orvel {

namespace {
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
const QString busInterface = QStringLiteral("org.freedesktop.DBus");
} // namespace

BusNameOwner::BusNameOwner(QDBusConnection connection, QString name, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
    , m_name(std::move(name)) {
    if (!m_connection.isConnected()) {
        m_known = true; // nobody owns anything on a bus that is not there
        return;
    }
    // Subscribed before asking: the bus handles a connection's messages in order, so every change
    // after its answer reaches us, and one that reaches us before the answer is older than it.
    // No sender in the rule (see the class comment); the argument match has the bus send only the
    // changes of this name.
    m_connection.connect(QString(), busPath, busInterface, QStringLiteral("NameOwnerChanged"),
                         QStringList{m_name}, QString(), this,
                         SLOT(onNameOwnerChanged(QDBusMessage)));
    askOwner();
}

bool BusNameOwner::isOwner(const QString& sender) const {
    return !m_owner.isEmpty() && sender == m_owner;
}

bool BusNameOwner::isOwner(const QDBusMessage& message) const {
    return isOwner(message.service());
}

void BusNameOwner::askOwner() {
    QDBusMessage call = QDBusMessage::createMethodCall(busService, busPath, busInterface,
                                                       QStringLiteral("GetNameOwner"));
    call << m_name;
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QString> reply = *finished;
                // NameHasNoOwner, and any other failure, leaves the name without an owner. A
                // change handled before this answer is at least as new as it: the answer was
                // already waiting when the watcher was made, so its delivery was queued behind
                // the change's.
                const QString owner = m_changedBeforeAnswer ? m_owner
                                      : reply.isError()     ? QString()
                                                            : reply.value();
                const QString previous = std::exchange(m_owner, owner);
                const bool wasKnown = std::exchange(m_known, true);
                if (!wasKnown) {
                    emit known(m_owner);
                } else if (previous != m_owner) {
                    emit ownerChanged(previous, m_owner);
                }
            });
}

void BusNameOwner::onNameOwnerChanged(const QDBusMessage& message) {
    // Only the bus itself sends under its own name; anyone can send a signal that looks like it.
    const QList<QVariant> arguments = message.arguments();
    if (message.service() != busService || arguments.size() < 3 ||
        arguments.at(0).toString() != m_name) {
        return;
    }
    const QString newOwner = arguments.at(2).toString();
    if (!m_known) {
        // Only changes made after the subscription reach here, so the last one is the owner now,
        // whatever the answer still to be handled says.
        m_owner = newOwner;
        m_changedBeforeAnswer = true;
        return;
    }
    const QString oldOwner = std::exchange(m_owner, newOwner);
    if (oldOwner != newOwner) {
        emit ownerChanged(oldOwner, newOwner);
    }
}

} // namespace orvel
