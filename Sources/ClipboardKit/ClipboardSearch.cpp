#include "ClipboardKit/ClipboardSearch.h"

#include "OrvelCore/Text.h"

#include <QChar>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel {

namespace {

// The Turkish forms of i that lower-casing leaves apart from "i" (only "ı" survives it; the
// other two are kept so the table reads as the rule it is).
char16_t turkishFolded(char16_t unit) {
    switch (unit) {
    case u'\u0131': // ı
    case u'\u0130': // İ
    case u'I':
        return u'i';
    default:
        return unit;
    }
}

// The whole-text folding: lower case with the root locale, compatibility decomposition (which
// brings full- and half-width forms to one width and splits letters from their marks), marks
// removed, then the Turkish table.
QString foldExactly(QStringView text) {
    const QString lower = text::lowercasedLocaleFree(text.toString());
    const QString decomposed = lower.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    const auto scalars = decomposed.toUcs4();
    for (const char32_t scalar : scalars) {
        if (QChar::category(scalar) == QChar::Mark_NonSpacing) {
            continue;
        }
        if (QChar::requiresSurrogates(scalar)) {
            folded.append(QChar(QChar::highSurrogate(scalar)));
            folded.append(QChar(QChar::lowSurrogate(scalar)));
        } else {
            folded.append(QChar(turkishFolded(static_cast<char16_t>(scalar))));
        }
    }
    return folded;
}

// Folding one UTF-16 unit at a time gives the same result as folding the whole text, except
// where lower-casing depends on the neighbours (final sigma), where decomposition reorders
// marks that are kept, or for units outside the Basic Multilingual Plane. Each unit's folded
// form is computed once with foldExactly and remembered, page by page, on first use; a text
// holding a unit that is not safe to fold alone is folded as a whole.
struct UnitFold {
    std::array<char16_t, 3> units{};
    std::uint8_t length = 0;
    bool wholeText = false;
};

class UnitFolds {
public:
    const UnitFold& operator[](char16_t unit) {
        const std::size_t page = unit >> 8;
        std::call_once(m_built[page], [&] { build(page); });
        return (*m_pages[page])[unit & 0xFF];
    }

private:
    void build(std::size_t page) {
        m_pages[page] = std::make_unique<std::array<UnitFold, 256>>();
        auto& entries = *m_pages[page];
        for (std::size_t low = 0; low < 256; ++low) {
            const auto unit = static_cast<char16_t>((page << 8) | low);
            UnitFold& entry = entries[low];
            const QChar character(unit);
            const bool contextual = unit == u'\u03A3'; // capital sigma: final or medial form
            const bool keptMark =
                character.combiningClass() != 0 && character.category() != QChar::Mark_NonSpacing;
            if (character.isSurrogate() || contextual || keptMark) {
                entry.wholeText = true;
                continue;
            }
            const QString folded = foldExactly(QStringView(&unit, 1));
            if (folded.size() > static_cast<qsizetype>(entry.units.size())) {
                entry.wholeText = true;
                continue;
            }
            entry.length = static_cast<std::uint8_t>(folded.size());
            for (qsizetype i = 0; i < folded.size(); ++i) {
                entry.units[static_cast<std::size_t>(i)] = folded[i].unicode();
            }
        }
    }

    std::array<std::once_flag, 256> m_built;
    std::array<std::unique_ptr<std::array<UnitFold, 256>>, 256> m_pages;
};

UnitFolds& unitFolds() {
    static const auto folds = std::make_unique<UnitFolds>();
    return *folds;
}

// Folds `text` into `out` (its capacity is reused between calls).
void foldInto(QStringView text, QString& out) {
    out.resize(text.size());
    char16_t* write = reinterpret_cast<char16_t*>(out.data());
    qsizetype length = 0;
    qsizetype capacity = out.size();
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x80) {
            if (length == capacity) {
                capacity = capacity * 2 + 4;
                out.resize(capacity);
                write = reinterpret_cast<char16_t*>(out.data());
            }
            write[length++] = (unit >= u'A' && unit <= u'Z') ? unit + (u'a' - u'A') : unit;
            continue;
        }
        const UnitFold& fold = unitFolds()[unit];
        if (fold.wholeText) {
            out = foldExactly(text);
            return;
        }
        if (length + fold.length > capacity) {
            capacity = capacity * 2 + 4;
            out.resize(capacity);
            write = reinterpret_cast<char16_t*>(out.data());
        }
        for (std::uint8_t i = 0; i < fold.length; ++i) {
            write[length++] = fold.units[i];
        }
    }
    out.resize(length);
}

bool onPinboard(const ClipItem& item, const std::optional<QUuid>& pinboard) {
    return !pinboard || item.pinboardID == pinboard;
}

bool sameText(const QString& kept, const QString& now) {
    return kept.isSharedWith(now) || kept == now;
}

// Whether `folds` were folded from the clip's present texts.
bool foldedFrom(const ClipSearchFolds& folds, const ClipItem& item) {
    return sameText(folds.preview, item.preview) &&
           folds.inlineText.has_value() == item.inlineText.has_value() &&
           (!item.inlineText || sameText(*folds.inlineText, *item.inlineText));
}

// The clip's own folds, when they are of its present texts.
const ClipSearchFolds* ownFolds(const ClipItem& item) {
    return item.searchFolds && foldedFrom(*item.searchFolds, item) ? item.searchFolds.get()
                                                                   : nullptr;
}

// A text's fold, sharing the text itself when folding leaves it as it is (a large text kept with
// its fold then costs its size once).
QString foldedSharing(const QString& text) {
    QString folded = clipboardFolded(text);
    return folded == text ? text : folded;
}

std::shared_ptr<const ClipSearchFolds> foldsOf(const ClipItem& item) {
    auto folds = std::make_shared<ClipSearchFolds>();
    folds->preview = item.preview;
    folds->inlineText = item.inlineText;
    folds->foldedPreview = foldedSharing(item.preview);
    if (item.inlineText) {
        // A text clip's inline text is often its preview over again.
        folds->foldedInline = *item.inlineText == item.preview ? folds->foldedPreview
                                                               : foldedSharing(*item.inlineText);
    }
    return folds;
}

// Whether `text` holds `query`, unit for unit. A text of megabytes is scanned for the query's
// first and last units, each where it would stand, eight positions at a time, and only where both
// are found is the rest compared. The two ends of a word rarely stand that far apart by chance,
// while its first two letters often begin other words ("do" in "dolor" for "dört"): a keystroke in
// a history with several such texts otherwise waits for a comparison at almost every line.
bool holdsText(QStringView text, QStringView query) {
#if defined(__SSE2__)
    constexpr qsizetype longText = 4096;
    const qsizetype length = query.size();
    if (length < 2 || text.size() < longText) {
        return text.contains(query);
    }
    const char16_t* units = text.utf16();
    const char16_t* wanted = query.utf16();
    // The last place the query may start.
    const qsizetype last = text.size() - length;
    const __m128i first = _mm_set1_epi16(static_cast<short>(wanted[0]));
    const __m128i final = _mm_set1_epi16(static_cast<short>(wanted[length - 1]));
    qsizetype start = 0;
    for (; start + 7 <= last; start += 8) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + start));
        const __m128i end =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + start + length - 1));
        auto found = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi16(here, first), _mm_cmpeq_epi16(end, final))));
        while (found != 0) {
            const int bit = std::countr_zero(found);
            const qsizetype at = start + bit / 2;
            if (std::memcmp(units + at + 1, wanted + 1,
                            static_cast<std::size_t>(length - 2) * sizeof(char16_t)) == 0) {
                return true;
            }
            found &= ~(3U << bit);
        }
    }
    return text.sliced(start).contains(query);
#else
    return text.contains(query);
#endif
}

bool holds(const ClipSearchFolds& folds, const QString& foldedQuery) {
    if (holdsText(folds.foldedPreview, foldedQuery)) {
        return true;
    }
    // An inline text that folds to the preview's own fold is not searched twice.
    return folds.foldedInline && !folds.foldedInline->isSharedWith(folds.foldedPreview) &&
           holdsText(*folds.foldedInline, foldedQuery);
}

// The query already trimmed and folded; `buffer` is scratch space.
bool matchesFolded(const ClipItem& item, const QString& foldedQuery, QString& buffer) {
    if (foldedQuery.isEmpty()) {
        return true;
    }
    if (const ClipSearchFolds* folds = ownFolds(item)) {
        return holds(*folds, foldedQuery);
    }
    foldInto(item.preview, buffer);
    if (buffer.contains(foldedQuery)) {
        return true;
    }
    if (!item.inlineText) {
        return false;
    }
    foldInto(*item.inlineText, buffer);
    return buffer.contains(foldedQuery);
}

QString foldedQuery(const QString& query) {
    return clipboardFolded(text::trimmedWhitespaceAndNewlines(query));
}

} // namespace

QString clipboardFolded(QStringView text) {
    QString folded;
    foldInto(text, folded);
    return folded;
}

bool matches(const ClipItem& item, const QString& query, const std::optional<QUuid>& pinboard) {
    if (!onPinboard(item, pinboard)) {
        return false;
    }
    QString buffer;
    return matchesFolded(item, foldedQuery(query), buffer);
}

namespace {
void newestFirst(QList<ClipItem>& results) {
    std::ranges::stable_sort(results, [](const ClipItem& lhs, const ClipItem& rhs) {
        return lhs.copiedAt > rhs.copiedAt;
    });
}
} // namespace

QList<ClipItem> clipboardResults(const QList<ClipItem>& items, const QString& query,
                                 const std::optional<QUuid>& pinboard) {
    const QString folded = foldedQuery(query);
    QString buffer;
    QList<ClipItem> results;
    for (const ClipItem& item : items) {
        if (onPinboard(item, pinboard) && matchesFolded(item, folded, buffer)) {
            results.append(item);
        }
    }
    newestFirst(results);
    return results;
}

void foldForSearch(ClipItem& item) {
    if (ownFolds(item) == nullptr) {
        item.searchFolds = foldsOf(item);
    }
}

const ClipSearchFolds& ClipboardSearchCache::folded(const ClipItem& item) {
    if (ownFolds(item) != nullptr) {
        std::shared_ptr<const ClipSearchFolds>& kept = m_folded[item.id];
        kept = item.searchFolds;
        return *kept;
    }
    const auto kept = m_folded.constFind(item.id);
    if (kept != m_folded.cend() && foldedFrom(**kept, item)) {
        return **kept;
    }
    return **m_folded.insert(item.id, foldsOf(item));
}

QList<ClipItem> ClipboardSearchCache::results(const QList<ClipItem>& items, const QString& query,
                                              const std::optional<QUuid>& pinboard) {
    const QString foldedQueryText = foldedQuery(query);
    QList<ClipItem> results;
    if (foldedQueryText.isEmpty()) {
        m_folded.clear();
        for (const ClipItem& item : items) {
            if (onPinboard(item, pinboard)) {
                results.append(item);
            }
        }
        newestFirst(results);
        return results;
    }
    QSet<QUuid> given;
    given.reserve(items.size());
    for (const ClipItem& item : items) {
        given.insert(item.id);
        if (!onPinboard(item, pinboard)) {
            continue;
        }
        if (holds(folded(item), foldedQueryText)) {
            results.append(item);
        }
    }
    m_folded.removeIf([&](const auto& entry) { return !given.contains(entry.key()); });
    newestFirst(results);
    return results;
}

} // namespace orvel
