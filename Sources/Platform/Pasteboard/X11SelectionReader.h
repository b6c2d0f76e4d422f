#pragma once

#include "Platform/Pasteboard/PasteboardReader.h"

#include <QByteArray>

#include <chrono>
#include <memory>
#include <mutex>

namespace orvel {

// Reads the X display's CLIPBOARD selection on a connection of each read's own, so that waiting
// for the owner never holds the interface thread: the targets the owner offers (named as MIME
// types the way Qt names them: the string targets are "text/plain"), then each format asked for,
// large ones in INCR pieces. A read stops when a newer copy takes the selection, when the owner
// goes away (XFixes tells of both), when it is no longer wanted, and when the owner leaves it
// waiting longer than `answerTimeout` for one answer or piece. A read that finds the very copy
// the last whole read gave (the same owner, ownership time and formats) ends as `alreadyRead`.
class X11SelectionReader final : public PasteboardReader {
public:
    static constexpr std::chrono::milliseconds defaultAnswerTimeout{3000};

    // `displayName` empty: the display of $DISPLAY.
    explicit X11SelectionReader(QByteArray displayName = {},
                                std::chrono::milliseconds answerTimeout = defaultAnswerTimeout);

    [[nodiscard]] std::unique_ptr<PasteboardCopyRead> read(std::function<bool()> isWanted) override;

    // The copy the last whole read gave, shared with the reads still under way.
    struct LastCopy {
        std::mutex mutex;
        QByteArray identity;
    };

private:
    QByteArray m_displayName;
    std::chrono::milliseconds m_answerTimeout;
    std::shared_ptr<LastCopy> m_lastCopy = std::make_shared<LastCopy>();
};

} // namespace orvel
