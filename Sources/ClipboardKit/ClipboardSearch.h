#pragma once

#include "ClipboardKit/ClipModel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <memory>
#include <optional>

namespace orvel {

// The search form of a text: lower case (locale-free), without diacritics, of one character
// width, and with the four forms of the Turkish i (I, ı, İ, i) as "i".
[[nodiscard]] QString clipboardFolded(QStringView text);

// Gives the clip the search folds (`ClipItem::searchFolds`) of its present texts, unless it has
// them. For the places a clip is recorded or read, off the interface thread.
void foldForSearch(ClipItem& item);

// Whether a clip belongs in the results: filed on `pinboard` when one is given, and its
// preview or inline text holds the trimmed query once both are folded.
[[nodiscard]] bool matches(const ClipItem& item, const QString& query,
                           const std::optional<QUuid>& pinboard);

// The matching clips, newest first (equal times keep their input order).
[[nodiscard]] QList<ClipItem> clipboardResults(const QList<ClipItem>& items, const QString& query,
                                               const std::optional<QUuid>& pinboard);

// Search over a history that changes little between two searches: each clip's texts are folded
// once and kept, so that typing a query costs one fold per clip rather than one per keystroke; a
// clip that carries its folds (`ClipItem::searchFolds`, of its present texts) is not folded at
// all. The results are those of `clipboardResults`. Kept folds of clips no longer given are
// dropped at each search; an empty query folds nothing and drops them all.
class ClipboardSearchCache {
public:
    [[nodiscard]] QList<ClipItem> results(const QList<ClipItem>& items, const QString& query,
                                          const std::optional<QUuid>& pinboard);
    // How many clips have their folds kept.
    [[nodiscard]] qsizetype keptCount() const { return m_folded.size(); }
    void clear() { m_folded.clear(); }

private:
    const ClipSearchFolds& folded(const ClipItem& item);

    QHash<QUuid, std::shared_ptr<const ClipSearchFolds>> m_folded;
};

} // namespace orvel
