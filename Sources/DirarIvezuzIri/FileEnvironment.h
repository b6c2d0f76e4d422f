#pragma once

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvel {

// Whether ending a process may lose the user's work.
enum class UnsavedWork { none, present, unknown };

// One process that keeps an item open.
struct HoldingProcess {
    std::int32_t pid = 0;
    QString name;
    // The application's desktop-entry id when the process is an application.
    std::optional<QString> bundleIdentifier;
    std::optional<double> cpuPercent;
    UnsavedWork unsavedWork = UnsavedWork::none;

    [[nodiscard]] std::int32_t id() const { return pid; }
    friend bool operator==(const HoldingProcess&, const HoldingProcess&) = default;
};

// The two attributes that stop even the owner from deleting an entry. On Linux the system one is
// the immutable attribute (chattr +i), the user one the append-only attribute (chattr +a).
struct FileFlags {
    bool isUserImmutable = false;
    bool isSystemImmutable = false;

    static const FileFlags none;
    [[nodiscard]] bool any() const { return isUserImmutable || isSystemImmutable; }
    friend bool operator==(const FileFlags&, const FileFlags&) = default;
};
inline const FileFlags FileFlags::none{};

// An entry inside a folder that carries either flag.
struct LockedEntry {
    QUrl url;
    FileFlags flags;

    friend bool operator==(const LockedEntry&, const LockedEntry&) = default;
};

// The volume that holds an item.
struct MountInfo {
    QUrl mountPoint;
    bool isDiskImage = false;
    bool isNetworkVolume = false;
    bool isReachable = true;
    // As the mount table has them ("//server/share" and "cifs"); empty when not known.
    QString source;
    QString fileSystemType;

    friend bool operator==(const MountInfo&, const MountInfo&) = default;
};

// Who owns an item and whether the current user may delete it.
struct Ownership {
    std::uint32_t ownerUID = 0;
    bool isDeletableByCurrentUser = true;

    friend bool operator==(const Ownership&, const Ownership&) = default;
};

// Folders with at least this many entries are reported (not blocked) before removal.
inline constexpr std::int64_t forceDeleteManyChildrenThreshold = 50000;

// How diagnosis sees the system. Every answer is synchronous and may block for the file-system
// and process-table queries behind it; implementations are called from the engine's worker and
// from the interface thread, so they must be safe to use from several threads.
class FileEnvironment {
public:
    virtual ~FileEnvironment() = default;

    // The processes other than this one that hold the item (for a folder, anything inside it)
    // open; empty when none.
    [[nodiscard]] virtual std::vector<HoldingProcess> holdingProcesses(const QUrl& url) const = 0;
    // The item's own flags; none when it cannot be examined.
    [[nodiscard]] virtual FileFlags flags(const QUrl& url) const = 0;
    // For a folder, the first entry inside it with either flag set.
    [[nodiscard]] virtual std::optional<LockedEntry> lockedDescendant(const QUrl& url) const = 0;
    // The volume holding the item; none on the root volume or when it cannot be told.
    [[nodiscard]] virtual std::optional<MountInfo> mountPoint(const QUrl& url) const = 0;
    [[nodiscard]] virtual Ownership ownership(const QUrl& url) const = 0;
    // The item lies in an area of the system that is never deleted.
    [[nodiscard]] virtual bool isSIPProtected(const QUrl& url) const = 0;
    // The number of entries inside a folder (0 for anything else); may stop counting at
    // forceDeleteManyChildrenThreshold.
    [[nodiscard]] virtual std::int64_t childCount(const QUrl& url) const = 0;
};

std::size_t qHash(const HoldingProcess& process, std::size_t seed = 0);
std::size_t qHash(const FileFlags& flags, std::size_t seed = 0);
std::size_t qHash(const MountInfo& mount, std::size_t seed = 0);
std::size_t qHash(const Ownership& ownership, std::size_t seed = 0);

} // namespace orvel
