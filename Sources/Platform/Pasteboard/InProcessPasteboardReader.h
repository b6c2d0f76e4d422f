#pragma once

#include "Platform/Pasteboard/PasteboardReader.h"

#include <QList>

namespace orvel {

class InProcessPasteboard;

// Reads an in-process pasteboard's current copy the way the desktop's reader reads the real one:
// nothing once the read is no longer wanted, and the failure the test sets. The pasteboard is not
// guarded: the reads run where the test runs them (an executor that runs jobs on its thread).
class InProcessPasteboardReader final : public PasteboardReader {
public:
    explicit InProcessPasteboardReader(const InProcessPasteboard& pasteboard)
        : m_pasteboard(pasteboard) {}

    [[nodiscard]] std::unique_ptr<PasteboardCopyRead> read(std::function<bool()> isWanted) override;

    // The failure each following read ends with (none: reads succeed).
    void setFailure(std::optional<PasteboardReadFailure> failure) { m_failure = failure; }
    // What each following read answers to wasCopiedSinceLaunch() (false at first).
    void setCopiedSinceLaunch(bool copied) { m_copiedSinceLaunch = copied; }
    // Reads begun so far.
    [[nodiscard]] int readCount() const { return m_readCount; }

private:
    const InProcessPasteboard& m_pasteboard;
    std::optional<PasteboardReadFailure> m_failure;
    bool m_copiedSinceLaunch = false;
    int m_readCount = 0;
};

} // namespace orvel
