/*
 * Turns an event's url, location and notes into a short, ordered list of links worth joining.
 * Texts are split into candidate strings, and each new one is parsed, freed of redirect wrappers,
 * checked against the noise rules and matched to a service. The event's url enters after the
 * parsing step. One Detection object lives for one event and carries the duplicate and budget
 * records across its fields, so the order in which the fields are fed decides which copy of a
 * repeated meeting is kept.
 */
#include "MeetingLinks/LinkDetection.h"

#include "MeetingLinks/HtmlText.h"
#include "MeetingLinks/UrlQuery.h"
#include "MeetingLinks/UrlScanner.h"
#include "OrvelCore/Hashing.h"
#include "OrvelCore/MeetingEvent.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <optional>

namespace orvel {
namespace {

// Depth counts from 0, so five wrappers come off and a sixth is returned as it stands. If that one
// is a google.com redirect, isNoise then drops it by its host.
constexpr int kMaximumRedirectDepth = 5;

// Hosts whose links are never meetings: calendar, help, maps, documents, short links, search.
constexpr std::array<QLatin1StringView, 12> kNoiseHosts{
    QLatin1StringView("calendar.google.com"), QLatin1StringView("support.google.com"),
    QLatin1StringView("maps.google.com"),     QLatin1StringView("docs.google.com"),
    QLatin1StringView("drive.google.com"),    QLatin1StringView("goo.gl"),
    QLatin1StringView("google.com"),          QLatin1StringView("www.google.com"),
    QLatin1StringView("support.zoom.us"),     QLatin1StringView("aka.ms"),
    QLatin1StringView("go.microsoft.com"),    QLatin1StringView("help.webex.com"),
};

constexpr std::array<QLatin1StringView, 5> kZoomNoisePaths{
    QLatin1StringView("/u/"),     QLatin1StringView("/download"), QLatin1StringView("/test"),
    QLatin1StringView("/signin"), QLatin1StringView("/profile"),
};

bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1StringView("http") || scheme == QLatin1StringView("https");
}

// The link as a join action may carry it: web links as they are; a service's native link as its
// web address where one can be derived, else as it is; none for anything else, and none for what
// came out of a redirect unless it is a web link.
std::optional<QUrl> joinableLink(const QUrl& candidate, const QUrl& unwrapped) {
    if (!unwrapped.isValid()) {
        return std::nullopt;
    }
    if (isWebScheme(unwrapped)) {
        return unwrapped;
    }
    // unwrapRedirects returns its input unchanged when there is nothing to take off, so a
    // difference means the link came out of a wrapper.
    if (unwrapped != candidate) {
        return std::nullopt;
    }
    if (std::optional<QUrl> web = webURLForNativeLink(unwrapped)) {
        return web;
    }
    if (isNativeMeetingLink(unwrapped)) {
        return unwrapped;
    }
    return std::nullopt;
}

// A link as written in a text or a query value: white space or control characters make it
// none, as does anything Qt cannot read as a URL.
std::optional<QUrl> parseLink(const QString& text) {
    if (text.isEmpty() || text.size() > linkscan::maximumLinkLength) {
        return std::nullopt;
    }
    // Must come before the parse: QUrl's tolerant mode can accept a space by percent-encoding it
    // instead of refusing the text.
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c.isSpace()) {
            return std::nullopt;
        }
    }
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QUrl unwrapRedirects(const QUrl& url, int depth) {
    if (depth >= kMaximumRedirectDepth || !url.isValid()) {
        return url;
    }
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty()) {
        return url;
    }
    QStringView parameter;
    if (host == QLatin1StringView("google.com") || host == QLatin1StringView("www.google.com")) {
        if (url.path() != QLatin1StringView("/url")) {
            return url;
        }
        parameter = u"q";
    } else if (host.endsWith(QLatin1StringView("safelinks.protection.outlook.com"))) {
        parameter = u"url";
    } else {
        return url;
    }
    const std::optional<urlquery::QueryItem> item = urlquery::firstQueryItem(url, parameter);
    if (!item || !item->value) {
        return url;
    }
    const std::optional<QUrl> inner = parseLink(*item->value);
    // When the inner link is missing, unreadable or the wrapper itself, the wrapper is the result;
    // callers get no sign of failure.
    if (!inner || *inner == url) {
        return url;
    }
    return unwrapRedirects(*inner, depth + 1);
}

bool isNoise(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    // This holds for native links too. One with a web address has already been replaced by it in
    // joinableLink, so the others need a host of their own to be kept.
    if (host.isEmpty()) {
        return true;
    }
    const QString path = url.path(QUrl::FullyEncoded).toLower();
    if (host == QLatin1StringView("meet.google.com") &&
        path.startsWith(QLatin1StringView("/tel"))) {
        return true;
    }
    // Prefixes are tested against the lower-cased path on zoom.us and its subdomains: "/u/abc" is
    // noise, "/j/123" is not.
    if (host.endsWith(QLatin1StringView("zoom.us")) &&
        std::any_of(kZoomNoisePaths.begin(), kZoomNoisePaths.end(),
                    [&](QLatin1StringView prefix) { return path.startsWith(prefix); })) {
        return true;
    }
    if (std::find(kNoiseHosts.begin(), kNoiseHosts.end(), host) != kNoiseHosts.end()) {
        return true;
    }
    return path.contains(QLatin1StringView("unsubscribe")) ||
           path.contains(QLatin1StringView("notification-settings"));
}

struct Found {
    DetectedLink link;
    QString text; // the link's absolute text, kept for ordering
};

// Collects the links of one event. m_seenTexts holds raw candidate strings and limits the work,
// while m_keys holds one key per accepted meeting and removes duplicates that are written
// differently.
class Detection {
public:
    // False once the candidate budget is spent.
    bool considerText(const QString& text, LinkSource source) {
        // Tested before the budget, so a repeated text costs nothing and does not end the scan.
        // Every distinct text counts against the budget, even one that turns out not to be a link.
        if (m_seenTexts.contains(text)) {
            return true;
        }
        if (m_seenTexts.size() >= maximumLinkCandidatesPerEvent) {
            return false;
        }
        m_seenTexts.insert(text);
        if (const std::optional<QUrl> url = parseLink(text); url && isWebScheme(*url)) {
            consider(*url, source);
        }
        return true;
    }

    void consider(const QUrl& candidate, LinkSource source) {
        const std::optional<QUrl> joinable = joinableLink(candidate, unwrapRedirects(candidate, 0));
        if (!joinable || isNoise(*joinable)) {
            return;
        }
        const QUrl& url = *joinable;
        const MeetingProvider provider = meetingProviderFor(url);
        const QString text = url.toString(QUrl::FullyEncoded);
        const std::optional<QString> identifier = meetingIdentifier(provider, url);
        // The service is part of the key, so equal identifiers of two services stay apart. The
        // first link with a key wins and keeps its source; without an identifier only the same
        // absolute text is a duplicate.
        const QString key = identifier ? rawText(provider) + QLatin1Char('#') + *identifier : text;
        if (m_keys.contains(key)) {
            return;
        }
        m_keys.insert(key);
        m_found.append(
            {.link = {.url = url, .provider = provider, .source = source}, .text = text});
    }

    void scanText(const QString& text, LinkSource source) {
        bool withinBudget = true;
        // The visitors return nothing to this method, so the flag carries the spent budget out and
        // skips the remaining passes. The first two passes need the raw text, because stripping
        // removes both attributes and bracketed addresses.
        htmltext::hrefValues(text, [&](const QString& value) {
            withinBudget = considerText(value, source);
            return withinBudget;
        });
        if (!withinBudget) {
            return;
        }
        htmltext::bracketedLinks(text, [&](const QString& value) {
            withinBudget = considerText(value, source);
            return withinBudget;
        });
        if (!withinBudget) {
            return;
        }
        linkscan::scanLinks(htmltext::strippingHTML(text), [&](const linkscan::ScannedLink& link) {
            return considerText(link.url, source);
        });
    }

    QList<DetectedLink> result() {
        std::stable_sort(m_found.begin(), m_found.end(), [](const Found& x, const Found& y) {
            const bool xKnown = x.link.provider != MeetingProvider::unknown;
            const bool yKnown = y.link.provider != MeetingProvider::unknown;
            if (xKnown != yKnown) {
                return xKnown;
            }
            if (x.link.source != y.link.source) {
                return toRaw(x.link.source) < toRaw(y.link.source);
            }
            // Fully encoded texts are ASCII, where code-unit order is scalar order.
            return x.text < y.text;
        });
        // One known service is enough to drop the unknown links: an unknown event url and a Zoom
        // link in the notes give only the Zoom link.
        const bool anyKnown = std::any_of(m_found.begin(), m_found.end(), [](const Found& found) {
            return found.link.provider != MeetingProvider::unknown;
        });
        QList<DetectedLink> links;
        links.reserve(m_found.size());
        for (const Found& found : m_found) {
            if (!anyKnown || found.link.provider != MeetingProvider::unknown) {
                links.append(found.link);
            }
        }
        return links;
    }

private:
    QList<Found> m_found;
    QSet<QString> m_keys;
    QSet<QString> m_seenTexts;
};

} // namespace

// Covers the same three fields that the defaulted equality compares, so equal links hash alike. A
// field added to the type belongs here only if equality sees it too.
std::size_t qHash(const DetectedLink& link, std::size_t seed) {
    seed = hashing::plain(seed, link.url);
    seed = hashing::plain(seed, rawText(link.provider));
    return hashing::plain(seed, toRaw(link.source));
}

QUrl unwrapRedirects(const QUrl& url) {
    return unwrapRedirects(url, 0);
}

QList<DetectedLink> detectLinks(const MeetingEvent& event) {
    Detection detection;
    // Goes to consider directly, outside the candidate budget and the web-only check for texts,
    // which lets a native link through. Fields follow in LinkSource order, so a meeting found
    // twice keeps its preferred source.
    if (event.url) {
        detection.consider(*event.url, LinkSource::eventURL);
    }
    if (event.location) {
        detection.scanText(*event.location, LinkSource::location);
    }
    if (event.notes) {
        detection.scanText(*event.notes, LinkSource::notes);
    }
    return detection.result();
}

} // namespace orvel
