#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "CalendarProviders/CloudRequests.h"
#include "CalendarProviders/OAuthRequests.h"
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

// Failures of the Microsoft calendar list ("graph-calendar").
ORVEL_DECLARE_LOGGING_CATEGORY(lcGraphCalendar)

// A read-only calendar source for Microsoft Graph (v1.0). Tokens come from the OAuth client,
// requests go through the HTTP client with times asked for in UTC; nothing is cached, every call
// reads the service again. Calendars and pages are read one after the other, at most 20 pages per
// listing, later pages by the service's next links. Change signals come from a timer (see
// PollingChangeSignals). Lives on the interface thread; the OAuth client, the HTTP client and the
// scheduler must outlive it.
class MicrosoftGraphProvider final : public CalendarProvider {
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
    using ListingCompletion =
        std::function<void(std::expected<QList<CalendarInfo>, CalendarProviderError>)>;

    struct CalendarListing;
    struct EventsListing;

    void listCalendars(ListingCompletion completion);
    void fetchCalendarPage(std::shared_ptr<CalendarListing> listing, const QUrl& url);
    void readCalendars(Date from, Date to, QStringList calendarIDs, EventsCompletion completion);
    void readCalendar(std::shared_ptr<EventsListing> listing);
    void fetchEventsPage(std::shared_ptr<EventsListing> listing, const QUrl& url);
    void readNextCalendar(std::shared_ptr<EventsListing> listing);
    std::optional<QUrl> firstPageURL(const QByteArray& encodedPath,
                                     const QList<std::pair<QString, QString>>& query) const;
    std::optional<QUrl> nextPageURL(const QString& nextLink) const;

    OAuthClient& m_oauth;
    QUrl m_baseURL;
    QTimeZone m_allDayTimeZone;
    Scheduler& m_scheduler;
    AuthorizedRequests m_requests;
    PollingChangeSignals m_changes;
    // Lapses when the source goes: nothing is called back after that.
    BackgroundRunner m_lifetime{m_scheduler};
};

} // namespace orvel
