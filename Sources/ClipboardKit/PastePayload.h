#pragma once

#include "ClipboardKit/CaptureDecision.h"
#include "ClipboardKit/ClipModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvel {

// The format that marks a copy this process made by putting a clip back: the recorder skips such
// a copy, so pasting a clip never records it a second time. Other applications ignore it.
namespace ClipboardOwnCopy {
inline const QString mimeType = QStringLiteral("application/x-orvel-clipboard-history");
} // namespace ClipboardOwnCopy

// What goes on the pasteboard when a clip is put back.
struct ClipPasteboardPayload {
    enum class Kind {
        image,   // the clip's payload file holds the image data
        fileURL, // file URLs for `filePaths` (absolute paths; `text` is the first)
        text,    // `text` as plain text
    };
    Kind kind = Kind::text;
    QString text;
    QStringList filePaths;

    static ClipPasteboardPayload image() { return {Kind::image, {}, {}}; }
    static ClipPasteboardPayload fileURL(QString path) {
        return {Kind::fileURL, path, QStringList{path}};
    }
    static ClipPasteboardPayload fileURLs(QStringList paths) {
        return {Kind::fileURL, paths.value(0), std::move(paths)};
    }
    static ClipPasteboardPayload plainText(QString text) {
        return {Kind::text, std::move(text), {}};
    }

    friend bool operator==(const ClipPasteboardPayload&, const ClipPasteboardPayload&) = default;
};
std::size_t qHash(const ClipPasteboardPayload& payload, std::size_t seed = 0) noexcept;

// The text kept with a new clip for putting it back: a file clip's path (for several files, the
// file URL of each, one a line), otherwise the copy's plain text exactly as it was.
[[nodiscard]] std::optional<QString> clipboardInlineText(ClipKind kind,
                                                         const PasteboardSnapshot& snapshot);

[[nodiscard]] ClipPasteboardPayload clipboardPasteboardPayload(const ClipItem& item);

// Clips collected to be pasted one after another, in the order collected (first in, first
// out). Pasted clips stay until the stack is cleared.
class PasteStack {
public:
    [[nodiscard]] const QList<ClipItem>& items() const { return m_items; }
    [[nodiscard]] std::int64_t cursor() const { return m_cursor; }

    [[nodiscard]] bool isEmpty() const { return m_items.isEmpty(); }
    [[nodiscard]] std::int64_t remaining() const;
    [[nodiscard]] std::optional<ClipItem> next() const;

    void push(const ClipItem& item) { m_items.append(item); }
    std::optional<ClipItem> advance();
    void clear();

    friend bool operator==(const PasteStack&, const PasteStack&) = default;

private:
    QList<ClipItem> m_items;
    std::int64_t m_cursor = 0;
};
std::size_t qHash(const PasteStack& stack, std::size_t seed = 0) noexcept;

// Whether each step of the paste stack pastes by itself or only puts the next clip on the
// pasteboard.
enum class PasteStackCapability { sequentialPaste, copyOnly };

[[nodiscard]] PasteStackCapability pasteStackCapability(bool isAccessibilityTrusted);
// The localized explanation shown after the number of remaining clips.
[[nodiscard]] QString explanation(PasteStackCapability capability);

} // namespace orvel
