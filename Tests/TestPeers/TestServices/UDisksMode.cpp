// The test services' udisks2 mode: org.freedesktop.UDisks2.

#include "Modes.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <utility>

namespace {

// The disk manager's objects for the block devices named in the options ("loop7", "loop7p1"):
// the manager resolves a device path to its object; every block object offers
// Filesystem.Unmount and Loop.Delete. Option "busy": unmounting fails as with files in use.
// Calls are recorded as "<method> <device>".
class UDisksObjects final : public QDBusVirtualObject {
public:
    UDisksObjects(QStringList devices, bool busy)
        : m_devices(std::move(devices))
        , m_busy(busy) {}

    QStringList calls;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        static const QString blocks = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
        const QString member = message.member();
        if (message.path() == QStringLiteral("/org/freedesktop/UDisks2/Manager") &&
            member == QStringLiteral("ResolveDevice")) {
            // ResolveDevice names the device by a map of properties; its "path" is the device
            // node, whose last part is the block device's name.
            const auto wanted = qdbus_cast<QVariantMap>(message.arguments().value(0));
            const QString device =
                wanted.value(QStringLiteral("path")).toString().section(u'/', -1);
            QList<QDBusObjectPath> found;
            if (m_devices.contains(device)) {
                found.append(QDBusObjectPath(blocks + device));
            }
            connection.send(message.createReply(QVariant::fromValue(found)));
            return true;
        }
        const QString device =
            message.path().startsWith(blocks) ? message.path().mid(blocks.size()) : QString();
        if (!m_devices.contains(device)) {
            return false;
        }
        const bool unmount =
            message.interface() == QStringLiteral("org.freedesktop.UDisks2.Filesystem") &&
            member == QStringLiteral("Unmount");
        const bool remove = message.interface() == QStringLiteral("org.freedesktop.UDisks2.Loop") &&
                            member == QStringLiteral("Delete");
        if (!unmount && !remove) {
            return false;
        }
        calls.append(member + u' ' + device);
        if (unmount && m_busy) {
            connection.send(
                message.createErrorReply(QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"),
                                         QStringLiteral("target is busy")));
        } else {
            connection.send(message.createReply());
        }
        return true;
    }

private:
    QStringList m_devices;
    bool m_busy;
};

class UDisksMode final : public Mode {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvel.TestControl")

public:
    UDisksMode(QDBusConnection bus, QStringList options)
        : Mode(std::move(bus), std::move(options))
        , m_objects(m_options, hasOption("busy")) {
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        if (!m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &m_objects,
                                         QDBusConnection::SubPath)) {
            fail(QStringLiteral("cannot export /org/freedesktop/UDisks2"));
        }
    }
    QStringList serviceNames() const override {
        return {QStringLiteral("org.freedesktop.UDisks2")};
    }

public slots:
    // Every Unmount and Delete received, oldest first.
    QStringList Calls() { return m_objects.calls; }

private:
    UDisksObjects m_objects;
};

} // namespace

std::unique_ptr<Mode> makeUDisksMode(QDBusConnection bus, QStringList options) {
    return std::make_unique<UDisksMode>(std::move(bus), std::move(options));
}

#include "UDisksMode.moc"
