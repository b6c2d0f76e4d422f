/*
 * Keeps a copy's formats in a plain list searched from the front, which preserves the order
 * offered. set() keeps each MIME type to one entry; if the public list is filled directly with
 * duplicates, lookups give the first.
 */
#include "Platform/Pasteboard/PasteboardContents.h"

#include <QMimeData>

#include <algorithm>

namespace orvel {

QStringList PasteboardContents::types() const {
    QStringList result;
    result.reserve(formats.size());
    for (const Format& format : formats) {
        result.append(format.mimeType);
    }
    return result;
}

bool PasteboardContents::hasType(const QString& mimeType) const {
    return std::ranges::any_of(formats,
                               [&](const Format& format) { return format.mimeType == mimeType; });
}

std::optional<QByteArray> PasteboardContents::data(const QString& mimeType) const {
    const auto found = std::ranges::find(formats, mimeType, &Format::mimeType);
    if (found == formats.end()) {
        return std::nullopt;
    }
    // A type offered with no bytes gives an empty array, which is distinct from the nullopt of a
    // type not offered.
    return found->data;
}

void PasteboardContents::set(const QString& mimeType, const QByteArray& data) {
    const auto found = std::ranges::find(formats, mimeType, &Format::mimeType);
    if (found != formats.end()) {
        // The entry keeps its place, so replacing the first of two types does not reorder them.
        found->data = data;
        return;
    }
    formats.append({mimeType, data});
}

PasteboardContents PasteboardContents::fromMimeData(const QMimeData& mimeData) {
    PasteboardContents contents;
    for (const QString& type : mimeData.formats()) {
        // Fetches the bytes of every format now, so the result no longer depends on the container.
        contents.set(type, mimeData.data(type));
    }
    return contents;
}

} // namespace orvel
