/*
 * Carries the work that cloud calendar sources share: authorized GET requests, sign-in state, and
 * the ordering and error handling of results. A request first obtains an access token, then sends;
 * a 401 answer discards the token and repeats the request once with a new one. Failures of the
 * token side and of the service both end as a `CalendarProviderError`, while the `describe`
 * functions turn errors into text. Callbacks carry a lifetime ticket and return without calling
 * their completion once it is no longer current.
 */
#include "CalendarProviders/CloudRequests.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace orvel {

namespace {

// Has no `default`, so a compiler that checks enum switches can report a new kind; the final
// return covers values outside the enumerators.
QString kindName(OAuthError::Kind kind) {
    switch (kind) {
    case OAuthError::Kind::userCancelled:
        return QStringLiteral("userCancelled");
    case OAuthError::Kind::stateMismatch:
        return QStringLiteral("stateMismatch");
    case OAuthError::Kind::notAuthenticated:
        return QStringLiteral("notAuthenticated");
    case OAuthError::Kind::server:
        return QStringLiteral("server");
    case OAuthError::Kind::loopbackUnavailable:
        return QStringLiteral("loopbackUnavailable");
    case OAuthError::Kind::malformedResponse:
        return QStringLiteral("malformedResponse");
    }
    return QStringLiteral("unknown");
}

// The message is included for server errors only; the other kinds are told by name alone.
QString describe(const OAuthError& error) {
    if (error.kind == OAuthError::Kind::server) {
        return QStringLiteral("server(\"%1\")").arg(error.message);
    }
    return kindName(error.kind);
}

QString describe(const TokenStoreError& error) {
    switch (error.kind) {
    case TokenStoreError::Kind::secretStore:
        // The details are optional, and without them the bare kind is returned. Both values go
        // into one `arg` call, which fills the places in a single pass, so a "%2" inside the first
        // value is not taken for a placeholder.
        if (error.secretStore) {
            return QStringLiteral("secretStore(%1: %2)")
                .arg(error.secretStore->kind == SecretStoreError::Kind::locked
                         ? QStringLiteral("locked")
                         : error.secretStore->name,
                     error.secretStore->message);
        }
        return QStringLiteral("secretStore");
    case TokenStoreError::Kind::corrupted:
        return QStringLiteral("corrupted");
    case TokenStoreError::Kind::encoding:
        return QStringLiteral("encoding");
    }
    return QStringLiteral("unknown");
}

} // namespace

// Only `notAuthenticated` tells the caller that signing in is needed. Other OAuth errors, and
// whatever else the variant holds, become `unavailable`, except a calendar error, which passes
// through unchanged.
CalendarProviderError calendarError(const OAuthFailure& failure) {
    if (const auto* oauth = std::get_if<OAuthError>(&failure)) {
        return oauth->kind == OAuthError::Kind::notAuthenticated
                   ? CalendarProviderError::notAuthorized()
                   : CalendarProviderError::unavailable();
    }
    if (const auto* calendar = std::get_if<CalendarProviderError>(&failure)) {
        return *calendar;
    }
    return CalendarProviderError::unavailable();
}

QString describe(const OAuthFailure& failure) {
    // Each alternative of the variant needs a `describe` overload of its own. One without it would
    // convert back to `OAuthFailure`, and this function would call itself without end.
    return std::visit([](const auto& error) { return describe(error); }, failure);
}

QString describe(const CalendarProviderError& error) {
    switch (error.kind) {
    case CalendarProviderError::Kind::notAuthorized:
        return QStringLiteral("notAuthorized");
    case CalendarProviderError::Kind::unavailable:
        return QStringLiteral("unavailable");
    case CalendarProviderError::Kind::provider:
        return QStringLiteral("provider(\"%1\")").arg(error.message);
    }
    return QStringLiteral("unknown");
}

// Escapes every byte except ASCII letters and digits, so an identifier stays a single path
// segment: "a/b" becomes "a%2Fb".
std::optional<QByteArray> calendarPathSegment(const QString& id) {
    // Escaping cannot help these: an empty segment would address the parent collection, and "%2E"
    // still counts as a dot when a URL is normalized.
    if (id.isEmpty() || id == u"." || id == u"..") {
        return std::nullopt;
    }
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QByteArray escaped;
    for (const char byte : id.toUtf8()) {
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9')) {
            escaped.append(byte);
        } else {
            // `char` may be signed, and a negative value would index outside `hexDigits`. The
            // UTF-8 byte C3 is 195: the high half gives 12, "C", and the low half 3, "3".
            const auto value = static_cast<unsigned char>(byte);
            escaped.append('%');
            escaped.append(hexDigits[value >> 4]);
            escaped.append(hexDigits[value & 0x0F]);
        }
    }
    return escaped;
}

// Refuses a URL whose path would change when its dot segments are resolved, as "/a/../b" would
// become "/b"; the request would then reach another resource than the one built.
std::optional<QUrl> sentAsBuilt(QUrl url) {
    if (!url.isValid() || url.adjusted(QUrl::NormalizePathSegments) != url) {
        return std::nullopt;
    }
    return url;
}

// Judges by stored credentials alone and does not ask the service. Without any, the answer is
// `notDetermined` rather than denied, since access can still be requested.
void cloudAuthorizationStatus(OAuthClient& oauth, BackgroundTicket life,
                              CalendarProvider::AuthorizationCompletion completion) {
    oauth.hasCredentials([life = std::move(life), completion = std::move(completion)](bool held) {
        if (life.isCurrent()) {
            completion(held ? CalendarAuthorization::fullAccess
                            : CalendarAuthorization::notDetermined);
        }
    });
}

// Has three outcomes: true once authorized, false when the user cancelled, which is a choice and
// not a fault, and otherwise an error text starting with the provider's name.
void cloudRequestAccess(OAuthClient& oauth, BackgroundTicket life, QString providerName,
                        CalendarProvider::AccessCompletion completion) {
    oauth.authorize(
        [life = std::move(life), providerName = std::move(providerName),
         completion = std::move(completion)](OAuthClient::Result<StoredCredentials> outcome) {
            if (!life.isCurrent()) {
                return;
            }
            if (outcome) {
                completion(true);
                return;
            }
            // Null when the failure is another alternative of the variant, hence the test before
            // `kind` is read.
            const auto* failure = std::get_if<OAuthError>(&outcome.error());
            if (failure != nullptr && failure->kind == OAuthError::Kind::userCancelled) {
                completion(false);
                return;
            }
            completion(
                std::unexpected(providerName + QStringLiteral(": ") + describe(outcome.error())));
        });
}

void sortByTitle(QList<CalendarInfo>& calendars) {
    // The C locale collates by code unit, case first; people expect names in the root order.
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::English);
    }
    QCollator collator{locale};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Sorts the caller's list in place; calendars whose titles compare equal keep their order.
    std::stable_sort(calendars.begin(), calendars.end(),
                     [&collator](const CalendarInfo& lhs, const CalendarInfo& rhs) {
                         return collator.compare(lhs.title, rhs.title) < 0;
                     });
}

void sortByStart(QList<MeetingEvent>& events) {
    std::stable_sort(
        events.begin(), events.end(),
        [](const MeetingEvent& lhs, const MeetingEvent& rhs) { return lhs.start < rhs.start; });
}

// A `QSet` has no defined order, so sorting makes the same set give the same list each time. As an
// example of the order, U+FF5E comes before U+1F600, although the latter's first UTF-16 unit,
// D83D, is the smaller one.
QStringList inCodePointOrder(const QSet<QString>& identifiers) {
    QStringList ordered(identifiers.cbegin(), identifiers.cend());
    // UTF-8 byte order is code-point order (UTF-16 units are not, past the surrogates).
    std::sort(ordered.begin(), ordered.end(),
              [](const QString& lhs, const QString& rhs) { return lhs.toUtf8() < rhs.toUtf8(); });
    return ordered;
}

AuthorizedRequests::AuthorizedRequests(OAuthClient& oauth, HTTPClient& http, Scheduler& scheduler,
                                       QString providerName, QMap<QString, QString> extraHeaders)
    : m_oauth(oauth)
    , m_http(http)
    , m_providerName(std::move(providerName))
    , m_extraHeaders(std::move(extraHeaders))
    , m_lifetime(scheduler) {}

AuthorizedRequests::~AuthorizedRequests() = default;

// Checks the ticket before calling the completion, so callers that pass a completion here need no
// check of their own for this step.
void AuthorizedRequests::accessToken(TokenCompletion completion) {
    m_oauth.accessToken([life = m_lifetime.ticket(),
                         completion = std::move(completion)](OAuthClient::Result<QString> token) {
        if (!life.isCurrent()) {
            return;
        }
        if (!token) {
            completion(std::unexpected(calendarError(token.error())));
            return;
        }
        completion(*token);
    });
}

void AuthorizedRequests::get(const QUrl& url, BodyCompletion completion) {
    // `this` is captured as a plain pointer, so the ticket is tested before any member is used.
    accessToken([this, life = m_lifetime.ticket(), url,
                 completion = std::move(completion)](auto token) mutable {
        if (!life.isCurrent()) {
            return;
        }
        if (!token) {
            completion(std::unexpected(token.error()));
            return;
        }
        // Needs no ticket check, because `send` makes it before calling back. The lambda is
        // `mutable` so that the completion can be moved on, which exactly one of the branches
        // does.
        send(url, *token, [this, url, completion = std::move(completion)](auto reply) mutable {
            if (!reply) {
                completion(std::unexpected(reply.error()));
            } else if (reply->isSuccess()) {
                completion(std::move(reply->body));
            } else if (reply->statusCode == 401) {
                retryAfterRefusal(url, std::move(completion));
            } else {
                completion(std::unexpected(
                    orvel::calendarError(reply->statusCode, reply->body, m_providerName)));
            }
        });
    });
}

// The refused token is discarded first; otherwise `accessToken` could hand out the same one again
// and the second attempt would fail like the first.
void AuthorizedRequests::retryAfterRefusal(const QUrl& url, BodyCompletion completion) {
    m_oauth.invalidateAccessToken(
        [this, life = m_lifetime.ticket(), url, completion = std::move(completion)]() mutable {
            if (!life.isCurrent()) {
                return;
            }
            accessToken([this, url, completion = std::move(completion)](auto token) mutable {
                if (!token) {
                    completion(std::unexpected(token.error()));
                    return;
                }
                send(url, *token, [this, completion = std::move(completion)](auto reply) {
                    if (!reply) {
                        completion(std::unexpected(reply.error()));
                    } else if (reply->isSuccess()) {
                        completion(std::move(reply->body));
                    } else {
                        // Never a second refresh: a repeated 401 is the service's answer.
                        completion(std::unexpected(
                            orvel::calendarError(reply->statusCode, reply->body, m_providerName)));
                    }
                });
            });
        });
}

void AuthorizedRequests::send(const QUrl& url, const QString& token,
                              HTTPClient::Completion completion) {
    HTTPRequest request;
    request.method = HTTPRequest::Method::get;
    request.url = url;
    // The extra headers go in first: the inserts below replace entries with the same key, so they
    // cannot override the token or the accepted type.
    request.headers = m_extraHeaders;
    request.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
    request.headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
    // The callback is built before the transfer's handle exists, so it finds its own entry in
    // `m_transfers` by this number.
    const std::uint64_t id = m_nextTransfer++;
    auto transfer = m_http.send(
        request, [this, life = m_lifetime.ticket(), id,
                  completion = std::move(completion)](HTTPClient::Result reply) mutable {
            if (!life.isCurrent()) {
                return;
            }
            // Kept until the end of this call: the transfer's handle owns the callable running.
            auto finished = m_transfers.extract(id);
            // The entry has already left the map here, so a completion that starts another request
            // finds only unfinished transfers in it.
            completion(std::move(reply));
        });
    // Storing the handle after `send` returns relies on the reply not arriving during that call:
    // the callback would find no entry to take out, and a finished transfer would then stay in the
    // map.
    m_transfers.emplace(id, std::move(transfer));
}

} // namespace orvel
