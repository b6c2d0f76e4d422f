/*
 * Plays the desktop's clipboard from memory. write() records the contents and then goes through
 * copy(), so both kinds of copy are counted and announced alike.
 */
#include "Platform/Pasteboard/InProcessPasteboard.h"

namespace orvel {

std::optional<QByteArray> InProcessPasteboard::data(const QString& mimeType) const {
    m_readTypes.append(mimeType);
    return m_contents.data(mimeType);
}

void InProcessPasteboard::copy(PasteboardContents contents) {
    m_contents = std::move(contents);
    m_readTypes.clear();
    ++m_changeCount;
    // Contents, read log and count are already new here, so a directly connected listener sees the
    // new copy.
    if (m_announcesCopies) {
        emit changed();
    }
}

void InProcessPasteboard::write(const PasteboardContents& contents) {
    m_writes.append(contents);
    copy(contents);
}

} // namespace orvel
