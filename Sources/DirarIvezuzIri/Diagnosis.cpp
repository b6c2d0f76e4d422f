/*
 * Finds the first thing that stands in the way of deleting an item, and gives the resulting
 * blocker its hash and its row text. `diagnose` questions the environment and wraps the finding in
 * a `DeletionBlocker`; `qHash` and `shortDescription` visit that variant with one lambda for each
 * alternative. The blocker's hash builds on those of processes, flags, mounts and ownership.
 * Nothing is remembered between calls, so each `diagnose` asks the environment afresh.
 */
#include "DirarIvezuzIri/Diagnosis.h"

#include "DirarIvezuzIri/Texts.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelCore/Hashing.h"

#include <QHashFunctions>

namespace orvel {

namespace {
// Joins several lambdas into one visitor whose call operator is chosen by the alternative's type.
// An alternative added to the variant without a lambda here stops the `std::visit` calls from
// compiling.
template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

} // namespace

// Feeds the same fields that the defaulted `==` compares, each step seeding the next. A field
// hashed here but left out of `==` would let equal values hash differently.
std::size_t qHash(const HoldingProcess& process, std::size_t seed) {
    seed = hashing::plain(seed, process.pid);
    seed = hashing::text(seed, process.name);
    seed = hashing::optional(seed, process.bundleIdentifier, hashing::text);
    seed = hashing::optional(seed, process.cpuPercent, hashing::real);
    return hashing::plain(seed, static_cast<int>(process.unsavedWork));
}

std::size_t qHash(const FileFlags& flags, std::size_t seed) {
    seed = hashing::plain(seed, flags.isUserImmutable);
    return hashing::plain(seed, flags.isSystemImmutable);
}

std::size_t qHash(const MountInfo& mount, std::size_t seed) {
    seed = hashing::plain(seed, mount.mountPoint);
    seed = hashing::plain(seed, mount.isDiskImage);
    seed = hashing::plain(seed, mount.isNetworkVolume);
    seed = hashing::plain(seed, mount.isReachable);
    seed = hashing::text(seed, mount.source);
    return hashing::text(seed, mount.fileSystemType);
}

std::size_t qHash(const Ownership& ownership, std::size_t seed) {
    seed = hashing::plain(seed, ownership.ownerUID);
    return hashing::plain(seed, ownership.isDeletableByCurrentUser);
}

std::size_t qHash(const DeletionBlocker& blocker, std::size_t seed) {
    // The index goes in first, so that alternatives with the same payload start from different
    // seeds: one `MountInfo` is hashed after index 3 as a mounted image and after index 4 as an
    // unreachable volume.
    seed = hashing::combine(seed, blocker.value.index());
    return std::visit(Overloaded{
                          [&](const DeletionBlocker::SipProtected&) { return seed; },
                          [&](const DeletionBlocker::InUse& inUse) {
                              // The order of the processes counts, as it does when the vectors are
                              // compared.
                              for (const HoldingProcess& process : inUse.processes) {
                                  seed = hashing::combine(seed, qHash(process));
                              }
                              return seed;
                          },
                          [&](const DeletionBlocker::Locked& locked) {
                              seed = hashing::combine(seed, qHash(locked.flags));
                              return hashing::optional(seed, locked.entry, hashing::plain<QUrl>);
                          },
                          [&](const DeletionBlocker::MountedImage& image) {
                              return hashing::combine(seed, qHash(image.mount));
                          },
                          [&](const DeletionBlocker::UnreachableNetworkVolume& volume) {
                              return hashing::combine(seed, qHash(volume.mount));
                          },
                          [&](const DeletionBlocker::NeedsPrivilege& privilege) {
                              return hashing::combine(seed, qHash(privilege.ownership));
                          },
                          [&](const DeletionBlocker::ManyChildren& many) {
                              return hashing::plain(seed, static_cast<qint64>(many.count));
                          },
                      },
                      blocker.value);
}

QString DeletionBlocker::shortDescription() const {
    return std::visit(
        Overloaded{
            [](const SipProtected&) {
                return localized(textModule, QStringLiteral("Sistem Bütünlüğü Koruması"));
            },
            [](const InUse& inUse) {
                // Only a single holder is named; any other number is shown as a count.
                if (inUse.processes.size() == 1) {
                    return localizedFormat(textModule, QStringLiteral("%@ tutuyor"),
                                           {inUse.processes.front().name});
                }
                return localizedFormat(textModule, QStringLiteral("%lld süreç tutuyor"),
                                       {static_cast<std::int64_t>(inUse.processes.size())});
            },
            [](const Locked&) { return localized(textModule, QStringLiteral("Kilitli")); },
            [](const MountedImage&) {
                return localized(textModule, QStringLiteral("Bağlı disk imajında"));
            },
            [](const UnreachableNetworkVolume&) {
                return localized(textModule, QStringLiteral("Ulaşılamayan ağ diskinde"));
            },
            [](const NeedsPrivilege&) {
                return localized(textModule, QStringLiteral("Yönetici izni gerekiyor"));
            },
            [](const ManyChildren& many) {
                return localizedFormat(textModule, QStringLiteral("%lld girdi"), {many.count});
            },
        },
        value);
}

// A later blocker stays hidden until the earlier one is cleared: a file that is both immutable and
// held open gives `Locked` first, and `InUse` only when asked again after its flags are gone.
std::optional<DeletionBlocker> diagnose(const QUrl& url, const FileEnvironment& environment) {
    if (environment.isSIPProtected(url)) {
        return DeletionBlocker::sipProtected();
    }
    // No entry is passed here, which marks the item itself as the locked one.
    if (const FileFlags flags = environment.flags(url); flags.any()) {
        return DeletionBlocker::locked(flags);
    }
    if (const auto descendant = environment.lockedDescendant(url)) {
        return DeletionBlocker::locked(descendant->flags, descendant->url);
    }
    if (auto processes = environment.holdingProcesses(url); !processes.empty()) {
        return DeletionBlocker::inUse(std::move(processes));
    }
    if (const auto mount = environment.mountPoint(url)) {
        // Tested before the disk image, so a mount that is both is reported as unreachable. A
        // reachable network volume that is no disk image falls through to the ownership check.
        if (mount->isNetworkVolume && !mount->isReachable) {
            return DeletionBlocker::unreachableNetworkVolume(*mount);
        }
        if (mount->isDiskImage) {
            return DeletionBlocker::mountedImage(*mount);
        }
    }
    if (const Ownership ownership = environment.ownership(url);
        !ownership.isDeletableByCurrentUser) {
        return DeletionBlocker::needsPrivilege(ownership);
    }
    // Comes last because this finding does not block: placed earlier, it would hide a blocker that
    // needs a remedy. The comparison must include the threshold, since the environment may stop
    // counting there: 49999 entries give nothing, while a count cut off at 50000 is still
    // reported.
    if (const std::int64_t count = environment.childCount(url);
        count >= forceDeleteManyChildrenThreshold) {
        return DeletionBlocker::manyChildren(count);
    }
    return std::nullopt;
}

} // namespace orvel
