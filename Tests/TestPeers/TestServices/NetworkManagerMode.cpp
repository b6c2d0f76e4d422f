// The test services' network-manager mode: org.freedesktop.NetworkManager.

#include "Modes.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <utility>

namespace {

// NetworkManager's devices and access points as its clients read them: GetDevices and the
// properties DeviceType, ActiveAccessPoint and Ssid. It has a wired device first and a Wi-Fi
// device second; the Wi-Fi device joins the network named by the option, if any, and the
// control method SetWifi changes it ("" leaves it).
class NetworkManagerObjects final : public QDBusVirtualObject {
public:
    // Kept as bytes because D-Bus carries Ssid as a byte array; empty means the Wi-Fi device has
    // joined no network.
    QByteArray ssid;

    QString introspect(const QString&) const override { return {}; }

    // Answers GetDevices at the root and Properties.Get on the objects below it. Returning true
    // tells QtDBus the call has been answered here, false leaves it to QtDBus, so each path that
    // sends a reply or an error must return true.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        static const QString root = QStringLiteral("/org/freedesktop/NetworkManager");
        if (message.path() == root && message.member() == QStringLiteral("GetDevices")) {
            const QList<QDBusObjectPath> devices{
                QDBusObjectPath(root + QStringLiteral("/Devices/1")),
                QDBusObjectPath(root + QStringLiteral("/Devices/2"))};
            connection.send(message.createReply(QVariant::fromValue(devices)));
            return true;
        }
        if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties") ||
            message.member() != QStringLiteral("Get")) {
            return false;
        }
        // Joins path, interface and property into one string, so a single comparison checks all
        // three: "/org/freedesktop/NetworkManager/Devices/2
        // org.freedesktop.NetworkManager.Device.DeviceType" gives 2. A missing argument becomes an
        // empty string, matches no branch and ends in the InvalidArgs error, which carries the key
        // as its text.
        const QString key = message.path() + u' ' + message.arguments().value(0).toString() + u'.' +
                            message.arguments().value(1).toString();
        const QString device = QStringLiteral(" org.freedesktop.NetworkManager.Device.");
        QVariant value;
        if (key == root + QStringLiteral("/Devices/1") + device + QStringLiteral("DeviceType")) {
            // Unsigned literals make the variant a uint, so it goes out as D-Bus type u; a plain 1
            // would go out as a signed int.
            value = 1u;
        } else if (key ==
                   root + QStringLiteral("/Devices/2") + device + QStringLiteral("DeviceType")) {
            value = 2u;
        } else if (key == root + QStringLiteral("/Devices/2") + device +
                              QStringLiteral("Wireless.ActiveAccessPoint")) {
            // The path "/" stands for no access point, since D-Bus has no empty object path.
            // Without an ssid the access point's own Ssid is refused too, so the two answers
            // agree.
            value = QVariant::fromValue(QDBusObjectPath(
                ssid.isEmpty() ? QStringLiteral("/") : root + QStringLiteral("/AccessPoint/7")));
        } else if (!ssid.isEmpty() &&
                   key ==
                       root + QStringLiteral("/AccessPoint/7 "
                                             "org.freedesktop.NetworkManager.AccessPoint.Ssid")) {
            value = ssid;
        } else {
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), key));
            return true;
        }
        // Properties.Get returns a variant, hence the QDBusVariant around the value.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
};

class NetworkManagerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    NetworkManagerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        // The constructor's parameters were moved into the base, so the option is read from
        // m_options; with none given, value(0) is empty and no network is joined.
        m_objects.ssid = m_options.value(0).toUtf8();
        // SubPath routes calls for the devices and the access point, which lie below this path, to
        // the same object.
        if (!m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"),
                                         &m_objects, QDBusConnection::SubPath)) {
            fail(QStringLiteral("cannot export /org/freedesktop/NetworkManager"));
        }
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.NetworkManager")};
    }

public slots:
    // Changes what later Get calls return; no signal announces it.
    void SetWifi(const QString& ssid) { m_objects.ssid = ssid.toUtf8(); }

private:
    NetworkManagerObjects m_objects;
};

} // namespace

std::unique_ptr<Mode> makeNetworkManagerMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<NetworkManagerMode>(std::move(bus), std::move(options));
}

#include "NetworkManagerMode.moc"
