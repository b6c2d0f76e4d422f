#pragma once

#include "DirarIvezuzIri/FileEnvironment.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

namespace orvel {

// What keeps the current user from deleting an item.
struct DeletionBlocker {
    // In an area of the system that is never deleted.
    struct SipProtected {
        friend bool operator==(const SipProtected&, const SipProtected&) = default;
    };
    // Held open by these processes, in the order the environment listed them.
    struct InUse {
        std::vector<HoldingProcess> processes;
        friend bool operator==(const InUse&, const InUse&) = default;
    };
    // The item, or an entry inside it, is immutable; the flags of that entry, and the entry when
    // it is not the item itself.
    struct Locked {
        FileFlags flags;
        std::optional<QUrl> entry;
        friend bool operator==(const Locked&, const Locked&) = default;
    };
    // On a mounted disk image.
    struct MountedImage {
        MountInfo mount;
        friend bool operator==(const MountedImage&, const MountedImage&) = default;
    };
    // On a network volume whose mount point cannot be reached.
    struct UnreachableNetworkVolume {
        MountInfo mount;
        friend bool operator==(const UnreachableNetworkVolume&,
                               const UnreachableNetworkVolume&) = default;
    };
    // The current user may not delete the item.
    struct NeedsPrivilege {
        Ownership ownership;
        friend bool operator==(const NeedsPrivilege&, const NeedsPrivilege&) = default;
    };
    // At least the threshold number of entries; reported, not blocking.
    struct ManyChildren {
        std::int64_t count = 0;
        friend bool operator==(const ManyChildren&, const ManyChildren&) = default;
    };

    using Value = std::variant<SipProtected, InUse, Locked, MountedImage, UnreachableNetworkVolume,
                               NeedsPrivilege, ManyChildren>;
    Value value;

    static DeletionBlocker sipProtected() { return {SipProtected{}}; }
    static DeletionBlocker inUse(std::vector<HoldingProcess> processes) {
        return {InUse{std::move(processes)}};
    }
    static DeletionBlocker locked(FileFlags flags, std::optional<QUrl> entry = std::nullopt) {
        return {Locked{flags, std::move(entry)}};
    }
    static DeletionBlocker mountedImage(MountInfo mount) {
        return {MountedImage{std::move(mount)}};
    }
    static DeletionBlocker unreachableNetworkVolume(MountInfo mount) {
        return {UnreachableNetworkVolume{std::move(mount)}};
    }
    static DeletionBlocker needsPrivilege(Ownership ownership) {
        return {NeedsPrivilege{ownership}};
    }
    static DeletionBlocker manyChildren(std::int64_t count) { return {ManyChildren{count}}; }

    template <typename Case> [[nodiscard]] bool is() const {
        return std::holds_alternative<Case>(value);
    }
    template <typename Case> [[nodiscard]] const Case* as() const {
        return std::get_if<Case>(&value);
    }

    // The short text shown on the item's row.
    [[nodiscard]] QString shortDescription() const;
    // Never worked around: only sipProtected.
    [[nodiscard]] bool isFatal() const { return is<SipProtected>(); }
    // Needs a remedy before removal: everything but manyChildren.
    [[nodiscard]] bool isBlocking() const { return !is<ManyChildren>(); }

    friend bool operator==(const DeletionBlocker&, const DeletionBlocker&) = default;
};

std::size_t qHash(const DeletionBlocker& blocker, std::size_t seed = 0);

// Asks the environment, in a fixed order, what blocks deleting `url`, and stops at the first
// finding: protection, the item's flags, a locked entry inside, holding processes, the volume
// (an unreachable network volume, then a disk image), ownership, the number of entries. None
// when nothing blocks.
[[nodiscard]] std::optional<DeletionBlocker> diagnose(const QUrl& url,
                                                      const FileEnvironment& environment);

} // namespace orvel
