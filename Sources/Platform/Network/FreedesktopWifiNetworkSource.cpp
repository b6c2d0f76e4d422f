/*
 * Asks NetworkManager over D-Bus for the name of the joined Wi-Fi network. currentNetwork() lists
 * the devices, then goes from a Wi-Fi device to its active access point and on to the SSID bytes,
 * which ssidText() turns into text. Each step needs the object path or answer of the step before.
 * A failed property read gives an invalid value and only rules out that device, while a failed
 * device list ends the search with no network.
 */
#include "Platform/Network/FreedesktopWifiNetworkSource.h"

#include "OrvelBase/InterfaceThread.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace orvel {

namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
constexpr uint wifiDeviceType = 2;

} // namespace

std::optional<QString> ssidText(const QByteArray& ssid) {
    if (ssid.isEmpty()) {
        return std::nullopt;
    }
    return QString::fromUtf8(ssid);
}

FreedesktopWifiNetworkSource::FreedesktopWifiNetworkSource(QDBusConnection bus,
                                                           int timeoutMilliseconds)
    : m_bus(std::move(bus))
    , m_timeout(timeoutMilliseconds) {
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
}

std::optional<QString> FreedesktopWifiNetworkSource::currentNetwork() {
    // The calls below block one after another, each for up to m_timeout. One Wi-Fi device takes
    // four (the list, its type, its access point, the SSID), so with the default 1000 ms slow
    // answers can add up to almost 4 s.
    assertOffInterfaceThread();
    // One property of one object, or an invalid value when the call fails.
    auto property = [this](const QString& path, const QString& interface, const QString& name) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        call << interface << name;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return QVariant();
        }
        // Get answers with the value wrapped in a D-Bus variant, so the wrapper is taken off and
        // callers see the plain value.
        return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
    };

    const QDBusMessage reply = m_bus.call(
        QDBusMessage::createMethodCall(service, managerPath, service, QStringLiteral("GetDevices")),
        QDBus::Block, m_timeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    const auto devices = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst());
    for (const QDBusObjectPath& device : devices) {
        const QVariant type =
            property(device.path(), QStringLiteral("org.freedesktop.NetworkManager.Device"),
                     QStringLiteral("DeviceType"));
        if (!type.isValid() || type.toUInt() != wifiDeviceType) {
            continue;
        }
        const QVariant accessPoint = property(
            device.path(), QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"),
            QStringLiteral("ActiveAccessPoint"));
        const QString pointPath = qvariant_cast<QDBusObjectPath>(accessPoint).path();
        // A failed read casts to an empty path, and "/" is how D-Bus services name no object:
        // neither can be asked for an SSID.
        if (pointPath.isEmpty() || pointPath == QStringLiteral("/")) {
            continue;
        }
        const QVariant ssid =
            property(pointPath, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"),
                     QStringLiteral("Ssid"));
        // A failed read gives empty bytes just as a hidden network does, so both move on to the
        // next device.
        if (auto text = ssidText(ssid.toByteArray())) {
            return text;
        }
    }
    return std::nullopt;
}

std::shared_ptr<WifiNetworkSource> WifiNetworkSource::system() {
    // Made at the first call, under the language's guard for static locals, so threads that ask at
    // once share one source.
    static const std::shared_ptr<WifiNetworkSource> shared =
        std::make_shared<FreedesktopWifiNetworkSource>(QDBusConnection::systemBus());
    return shared;
}

} // namespace orvel
