#pragma once

#include "Platform/PrivilegedIPC/HelperRegistration.h"

#include <QDBusConnection>

namespace orvel::ipc {

// The helper's registration through systemd's manager on the system bus
// (org.freedesktop.systemd1): the unit file's state, and enabling and starting the socket unit.
// The calls that change the system allow interactive authorisation, so systemd asks polkit, which
// asks the administrator.
class SystemdHelperRegistration final : public HelperRegistration {
public:
    SystemdHelperRegistration(QDBusConnection bus, QString socketUnit);

    std::expected<HelperUnitState, RegistrationError> state() override;
    std::expected<void, RegistrationError> enableAndStart() override;

private:
    QDBusConnection m_bus;
    QString m_socketUnit;
};

} // namespace orvel::ipc
