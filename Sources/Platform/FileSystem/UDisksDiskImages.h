#pragma once

#include "Platform/FileSystem/DiskImages.h"
#include "Platform/FileSystem/MountTable.h"

#include <QDBusConnection>

namespace orvel {

// Disk images through UDisks2: the mount point's device is found in the mount table; its file
// system is unmounted (org.freedesktop.UDisks2.Filesystem.Unmount) and its loop device deleted
// (org.freedesktop.UDisks2.Loop.Delete), each object found with Manager.ResolveDevice.
class UDisksDiskImages final : public DiskImages {
public:
    explicit UDisksDiskImages(QDBusConnection bus = QDBusConnection::systemBus(),
                              QString mountInfoPath = defaultMountInfoPath);

    bool detach(const QString& mountPoint) override;

private:
    QString objectOf(const QString& device) const;
    bool call(const QString& object, const QString& interface, const QString& method) const;

    QDBusConnection m_bus;
    QString m_mountInfoPath;
};

} // namespace orvel
