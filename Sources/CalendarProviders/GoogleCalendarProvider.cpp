#include "CalendarProviders/GoogleCalendarProvider.h"

#include "CalendarProviders/GoogleCalendarWire.h"
#include "CalendarProviders/OAuthClient.h"
#include "CalendarProviders/ProviderFormats.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Scheduler.h"

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcGoogleCalendar, "google-calendar")

namespace {

const QString providerName = QStringLiteral("Google");
const QString pageSize = QStringLiteral("250");

CalendarProviderError unformableURL() {
    return CalendarProviderError::provider(
        localized("CalendarProviders", QStringLiteral("Google: adres kurulamadı")));
}

} // namespace

struct GoogleCalendarProvider::CalendarListing {
    QList<CalendarInfo> calendars;
    std::optional<QString> pageToken;
    int pages = 0;
    ListingCompletion completion;
};

struct GoogleCalendarProvider::EventsListing {
    Date from;
    Date to;
    QStringList calendarIDs;
    qsizetype calendarIndex = 0;
    std::optional<QString> pageToken;
    int pages = 0;
    QList<MeetingEvent> events;
    EventsCompletion completion;
};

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

GoogleCalendarProvider::GoogleCalendarProvider(OAuthClient& oauth, HTTPClient& http, QUrl baseURL,
                                               QTimeZone fallbackTimeZone,
                                               TimeInterval pollInterval, Scheduler& scheduler)
    : m_oauth(oauth)
    , m_baseURL(std::move(baseURL))
    , m_fallbackTimeZone(std::move(fallbackTimeZone))
    , m_scheduler(scheduler)
    , m_requests(scheduler, oauth, http, providerName)
    , m_changes(scheduler, pollInterval) {}

GoogleCalendarProvider::~GoogleCalendarProvider() = default;

void GoogleCalendarProvider::authorizationStatus(AuthorizationCompletion completion) {
    cloudAuthorizationStatus(m_oauth, m_lifetime.ticket(), std::move(completion));
}

void GoogleCalendarProvider::requestAccess(AccessCompletion completion) {
    cloudRequestAccess(m_oauth, m_lifetime.ticket(), providerName, std::move(completion));
}

void GoogleCalendarProvider::calendars(CalendarsCompletion completion) {
    listCalendars([completion = std::move(completion)](auto listed) {
        if (!listed) {
            qCCritical(lcGoogleCalendar).noquote()
                << QStringLiteral("takvim listesi alınamadı: %1").arg(describe(listed.error()));
            completion({});
            return;
        }
        completion(std::move(*listed));
    });
}

void GoogleCalendarProvider::listCalendars(ListingCompletion completion) {
    auto listing = std::make_shared<CalendarListing>();
    listing->completion = std::move(completion);
    fetchCalendarPage(std::move(listing));
}

void GoogleCalendarProvider::fetchCalendarPage(std::shared_ptr<CalendarListing> listing) {
    QList<std::pair<QString, QString>> query{{QStringLiteral("maxResults"), pageSize}};
    if (listing->pageToken) {
        query.append({QStringLiteral("pageToken"), *listing->pageToken});
    }
    const auto url = urlFor(QByteArrayLiteral("users/me/calendarList"), query);
    if (!url) {
        answerLater<std::expected<QList<CalendarInfo>, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion), std::unexpected(unformableURL()));
        return;
    }
    m_requests.get(*url, [this, listing](auto body) {
        if (!body) {
            listing->completion(std::unexpected(std::move(body.error())));
            return;
        }
        auto page = decodeGoogleCalendarList(*body);
        if (!page) {
            listing->completion(std::unexpected(std::move(page.error())));
            return;
        }
        listing->calendars.append(std::move(page->items));
        ++listing->pages;
        if (page->nextPageToken && listing->pages < maximumListingPages) {
            listing->pageToken = std::move(page->nextPageToken);
            fetchCalendarPage(listing);
            return;
        }
        sortByTitle(listing->calendars);
        listing->completion(std::move(listing->calendars));
    });
}

void GoogleCalendarProvider::events(Date from, Date to, QSet<QString> calendarIDs,
                                    EventsCompletion completion) {
    m_oauth.hasCredentials([this, life = m_lifetime.ticket(), from, to,
                            calendarIDs = std::move(calendarIDs),
                            completion = std::move(completion)](bool held) mutable {
        if (!life.isCurrent()) {
            return;
        }
        if (!held) {
            completion(std::unexpected(CalendarProviderError::notAuthorized()));
            return;
        }
        if (!calendarIDs.isEmpty()) {
            readCalendars(from, to, inCodePointOrder(calendarIDs), std::move(completion));
            return;
        }
        // A listing that fails must fail the read: an empty answer would tell the caller that
        // the account has no meetings at all.
        listCalendars([this, from, to, completion = std::move(completion)](auto listed) mutable {
            if (!listed) {
                completion(std::unexpected(std::move(listed.error())));
                return;
            }
            QStringList ids;
            for (const CalendarInfo& calendar : *listed) {
                ids.append(calendar.id);
            }
            readCalendars(from, to, std::move(ids), std::move(completion));
        });
    });
}

void GoogleCalendarProvider::readCalendars(Date from, Date to, QStringList calendarIDs,
                                           EventsCompletion completion) {
    auto listing = std::make_shared<EventsListing>();
    listing->from = from;
    listing->to = to;
    listing->calendarIDs = std::move(calendarIDs);
    listing->completion = std::move(completion);
    if (listing->calendarIDs.isEmpty()) {
        answerLater<std::expected<CalendarEvents, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion), CalendarEvents{});
        return;
    }
    fetchEventsPage(std::move(listing));
}

void GoogleCalendarProvider::readNextCalendar(std::shared_ptr<EventsListing> listing) {
    ++listing->calendarIndex;
    listing->pageToken.reset();
    listing->pages = 0;
    if (listing->calendarIndex < listing->calendarIDs.size()) {
        fetchEventsPage(std::move(listing));
        return;
    }
    sortByStart(listing->events);
    listing->completion(CalendarEvents{std::move(listing->events), std::nullopt});
}

void GoogleCalendarProvider::fetchEventsPage(std::shared_ptr<EventsListing> listing) {
    const QString calendarID = listing->calendarIDs.at(listing->calendarIndex);
    QList<std::pair<QString, QString>> query{
        {QStringLiteral("timeMin"), rfc3339UTC(listing->from)},
        {QStringLiteral("timeMax"), rfc3339UTC(listing->to)},
        {QStringLiteral("singleEvents"), QStringLiteral("true")},
        {QStringLiteral("orderBy"), QStringLiteral("startTime")},
        {QStringLiteral("showDeleted"), QStringLiteral("false")},
        {QStringLiteral("maxResults"), pageSize},
    };
    if (listing->pageToken) {
        query.append({QStringLiteral("pageToken"), *listing->pageToken});
    }
    const auto segment = calendarPathSegment(calendarID);
    const auto url = segment ? urlFor(QByteArrayLiteral("calendars/") + *segment + "/events", query)
                             : std::nullopt;
    if (!url) {
        answerLater<std::expected<CalendarEvents, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion), std::unexpected(unformableURL()));
        return;
    }
    m_requests.get(*url, [this, listing, calendarID](auto body) {
        if (!body) {
            listing->completion(std::unexpected(std::move(body.error())));
            return;
        }
        auto page = decodeGoogleEvents(*body, calendarID, m_fallbackTimeZone);
        if (!page) {
            // Events already collected from other calendars are dropped with the failure.
            listing->completion(std::unexpected(std::move(page.error())));
            return;
        }
        listing->events.append(std::move(page->items));
        ++listing->pages;
        if (page->nextPageToken && listing->pages < maximumListingPages) {
            listing->pageToken = std::move(page->nextPageToken);
            fetchEventsPage(listing);
            return;
        }
        readNextCalendar(listing);
    });
}

std::optional<QUrl>
GoogleCalendarProvider::urlFor(const QByteArray& encodedPath,
                               const QList<std::pair<QString, QString>>& query) const {
    if (!m_baseURL.isValid() || m_baseURL.isRelative()) {
        return std::nullopt;
    }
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
