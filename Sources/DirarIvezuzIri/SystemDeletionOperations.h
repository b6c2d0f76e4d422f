#pragma once

#include "DirarIvezuzIri/DeletionOperations.h"
#include "DirarIvezuzIri/ProcessApplications.h"

#include <functional>

namespace orvel {

class DiskImages;
class ProcessControl;

// Removes an item with administrator rights: whether it succeeded and, when the helper refused,
// why. Blocks while the helper works; called on the engine's worker thread.
using PrivilegedRemover = std::function<PrivilegedRemoval(const QUrl& url)>;

// What the system operations reach besides the file system; `processes` and `diskImages` are
// required and outlive the operations.
struct SystemDeletionServices {
    ProcessControl* processes = nullptr;
    DiskImages* diskImages = nullptr;
    // Asks a process's application to quit; SIGTERM is sent where there is none to ask.
    QuitRequest quitRequest;
    // Asks the desktop to bring a network volume back (see `networkVolumeReconnect`); called on
    // the engine's worker and may block while the desktop mounts. The result is whether the
    // mount point can be reached afterwards either way.
    std::function<void(const MountInfo& mount)> reconnect;
};

// The remedies and removals of the running system.
class SystemDeletionOperations final : public DeletionOperations {
public:
    // Without a privileged remover (empty) privileged removal is refused.
    SystemDeletionOperations(PrivilegedRemover privilegedRemover, SystemDeletionServices services);

    bool unlock(const QUrl& url) override;
    // `force`: SIGKILL, true once sent (or when the process had already ended). Asking first:
    // the application is asked to quit (or SIGTERM sent), then the process is checked every
    // 0.2 s; at the first check after the grace it is sent SIGKILL and given 0.3 s to end.
    bool terminate(const HoldingProcess& process, const TerminationStep& step) override;
    bool detach(const MountInfo& mount) override;
    bool remount(const MountInfo& mount) override;
    // False, with a log line, when no privileged remover was given.
    PrivilegedRemoval removePrivileged(const QUrl& url) override;
    [[nodiscard]] bool exists(const QUrl& url) override;
    // trash: the freedesktop trash. force: the item and everything inside it, links removed and
    // never followed. secure: every regular file of the item (inside a folder too) overwritten
    // three times first; what a link points to is never overwritten, and neither is a file with
    // another hard link (its data is another name's too): that one is only unlinked, and named
    // in the notes.
    std::expected<RemovalNotes, FileError> remove(const QUrl& url, DeletionMode mode) override;

private:
    PrivilegedRemover m_privilegedRemover;
    SystemDeletionServices m_services;
};

} // namespace orvel
