#pragma once

#include "DirarIvezuzIri/FileEnvironment.h"
#include "DirarIvezuzIri/ProcessApplications.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <optional>

namespace orvel {

// What decides whether a user may delete an item without privilege.
struct DeletionRights {
    // The user may write to and search the item's folder.
    bool folderIsWritableAndSearchable = false;
    // The folder has the sticky bit (as /tmp): only owners may delete what is in it.
    bool folderIsSticky = false;
    std::uint32_t folderOwner = 0;
    std::uint32_t itemOwner = 0;
    std::uint32_t user = 0;
};

// Deletable when the folder is writable and searchable and, in a sticky folder, the user owns
// the item or the folder (root may always).
[[nodiscard]] bool isDeletableByUser(const DeletionRights& rights);

// The file environment of the running system: inode attributes, mounts, rights and folder sizes
// from the file system, protection from the protected-path rules, holders from /proc.
class SystemFileEnvironment final : public FileEnvironment {
public:
    struct Options {
        QString processRoot = QStringLiteral("/proc");
        QString mountInfoPath = QStringLiteral("/proc/self/mountinfo");
        // The calling process (never a holder) and the user whose rights count.
        qint64 ownProcessID = currentProcessID();
        std::uint32_t user = currentUser();
        ProcessApplicationLookup runningApplication;
        // Unset: the protected roots of `user`, worked out on first use. They include every
        // other account's home, and walking the user database can take long (network
        // accounts), so an environment made at start-up does not walk it then.
        std::optional<QStringList> protectedRoots;
        QStringList exemptRoots = defaultExemptRoots();
    };

    SystemFileEnvironment();
    explicit SystemFileEnvironment(Options options);

    [[nodiscard]] std::vector<HoldingProcess> holdingProcesses(const QUrl& url) const override;
    [[nodiscard]] FileFlags flags(const QUrl& url) const override;
    [[nodiscard]] std::optional<LockedEntry> lockedDescendant(const QUrl& url) const override;
    // A network volume whose mount point cannot be examined any more is unreachable.
    [[nodiscard]] std::optional<MountInfo> mountPoint(const QUrl& url) const override;
    // An item that cannot be found (removed meanwhile) is gone, and so deletable; one that cannot
    // be examined because its folder cannot be searched needs privilege.
    [[nodiscard]] Ownership ownership(const QUrl& url) const override;
    // Judged on the path as given and on the path with its folder's links resolved, so a link to
    // a system folder does not lead around the rules.
    [[nodiscard]] bool isSIPProtected(const QUrl& url) const override;
    // Entries not hidden, hidden folders' contents not counted.
    [[nodiscard]] std::int64_t childCount(const QUrl& url) const override;

    [[nodiscard]] static qint64 currentProcessID();
    [[nodiscard]] static std::uint32_t currentUser();
    [[nodiscard]] static QStringList protectedRootsOf(std::uint32_t user);
    [[nodiscard]] static QStringList defaultExemptRoots();

private:
    [[nodiscard]] const QStringList& protectedRoots() const;

    Options m_options;
    // The roots looked up for an unset Options::protectedRoots; judged from any thread.
    mutable std::once_flag m_protectedRootsLookedUp;
    mutable QStringList m_lookedUpProtectedRoots;
};

} // namespace orvel
