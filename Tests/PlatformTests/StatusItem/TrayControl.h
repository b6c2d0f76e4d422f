#pragma once

#include "PrivateSessionBus.h"

#include "Platform/StatusItem/StatusNotifierTypes.h"
#include "TestSupport/TestSupport.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace orvel::testsupport {

// Talks to the fake tray of FakeStatusNotifierWatcher. Every call is asynchronous and waited
// for on the event loop, because the tray calls back into this process (to read the item's
// properties) while it answers.
class TrayControl final {
public:
    explicit TrayControl(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    static QString program() { return QStringLiteral(ORVEL_FAKE_STATUS_NOTIFIER_WATCHER); }

    QList<QVariant> call(const QString& method, const QList<QVariant>& arguments = {}) const {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/Test"),
            QStringLiteral("com.qelvoran.Orvel.Test.Tray"), method);
        message.setArguments(arguments);
        QDBusPendingCall pending = m_bus.asyncCall(message);
        waitUntil([&] { return pending.isFinished(); });
        const QDBusMessage reply = pending.reply();
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QList<QVariant>{};
    }

    QStringList items() const {
        const auto reply = call(QStringLiteral("Items"));
        return reply.isEmpty() ? QStringList() : reply.first().toStringList();
    }

    int fetchCount(const QString& service) const {
        const auto reply = call(QStringLiteral("FetchCount"), {service});
        return reply.isEmpty() ? -1 : reply.first().toInt();
    }

    QVariant property(const QString& service, const QString& name) const {
        const auto reply = call(QStringLiteral("Property"), {service, name});
        return reply.isEmpty() ? QVariant() : reply.first().value<QDBusVariant>().variant();
    }

    template <typename T> T decoded(const QString& service, const QString& name) const {
        return qdbus_cast<T>(property(service, name).value<QDBusArgument>());
    }

    bool waitForItem(const QString& service, bool present = true) const {
        return waitUntil([&] { return items().contains(service) == present; });
    }

private:
    QDBusConnection m_bus;
};

} // namespace orvel::testsupport
