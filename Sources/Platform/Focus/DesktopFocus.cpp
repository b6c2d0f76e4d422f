#include "Platform/Focus/DesktopFocus.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/Focus/FreedesktopFocusStatusCenter.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

namespace orvel {

namespace {

const QString notificationService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");
// A reading waits this long for the service, so a stuck service costs one slow reading only.
constexpr int busTimeout = 1000;
constexpr int programTimeout = 2000;
// The sender of the answers the bus gives itself, such as "no such service".
constexpr const char* busService = "org.freedesktop.DBus";

// Asks the notification service without starting one that does not run.
QDBusMessage ask(const QDBusConnection& bus, const QString& interface, const QString& method,
                 const QList<QVariant>& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(notificationService, notificationPath, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, busTimeout);
}

} // namespace

DoNotDisturbState combineDoNotDisturb(std::optional<bool> gnome, std::optional<bool> inhibited,
                                      std::optional<bool> dunstPaused) {
    const std::pair<DoNotDisturbSource, std::optional<bool>> answers[] = {
        {DoNotDisturbSource::gnome, gnome},
        {DoNotDisturbSource::notificationService, inhibited},
        {DoNotDisturbSource::dunst, dunstPaused},
    };
    for (const auto& [source, answer] : answers) {
        if (answer == true) {
            return {source, true};
        }
    }
    for (const auto& [source, answer] : answers) {
        if (answer.has_value()) {
            return {source, false};
        }
    }
    return {};
}

std::optional<bool> dunstPaused(const QString& serverName, const ProgramOutput& run) {
    if (serverName.compare(QStringLiteral("dunst"), Qt::CaseInsensitive) != 0 || !run) {
        return std::nullopt;
    }
    const std::optional<QByteArray> output =
        run(QStringLiteral("dunstctl"), {QStringLiteral("is-paused")});
    if (!output) {
        return std::nullopt;
    }
    const QByteArray answer = output->trimmed();
    if (answer == "true") {
        return true;
    }
    if (answer == "false") {
        return false;
    }
    return std::nullopt;
}

SessionDesktopFocus::SessionDesktopFocus(std::function<QDBusConnection()> bus,
                                         std::function<std::optional<bool>()> gnome,
                                         ProgramOutput run, FreedesktopFocusStatusCenter* changes)
    : m_bus(std::move(bus))
    , m_gnome(std::move(gnome))
    , m_run(std::move(run))
    , m_changes(changes)
    , m_hasChanges(changes != nullptr) {}

std::unique_ptr<QObject> SessionDesktopFocus::listenForChanges(std::function<void()> onChange) {
    if (m_changes.isNull()) {
        return nullptr;
    }
    // The connection goes with the object handed back.
    auto listener = std::make_unique<QObject>();
    QObject::connect(m_changes.data(), &FreedesktopFocusStatusCenter::switchesChanged,
                     listener.get(), std::move(onChange));
    return listener;
}

DoNotDisturbState SessionDesktopFocus::read() {
    assertOffInterfaceThread();
    const std::optional<bool> gnome = m_gnome ? m_gnome() : std::nullopt;
    std::optional<bool> inhibited;
    QString serverName;
    const QDBusConnection bus = m_bus ? m_bus() : QDBusConnection(QString());
    if (bus.isConnected()) {
        const QDBusMessage property =
            ask(bus, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                {notificationService, QStringLiteral("Inhibited")});
        if (property.type() == QDBusMessage::ReplyMessage && !property.arguments().isEmpty()) {
            const QVariant value =
                property.arguments().constFirst().value<QDBusVariant>().variant();
            if (value.metaType().id() == QMetaType::Bool) {
                inhibited = value.toBool();
            }
        }
        serverName = this->serverName(bus, property.service());
    }
    // dunst tells nobody when it pauses: while it is the service, only another reading sees it.
    m_changesAreTold =
        m_hasChanges && serverName.compare(QStringLiteral("dunst"), Qt::CaseInsensitive) != 0;
    return combineDoNotDisturb(gnome, inhibited, dunstPaused(serverName, m_run));
}

QString SessionDesktopFocus::serverName(const QDBusConnection& bus, const QString& answeredBy) {
    // The bus itself answers when no service runs: there is no name to ask for.
    if (answeredBy == QLatin1String(busService)) {
        return {};
    }
    // A service keeps its name for as long as it owns the bus name, so the name is asked again
    // only when another connection answers: one question per reading instead of two, every 20 s.
    if (!answeredBy.isEmpty()) {
        const std::lock_guard lock(m_serverMutex);
        if (m_server && m_server->first == answeredBy) {
            return m_server->second;
        }
    }
    const QDBusMessage information =
        ask(bus, notificationService, QStringLiteral("GetServerInformation"), {});
    if (information.type() != QDBusMessage::ReplyMessage || information.arguments().isEmpty()) {
        return {};
    }
    const QString name = information.arguments().constFirst().toString();
    if (!information.service().isEmpty()) {
        const std::lock_guard lock(m_serverMutex);
        m_server = std::pair{information.service(), name};
    }
    return name;
}

ProgramOutput SessionDesktopFocus::processOutput() {
    return [](const QString& program, const QStringList& arguments) -> std::optional<QByteArray> {
        QProcess process;
        process.start(program, arguments, QIODevice::ReadOnly);
        if (!process.waitForStarted(programTimeout)) {
            return std::nullopt;
        }
        if (!process.waitForFinished(programTimeout)) {
            process.kill();
            process.waitForFinished(programTimeout);
            return std::nullopt;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            return std::nullopt;
        }
        return process.readAllStandardOutput();
    };
}

std::shared_ptr<DesktopFocus> DesktopFocus::system() {
    // GNOME's switch comes from the session's Focus centre, which follows it on the interface
    // thread. The bus is looked up at each reading: no connection is held past the application.
    FreedesktopFocusStatusCenter& center = FreedesktopFocusStatusCenter::session();
    return std::make_shared<SessionDesktopFocus>([] { return QDBusConnection::sessionBus(); },
                                                 center.gnomeReader(),
                                                 SessionDesktopFocus::processOutput(), &center);
}

} // namespace orvel
