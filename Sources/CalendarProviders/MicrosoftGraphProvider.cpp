#include "CalendarProviders/MicrosoftGraphProvider.h"

#include "CalendarProviders/GraphCalendarWire.h"
#include "CalendarProviders/OAuthClient.h"
#include "CalendarProviders/ProviderFormats.h"
#include "OrvelBase/Localization.h"
#include "OrvelBase/Scheduler.h"

#include <QUrlQuery>

namespace orvel {

ORVEL_LOGGING_CATEGORY(lcGraphCalendar, "graph-calendar")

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

struct MicrosoftGraphProvider::CalendarListing {
    QList<CalendarInfo> calendars;
    int pages = 0;
    ListingCompletion completion;
};

struct MicrosoftGraphProvider::EventsListing {
    Date from;
    Date to;
    QStringList calendarIDs;
    qsizetype calendarIndex = 0;
    int pages = 0;
    QList<MeetingEvent> events;
    EventsCompletion completion;
};

QUrl MicrosoftGraphProvider::defaultBaseURL() {
    return QUrl(QStringLiteral("https://graph.microsoft.com/v1.0/"));
}

QStringList MicrosoftGraphProvider::readOnlyScopes() {
    return {QStringLiteral("https://graph.microsoft.com/Calendars.Read"),
            QStringLiteral("offline_access"), QStringLiteral("openid"), QStringLiteral("profile")};
}

OAuthConfiguration MicrosoftGraphProvider::oauthConfiguration(const QString& clientID,
                                                              const QString& tenant) {
    const QString tenantRoot = QStringLiteral("https://login.microsoftonline.com/") + tenant;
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
    , m_scheduler(scheduler)
    // Graph otherwise writes times in each event's own zone, often as a Windows zone name.
    , m_requests(scheduler, oauth, http, providerName,
                 {{QStringLiteral("Prefer"), QStringLiteral("outlook.timezone=\"UTC\"")}})
    , m_changes(scheduler, pollInterval) {}

MicrosoftGraphProvider::~MicrosoftGraphProvider() = default;

void MicrosoftGraphProvider::authorizationStatus(AuthorizationCompletion completion) {
    cloudAuthorizationStatus(m_oauth, m_lifetime.ticket(), std::move(completion));
}

void MicrosoftGraphProvider::requestAccess(AccessCompletion completion) {
    cloudRequestAccess(m_oauth, m_lifetime.ticket(), providerName, std::move(completion));
}

void MicrosoftGraphProvider::calendars(CalendarsCompletion completion) {
    listCalendars([completion = std::move(completion)](auto listed) {
        if (!listed) {
            qCCritical(lcGraphCalendar).noquote()
                << QStringLiteral("takvim listesi alınamadı: %1").arg(describe(listed.error()));
            completion({});
            return;
        }
        completion(std::move(*listed));
    });
}

void MicrosoftGraphProvider::listCalendars(ListingCompletion completion) {
    auto listing = std::make_shared<CalendarListing>();
    listing->completion = std::move(completion);
    const auto url = firstPageURL(QByteArrayLiteral("me/calendars"),
                                  {{QStringLiteral("$top"), QStringLiteral("100")}});
    if (!url) {
        answerLater<std::expected<QList<CalendarInfo>, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion), std::unexpected(unformableURL()));
        return;
    }
    fetchCalendarPage(std::move(listing), *url);
}

void MicrosoftGraphProvider::fetchCalendarPage(std::shared_ptr<CalendarListing> listing,
                                               const QUrl& url) {
    m_requests.get(url, [this, listing](auto body) {
        if (!body) {
            listing->completion(std::unexpected(std::move(body.error())));
            return;
        }
        auto page = decodeGraphCalendars(*body);
        if (!page) {
            listing->completion(std::unexpected(std::move(page.error())));
            return;
        }
        listing->calendars.append(std::move(page->calendars));
        ++listing->pages;
        if (page->nextLink && listing->pages < maximumListingPages) {
            const auto next = nextPageURL(*page->nextLink);
            if (!next) {
                listing->completion(std::unexpected(unformableURL()));
                return;
            }
            fetchCalendarPage(listing, *next);
            return;
        }
        sortByTitle(listing->calendars);
        listing->completion(std::move(listing->calendars));
    });
}

void MicrosoftGraphProvider::events(Date from, Date to, QSet<QString> calendarIDs,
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

void MicrosoftGraphProvider::readCalendars(Date from, Date to, QStringList calendarIDs,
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
    readCalendar(std::move(listing));
}

void MicrosoftGraphProvider::readCalendar(std::shared_ptr<EventsListing> listing) {
    const auto segment = calendarPathSegment(listing->calendarIDs.at(listing->calendarIndex));
    const auto url =
        segment ? firstPageURL(QByteArrayLiteral("me/calendars/") + *segment + "/calendarView",
                               {{QStringLiteral("startDateTime"), rfc3339UTC(listing->from)},
                                {QStringLiteral("endDateTime"), rfc3339UTC(listing->to)},
                                {QStringLiteral("$orderby"), QStringLiteral("start/dateTime")},
                                {QStringLiteral("$top"), QStringLiteral("500")}})
                : std::nullopt;
    if (!url) {
        answerLater<std::expected<CalendarEvents, CalendarProviderError>>(
            m_lifetime.ticket(), std::move(listing->completion), std::unexpected(unformableURL()));
        return;
    }
    fetchEventsPage(std::move(listing), *url);
}

void MicrosoftGraphProvider::readNextCalendar(std::shared_ptr<EventsListing> listing) {
    ++listing->calendarIndex;
    listing->pages = 0;
    if (listing->calendarIndex < listing->calendarIDs.size()) {
        readCalendar(std::move(listing));
        return;
    }
    sortByStart(listing->events);
    listing->completion(CalendarEvents{std::move(listing->events), std::nullopt});
}

void MicrosoftGraphProvider::fetchEventsPage(std::shared_ptr<EventsListing> listing,
                                             const QUrl& url) {
    m_requests.get(url, [this, listing](auto body) {
        if (!body) {
            listing->completion(std::unexpected(std::move(body.error())));
            return;
        }
        const QString& calendarID = listing->calendarIDs.at(listing->calendarIndex);
        auto page = decodeGraphCalendarView(*body, calendarID, m_allDayTimeZone);
        if (!page) {
            // Events already collected from other calendars are dropped with the failure.
            listing->completion(std::unexpected(std::move(page.error())));
            return;
        }
        listing->events.append(std::move(page->events));
        ++listing->pages;
        if (page->nextLink && listing->pages < maximumListingPages) {
            const auto next = nextPageURL(*page->nextLink);
            if (!next) {
                listing->completion(std::unexpected(unformableURL()));
                return;
            }
            fetchEventsPage(listing, *next);
            return;
        }
        readNextCalendar(listing);
    });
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
    return m_changes.open(std::move(onChange));
}

void MicrosoftGraphProvider::notifyChanged() {
    m_changes.notifyChanged();
}

} // namespace orvel
