#pragma once

#include "Platform/ScreenLock/ScreenLockSource.h"

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orvel {

class BusNameOwner;

// The desktop's screen lock: the screen saver service on the session bus (GetActive and its
// ActiveChanged signal, org.freedesktop.ScreenSaver), else logind's LockedHint of the user's
// session on the system bus. While the screen saver service answers, logind is not consulted.
// Both services' signals are taken from any sender (naming a service would make the bus be asked
// for its owner, and waited for) and kept only from the connection that owns the service's name.
class FreedesktopScreenLockSource final : public QObject, public ScreenLockSource {
    Q_OBJECT

public:
    FreedesktopScreenLockSource(QDBusConnection sessionBus, QDBusConnection systemBus,
                                QObject* parent = nullptr);
    ~FreedesktopScreenLockSource() override;

    void queryLocked(std::function<void(std::optional<bool>)> completion) override;
    [[nodiscard]] std::unique_ptr<ScreenLockObservation>
    observe(std::function<void(bool locked)> onChange) override;

private slots:
    void onActiveChanged(bool active, const QDBusMessage& message);
    void onSessionPropertiesChanged(const QDBusMessage& message);

private:
    void queryLogind(std::function<void(std::optional<bool>)> completion);
    void withSessionPath(std::function<void(std::optional<QString>)> continuation);

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    BusNameOwner* m_screenSaver;
    BusNameOwner* m_logind;
    bool m_screenSaverAnswers = false;
    std::optional<QString> m_sessionPath; // logind's object for the user's session
    ScreenLockObservers m_observers;
};

} // namespace orvel
