#pragma once

#include "ClipboardKit/CaptureDecision.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvel {

class PasteboardFormats;

// One read of the pasteboard: the snapshot the capture decision looks at, and the image bytes
// that become an image clip's payload.
struct PasteboardReading {
    PasteboardSnapshot snapshot;
    std::optional<QByteArray> imageData;
};

// Reads the current copy. A copy flagged as private is not read beyond its list of types, so
// its text never enters this process.
[[nodiscard]] PasteboardReading readPasteboard(const PasteboardFormats& pasteboard,
                                               std::optional<QString> frontmostBundleID,
                                               std::optional<QString> frontmostAppName);

// The privacy markers (ClipboardPrivacyType) that the copy's formats stand for.
[[nodiscard]] QSet<QString> privacyMarkers(const PasteboardFormats& pasteboard,
                                           const QStringList& types);

} // namespace orvel
