/*
 * Pulls link candidates and readable text out of event text that may be HTML, without building a
 * document tree. Each of its scans moves forward through the text, jumping between characters of
 * interest with charsearch::findEither and then looking at what surrounds each stop. Links go to a
 * visitor that can end the scan by returning false, while tag stripping builds a new string.
 * Unfinished markup is not an error: it is passed over or kept as text.
 */
#include "MeetingLinks/HtmlText.h"

#include "MeetingLinks/CharSearch.h"

#include <algorithm>

namespace orvel::htmltext {
namespace {

bool isPatternSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The next position at or after `from` holding one of two characters, remembered between calls
// so that repeated searches over a long text stay linear.
class NextOf {
public:
    NextOf(QStringView text, char16_t character)
        : NextOf(text, character, character) {}
    NextOf(QStringView text, char16_t character, char16_t other)
        : m_text(text)
        , m_character(character)
        , m_other(other) {}
    qsizetype at(qsizetype from) {
        // A remembered hit still answers when it lies at or after `from` and its search began no
        // later than `from`. A remembered -1 answers without a look at `from`, so callers must
        // only move forward. Without it, a text full of "<" and no ">" would be searched to its
        // end once per "<". The initial -2 fits neither case and forces the first search.
        if (m_cached == -1 || (m_cached >= from && m_searchedFrom <= from)) {
            return m_cached;
        }
        m_searchedFrom = from;
        m_cached = charsearch::findEither(m_text, from, m_character, m_other);
        return m_cached;
    }

private:
    QStringView m_text;
    char16_t m_character;
    char16_t m_other;
    qsizetype m_cached = -2;
    qsizetype m_searchedFrom = 0;
};

struct Entity {
    QLatin1StringView name; // after the "&"
    QChar decoded;
};

constexpr Entity kEntities[] = {
    {QLatin1StringView("lt;"), u'<'},   {QLatin1StringView("gt;"), u'>'},
    {QLatin1StringView("quot;"), u'"'}, {QLatin1StringView("#39;"), u'\''},
    {QLatin1StringView("nbsp;"), u' '},
};

// The entity after an "&" at `at` - 1, when one of the five starts at `at`.
const Entity* entityAt(QStringView text, qsizetype at) {
    for (const Entity& entity : kEntities) {
        // The ";" belongs to each name, so no name begins another and the table's order does not
        // matter. Case counts: "&LT;" is not decoded.
        if (text.mid(at).startsWith(entity.name)) {
            return &entity;
        }
    }
    return nullptr;
}

} // namespace

void hrefValues(QStringView text, const std::function<bool(const QString&)>& visit) {
    const qsizetype length = text.size();
    NextOf nextQuote(text, u'"', u'\'');
    qsizetype floor = 0; // the next match starts at or after the end of the previous one
    qsizetype equals = charsearch::findEither(text, 0, u'=', u'=');
    while (equals >= 0) {
        qsizetype resume = equals + 1;
        qsizetype nameEnd = equals;
        while (nameEnd > floor && isPatternSpace(text[nameEnd - 1])) {
            --nameEnd;
        }
        // In `href = "a&amp;b"` the "=" is at 5, nameEnd steps back to 4 and the name covers 0 to
        // 3. The quotes are at 7 and 15, the visitor gets "a&b" and the search resumes at 16.
        if (nameEnd - 4 >= floor &&
            text.mid(nameEnd - 4, 4).compare(QLatin1StringView("href"), Qt::CaseInsensitive) == 0) {
            qsizetype open = equals + 1;
            while (open < length && isPatternSpace(text[open])) {
                ++open;
            }
            if (open < length && (text[open] == u'"' || text[open] == u'\'')) {
                const qsizetype close = nextQuote.at(open + 1);
                // Rules out both a missing closing quote (-1) and an empty value. Either way
                // `resume` stays just past the "=", so a later href is still found.
                if (close > open + 1) {
                    QString value = text.mid(open + 1, close - open - 1).toString();
                    if (value.contains(u'&')) {
                        value.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
                    }
                    if (!visit(value)) {
                        return;
                    }
                    floor = close + 1;
                    resume = close + 1;
                }
            }
        }
        equals = charsearch::findEither(text, resume, u'=', u'=');
    }
}

void bracketedLinks(QStringView text, const std::function<bool(const QString&)>& visit) {
    const qsizetype length = text.size();
    qsizetype open = charsearch::findEither(text, 0, u'<', u'<');
    while (open >= 0) {
        // Most "<" in a text open tags; one look at the next character passes them over.
        const char16_t first = open + 1 < length ? text[open + 1].unicode() : u'\0';
        qsizetype schemeLength = 0;
        if (first == u'h' || first == u'H') {
            const QStringView rest = text.mid(open + 1);
            if (rest.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive)) {
                schemeLength = 8;
            } else if (rest.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive)) {
                schemeLength = 7;
            }
        }
        if (schemeLength == 0) {
            open = charsearch::findEither(text, open + 1, u'<', u'<');
            continue;
        }
        // Every character is looked at once: the search goes on from where this one stopped.
        qsizetype end = open + 1 + schemeLength;
        while (end < length) {
            const char16_t c = text[end].unicode();
            if (c == u'>' || c == u'<' || c == u'"' || c <= 0x20 || c == 0x7F ||
                QChar(c).isSpace()) {
                break;
            }
            ++end;
        }
        if (end < length && text[end] == u'>' && end > open + 1 + schemeLength) {
            if (!visit(text.mid(open + 1, end - open - 1).toString())) {
                return;
            }
            open = charsearch::findEither(text, end + 1, u'<', u'<');
        } else {
            // Goes on from `end` itself, not one past it, since the character that stopped the
            // scan may be the "<" of the next link.
            open = charsearch::findEither(text, end, u'<', u'<');
        }
    }
}

QString strippingHTML(QStringView text) {
    const qsizetype length = text.size();
    QString stripped;
    // Enough for the whole result, as no replacement is longer than what it replaces.
    stripped.reserve(length);
    NextOf nextClose(text, u'>');
    qsizetype index = 0;
    while (index < length) {
        const qsizetype found = charsearch::findEither(text, index, u'<', u'&');
        const qsizetype stop = found < 0 ? length : found;
        stripped.append(text.mid(index, stop - index));
        index = stop;
        if (index == length) {
            break;
        }
        if (text[index] == u'<') {
            const qsizetype close = nextClose.at(index + 1);
            // "<>" and a "<" with no ">" after it are not tags, so the "<" is kept as text.
            if (close > index + 1) {
                stripped.append(QLatin1Char(' '));
                index = close + 1;
            } else {
                stripped.append(QLatin1Char('<'));
                ++index;
            }
            continue;
        }
        // "&amp;" first; the "&" it leaves can start one of the other five with what follows.
        if (text.mid(index).startsWith(QLatin1StringView("&amp;"))) {
            index += 5;
            if (const Entity* entity = entityAt(text, index)) {
                stripped.append(entity->decoded);
                index += entity->name.size();
            } else {
                stripped.append(QLatin1Char('&'));
            }
        } else if (const Entity* entity = entityAt(text, index + 1)) {
            // Decoded characters go straight to the output and are not scanned again: "&lt;b&gt;"
            // ends as the text "<b>", not as a tag to strip.
            stripped.append(entity->decoded);
            index += 1 + entity->name.size();
        } else {
            stripped.append(QLatin1Char('&'));
            ++index;
        }
    }
    return stripped;
}

} // namespace orvel::htmltext
