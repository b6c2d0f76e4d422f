/*
 * Compares, counts, trims and changes the case of Unicode text without depending on the machine's
 * locale. Equality, hash and order share one normal form, so texts that differ only in how an
 * accent is composed count as the same. Case changes go through ICU with an explicit locale,
 * graphemes through Qt's boundary finder. Plain ASCII takes shortcuts where the result is provably
 * the same.
 */
#include "OrvelCore/Text.h"

#include <QHashFunctions>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <vector>

namespace orvel::text {

namespace {

// True for an empty text as well, which the callers' shortcuts rely on.
bool isPlainAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Runs an ICU case mapping whose result may differ in length from its source. The first try uses a
// buffer of the source's length; uppercasing "ß" needs 2 units where 1 is offered, so ICU reports
// an overflow together with the needed size and a second run fills a buffer of that size. On any
// other error the text comes back unchanged.
QString mapCase(const QString& text, CaseMapper mapper, const char* locale) {
    if (text.isEmpty()) {
        return text;
    }
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    QString result(text.size(), Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    int32_t needed = mapper(reinterpret_cast<UChar*>(result.data()),
                            static_cast<int32_t>(result.size()), source, length, locale, &error);
    if (error == U_BUFFER_OVERFLOW_ERROR) {
        result.resize(needed);
        // ICU functions return at once when handed an error that is already set, so without this
        // reset the second run would do nothing.
        error = U_ZERO_ERROR;
        needed =
            mapper(reinterpret_cast<UChar*>(result.data()), needed, source, length, locale, &error);
    }
    if (U_FAILURE(error)) {
        return text;
    }
    result.resize(needed);
    return result;
}

int32_t toLower(UChar* dest, int32_t capacity, const UChar* src, int32_t length, const char* locale,
                UErrorCode* error) {
    return u_strToLower(dest, capacity, src, length, locale, error);
}

int32_t toUpper(UChar* dest, int32_t capacity, const UChar* src, int32_t length, const char* locale,
                UErrorCode* error) {
    return u_strToUpper(dest, capacity, src, length, locale, error);
}

// Reads only the ends: the whole text is never converted, so trimming a copied text of several
// megabytes costs what its white space costs. A surrogate pair is read as one scalar from either
// end, so the cut never falls inside one.
template <typename Predicate> QString trimmedBy(const QString& text, Predicate isTrimmed) {
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size) {
        char32_t scalar = text[first].unicode();
        qsizetype width = 1;
        // A surrogate without its partner is tested alone with width 1, so malformed text still
        // moves the scan forward.
        if (QChar::isHighSurrogate(scalar) && first + 1 < size &&
            text[first + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[first], text[first + 1]);
            width = 2;
        }
        if (!isTrimmed(scalar)) {
            break;
        }
        first += width;
    }
    qsizetype last = size;
    // Stopping at `first` keeps the two scans from crossing. In a text of white space alone,
    // `first` has already reached the end, this loop does not run and the result is empty.
    while (last > first) {
        char32_t scalar = text[last - 1].unicode();
        qsizetype width = 1;
        if (QChar::isLowSurrogate(scalar) && last - 2 >= first &&
            text[last - 2].isHighSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[last - 2], text[last - 1]);
            width = 2;
        }
        if (!isTrimmed(scalar)) {
            break;
        }
        last -= width;
    }
    if (first == 0 && last == size) {
        return text;
    }
    return text.mid(first, last - first);
}

} // namespace

// Normalization form C: "e" followed by U+0301 becomes the single U+00E9. ASCII is already in that
// form.
QString canonical(const QString& text) {
    if (isPlainAscii(text)) {
        return text;
    }
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString& lhs, const QString& rhs) {
    if (lhs == rhs) {
        return true;
    }
    // Both sides must be ASCII for this shortcut. One is not enough, since the Kelvin sign U+212A
    // normalizes to the ASCII letter K.
    if (isPlainAscii(lhs) && isPlainAscii(rhs)) {
        return false;
    }
    return canonical(lhs) == canonical(rhs);
}

// Hashes the normalized text so that canonicallyEqual texts get equal hashes under the same seed.
std::size_t canonicalHash(const QString& text, std::size_t seed) {
    return ::qHash(canonical(text), seed);
}

int compareScalars(const QString& lhs, const QString& rhs) {
    const QString left = canonical(lhs);
    const QString right = canonical(rhs);
    // UTF-16 order equals scalar order except where surrogates meet U+E000..U+FFFF, so walk by
    // scalar values.
    auto leftIt = left.cbegin();
    auto rightIt = right.cbegin();
    const auto nextScalar = [](QString::const_iterator& it, QString::const_iterator end) {
        const char16_t unit = it->unicode();
        ++it;
        if (QChar::isHighSurrogate(unit) && it != end && it->isLowSurrogate()) {
            const char32_t scalar = QChar::surrogateToUcs4(unit, it->unicode());
            ++it;
            return scalar;
        }
        return static_cast<char32_t>(unit);
    };
    while (leftIt != left.cend() && rightIt != right.cend()) {
        const char32_t a = nextScalar(leftIt, left.cend());
        const char32_t b = nextScalar(rightIt, right.cend());
        // Example: U+FF5E against U+1F600. By UTF-16 units 0xFF5E would come after 0xD83D, but by
        // scalar it is the smaller, so the result is -1.
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    if (leftIt == left.cend() && rightIt == right.cend()) {
        return 0;
    }
    // One text is a prefix of the other and the shorter sorts first: "ab" comes before "abc".
    return leftIt == left.cend() ? -1 : 1;
}

qsizetype graphemeCount(const QString& text) {
    if (isPlainAscii(text)) {
        // CR LF is one grapheme; every other ASCII character is one.
        return text.size() - text.count(QStringLiteral("\r\n"));
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at position 0, so each boundary it reaches ends one grapheme, and -1
    // follows the end of the text.
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

// Never splits a grapheme: a count of 1 on "\r\nx" gives "\r\n". A count of zero or less gives an
// empty text, and one beyond the number of graphemes gives the whole text.
QString graphemePrefix(const QString& text, qsizetype count) {
    if (count <= 0) {
        return {};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (qsizetype index = 0; index < count; ++index) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) {
            return text;
        }
        position = next;
    }
    return text.left(position);
}

bool isWhitespaceOrNewline(char32_t scalar) {
    // Unicode classes these as control characters, not separators, so the category test below
    // would miss them.
    if (scalar == U'\t' || (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85) {
        return true;
    }
    const auto category = u_charType(static_cast<UChar32>(scalar));
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR ||
           category == U_PARAGRAPH_SEPARATOR;
}

// Line breaks do not count here, so trimmedWhitespace stops at them: " \na " becomes "\na".
bool isWhitespace(char32_t scalar) {
    return scalar == U'\t' || u_charType(static_cast<UChar32>(scalar)) == U_SPACE_SEPARATOR;
}

QString trimmedWhitespaceAndNewlines(const QString& text) {
    return trimmedBy(text, isWhitespaceOrNewline);
}

QString trimmedWhitespace(const QString& text) {
    return trimmedBy(text, isWhitespace);
}

QString lowercasedLocaleFree(const QString& text) {
    if (isPlainAscii(text)) {
        return text.toLower();
    }
    // The empty locale name selects ICU's root rules, so "I" becomes "i" even on a Turkish system.
    return mapCase(text, toLower, "");
}

// Reduces the code to its language part, so "tr-TR" and "tr_TR" both become "tr". Turkish and
// Azerbaijani map "i" to U+0130; other languages get the root rules. There is no ASCII shortcut
// because that mapping turns ASCII into non-ASCII.
QString uppercased(const QString& text, const QString& languageCode) {
    const QString language =
        languageCode.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    const char* icuLocale = "";
    if (language == QLatin1String("tr")) {
        icuLocale = "tr";
    } else if (language == QLatin1String("az")) {
        icuLocale = "az";
    }
    return mapCase(text, toUpper, icuLocale);
}

QString uppercased(const QString& text, const QLocale& locale) {
    return uppercased(text, locale.name());
}

QString caseFolded(const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // Full case folding yields at most three UTF-16 units per source unit, so one pass is enough.
    // "ß" gets room for 3 units, uses 2 for "ss", and the resize below drops the rest.
    QString result(text.size() * 3, Qt::Uninitialized);
    UErrorCode error = U_ZERO_ERROR;
    const int32_t written =
        u_strFoldCase(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                      source, length, U_FOLD_CASE_DEFAULT, &error);
    // If ICU fails, Qt's own folding stands in, so the caller still gets a folded text. Neither
    // path normalizes the result.
    if (U_FAILURE(error)) {
        return text.toCaseFolded();
    }
    result.resize(written);
    return result;
}

} // namespace orvel::text
