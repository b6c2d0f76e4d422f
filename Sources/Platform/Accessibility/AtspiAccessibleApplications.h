#pragma once

#include "OrvelBase/BackgroundRunner.h"
#include "Platform/Accessibility/AccessibleApplications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

class QDBusServiceWatcher;

namespace orvel {

// The accessibility bus (AT-SPI): its address asked of the session bus's org.a11y.Bus (or taken
// from AT_SPI_BUS_ADDRESS), the connection to it made off the interface thread, the registry
// told which events to pass on (an application's bridge sends only those someone listens to),
// then each window's activation and deactivation followed (`window:activate` and
// `window:deactivate`, and a window's `active` state, which GTK 4 sends in their place). The
// window already active when the bus is first followed is found by asking each application's
// windows for their state once. The application behind an event is known by its connection: its
// process from the bus, its name from its root object, both asked without waiting. Interface thread
// only.
class AtspiAccessibleApplications final : public QObject, public AccessibleApplications {
    Q_OBJECT
public:
    // `sessionBus` holds org.a11y.Bus; `ownProcess` is this process's id, whose windows name no
    // other application. The connection is made on `executor` (the pool when empty) and handed
    // over on `scheduler`.
    AtspiAccessibleApplications(const QDBusConnection& sessionBus, Scheduler& scheduler,
                                qint64 ownProcess, BackgroundExecutor executor = {},
                                QObject* parent = nullptr);
    ~AtspiAccessibleApplications() override;

    [[nodiscard]] bool isFollowing() const override;
    [[nodiscard]] std::optional<Application> activeApplication() const override;

signals:
    // isFollowing() or activeApplication() may have changed.
    void changed();

private slots:
    void windowActivated(const QDBusMessage& message);
    void windowDeactivated(const QDBusMessage& message);
    void stateChanged(const QDBusMessage& message);

private:
    void connectTo(const QString& address);
    void follow(const QString& connectionName);
    void findActiveWindow();
    void activate(const QString& sender);
    void deactivate(const QString& sender);
    void learn(const QString& sender);

    QDBusConnection m_sessionBus;
    qint64 m_ownProcess = 0;
    BackgroundRunner m_runner;
    // The accessibility bus, once connected.
    std::unique_ptr<QDBusConnection> m_bus;
    QString m_connectionName;
    QDBusServiceWatcher* m_watcher = nullptr;
    // Each application seen, by its connection, as far as it is known yet.
    QHash<QString, Application> m_applications;
    // The connection whose window is active; empty when none is.
    QString m_active;
};

} // namespace orvel
