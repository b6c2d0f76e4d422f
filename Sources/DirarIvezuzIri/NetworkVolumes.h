#pragma once

#include "DirarIvezuzIri/FileEnvironment.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvel {

// The address the desktop mounts a network volume by, from its mount table entry: "smb://" for
// SMB shares ("//server/share"), "nfs://" for NFS exports ("server:/export"), "sftp://" for
// sshfs ("user@host:/folder"); none for other volumes and sources that cannot be read.
[[nodiscard]] std::optional<QString> networkVolumeAddress(const MountInfo& mount);

struct NetworkVolumeReconnectOptions {
    // GIO's command line tool, which hands the address to GVfs: the desktop's own mounting, with
    // the passwords the user keeps in the keyring.
    QString program = QStringLiteral("gio");
    QStringList argumentsBefore = {QStringLiteral("mount")};
    // A server that does not answer is given up on after this long.
    int timeoutMilliseconds = 60 * 1000;
};

// Asks the desktop to mount the volume again: runs `gio mount <address>` and waits for it
// (bounded). Blocks its caller for as long: the deletion engine calls it on its worker, never on
// the interface thread. A volume without an address is left alone. The tool reads nothing: a
// password it would ask for on its terminal is not given, and the mount fails.
[[nodiscard]] std::function<void(const MountInfo&)>
networkVolumeReconnect(NetworkVolumeReconnectOptions options = {});

} // namespace orvel
