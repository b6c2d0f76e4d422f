#include "MeetingLinks/UrlScanner.h"

#include "MeetingLinks/CharSearch.h"
#include "MeetingLinks/MeetingProvider.h"

#include <QUrl>

#include <algorithm>

namespace orvel::linkscan {
namespace {

// Longest host we look back over from a dot (a DNS name has at most 253 characters).
constexpr qsizetype kMaximumHostLength = 253;

bool isAsciiAlnum(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isHostChar(char16_t c) {
    if (c < 0x80) {
        return isAsciiAlnum(c) || c == u'-' || c == u'_';
    }
    // Characters outside the basic plane arrive as two surrogates, and one half cannot show
    // whether the whole is a letter, so both halves are accepted.
    return QChar(c).isLetterOrNumber() || QChar::isSurrogate(c);
}

bool isUrlChar(char16_t c) {
    if (c <= 0x20 || c == 0x7F) {
        return false;
    }
    if (c < 0x80) {
        return c != u'<' && c != u'>' && c != u'"' && c != u'`';
    }
    // Beyond ASCII, a link ends at spaces, typographic quotes and invisible format characters such
    // as the zero-width space, which pasted text can carry.
    switch (QChar(c).category()) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        return false;
    default:
        return true;
    }
}

bool isBareStart(QStringView text, qsizetype at) {
    if (at == 0) {
        return true;
    }
    const char16_t previous = text[at - 1].unicode();
    if (previous < 0x80) {
        if (isAsciiAlnum(previous)) {
            return false;
        }
        // The "- 1" below leaves the literal's terminating null out of the search; reaching that
        // end means the character is no joiner.
        static constexpr char16_t kJoiners[] = u"-_.@/:%=&?#+~";
        return std::find(std::begin(kJoiners), std::end(kJoiners) - 1, previous) ==
               std::end(kJoiners) - 1;
    }
    return !QChar(previous).isLetterOrNumber();
}

bool startsWithIgnoringCase(QStringView text, qsizetype at, QLatin1StringView word) {
    // `at` may be negative, since callers subtract the scheme's length from a colon near the start
    // of the text.
    return at >= 0 && at + word.size() <= text.size() &&
           text.mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// End of the run of url-chars that begins at `from`.
qsizetype runEnd(QStringView text, qsizetype from) {
    qsizetype end = from;
    while (end < text.size() && isUrlChar(text[end].unicode())) {
        ++end;
    }
    return end;
}

// Gives back sentence punctuation and unpartnered closing brackets at the end of [begin, end).
qsizetype trimmedEnd(QStringView text, qsizetype begin, qsizetype end) {
    // Each counter is openers minus closers over the whole range, so a negative value tells how
    // many closers lack a partner. "/j/1)." loses the full stop and then the bracket, as `round`
    // is -1; "/a_(b)" has `round` at 0 and stays whole.
    int round = 0;
    int square = 0;
    int curly = 0;
    for (qsizetype i = begin; i < end; ++i) {
        switch (text[i].unicode()) {
        case u'(':
            ++round;
            break;
        case u')':
            --round;
            break;
        case u'[':
            ++square;
            break;
        case u']':
            --square;
            break;
        case u'{':
            ++curly;
            break;
        case u'}':
            --curly;
            break;
        default:
            break;
        }
    }
    while (end > begin) {
        const char16_t last = text[end - 1].unicode();
        if (last == u'.' || last == u',' || last == u':' || last == u';' || last == u'!' ||
            last == u'?' || last == u'\'' || last == u'*') {
            --end;
        } else if (last == u')' && round < 0) {
            ++round;
            --end;
        } else if (last == u']' && square < 0) {
            ++square;
            --end;
        } else if (last == u'}' && curly < 0) {
            ++curly;
            --end;
        } else {
            break;
        }
    }
    return end;
}

bool isValidHost(QStringView host) {
    if (host.isEmpty()) {
        return false;
    }
    // A bracketed address is checked only for its brackets and for something between them.
    if (host.front() == u'[') {
        return host.size() > 2 && host.back() == u']';
    }
    bool hasAlnum = false;
    for (const QChar c : host) {
        if (c == u'.') {
            continue;
        }
        if (!isHostChar(c.unicode())) {
            return false;
        }
        // Refuses a host made of nothing but dots and hyphens.
        hasAlnum = hasAlnum || c != u'-';
    }
    return hasAlnum;
}

// `start`, `end` and `url` mean something only when `found` is set; a failed attempt leaves them
// at their defaults.
struct Attempt {
    bool found = false;
    qsizetype start = 0;
    qsizetype end = 0;  // of the link when found
    qsizetype skip = 0; // where scanning may resume when nothing was found
    // Up to here only web links are looked for: the path of a scheme-less candidate that was
    // not a link can still hold one.
    qsizetype webLinksOnlyUntil = 0;
    QString url;
};

// A web link whose "://" begins at `colon`; nothing starts before `floor`.
Attempt webLinkAt(QStringView text, qsizetype colon, qsizetype floor) {
    Attempt attempt;
    attempt.skip = colon + 1;
    if (colon + 2 >= text.size() || text[colon + 1] != u'/' || text[colon + 2] != u'/') {
        return attempt;
    }
    qsizetype start = -1;
    if (startsWithIgnoringCase(text, colon - 5, QLatin1StringView("https")) && colon - 5 >= floor) {
        start = colon - 5;
    } else if (startsWithIgnoringCase(text, colon - 4, QLatin1StringView("http")) &&
               colon - 4 >= floor) {
        start = colon - 4;
    }
    if (start < 0 || (start > 0 && isAsciiAlnum(text[start - 1].unicode()))) {
        return attempt;
    }
    const qsizetype bodyStart = colon + 3;
    const qsizetype run = runEnd(text, bodyStart);
    // From here a failure skips the whole run, so the inside of a refused web link is not tried
    // again as a bare one.
    attempt.skip = std::max(run, colon + 1);
    if (run - start > maximumLinkLength) {
        return attempt;
    }
    const qsizetype end = trimmedEnd(text, bodyStart, run);
    qsizetype authorityEnd = bodyStart;
    while (authorityEnd < end && text[authorityEnd] != u'/' && text[authorityEnd] != u'?' &&
           text[authorityEnd] != u'#') {
        ++authorityEnd;
    }
    QStringView host = text.mid(bodyStart, authorityEnd - bodyStart);
    if (const qsizetype at = host.lastIndexOf(u'@'); at >= 0) {
        host = host.mid(at + 1);
    }
    // Bracketed IPv6 addresses contain colons themselves, so only an unbracketed host is cut at
    // its first colon to drop the port.
    if (!host.startsWith(u'[')) {
        if (const qsizetype port = host.indexOf(u':'); port >= 0) {
            host = host.left(port);
        }
    } else if (const qsizetype close = host.indexOf(u']'); close >= 0) {
        host = host.left(close + 1);
    }
    if (!isValidHost(host)) {
        return attempt;
    }
    attempt.found = true;
    attempt.start = start;
    attempt.end = end;
    attempt.url = text.mid(start, end - start).toString();
    return attempt;
}

// A scheme-less link whose host contains the dot at `dot`; nothing starts before `floor`.
Attempt bareLinkAt(QStringView text, qsizetype dot, qsizetype floor) {
    Attempt attempt;
    attempt.skip = dot + 1;
    // Bounds the walk back to 253 characters a dot, and keeps it out of the link found before.
    const qsizetype lowest = std::max(floor, dot - kMaximumHostLength);
    qsizetype start = dot;
    while (start > lowest && (isHostChar(text[start - 1].unicode()) || text[start - 1] == u'.')) {
        --start;
    }
    qsizetype hostEnd = dot;
    bool emptyLabel = false; // two dots in a row
    while (hostEnd < text.size()) {
        const char16_t c = text[hostEnd].unicode();
        if (c == u'.') {
            emptyLabel = emptyLabel || text[hostEnd - 1] == u'.';
        } else if (!isHostChar(c)) {
            break;
        }
        ++hostEnd;
    }
    attempt.skip = std::max(hostEnd, dot + 1);
    if (start == lowest && lowest > floor) {
        return attempt; // longer than any host
    }
    if (!isBareStart(text, start) || start == dot) {
        return attempt;
    }
    qsizetype labelsEnd = hostEnd;
    while (labelsEnd > start && text[labelsEnd - 1] == u'.') {
        --labelsEnd;
    }
    const QStringView host = text.mid(start, labelsEnd - start);
    if (emptyLabel || text[start] == u'.' ||
        (dot > start && text.mid(start, dot - start).contains(u'.'))) {
        return attempt;
    }
    const bool isWww = host.startsWith(QLatin1StringView("www."), Qt::CaseInsensitive);
    qsizetype end = labelsEnd;
    const bool hasTail = labelsEnd == hostEnd && hostEnd < text.size() &&
                         (text[hostEnd] == u'/' || text[hostEnd] == u'?' || text[hostEnd] == u'#' ||
                          text[hostEnd] == u':');
    if (hasTail) {
        const qsizetype run = runEnd(text, hostEnd);
        attempt.skip = hostEnd;
        attempt.webLinksOnlyUntil = run;
        if (run - start > maximumLinkLength) {
            return attempt;
        }
        end = trimmedEnd(text, hostEnd, run);
    }
    if (isWww) {
        const QStringView rest = host.mid(4);
        const qsizetype lastDot = rest.lastIndexOf(u'.');
        if (lastDot <= 0 || rest.size() - lastDot - 1 < 2) {
            return attempt;
        }
    } else {
        // A meeting host needs a path: a bare mention of a service's home page is not a link.
        if (end <= labelsEnd + 1 || text[labelsEnd] != u'/') {
            return attempt;
        }
        // The scheme is needed for the classification, since QUrl would read "zoom.us/j/1" as a
        // path without a host.
        const QUrl candidate(QStringLiteral("https://") + text.mid(start, end - start).toString());
        if (meetingProviderFor(candidate) == MeetingProvider::unknown) {
            return attempt;
        }
    }
    attempt.found = true;
    attempt.start = start;
    attempt.end = end;
    // The prefix exists only in `url`; `start` and `end` still mark the text as written, which is
    // 8 characters shorter.
    attempt.url = QStringLiteral("https://") + text.mid(start, end - start).toString();
    return attempt;
}

} // namespace

void scanLinks(QStringView text, const std::function<bool(const ScannedLink&)>& visit) {
    qsizetype floor = 0;
    qsizetype webLinksOnlyUntil = 0;
    const auto next = [&](qsizetype from) {
        // Inside the stretch both search characters are colons, so dots are passed over; beyond
        // it, either one counts again.
        if (from < webLinksOnlyUntil) {
            const qsizetype colon =
                charsearch::findEither(text.first(webLinksOnlyUntil), from, u':', u':');
            if (colon >= 0) {
                return colon;
            }
            from = webLinksOnlyUntil;
        }
        return charsearch::findEither(text, from, u':', u'.');
    };
    qsizetype at = next(0);
    while (at >= 0) {
        const bool atColon = text[at] == u':';
        const Attempt attempt = atColon ? webLinkAt(text, at, floor) : bareLinkAt(text, at, floor);
        // Resuming at least one past `at` guarantees that the loop moves forward.
        qsizetype resume = std::max(attempt.skip, at + 1);
        if (attempt.found) {
            const ScannedLink link{
                .start = attempt.start, .length = attempt.end - attempt.start, .url = attempt.url};
            if (!visit(link)) {
                return;
            }
            floor = attempt.end;
            resume = std::max(attempt.end, at + 1);
            // A link found inside a colon-only stretch ends that stretch, so bare links are looked
            // for again right after it.
            webLinksOnlyUntil = 0;
        } else if (attempt.webLinksOnlyUntil > resume) {
            webLinksOnlyUntil = std::max(webLinksOnlyUntil, attempt.webLinksOnlyUntil);
        }
        at = next(resume);
    }
}

QList<ScannedLink> scanLinks(QStringView text, qsizetype limit) {
    QList<ScannedLink> links;
    // Tested up front because the visitor appends before it compares; a limit of 0 would otherwise
    // return one link.
    if (limit <= 0) {
        return links;
    }
    scanLinks(text, [&](const ScannedLink& link) {
        links.append(link);
        return links.size() < limit;
    });
    return links;
}

} // namespace orvel::linkscan
