/*
 * Carries out the remedies and removals a deletion may need, partly with direct file system calls
 * and partly through the services handed in at construction. Signals go through the process
 * control, detaching through the disk image service, and privileged removal through a callback.
 * Removal branches on the mode: the trash is left to Qt, while secure and force share one tree
 * removal, secure overwriting the contents first. Failures of a removal come back as a FileError;
 * the remedies answer with a plain yes or no.
 */
#include "DirarIvezuzIri/SystemDeletionOperations.h"

#include "DirarIvezuzIri/ImmutableFlags.h"
#include "OrvelBase/Logging.h"
#include "Platform/FileSystem/DiskImages.h"
#include "Platform/FileSystem/FileTree.h"
#include "Platform/FileSystem/ProcessControl.h"

#include <QFile>

#include <csignal>
#include <sys/stat.h>

namespace orvel {

namespace {

constexpr double checkInterval = 0.2;
constexpr double killSettling = 0.3;

// Overwrites the item, or the regular files beneath it, without unlinking anything; remove() does
// that afterwards. Because lstat describes a link and not its target, a link to a folder is not
// taken for a folder and never walked.
std::expected<RemovalNotes, FileError> overwriteTree(const QString& path) {
    RemovalNotes notes;
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::unexpected(lastFileError("lstat", path));
    }
    // A file whose data another name shares is only unlinked: overwriting it would destroy that
    // name's contents, which lie outside what the user chose. Judged on the opened file itself.
    const auto overwrite = [&](const QString& file) -> std::expected<void, FileError> {
        const auto written = overwriteRegularFile(file, true);
        if (!written) {
            return std::unexpected(written.error());
        }
        if (*written == Overwriting::sharedData) {
            notes.notOverwritten.append(file);
        }
        return {};
    };
    if (!S_ISDIR(status.st_mode)) {
        if (auto written = overwrite(path); !written) {
            return std::unexpected(written.error());
        }
        return notes;
    }
    // Starts out as success, so a folder without regular files yields empty notes. It lives
    // outside the walk because the callback can only say proceed or stop, not hand back an error.
    std::expected<void, FileError> result;
    walkBeneath(path, {}, [&](const TreeEntry& entry) {
        if (entry.kind != TreeEntry::Kind::regularFile) {
            return WalkStep::proceed;
        }
        result = overwrite(entry.path);
        // The first failure ends the walk; files already overwritten by then stay overwritten.
        return result ? WalkStep::proceed : WalkStep::stop;
    });
    if (!result) {
        return std::unexpected(result.error());
    }
    return notes;
}

} // namespace

SystemDeletionOperations::SystemDeletionOperations(PrivilegedRemover privilegedRemover,
                                                   SystemDeletionServices services)
    : m_privilegedRemover(std::move(privilegedRemover))
    , m_services(std::move(services)) {
    // Checks the members, since the parameter has been moved from. The assertion vanishes in
    // release builds, where terminate() and detach() use the pointers unchecked, so callers must
    // supply both.
    Q_ASSERT(m_services.processes != nullptr && m_services.diskImages != nullptr);
}

bool SystemDeletionOperations::unlock(const QUrl& url) {
    return clearImmutableFlags(url);
}

bool SystemDeletionOperations::terminate(const HoldingProcess& process,
                                         const TerminationStep& step) {
    ProcessControl& control = *m_services.processes;
    const auto handle = control.open(process.pid);
    if (std::holds_alternative<TerminationStep::Force>(step.value)) {
        // True does not mean the process has ended: this branch returns without waiting for the
        // signal to take effect.
        return handle->send(SIGKILL) == SignalOutcome::sent || handle->isGone();
    }
    const double grace = std::get<TerminationStep::RequestThenForce>(step.value).grace;
    // An empty quitRequest counts as not asked, which leads to SIGTERM. Whether that signal was
    // sent is not looked at; the loop below judges only by the process being gone.
    const bool asked = m_services.quitRequest && m_services.quitRequest(process.pid);
    if (!asked) {
        handle->send(SIGTERM);
    }
    const double deadline = control.monotonicNow() + grace;
    while (true) {
        // The deadline is tested before anything else, so a grace of 0 leads straight to SIGKILL.
        // With a grace of 0.5 and a process that stays, the checks fall at about 0, 0.2 and 0.4,
        // and the one at about 0.6 kills.
        if (control.monotonicNow() >= deadline) {
            handle->send(SIGKILL);
            handle->waitForExit(killSettling);
            return handle->isGone();
        }
        if (handle->isGone()) {
            return true;
        }
        handle->waitForExit(checkInterval);
    }
}

bool SystemDeletionOperations::detach(const MountInfo& mount) {
    return m_services.diskImages->detach(mount.mountPoint.toLocalFile());
}

bool SystemDeletionOperations::remount(const MountInfo& mount) {
    if (m_services.reconnect) {
        m_services.reconnect(mount);
    }
    struct stat status {};
    return ::stat(QFile::encodeName(mount.mountPoint.toLocalFile()).constData(), &status) == 0;
}

PrivilegedRemoval SystemDeletionOperations::removePrivileged(const QUrl& url) {
    if (!m_privilegedRemover) {
        qCInfo(lcForceDeleteOperations, "ayrıcalıklı yardımcı yok; silme reddedildi");
        return false;
    }
    return m_privilegedRemover(url);
}

bool SystemDeletionOperations::exists(const QUrl& url) {
    struct stat status {};
    // Unlike stat, lstat also finds a link whose target is missing, which is still an item to
    // delete.
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0;
}

std::expected<RemovalNotes, FileError> SystemDeletionOperations::remove(const QUrl& url,
                                                                        DeletionMode mode) {
    const QString path = url.toLocalFile();
    // Shared by the secure and force modes. The notes are returned only once the tree is gone; if
    // its removal fails, the error takes their place.
    const auto removed = [&](RemovalNotes notes) -> std::expected<RemovalNotes, FileError> {
        if (auto result = removeTree(path); !result) {
            return std::unexpected(result.error());
        }
        return notes;
    };
    switch (mode) {
    case DeletionMode::trash: {
        QFile item(path);
        if (!item.moveToTrash()) {
            return std::unexpected(
                FileError{0, QStringLiteral("moveToTrash %1: %2").arg(path, item.errorString())});
        }
        return RemovalNotes{};
    }
    case DeletionMode::secure: {
        // Overwriting has to finish before the first unlink, as the files are reached by name. If
        // it fails, nothing is removed.
        auto overwritten = overwriteTree(path);
        if (!overwritten) {
            return std::unexpected(overwritten.error());
        }
        return removed(std::move(*overwritten));
    }
    case DeletionMode::force:
        break;
    }
    return removed({});
}

} // namespace orvel
