/*
 * Turns the service's REST interface into the shared calendar source by supplying what is specific
 * to it: request URLs and the reading of reply bodies. The constructor hands this object to
 * m_reader as its PagingDialect, so calendars() and events() only start a read there, and the
 * private overrides answer with the URL for a page and the decoded page. Both URL builders end in
 * urlFor(), where a missing value means that no request can be made. Sign-in and its status go to
 * the shared cloud functions, with tickets of m_lifetime guarding their completions.
 */
#include "CalendarProviders/GoogleCalendarProvider.h"

#include "CalendarProviders/GoogleCalendarWire.h"
#include "CalendarProviders/OAuthClient.h"
#include "CalendarProviders/ProviderFormats.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"

namespace orvel {

namespace {

const QString providerName = QStringLiteral("Google");
// An upper bound per page, sent with both listings. With at most 20 pages per listing, one listing
// brings in no more than 20 * 250 = 5000 entries.
const QString pageSize = QStringLiteral("250");

CalendarProviderError unformableURL() {
    return CalendarProviderError::provider(
        localized("CalendarProviders", QStringLiteral("Google: adres kurulamadı")));
}

} // namespace

QUrl GoogleCalendarProvider::defaultBaseURL() {
    return QUrl(QStringLiteral("https://www.googleapis.com/calendar/v3/"));
}

QStringList GoogleCalendarProvider::readOnlyScopes() {
    return {QStringLiteral("https://www.googleapis.com/auth/calendar.readonly")};
}

OAuthConfiguration GoogleCalendarProvider::oauthConfiguration(const QString& clientID) {
    return {clientID,
            QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")),
            QUrl(QStringLiteral("https://oauth2.googleapis.com/token")),
            readOnlyScopes(),
            QStringLiteral("/callback"),
            {{QStringLiteral("access_type"), QStringLiteral("offline")},
             {QStringLiteral("prompt"), QStringLiteral("consent")}},
            false};
}

// m_reader takes m_requests by reference, and *this before construction has finished, so
// m_requests must stay declared ahead of it. Destruction runs in reverse: m_lifetime ends first,
// and the reader goes before the requests it uses.
GoogleCalendarProvider::GoogleCalendarProvider(OAuthClient& oauth, HTTPClient& http, QUrl baseURL,
                                               QTimeZone fallbackTimeZone,
                                               TimeInterval pollInterval, Scheduler& scheduler)
    : m_oauth(oauth)
    , m_baseURL(std::move(baseURL))
    , m_fallbackTimeZone(std::move(fallbackTimeZone))
    , m_requests(oauth, http, scheduler, providerName)
    , m_reader(*this, oauth, m_requests, scheduler)
    , m_changes(scheduler, pollInterval)
    , m_lifetime(scheduler) {}

GoogleCalendarProvider::~GoogleCalendarProvider() = default;

void GoogleCalendarProvider::authorizationStatus(AuthorizationCompletion completion) {
    cloudAuthorizationStatus(m_oauth, m_lifetime.ticket(), std::move(completion));
}

void GoogleCalendarProvider::requestAccess(AccessCompletion completion) {
    cloudRequestAccess(m_oauth, m_lifetime.ticket(), providerName, std::move(completion));
}

void GoogleCalendarProvider::calendars(CalendarsCompletion completion) {
    m_reader.listCalendars([completion = std::move(completion)](auto listed) {
        if (!listed) {
            // The completion has no room for an error, so the log is the one place where the cause
            // survives. To the caller a failed listing looks the same as an account without
            // calendars; events() does pass errors on.
            qCCritical(lcGoogleCalendar).noquote()
                << QStringLiteral("takvim listesi alınamadı: %1").arg(describe(listed.error()));
            completion({});
            return;
        }
        completion(std::move(*listed));
    });
}

void GoogleCalendarProvider::events(Date from, Date to, QSet<QString> calendarIDs,
                                    EventsCompletion completion) {
    m_reader.events(from, to, std::move(calendarIDs), std::move(completion));
}

std::optional<QUrl>
GoogleCalendarProvider::calendarsRequest(const std::optional<QString>& next) const {
    QList<std::pair<QString, QString>> query{{QStringLiteral("maxResults"), pageSize}};
    if (next) {
        query.append({QStringLiteral("pageToken"), *next});
    }
    return urlFor(QByteArrayLiteral("users/me/calendarList"), query);
}

std::optional<QUrl>
GoogleCalendarProvider::eventsRequest(const QString& calendarID, Date from, Date to,
                                      const std::optional<QString>& next) const {
    const auto segment = calendarPathSegment(calendarID);
    if (!segment) {
        return std::nullopt;
    }
    // singleEvents makes the service return each occurrence of a recurring event on its own, and
    // ordering by startTime is accepted only together with it. timeMin is compared with an event's
    // end and timeMax with its start, so a meeting already running at `from` is included.
    QList<std::pair<QString, QString>> query{
        {QStringLiteral("timeMin"), rfc3339UTC(from)},
        {QStringLiteral("timeMax"), rfc3339UTC(to)},
        {QStringLiteral("singleEvents"), QStringLiteral("true")},
        {QStringLiteral("orderBy"), QStringLiteral("startTime")},
        {QStringLiteral("showDeleted"), QStringLiteral("false")},
        {QStringLiteral("maxResults"), pageSize},
    };
    if (next) {
        query.append({QStringLiteral("pageToken"), *next});
    }
    // The segment is already encoded and must not be encoded again: the id "a#1" gives
    // "calendars/a%231/events".
    return urlFor(QByteArrayLiteral("calendars/") + *segment + "/events", query);
}

std::expected<PagingDialect::Page<CalendarInfo>, CalendarProviderError>
GoogleCalendarProvider::readCalendars(QByteArrayView body) const {
    auto page = decodeGoogleCalendarList(body);
    if (!page) {
        return std::unexpected(std::move(page.error()));
    }
    return Page<CalendarInfo>{std::move(page->items), std::move(page->nextPageToken)};
}

std::expected<PagingDialect::Page<MeetingEvent>, CalendarProviderError>
GoogleCalendarProvider::readEvents(QByteArrayView body, const QString& calendarID) const {
    auto page = decodeGoogleEvents(body, calendarID, m_fallbackTimeZone);
    if (!page) {
        return std::unexpected(std::move(page.error()));
    }
    return Page<MeetingEvent>{std::move(page->items), std::move(page->nextPageToken)};
}

CalendarProviderError GoogleCalendarProvider::unformableRequest() const {
    return unformableURL();
}

std::optional<QUrl>
GoogleCalendarProvider::urlFor(const QByteArray& encodedPath,
                               const QList<std::pair<QString, QString>>& query) const {
    if (!m_baseURL.isValid() || m_baseURL.isRelative()) {
        return std::nullopt;
    }
    // Relative resolution replaces whatever follows the base's last "/". With a base ending in
    // "v3/" the path is appended; with one ending in "v3" that segment would be lost. For the same
    // reason encodedPath must not begin with "/".
    QUrl url = m_baseURL.resolved(QUrl::fromEncoded(encodedPath, QUrl::StrictMode));
    // Names and values percent-encoded byte for byte, so that a page token's "+" or "&" reaches
    // the service as written.
    QByteArrayList items;
    for (const auto& [name, value] : query) {
        items.append(percentEncoded(name) + '=' + percentEncoded(value));
    }
    url.setQuery(QString::fromLatin1(items.join('&')), QUrl::StrictMode);
    return sentAsBuilt(std::move(url));
}

ChangeStream GoogleCalendarProvider::changes(std::function<void()> onChange) {
    return m_changes.open(std::move(onChange));
}

void GoogleCalendarProvider::notifyChanged() {
    m_changes.notifyChanged();
}

} // namespace orvel
