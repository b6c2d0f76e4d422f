/*
 * Defines equality and hashing for clips and pinboards, along with each kind's symbol and the text
 * form of an id. Equality treats texts as the same when they are canonically equivalent, and the
 * hashes go through the matching text helpers, so that both can serve together in hashed
 * containers. A field added to one side has to be weighed for the other.
 */
#include "ClipboardKit/ClipModel.h"

#include "OrvelCore/Hashing.h"

namespace orvel {

QString systemImage(ClipKind kind) {
    switch (kind) {
    case ClipKind::text:
        return QStringLiteral("text.alignleft");
    case ClipKind::color:
        return QStringLiteral("paintpalette");
    case ClipKind::link:
        return QStringLiteral("link");
    case ClipKind::file:
        return QStringLiteral("doc");
    case ClipKind::image:
        return QStringLiteral("photo");
    }
    // Reached only by a value outside the enumeration, which is drawn like text.
    return QStringLiteral("text.alignleft");
}

namespace {

std::size_t optionalText(std::size_t seed, const std::optional<QString>& value) {
    return hashing::optional(seed, value, hashing::text);
}

} // namespace

bool operator==(const ClipItem& lhs, const ClipItem& rhs) {
    using hashing::optionalTextEqual;
    return lhs.id == rhs.id && lhs.kind == rhs.kind &&
           text::canonicallyEqual(lhs.preview, rhs.preview) &&
           optionalTextEqual(lhs.payloadFile, rhs.payloadFile) &&
           optionalTextEqual(lhs.inlineText, rhs.inlineText) &&
           optionalTextEqual(lhs.sourceBundleID, rhs.sourceBundleID) &&
           optionalTextEqual(lhs.sourceAppName, rhs.sourceAppName) &&
           lhs.copiedAt == rhs.copiedAt && lhs.pinboardID == rhs.pinboardID &&
           lhs.byteCount == rhs.byteCount;
}

bool operator==(const Pinboard& lhs, const Pinboard& rhs) {
    return lhs.id == rhs.id && text::canonicallyEqual(lhs.name, rhs.name) &&
           lhs.colorRGBA == rhs.colorRGBA && lhs.order == rhs.order;
}

// Equal clips must hash alike. An é stored as one character or as e plus an accent compares equal,
// so hashing raw code units would put equal clips in different buckets.
std::size_t qHash(const ClipItem& item, std::size_t seed) noexcept {
    using namespace hashing;
    // The global overload is named explicitly because the qHash functions of this namespace hide
    // it.
    seed = combine(seed, ::qHash(item.id));
    seed = combine(seed, static_cast<std::size_t>(item.kind));
    seed = hashing::text(seed, item.preview);
    seed = optionalText(seed, item.payloadFile);
    seed = optionalText(seed, item.inlineText);
    seed = optionalText(seed, item.sourceBundleID);
    seed = optionalText(seed, item.sourceAppName);
    seed = combine(seed, orvel::qHash(item.copiedAt));
    seed = optional(seed, item.pinboardID,
                    [](std::size_t s, const QUuid& id) { return combine(s, ::qHash(id)); });
    return plain(seed, static_cast<qint64>(item.byteCount));
}

std::size_t qHash(const Pinboard& pinboard, std::size_t seed) noexcept {
    using namespace hashing;
    seed = combine(seed, ::qHash(pinboard.id));
    seed = hashing::text(seed, pinboard.name);
    // The count goes in before the components, so the list's length is part of the hash even when
    // it is empty.
    seed = combine(seed, static_cast<std::size_t>(pinboard.colorRGBA.size()));
    for (double component : pinboard.colorRGBA) {
        seed = real(seed, component);
    }
    return plain(seed, static_cast<qint64>(pinboard.order));
}

QString upperCaseUuidText(const QUuid& id) {
    // QUuid writes its digits in lower case; on a case-sensitive file system that spelling would
    // name a different payload file.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace orvel
