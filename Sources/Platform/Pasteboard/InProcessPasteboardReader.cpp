/*
 * Gives out reads of an in-process pasteboard that can fail as a desktop read does. The reader
 * hands each read its failure, launch answer and byte limit at the start, so changing them later
 * affects only later reads. The contents are not captured: types() and data() ask the pasteboard
 * at each call.
 */
#include "Platform/Pasteboard/InProcessPasteboardReader.h"

#include "Platform/Pasteboard/InProcessPasteboard.h"

namespace orvel {

namespace {

class InProcessCopyRead final : public PasteboardCopyRead {
public:
    InProcessCopyRead(const InProcessPasteboard& pasteboard, std::function<bool()> isWanted,
                      std::optional<PasteboardReadFailure> failure, bool copiedSinceLaunch,
                      std::int64_t byteLimit)
        : m_pasteboard(pasteboard)
        , m_isWanted(std::move(isWanted))
        , m_failure(failure)
        , m_copiedSinceLaunch(copiedSinceLaunch)
        , m_bytesLeft(byteLimit) {}

    [[nodiscard]] QStringList types() const override {
        return isReadable() ? m_pasteboard.types() : QStringList();
    }
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override {
        if (!isReadable()) {
            return std::nullopt;
        }
        std::optional<QByteArray> bytes = m_pasteboard.data(mimeType);
        if (bytes) {
            // The limit covers the read as a whole: with 10 bytes allowed, formats of 6 and 4
            // pass, and one more byte leaves -1 and fails the read. A format asked for twice is
            // charged twice.
            m_bytesLeft -= bytes->size();
            if (m_bytesLeft < 0) {
                m_failure = PasteboardReadFailure::tooLarge;
                return std::nullopt;
            }
        }
        return bytes;
    }
    [[nodiscard]] std::optional<PasteboardReadFailure> finish() override {
        // A failure already recorded is kept, so a read that was too large still says so after it
        // is superseded.
        if (!m_failure && m_isWanted && !m_isWanted()) {
            m_failure = PasteboardReadFailure::superseded;
        }
        return m_failure;
    }
    [[nodiscard]] bool wasCopiedSinceLaunch() override { return m_copiedSinceLaunch; }

private:
    // A missing isWanted means the read stays wanted. A refusal is not recorded here; finish()
    // asks again and records it.
    [[nodiscard]] bool isReadable() const { return !m_failure && (!m_isWanted || m_isWanted()); }

    // Not owned: the pasteboard must outlive the read.
    const InProcessPasteboard& m_pasteboard;
    std::function<bool()> m_isWanted;
    mutable std::optional<PasteboardReadFailure> m_failure;
    bool m_copiedSinceLaunch;
    mutable std::int64_t m_bytesLeft;
};

} // namespace

std::unique_ptr<PasteboardCopyRead>
InProcessPasteboardReader::read(std::function<bool()> isWanted) {
    ++m_readCount;
    return std::make_unique<InProcessCopyRead>(m_pasteboard, std::move(isWanted), m_failure,
                                               m_copiedSinceLaunch, byteLimit());
}

} // namespace orvel
