#pragma once

#include "DirarIvezuzIri/DeletionMode.h"
#include "DirarIvezuzIri/FileEnvironment.h"
#include "DirarIvezuzIri/PrivilegedHelper.h"
#include "DirarIvezuzIri/TerminationPolicy.h"
#include "Platform/FileSystem/FileTree.h"

#include <QStringList>
#include <QUrl>

#include <expected>
#include <optional>

namespace orvel {

// What a removal left undone on purpose, for the user to hear about.
struct RemovalNotes {
    // Files that another name outside the removal links to (a hard link): their name was
    // removed, their data, which that other name still shows, was not overwritten.
    QStringList notOverwritten;

    friend bool operator==(const RemovalNotes&, const RemovalNotes&) = default;
};

// What a removal with administrator rights came to.
struct PrivilegedRemoval {
    // NOLINTNEXTLINE(google-explicit-constructor): a plain outcome reads as a bool
    PrivilegedRemoval(bool removed = false, std::optional<PrivilegedRefusal> refusal = std::nullopt)
        : removed(removed)
        , refusal(refusal) {}

    bool removed = false;
    // Why the helper would not remove the item, when it said.
    std::optional<PrivilegedRefusal> refusal;

    friend bool operator==(const PrivilegedRemoval&, const PrivilegedRemoval&) = default;
};

// The remedies for blockers and the final removal: everything the deletion engine changes on
// the system. Calls block their caller (a remedy may wait for a process to quit): the engine
// makes them on its worker thread. Implementations must be safe to use from any thread.
class DeletionOperations {
public:
    virtual ~DeletionOperations() = default;

    // Clears the immutable flags of the item and everything inside it.
    virtual bool unlock(const QUrl& url) = 0;
    // Ends one process: true once it is gone, or, for `force`, once the kill signal was sent.
    virtual bool terminate(const HoldingProcess& process, const TerminationStep& step) = 0;
    // Detaches the disk image mounted there.
    virtual bool detach(const MountInfo& mount) = 0;
    // Brings a network volume back.
    virtual bool remount(const MountInfo& mount) = 0;
    // Removes the item with administrator rights.
    virtual PrivilegedRemoval removePrivileged(const QUrl& url) = 0;
    // The entry itself exists (a dangling symbolic link does).
    [[nodiscard]] virtual bool exists(const QUrl& url) = 0;
    // Removes the item in the mode; the system's error when that fails.
    virtual std::expected<RemovalNotes, FileError> remove(const QUrl& url, DeletionMode mode) = 0;
};

} // namespace orvel
