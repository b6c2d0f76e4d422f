/*
 * Detaches a mounted disk image by turning its mount point into a device, the device into UDisks2
 * objects, and then calling methods on those objects. The mount table is read anew for each
 * request, so no mount state is kept between calls. Every bus call blocks until its reply or the
 * timeout, which is why detaching must run off the interface thread.
 */
#include "Platform/FileSystem/UDisksDiskImages.h"

#include "OrvelBase/InterfaceThread.h"
#include "Platform/FileSystem/PathStandardization.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

namespace orvel {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString managerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
constexpr int callTimeoutMilliseconds = 120'000; // unmounting flushes, and may ask for a password

} // namespace

UDisksDiskImages::UDisksDiskImages(QDBusConnection bus, QString mountInfoPath)
    : m_bus(std::move(bus))
    , m_mountInfoPath(std::move(mountInfoPath)) {}

// An error reply, a timeout and an empty list all give an empty path, which the caller takes as
// device not found.
QString UDisksDiskImages::objectOf(const QString& device) const {
    QDBusMessage request = QDBusMessage::createMethodCall(
        service, managerPath, QStringLiteral("org.freedesktop.UDisks2.Manager"),
        QStringLiteral("ResolveDevice"));
    // The first map says which device to look for; the second is the method's options argument,
    // required even when empty.
    request << QVariantMap{{QStringLiteral("path"), device}} << QVariantMap{};
    const QDBusMessage reply = m_bus.call(request, QDBus::Block, callTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const auto objects = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst());
    return objects.isEmpty() ? QString() : objects.constFirst().path();
}

// Only success or failure is reported: any returned values are dropped, and an error reply or a
// timeout counts as failure.
bool UDisksDiskImages::call(const QString& object, const QString& interface,
                            const QString& method) const {
    QDBusMessage request = QDBusMessage::createMethodCall(service, object, interface, method);
    request << QVariantMap{};
    return m_bus.call(request, QDBus::Block, callTimeoutMilliseconds).type() ==
           QDBusMessage::ReplyMessage;
}

bool UDisksDiskImages::detach(const QString& mountPoint) {
    assertOffInterfaceThread();
    // Mount points are compared as text, so "/mnt/image/" must first become "/mnt/image" to match.
    const QString point = standardizedPath(mountPoint);
    QString source;
    for (const MountEntry& entry : readMountInfo(m_mountInfoPath)) {
        if (entry.mountPoint == point) {
            source = entry.source; // the last mount on the point is the one in view
        }
    }
    // Also empty when no mount matched. For a partition the two differ: "/dev/loop3p1" is what
    // gets unmounted, "/dev/loop3" what gets deleted.
    const QString loop = loopDeviceOf(source);
    if (loop.isEmpty() || !m_bus.isConnected()) {
        return false;
    }
    // Both objects are resolved before anything changes, so a failed lookup leaves the image
    // mounted.
    const QString fileSystem = objectOf(source);
    const QString loopObject = objectOf(loop);
    if (fileSystem.isEmpty() || loopObject.isEmpty()) {
        return false;
    }
    // The order matters: the loop device is deleted only after its file system was unmounted, and
    // a refused unmount, for instance while files are open, stops here.
    return call(fileSystem, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                QStringLiteral("Unmount")) &&
           call(loopObject, QStringLiteral("org.freedesktop.UDisks2.Loop"),
                QStringLiteral("Delete"));
}

DiskImages& DiskImages::system() {
    static UDisksDiskImages images;
    return images;
}

} // namespace orvel
