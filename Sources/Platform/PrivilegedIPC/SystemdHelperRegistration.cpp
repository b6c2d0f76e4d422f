/*
 * Talks to systemd's manager over D-Bus to read the state of one socket unit and to enable and
 * start it. Both public methods send their requests through one blocking helper, so they must run
 * off the interface thread, which would otherwise freeze until the reply came. Error replies are
 * turned into a RegistrationError, and no state is kept between calls beyond the bus and the
 * unit's name.
 */
#include "Platform/PrivilegedIPC/SystemdHelperRegistration.h"

#include "OrvelBase/InterfaceThread.h"

#include <QDBusMessage>

namespace orvel::ipc {

namespace {

const QString service = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
// Authorising may take as long as the administrator needs to type a password.
constexpr int authorisingTimeout = 5 * 60 * 1000;

// InteractiveAuthorizationRequired counts as a denial too: it says that the call needs a
// permission that was not granted. When the reply has no message, the error's name stands in, so
// the text still tells what happened.
RegistrationError errorOf(const QDBusMessage& reply) {
    const QString name = reply.errorName();
    const bool denied =
        name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");
    return RegistrationError{denied ? RegistrationError::Kind::denied
                                    : RegistrationError::Kind::failed,
                             reply.errorMessage().isEmpty() ? name : reply.errorMessage()};
}

// One flag sets both the prompt and the patience: a changing call may bring up a password dialog
// and waits up to 300000 ms, while a reading call never prompts and takes QtDBus's default timeout
// (-1).
QDBusMessage managerCall(const QDBusConnection& bus, const QString& method,
                         const QVariantList& arguments, bool changesTheSystem) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, managerPath, managerInterface, method);
    call.setArguments(arguments);
    call.setInteractiveAuthorizationAllowed(changesTheSystem);
    return bus.call(call, QDBus::Block, changesTheSystem ? authorisingTimeout : -1);
}

} // namespace

SystemdHelperRegistration::SystemdHelperRegistration(QDBusConnection bus, QString socketUnit)
    : m_bus(std::move(bus))
    , m_socketUnit(std::move(socketUnit)) {}

std::expected<HelperUnitState, RegistrationError> SystemdHelperRegistration::state() {
    assertOffInterfaceThread();
    const QDBusMessage reply =
        managerCall(m_bus, QStringLiteral("GetUnitFileState"), {m_socketUnit}, false);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // This error is an answer about the unit, so it becomes a state; other errors are reported
        // as failures.
        if (reply.errorName() == QLatin1String("org.freedesktop.systemd1.NoSuchUnit")) {
            return HelperUnitState::missing;
        }
        return std::unexpected(errorOf(reply));
    }
    // Whatever is not one of the two enabled states, such as "static", "masked" or a reply without
    // arguments (an empty string), counts as disabled.
    const QString state = reply.arguments().value(0).toString();
    return state == QLatin1String("enabled") || state == QLatin1String("enabled-runtime")
               ? HelperUnitState::enabled
               : HelperUnitState::disabled;
}

// The first failing step ends the sequence, and the steps before it stay in effect. The two false
// arguments are systemd's runtime and force: the enabling outlasts a reboot, and conflicting links
// are not overwritten.
std::expected<void, RegistrationError> SystemdHelperRegistration::enableAndStart() {
    assertOffInterfaceThread();
    // As `systemctl enable --now` does: enable, reload, start.
    const QDBusMessage enabled = managerCall(m_bus, QStringLiteral("EnableUnitFiles"),
                                             {QStringList{m_socketUnit}, false, false}, true);
    if (enabled.type() == QDBusMessage::ErrorMessage) {
        return std::unexpected(errorOf(enabled));
    }
    const QDBusMessage reloaded = managerCall(m_bus, QStringLiteral("Reload"), {}, true);
    if (reloaded.type() == QDBusMessage::ErrorMessage) {
        return std::unexpected(errorOf(reloaded));
    }
    // A successful reply means that systemd queued the start job, not that the job has finished;
    // "replace" lets it supersede a conflicting queued job.
    const QDBusMessage started = managerCall(m_bus, QStringLiteral("StartUnit"),
                                             {m_socketUnit, QStringLiteral("replace")}, true);
    if (started.type() == QDBusMessage::ErrorMessage) {
        return std::unexpected(errorOf(started));
    }
    return {};
}

} // namespace orvel::ipc
