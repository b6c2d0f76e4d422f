#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace orvel {

class BusNameOwner;

// logind on the system bus: the manager's PrepareForSleep (true before sleeping, false after
// waking) and the Active property of this process's login session (a switch back to this user).
// Its signals are taken from any sender (naming logind would make the bus be asked for its
// owner, and waited for) and kept only from the connection that owns logind's name: any client
// of the bus can send a PrepareForSleep.
class LogindWatcher final : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> willSleep;
        std::function<void()> didWake;
        std::function<void()> sessionBecameActive;
    };

    LogindWatcher(QDBusConnection bus, Callbacks callbacks, QObject* parent = nullptr);

    // The object path of the watched session once it is known.
    [[nodiscard]] const QString& sessionPath() const { return m_sessionPath; }

private slots:
    // Slots named by signature: QDBusConnection::connect takes no pointers to members.
    void onPrepareForSleep(bool start, const QDBusMessage& message);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated, const QDBusMessage& message);

private:
    void resolveSession();
    void lookUpSessionById();
    void watchSession(const QString& path);
    void readActive();
    void report(bool active);

    QDBusConnection m_bus;
    BusNameOwner* m_logind = nullptr;
    Callbacks m_callbacks;
    QString m_sessionPath;
    std::optional<bool> m_active;
};

} // namespace orvel
