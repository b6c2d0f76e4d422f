#pragma once

#include "Platform/Pasteboard/PasteboardFormats.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace orvel {

// Why a read of the pasteboard gave up before it had read what it was asked for.
enum class PasteboardReadFailure {
    // A newer copy took the pasteboard while this one was read, or the reader was told the read
    // was no longer wanted: what was read may mix two copies and is dropped.
    superseded,
    // The application that owned the copy went away in the middle of the read.
    ownerGone,
    // The owner stopped answering for longer than the reader waits.
    timedOut,
    // The display could not be reached.
    unavailable,
    // The copy is the one the reader's last whole read gave: a read asked for an earlier
    // announcement of a change found the newer copy already there and delivered it.
    alreadyRead,
    // The copy's formats come to more bytes than the reader's limit: the read stopped there,
    // before the rest of the copy reached memory.
    tooLarge,
};

// One read of the copy that was on the pasteboard when the read began. types() and data() may
// wait for the copy's owner (a large copy arrives in many pieces), so they are called off the
// interface thread, by one thread at a time. Once the read has failed they answer nothing.
class PasteboardCopyRead : public PasteboardFormats {
public:
    // Ends the read: why it failed, if it did. A newer copy that took the pasteboard at any time
    // since the read began counts as a failure here, even after the last format arrived whole.
    [[nodiscard]] virtual std::optional<PasteboardReadFailure> finish() = 0;
    // Whether the desktop shows that the copy's owner took the pasteboard after this process was
    // launched. For a copy that was already there when the process began to watch the
    // pasteboard: it may have been made a moment after the launch, before the process could see
    // it. False where the desktop cannot tell.
    [[nodiscard]] virtual bool wasCopiedSinceLaunch() { return false; }
};

// Reads the desktop's clipboard without the interface thread: each read opens its own way to
// the copy. May be called from any thread, several reads at once; a reader that tells copies
// apart answers `alreadyRead` for a copy its last whole read already gave.
class PasteboardReader {
public:
    virtual ~PasteboardReader() = default;

    // Begins reading the current copy. `isWanted` is asked while the read waits for the owner;
    // once it answers false the read stops as superseded.
    [[nodiscard]] virtual std::unique_ptr<PasteboardCopyRead>
    read(std::function<bool()> isWanted) = 0;

    // The most bytes one read takes in, all its formats together: a copy with more stops as
    // tooLarge once the limit is passed. No limit until one is set. Any thread.
    void setByteLimit(std::int64_t bytes) { m_byteLimit.store(bytes); }
    [[nodiscard]] std::int64_t byteLimit() const { return m_byteLimit.load(); }

private:
    std::atomic<std::int64_t> m_byteLimit{std::numeric_limits<std::int64_t>::max()};
};

} // namespace orvel
