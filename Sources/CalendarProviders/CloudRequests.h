#pragma once

// What the cloud calendar sources share beyond the HTTP client: authorized GET requests with the
// one token refresh on a 401, the mapping of token failures, error texts and the orders in which
// results are returned.

#include "CalendarProviders/HTTPClient.h"
#include "CalendarProviders/OAuthClient.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Scheduler.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace orvel {

// A listing never costs more than this many pages.
inline constexpr int maximumListingPages = 20;

// A token failure as a calendar-source error: not signed in is `notAuthorized`, a calendar-source
// error passes unchanged, anything else is `unavailable`.
[[nodiscard]] CalendarProviderError calendarError(const OAuthFailure& failure);

// The textual description of errors, for logs and the texts shown after a provider's name.
[[nodiscard]] QString describe(const OAuthFailure& failure);
[[nodiscard]] QString describe(const CalendarProviderError& error);

// Calendars by title in the order people expect names in (case-insensitive, digit runs by their
// numeric value, the current locale's collation); equal titles keep their order.
void sortByTitle(QList<CalendarInfo>& calendars);
// Events by start; equal starts keep their order.
void sortByStart(QList<MeetingEvent>& events);
// The identifiers in code-point order.
[[nodiscard]] QStringList inCodePointOrder(const QSet<QString>& identifiers);

// A calendar id as one segment of a request path: every byte but ASCII letters and digits
// percent-encoded, so that "@", "#", "/" or "?" in an id never reach the path raw. No value for an
// id that cannot be a segment of its own: empty, "." or "..". The URL layer reads "%2E" as "."
// (an unreserved character), so those would travel as dot segments and address another resource.
[[nodiscard]] std::optional<QByteArray> calendarPathSegment(const QString& id);
// `url`, unless the network layer would send another path than the one built: it removes dot
// segments and, in this Qt, also drops a segment of a dot and one more character (".a").
[[nodiscard]] std::optional<QUrl> sentAsBuilt(QUrl url);

// The calendar-source answers every cloud source gives alike. `life` is a ticket of the source's
// lifetime: nothing is called back once the source is gone.
//
// Full access while credentials are held, not determined otherwise.
void cloudAuthorizationStatus(OAuthClient& oauth, BackgroundTicket life,
                              CalendarProvider::AuthorizationCompletion completion);
// Signs in: true once signed in, false when the user cancelled, otherwise the failure's text
// after `providerName`.
void cloudRequestAccess(OAuthClient& oauth, BackgroundTicket life, QString providerName,
                        CalendarProvider::AccessCompletion completion);
// Hands `value` to `completion` on the scheduler's next turn, unless the source is gone by then.
template <typename T>
void answerLater(const BackgroundTicket& life, std::function<void(T)> completion, T value) {
    life.deliver([completion = std::move(completion), value = std::move(value)]() mutable {
        completion(std::move(value));
    });
}

// Sends authorized GET requests on behalf of one source: "Authorization: Bearer <token>",
// "Accept: application/json" and the source's own `extraHeaders`, nothing else. A 401
// invalidates the token and repeats the request once with a fresh one; every other failure status
// becomes a calendar-source error named after `providerName`. Transfers in flight end with the
// object, their completions unrun.
class AuthorizedRequests final {
public:
    using BodyCompletion = std::function<void(std::expected<QByteArray, CalendarProviderError>)>;
    using TokenCompletion = std::function<void(std::expected<QString, CalendarProviderError>)>;

    AuthorizedRequests(OAuthClient& oauth, HTTPClient& http, Scheduler& scheduler,
                       QString providerName, QMap<QString, QString> extraHeaders = {});
    ~AuthorizedRequests();
    AuthorizedRequests(const AuthorizedRequests&) = delete;
    AuthorizedRequests& operator=(const AuthorizedRequests&) = delete;

    // The body of a 2xx reply.
    void get(const QUrl& url, BodyCompletion completion);
    // A token, its failures mapped as calendar-source errors.
    void accessToken(TokenCompletion completion);

private:
    void send(const QUrl& url, const QString& token, HTTPClient::Completion completion);
    void retryAfterRefusal(const QUrl& url, BodyCompletion completion);

    OAuthClient& m_oauth;
    HTTPClient& m_http;
    QString m_providerName;
    QMap<QString, QString> m_extraHeaders;
    std::map<std::uint64_t, std::unique_ptr<HTTPTransfer>> m_transfers;
    std::uint64_t m_nextTransfer = 1;
    // Completions of the OAuth client may arrive after this object is gone.
    BackgroundRunner m_lifetime;
};

} // namespace orvel
