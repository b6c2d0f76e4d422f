#include "DirarIvezuzIri/SystemDeletionOperations.h"

#include "DirarIvezuzIri/ForceDeleteLogging.h"
#include "DirarIvezuzIri/ImmutableFlags.h"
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

std::expected<void, FileError> overwriteTree(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::unexpected(lastFileError("lstat", path));
    }
    if (!S_ISDIR(status.st_mode)) {
        return overwriteRegularFile(path);
    }
    std::expected<void, FileError> result;
    walkBeneath(path, {}, [&](const TreeEntry& entry) {
        if (entry.kind != TreeEntry::Kind::regularFile) {
            return WalkStep::proceed;
        }
        result = overwriteRegularFile(entry.path);
        return result ? WalkStep::proceed : WalkStep::stop;
    });
    return result;
}

} // namespace

SystemDeletionOperations::SystemDeletionOperations(PrivilegedRemover privilegedRemover,
                                                   SystemDeletionServices services)
    : m_privilegedRemover(std::move(privilegedRemover))
    , m_services(std::move(services)) {
    if (!m_services.processes) {
        m_services.processes = &ProcessControl::system();
    }
    if (!m_services.diskImages) {
        m_services.diskImages = &DiskImages::system();
    }
}

bool SystemDeletionOperations::unlock(const QUrl& url) {
    return clearImmutableFlags(url);
}

bool SystemDeletionOperations::terminate(const HoldingProcess& process,
                                         const TerminationStep& step) {
    ProcessControl& control = *m_services.processes;
    const auto handle = control.open(process.pid);
    if (std::holds_alternative<TerminationStep::Force>(step.value)) {
        return handle->send(SIGKILL) == SignalOutcome::sent || handle->isGone();
    }
    const double grace = std::get<TerminationStep::RequestThenForce>(step.value).grace;
    const bool asked = m_services.quitRequest && m_services.quitRequest(process.pid);
    if (!asked) {
        handle->send(SIGTERM);
    }
    const double deadline = control.monotonicNow() + grace;
    while (true) {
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
        m_services.reconnect(mount.mountPoint);
    }
    struct stat status {};
    return ::stat(QFile::encodeName(mount.mountPoint.toLocalFile()).constData(), &status) == 0;
}

bool SystemDeletionOperations::removePrivileged(const QUrl& url) {
    if (!m_privilegedRemover) {
        qCInfo(lcForceDeleteOperations, "ayrıcalıklı yardımcı yok; silme reddedildi");
        return false;
    }
    return m_privilegedRemover(url);
}

bool SystemDeletionOperations::exists(const QUrl& url) {
    struct stat status {};
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0;
}

std::expected<void, FileError> SystemDeletionOperations::remove(const QUrl& url,
                                                                DeletionMode mode) {
    const QString path = url.toLocalFile();
    switch (mode) {
    case DeletionMode::trash: {
        QFile item(path);
        if (!item.moveToTrash()) {
            return std::unexpected(
                FileError{0, QStringLiteral("moveToTrash %1: %2").arg(path, item.errorString())});
        }
        return {};
    }
    case DeletionMode::secure:
        if (auto overwritten = overwriteTree(path); !overwritten) {
            return overwritten;
        }
        return removeTree(path);
    case DeletionMode::force:
        return removeTree(path);
    }
    return removeTree(path);
}

} // namespace orvel
