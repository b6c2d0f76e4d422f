#include "Platform/Pasteboard/InProcessPasteboardReader.h"

#include "Platform/Pasteboard/InProcessPasteboard.h"

namespace orvel {

namespace {

class InProcessCopyRead final : public PasteboardCopyRead {
public:
    InProcessCopyRead(const InProcessPasteboard& pasteboard, std::function<bool()> isWanted,
                      std::optional<PasteboardReadFailure> failure, bool copiedSinceLaunch)
        : m_pasteboard(pasteboard)
        , m_isWanted(std::move(isWanted))
        , m_failure(failure)
        , m_copiedSinceLaunch(copiedSinceLaunch) {}

    [[nodiscard]] QStringList types() const override {
        return isReadable() ? m_pasteboard.types() : QStringList();
    }
    [[nodiscard]] std::optional<QByteArray> data(const QString& mimeType) const override {
        return isReadable() ? m_pasteboard.data(mimeType) : std::nullopt;
    }
    [[nodiscard]] std::optional<PasteboardReadFailure> finish() override {
        if (!m_failure && m_isWanted && !m_isWanted()) {
            m_failure = PasteboardReadFailure::superseded;
        }
        return m_failure;
    }
    [[nodiscard]] bool wasCopiedSinceLaunch() override { return m_copiedSinceLaunch; }

private:
    [[nodiscard]] bool isReadable() const { return !m_failure && (!m_isWanted || m_isWanted()); }

    const InProcessPasteboard& m_pasteboard;
    std::function<bool()> m_isWanted;
    std::optional<PasteboardReadFailure> m_failure;
    bool m_copiedSinceLaunch;
};

} // namespace

std::unique_ptr<PasteboardCopyRead>
InProcessPasteboardReader::read(std::function<bool()> isWanted) {
    ++m_readCount;
    return std::make_unique<InProcessCopyRead>(m_pasteboard, std::move(isWanted), m_failure,
                                               m_copiedSinceLaunch);
}

} // namespace orvel
