// The test services' upower mode: org.freedesktop.UPower.

#include "Modes.h"

#include <QDBusObjectPath>
#include <QVariantMap>

#include <map>
#include <memory>
#include <utility>

namespace {

const QString upowerDevicePrefix = QStringLiteral("/org/freedesktop/UPower/devices/");

class UPowerDaemon final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower")
    Q_PROPERTY(bool OnBattery MEMBER onBattery)
    Q_PROPERTY(QString DaemonVersion MEMBER daemonVersion)

public:
    bool onBattery = false;
    QString daemonVersion = QStringLiteral("1.90.0");
    QStringList devices; // names under /org/freedesktop/UPower/devices, in order of adding

public slots:
    QList<QDBusObjectPath> EnumerateDevices() {
        QList<QDBusObjectPath> paths;
        for (const QString& name : devices) {
            paths << QDBusObjectPath(upowerDevicePrefix + name);
        }
        return paths;
    }
    QDBusObjectPath GetDisplayDevice() {
        return QDBusObjectPath(upowerDevicePrefix + QStringLiteral("DisplayDevice"));
    }

signals:
    void DeviceAdded(const QDBusObjectPath& device);
    void DeviceRemoved(const QDBusObjectPath& device);
};

// The properties of org.freedesktop.UPower.Device that clients read (types as UPower's).
class UPowerDevice final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.Device")
    Q_PROPERTY(QString NativePath MEMBER nativePath)
    Q_PROPERTY(uint Type MEMBER type)
    Q_PROPERTY(bool PowerSupply MEMBER powerSupply)
    Q_PROPERTY(bool IsPresent MEMBER isPresent)
    Q_PROPERTY(double Percentage MEMBER percentage)
    Q_PROPERTY(uint State MEMBER state)
    Q_PROPERTY(qlonglong TimeToEmpty MEMBER timeToEmpty)
    Q_PROPERTY(qlonglong TimeToFull MEMBER timeToFull)
    Q_PROPERTY(bool Online MEMBER online)

public:
    QString nativePath;
    uint type = 0;
    bool powerSupply = false;
    bool isPresent = false;
    double percentage = 0;
    uint state = 0;
    qlonglong timeToEmpty = 0;
    qlonglong timeToFull = 0;
    bool online = false; // line-power devices (type 1): the adapter is plugged in
};

// org.freedesktop.UPower with its display device, which starts as UPower shows it on a machine
// without batteries (type 0, not present, powering the machine). Devices are added, changed and
// removed through the control methods, each with the signals UPower sends.
class UPowerMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    UPowerMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options)) {
        exportObject(QStringLiteral("/org/freedesktop/UPower"), &m_daemon);
        m_devices[QStringLiteral("DisplayDevice")] = std::make_unique<UPowerDevice>();
        m_devices[QStringLiteral("DisplayDevice")]->powerSupply = true;
        exportObject(upowerDevicePrefix + QStringLiteral("DisplayDevice"),
                     m_devices[QStringLiteral("DisplayDevice")].get());
    }
    QStringList serviceNames() const override { return {QStringLiteral("org.freedesktop.UPower")}; }

public slots:
    void SetOnBattery(bool onBattery) {
        m_daemon.onBattery = onBattery;
        emitPropertiesChanged(m_bus, QStringLiteral("/org/freedesktop/UPower"),
                              QStringLiteral("org.freedesktop.UPower"),
                              {{QStringLiteral("OnBattery"), onBattery}});
    }
    // Sets properties of a device by their D-Bus names ("DisplayDevice" or any other name),
    // adding the device first when it is new.
    void SetDevice(const QString& name, const QVariantMap& properties) {
        auto& device = m_devices[name];
        const bool added = !device;
        if (added) {
            device = std::make_unique<UPowerDevice>();
            device->nativePath = name;
            exportObject(upowerDevicePrefix + name, device.get());
        }
        for (auto property = properties.begin(); property != properties.end(); ++property) {
            device->setProperty(property.key().toLatin1().constData(), property.value());
        }
        if (added) {
            m_daemon.devices << name;
            emit m_daemon.DeviceAdded(QDBusObjectPath(upowerDevicePrefix + name));
        } else {
            emitPropertiesChanged(m_bus, upowerDevicePrefix + name,
                                  QStringLiteral("org.freedesktop.UPower.Device"), properties);
        }
    }
    void RemoveDevice(const QString& name) {
        if (!m_daemon.devices.removeOne(name)) {
            return;
        }
        m_bus.unregisterObject(upowerDevicePrefix + name);
        m_devices.erase(name);
        emit m_daemon.DeviceRemoved(QDBusObjectPath(upowerDevicePrefix + name));
    }

private:
    UPowerDaemon m_daemon;
    std::map<QString, std::unique_ptr<UPowerDevice>> m_devices;
};

} // namespace

std::unique_ptr<Mode> makeUPowerMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<UPowerMode>(std::move(bus), std::move(options));
}

#include "UPowerMode.moc"
