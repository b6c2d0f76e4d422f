/*
 * Converts between a copy, the text kept with its clip and what is put back on the pasteboard, and
 * steps through the clips of a paste stack. clipboardInlineText writes the format that
 * clipboardPasteboardPayload later reads, so the two must change together: one file is a bare
 * path, several are encoded file URLs on separate lines. The stack never removes a pasted clip; a
 * cursor moves over the list until clear() resets both.
 */
#include "ClipboardKit/PastePayload.h"

#include "OrvelBase/Localization.h"
#include "OrvelCore/Hashing.h"

#include <QUrl>

#include <algorithm>

namespace orvel {

namespace {

constexpr const char* module = "ClipboardKit";

// The preview stands in only when no inline text was kept; an empty inline text is used as it is.
ClipPasteboardPayload textOf(const ClipItem& item) {
    return ClipPasteboardPayload::plainText(item.inlineText.value_or(item.preview));
}

// The paths of a file list kept as file URLs, one a line; none unless every line is one.
QStringList filePathsOfList(const QString& text) {
    QStringList paths;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // One line that is not a local file URL rejects the whole list, so a text that merely
        // starts like one is not pasted as some of its files.
        const QUrl url = QUrl::fromEncoded(line.toUtf8(), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) {
            return {};
        }
        paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

std::size_t qHash(const ClipPasteboardPayload& payload, std::size_t seed) noexcept {
    seed = hashing::combine(seed, static_cast<std::size_t>(payload.kind));
    seed = hashing::combine(seed, ::qHash(payload.text));
    for (const QString& path : payload.filePaths) {
        seed = hashing::combine(seed, ::qHash(path));
    }
    return seed;
}

std::optional<QString> clipboardInlineText(ClipKind kind, const PasteboardSnapshot& snapshot) {
    if (kind == ClipKind::file && snapshot.fileURLPaths.size() > 1) {
        QStringList urls;
        for (const QString& path : snapshot.fileURLPaths) {
            // Encoding keeps each path on one line: a space becomes %20 and a line break inside a
            // file name %0A.
            urls.append(QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded()));
        }
        return urls.join(u'\n');
    }
    if (kind == ClipKind::file && snapshot.fileURLPath) {
        return snapshot.fileURLPath;
    }
    return snapshot.plainText;
}

ClipPasteboardPayload clipboardPasteboardPayload(const ClipItem& item) {
    switch (item.kind) {
    case ClipKind::image:
        return ClipPasteboardPayload::image();
    case ClipKind::file:
        if (item.inlineText && item.inlineText->startsWith(u'/')) {
            return ClipPasteboardPayload::fileURL(*item.inlineText);
        }
        if (item.inlineText && item.inlineText->startsWith(QLatin1String("file:"))) {
            if (QStringList paths = filePathsOfList(*item.inlineText); !paths.isEmpty()) {
                return ClipPasteboardPayload::fileURLs(std::move(paths));
            }
        }
        return textOf(item);
    case ClipKind::text:
    case ClipKind::color:
    case ClipKind::link:
        return textOf(item);
    }
    return textOf(item);
}

std::int64_t PasteStack::remaining() const {
    // With 3 clips and the cursor at 1, 2 remain; the result never drops below 0.
    return std::max<std::int64_t>(static_cast<std::int64_t>(m_items.size()) - m_cursor, 0);
}

std::optional<ClipItem> PasteStack::next() const {
    // A used-up stack has its cursor at the list's size, so a clip pushed afterwards is the next
    // one.
    if (m_cursor < static_cast<std::int64_t>(m_items.size())) {
        return m_items[static_cast<qsizetype>(m_cursor)];
    }
    return std::nullopt;
}

std::optional<ClipItem> PasteStack::advance() {
    // The cursor moves only when there was a clip, so calls at the end leave it in place.
    auto item = next();
    if (item) {
        ++m_cursor;
    }
    return item;
}

void PasteStack::clear() {
    m_items.clear();
    // Left at 3, the cursor would skip the first three clips pushed after clearing.
    m_cursor = 0;
}

std::size_t qHash(const PasteStack& stack, std::size_t seed) noexcept {
    seed = hashing::combine(seed, static_cast<std::size_t>(stack.items().size()));
    for (const ClipItem& item : stack.items()) {
        seed = hashing::combine(seed, qHash(item));
    }
    return hashing::plain(seed, static_cast<qint64>(stack.cursor()));
}

PasteStackCapability pasteStackCapability(bool isAccessibilityTrusted) {
    return isAccessibilityTrusted ? PasteStackCapability::sequentialPaste
                                  : PasteStackCapability::copyOnly;
}

QString explanation(PasteStackCapability capability) {
    switch (capability) {
    case PasteStackCapability::sequentialPaste:
        return localized(module, QStringLiteral("Sıradaki öğe doğrudan yapıştırılır."));
    // Leaves the switch for the shared answer below, which also serves a value outside the
    // enumeration.
    case PasteStackCapability::copyOnly:
        break;
    }
    return localized(
        module,
        QStringLiteral("Sıralı yapıştırma tuşlara basabilmek için X11 oturumu ister. Şimdilik "
                       "sıradaki öğe panoya alınır; yapıştırmayı sen yaparsın."));
}

} // namespace orvel
