#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantList>

#include <atomic>

namespace orvel::testsupport {

// A notification service that gives its name and nothing else, as dunst does: registered as a
// virtual object at /org/freedesktop/Notifications, it answers GetServerInformation and refuses
// every other call.
class NamedNotificationService final : public QDBusVirtualObject {
public:
    explicit NamedNotificationService(QString name)
        : m_name(std::move(name)) {}
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        using namespace Qt::StringLiterals;
        if (message.member() == u"GetServerInformation"_s) {
            ++nameQuestions;
            connection.send(
                message.createReply(QVariantList{m_name, u"test"_s, u"1.0"_s, u"1.2"_s}));
        } else {
            connection.send(message.createErrorReply(u"org.freedesktop.DBus.Error.UnknownMethod"_s,
                                                     u"not here"_s));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // How often the service was asked its name.
    std::atomic<int> nameQuestions = 0;

private:
    QString m_name;
};

} // namespace orvel::testsupport
