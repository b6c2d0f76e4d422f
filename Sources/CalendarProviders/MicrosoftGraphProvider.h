#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "CalendarProviders/CloudRequests.h"
#include "CalendarProviders/OAuthRequests.h"
#include "CalendarProviders/PagedCalendarReader.h"
#include "CalendarProviders/PollingChangeSignals.h"
#include "OrvelBase/Logging.h"

#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <memory>

namespace orvel {

class OAuthClient;
class HTTPClient;
class Scheduler;

// A read-only calendar source for Microsoft Graph (v1.0). Tokens come from the OAuth client,
// requests go through the HTTP client with times asked for in UTC; nothing is cached, every call
// reads the service again. Calendars and pages are read one after the other, at most 20 pages per
// listing, later pages by the service's next links. Change signals come from a timer (see
// PollingChangeSignals). Lives on the interface thread; the OAuth client, the HTTP client and the
// scheduler must outlive it.
class MicrosoftGraphProvider final : public CalendarProvider, private PagingDialect {
public:
    // The service root, ending in "/" so that relative paths extend it.
    [[nodiscard]] static QUrl defaultBaseURL();
    [[nodiscard]] static QStringList readOnlyScopes();
    // The public client's sign-in for one tenant ("common", "organizations", a tenant id), which
    // must be a valid path segment; the refresh asks for the scopes again.
    [[nodiscard]] static OAuthConfiguration oauthConfiguration(const QString& clientID,
                                                               const QString& tenant);

    // Stores its arguments; no input or output, nothing started. All-day events start and end at
    // midnight in `allDayTimeZone`.
    MicrosoftGraphProvider(OAuthClient& oauth, HTTPClient& http, QUrl baseURL,
                           QTimeZone allDayTimeZone, TimeInterval pollInterval,
                           Scheduler& scheduler);
    ~MicrosoftGraphProvider() override;

    // `fullAccess` with credentials (expired ones too), else `notDetermined`.
    void authorizationStatus(AuthorizationCompletion completion) override;
    // The browser sign-in: false when the user cancels it, "Microsoft: <error>" when it fails.
    void requestAccess(AccessCompletion completion) override;
    // Sorted by title; empty (and logged) when any page cannot be read.
    void calendars(CalendarsCompletion completion) override;
    // The given calendars in code-point order of their ids, or every listed calendar. A failed
    // calendar listing fails the read with the listing's error.
    void events(Date from, Date to, QSet<QString> calendarIDs,
                EventsCompletion completion) override;
    [[nodiscard]] ChangeStream changes(std::function<void()> onChange) override;
    // One change signal to every open stream, at once.
    void notifyChanged();

private:
    // The service's paging: the first page of a listing from the service root, later ones by the
    // next link the previous page gave.
    std::optional<QUrl> calendarsRequest(const std::optional<QString>& next) const override;
    std::optional<QUrl> eventsRequest(const QString& calendarID, Date from, Date to,
                                      const std::optional<QString>& next) const override;
    std::expected<Page<CalendarInfo>, CalendarProviderError>
    readCalendars(QByteArrayView body) const override;
    std::expected<Page<MeetingEvent>, CalendarProviderError>
    readEvents(QByteArrayView body, const QString& calendarID) const override;
    CalendarProviderError unformableRequest() const override;

    std::optional<QUrl> firstPageURL(const QByteArray& encodedPath,
                                     const QList<std::pair<QString, QString>>& query) const;
    std::optional<QUrl> nextPageURL(const QString& nextLink) const;

    OAuthClient& m_oauth;
    QUrl m_baseURL;
    QTimeZone m_allDayTimeZone;
    AuthorizedRequests m_requests;
    PagedCalendarReader m_reader;
    PollingChangeSignals m_changes;
    BackgroundRunner m_lifetime;
};

} // namespace orvel
