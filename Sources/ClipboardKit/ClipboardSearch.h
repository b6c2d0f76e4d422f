#pragma once

#include "ClipboardKit/ClipModel.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace orvel {

// The search form of a text: lower case (locale-free), without diacritics, of one character
// width, and with the four forms of the Turkish i (I, ı, İ, i) as "i".
[[nodiscard]] QString clipboardFolded(QStringView text);

// Whether a clip belongs in the results: filed on `pinboard` when one is given, and its
// preview or inline text holds the trimmed query once both are folded.
[[nodiscard]] bool matches(const ClipItem& item, const QString& query,
                           const std::optional<QUuid>& pinboard);

// The matching clips, newest first (equal times keep their input order).
[[nodiscard]] QList<ClipItem> clipboardResults(const QList<ClipItem>& items, const QString& query,
                                               const std::optional<QUuid>& pinboard);

} // namespace orvel
