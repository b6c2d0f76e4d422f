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

// A read-only calendar source for the Google Calendar API (v3). Tokens come from the OAuth client,
// requests go through the HTTP client; nothing is cached, every call reads the service again.
// Calendars and pages are read one after the other, at most 20 pages per listing. Change signals
// come from a timer (see PollingChangeSignals). Lives on the interface thread; the OAuth client,
// the HTTP client and the scheduler must outlive it.
class GoogleCalendarProvider final : public CalendarProvider, private PagingDialect {
public:
    // The service root, ending in "/" so that relative paths extend it.
    [[nodiscard]] static QUrl defaultBaseURL();
    [[nodiscard]] static QStringList readOnlyScopes();
    // The public client's sign-in: offline access and a consent prompt, so that a refresh token
    // is always issued.
    [[nodiscard]] static OAuthConfiguration oauthConfiguration(const QString& clientID);

    // Stores its arguments; no input or output, nothing started.
    GoogleCalendarProvider(OAuthClient& oauth, HTTPClient& http, QUrl baseURL,
                           QTimeZone fallbackTimeZone, TimeInterval pollInterval,
                           Scheduler& scheduler);
    ~GoogleCalendarProvider() override;

    // `fullAccess` with credentials (expired ones too), else `notDetermined`.
    void authorizationStatus(AuthorizationCompletion completion) override;
    // The browser sign-in: false when the user cancels it, "Google: <error>" when it fails.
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
    // The service's paging: page tokens, the requests built again with each.
    std::optional<QUrl> calendarsRequest(const std::optional<QString>& next) const override;
    std::optional<QUrl> eventsRequest(const QString& calendarID, Date from, Date to,
                                      const std::optional<QString>& next) const override;
    std::expected<Page<CalendarInfo>, CalendarProviderError>
    readCalendars(QByteArrayView body) const override;
    std::expected<Page<MeetingEvent>, CalendarProviderError>
    readEvents(QByteArrayView body, const QString& calendarID) const override;
    CalendarProviderError unformableRequest() const override;

    std::optional<QUrl> urlFor(const QByteArray& encodedPath,
                               const QList<std::pair<QString, QString>>& query) const;

    OAuthClient& m_oauth;
    QUrl m_baseURL;
    QTimeZone m_fallbackTimeZone;
    AuthorizedRequests m_requests;
    PagedCalendarReader m_reader;
    PollingChangeSignals m_changes;
    BackgroundRunner m_lifetime;
};

} // namespace orvel
