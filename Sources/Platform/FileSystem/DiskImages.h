#pragma once

#include <QString>

namespace orvel {

// Mounted disk images (loop devices).
class DiskImages {
public:
    virtual ~DiskImages() = default;
    // Unmounts the disk image mounted at `mountPoint` and detaches its loop device. True when
    // both succeeded; false for a mount point that holds no disk image. Blocks while the system
    // works (and may ask the user for authorization): call it on a worker.
    virtual bool detach(const QString& mountPoint) = 0;

    // UDisks2 on the system bus.
    static DiskImages& system();
};

} // namespace orvel
