#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>

class QLocale;

namespace orvel::text {

// Texts compare by Unicode canonical equivalence: two texts are equal when their NFC forms are.
[[nodiscard]] QString canonical(const QString& text);
[[nodiscard]] bool canonicallyEqual(const QString& lhs, const QString& rhs);
// Hash consistent with canonicallyEqual.
[[nodiscard]] std::size_t canonicalHash(const QString& text, std::size_t seed = 0);

// Orders texts by the Unicode scalar values of their NFC forms (not UTF-16 code units, which
// misorder characters beyond U+FFFF). Negative, zero or positive like strcmp.
[[nodiscard]] int compareScalars(const QString& lhs, const QString& rhs);
[[nodiscard]] inline bool scalarLess(const QString& lhs, const QString& rhs) {
    return compareScalars(lhs, rhs) < 0;
}

// User-perceived characters (extended grapheme clusters).
[[nodiscard]] qsizetype graphemeCount(const QString& text);
// The first `count` user-perceived characters (all of them when there are fewer).
[[nodiscard]] QString graphemePrefix(const QString& text, qsizetype count);

// White space and newlines: Unicode general category Z, tab, U+000A to U+000D and U+0085.
[[nodiscard]] bool isWhitespaceOrNewline(char32_t scalar);
// White space only: general category Zs and tab (line breaks are not white space here).
[[nodiscard]] bool isWhitespace(char32_t scalar);
[[nodiscard]] QString trimmedWhitespaceAndNewlines(const QString& text);
[[nodiscard]] QString trimmedWhitespace(const QString& text);

// Locale-independent full Unicode lower-case mapping.
[[nodiscard]] QString lowercasedLocaleFree(const QString& text);
// Full upper-case mapping in the given language: Turkish and Azeri map i to İ; other languages
// (and an empty code) use the root mapping.
[[nodiscard]] QString uppercased(const QString& text, const QString& languageCode);
[[nodiscard]] QString uppercased(const QString& text, const QLocale& locale);

// Case-insensitive comparison by folding, locale-free.
[[nodiscard]] QString caseFolded(const QString& text);

} // namespace orvel::text
