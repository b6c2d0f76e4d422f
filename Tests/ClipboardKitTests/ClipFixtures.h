/*
 * Builds text clips with a chosen preview, time, size and pinboard, and reduces a list of clips to
 * its previews in the same order.
 */
#pragma once

#include "ClipboardKit/ClipModel.h"

#include <QString>
#include <QUuid>

namespace orvel::testing {

// A text clip copied `secondsAfter` seconds after a fixed instant.
inline ClipItem clip(const QString& preview, double secondsAfter = 0, std::int64_t bytes = 0,
                     std::optional<QUuid> pinboard = std::nullopt) {
    ClipItem item;
    // Each call makes a new id, so clips with the same preview remain different items.
    item.id = QUuid::createUuid();
    item.kind = ClipKind::text;
    item.preview = preview;
    item.copiedAt = Date(700'000'000 + secondsAfter);
    item.byteCount = bytes;
    item.pinboardID = pinboard;
    return item;
}

inline QStringList previews(const QList<ClipItem>& items) {
    QStringList result;
    for (const ClipItem& item : items) {
        result.append(item.preview);
    }
    return result;
}

} // namespace orvel::testing
