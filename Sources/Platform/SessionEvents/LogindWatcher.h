#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

namespace orvel {

// logind on the system bus: the manager's PrepareForSleep (true before sleeping, false after
// waking) and the Active property of this process's login session (a switch back to this user).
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
    void onPrepareForSleep(bool start);
    void onSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                    const QStringList& invalidated);

private:
    void resolveSession();
    void lookUpSessionById();
    void watchSession(const QString& path);
    void readActive();
    void report(bool active);

    QDBusConnection m_bus;
    Callbacks m_callbacks;
    QString m_sessionPath;
    std::optional<bool> m_active;
};

} // namespace orvel
