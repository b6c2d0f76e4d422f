/*
 * Connects the calendar provider interface to Microsoft Graph. `m_reader` receives this object as
 * its paging dialect: the request methods here build the URL of a first or following page, and the
 * read methods turn a reply body into items plus the link to the next page. Signing in and
 * authorization go through the shared OAuth client, while `m_requests` carries the HTTP settings
 * for Graph. Page links taken from replies are checked against the base URL before they are used.
 */
#include "CalendarProviders/MicrosoftGraphProvider.h"

#include "CalendarProviders/GraphCalendarWire.h"
#include "CalendarProviders/OAuthClient.h"
#include "CalendarProviders/ProviderFormats.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"

#include <QUrlQuery>

namespace orvel {

namespace {

const QString providerName = QStringLiteral("Microsoft");

CalendarProviderError unformableURL() {
    return CalendarProviderError::provider(
        localized("CalendarProviders", QStringLiteral("Microsoft: adres kurulamadı")));
}

int effectivePort(const QUrl& url) {
    return url.port(url.scheme() == u"https" ? 443 : url.scheme() == u"http" ? 80 : -1);
}

} // namespace

// The trailing slash matters because paths are resolved relative to this URL: "me/calendars"
// becomes "/v1.0/me/calendars", whereas without the slash "v1.0" would be replaced and the result
// would be "/me/calendars".
QUrl MicrosoftGraphProvider::defaultBaseURL() {
    return QUrl(QStringLiteral("https://graph.microsoft.com/v1.0/"));
}

// Calendar access is read-only. `offline_access` is what makes the service issue a refresh token,
// without which the user would have to sign in again once the access token expires.
QStringList MicrosoftGraphProvider::readOnlyScopes() {
    return {QStringLiteral("https://graph.microsoft.com/Calendars.Read"),
            QStringLiteral("offline_access"), QStringLiteral("openid"), QStringLiteral("profile")};
}

OAuthConfiguration MicrosoftGraphProvider::oauthConfiguration(const QString& clientID,
                                                              const QString& tenant) {
    // The tenant goes into the path as given, so it must already be valid as a single path
    // segment.
    const QString tenantRoot = QStringLiteral("https://login.microsoftonline.com/") + tenant;
    // The fields are filled by position, so their order must follow the declaration of
    // `OAuthConfiguration`. Asking for `query` as the response mode puts the result in the
    // redirect's URL, the part a listener that reads only the request line can see.
    return {clientID,
            QUrl(tenantRoot + QStringLiteral("/oauth2/v2.0/authorize")),
            QUrl(tenantRoot + QStringLiteral("/oauth2/v2.0/token")),
            readOnlyScopes(),
            QStringLiteral("/callback"),
            {{QStringLiteral("response_mode"), QStringLiteral("query")}},
            true};
}

MicrosoftGraphProvider::MicrosoftGraphProvider(OAuthClient& oauth, HTTPClient& http, QUrl baseURL,
                                               QTimeZone allDayTimeZone, TimeInterval pollInterval,
                                               Scheduler& scheduler)
    : m_oauth(oauth)
    , m_baseURL(std::move(baseURL))
    , m_allDayTimeZone(std::move(allDayTimeZone))
    // Graph otherwise writes times in each event's own zone, often as a Windows zone name.
    , m_requests(oauth, http, scheduler, providerName,
                 {{QStringLiteral("Prefer"), QStringLiteral("outlook.timezone=\"UTC\"")}})
    , m_reader(*this, oauth, m_requests, scheduler)
    , m_changes(scheduler, pollInterval)
    , m_lifetime(scheduler) {}

MicrosoftGraphProvider::~MicrosoftGraphProvider() = default;

void MicrosoftGraphProvider::authorizationStatus(AuthorizationCompletion completion) {
    cloudAuthorizationStatus(m_oauth, m_lifetime.ticket(), std::move(completion));
}

void MicrosoftGraphProvider::requestAccess(AccessCompletion completion) {
    cloudRequestAccess(m_oauth, m_lifetime.ticket(), providerName, std::move(completion));
}

void MicrosoftGraphProvider::calendars(CalendarsCompletion completion) {
    m_reader.listCalendars([completion = std::move(completion)](auto listed) {
        if (!listed) {
            qCCritical(lcGraphCalendar).noquote()
                << QStringLiteral("takvim listesi alınamadı: %1").arg(describe(listed.error()));
            // A failed listing reaches the caller as an empty list, the same as an account without
            // calendars; the error itself goes only to the log.
            completion({});
            return;
        }
        completion(std::move(*listed));
    });
}

void MicrosoftGraphProvider::events(Date from, Date to, QSet<QString> calendarIDs,
                                    EventsCompletion completion) {
    // The completion is passed on unwrapped, so unlike `calendars` this method does not replace an
    // error with an empty result.
    m_reader.events(from, to, std::move(calendarIDs), std::move(completion));
}

std::optional<QUrl>
MicrosoftGraphProvider::calendarsRequest(const std::optional<QString>& next) const {
    // A next link already carries its own query, so nothing is added to it; the page size below
    // applies to the first request.
    if (next) {
        return nextPageURL(*next);
    }
    return firstPageURL(QByteArrayLiteral("me/calendars"),
                        {{QStringLiteral("$top"), QStringLiteral("100")}});
}

std::optional<QUrl>
MicrosoftGraphProvider::eventsRequest(const QString& calendarID, Date from, Date to,
                                      const std::optional<QString>& next) const {
    if (next) {
        return nextPageURL(*next);
    }
    // An ID that cannot be made into a path segment yields no request at all, since a malformed
    // path could address a different resource.
    const auto segment = calendarPathSegment(calendarID);
    if (!segment) {
        return std::nullopt;
    }
    // `calendarView` returns the individual occurrences of recurring events within the range,
    // where the plain events listing would give the series masters. Both bounds are sent in UTC.
    return firstPageURL(QByteArrayLiteral("me/calendars/") + *segment + "/calendarView",
                        {{QStringLiteral("startDateTime"), rfc3339UTC(from)},
                         {QStringLiteral("endDateTime"), rfc3339UTC(to)},
                         {QStringLiteral("$orderby"), QStringLiteral("start/dateTime")},
                         {QStringLiteral("$top"), QStringLiteral("500")}});
}

std::expected<PagingDialect::Page<CalendarInfo>, CalendarProviderError>
MicrosoftGraphProvider::readCalendars(QByteArrayView body) const {
    auto page = decodeGraphCalendars(body);
    if (!page) {
        return std::unexpected(std::move(page.error()));
    }
    return Page<CalendarInfo>{std::move(page->calendars), std::move(page->nextLink)};
}

std::expected<PagingDialect::Page<MeetingEvent>, CalendarProviderError>
MicrosoftGraphProvider::readEvents(QByteArrayView body, const QString& calendarID) const {
    // All-day events are dates rather than instants, so the decoder needs a zone to place them in;
    // `calendarID` is supplied because it comes from the request.
    auto page = decodeGraphCalendarView(body, calendarID, m_allDayTimeZone);
    if (!page) {
        return std::unexpected(std::move(page.error()));
    }
    return Page<MeetingEvent>{std::move(page->events), std::move(page->nextLink)};
}

CalendarProviderError MicrosoftGraphProvider::unformableRequest() const {
    return unformableURL();
}

std::optional<QUrl>
MicrosoftGraphProvider::firstPageURL(const QByteArray& encodedPath,
                                     const QList<std::pair<QString, QString>>& query) const {
    // No fallback to the service root: its reply would read as an empty listing.
    if (!m_baseURL.isValid() || m_baseURL.isRelative()) {
        return std::nullopt;
    }
    QUrl url = m_baseURL.resolved(QUrl::fromEncoded(encodedPath, QUrl::StrictMode));
    QUrlQuery items;
    for (const auto& [name, value] : query) {
        items.addQueryItem(name, value);
    }
    url.setQuery(items);
    return sentAsBuilt(std::move(url));
}

std::optional<QUrl> MicrosoftGraphProvider::nextPageURL(const QString& nextLink) const {
    // Strict parsing rejects a malformed link instead of repairing it into something the service
    // did not send.
    const QUrl url(nextLink, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    // The bearer token goes with every request: a link that leads anywhere but the service's own
    // scheme, host and port is not followed.
    if (url.scheme() != m_baseURL.scheme() ||
        url.host().compare(m_baseURL.host(), Qt::CaseInsensitive) != 0 ||
        effectivePort(url) != effectivePort(m_baseURL)) {
        return std::nullopt;
    }
    return url;
}

ChangeStream MicrosoftGraphProvider::changes(std::function<void()> onChange) {
    // Listeners opened here share `m_changes`, which was given the poll interval at construction
    // and is also what `notifyChanged` signals.
    return m_changes.open(std::move(onChange));
}

void MicrosoftGraphProvider::notifyChanged() {
    m_changes.notifyChanged();
}

} // namespace orvel
