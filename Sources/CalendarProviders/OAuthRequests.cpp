/*
 * Builds and reads the messages of the browser sign-in but sends none of them: the PKCE pair, the
 * authorization URL, the two forms for the token endpoint, the token reply and the browser's
 * redirect request line. The functions keep no state, so the caller has to carry the PKCE pair,
 * the state and the redirect URI from one step to the next. Input from outside that does not fit
 * comes back as an empty optional or an error value.
 */
#include "CalendarProviders/OAuthRequests.h"

#include "OrvelBase/Logging.h"
#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>

#include <cerrno>
#include <sys/random.h>

namespace orvel {

using namespace Qt::StringLiterals;

namespace {

// The token reply before its lifetime in seconds becomes a date. Only the access token has to be
// present.
struct TokenResponsePayload {
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<double> expiresIn;
    std::optional<QString> scope;
    std::optional<QString> tokenType;
};

} // namespace

template <> struct Codable<TokenResponsePayload> {
    static coding::Decoded<TokenResponsePayload> decode(const QJsonValue& json,
                                                        const coding::CodingPath& path) {
        coding::ObjectReader reader(json, path);
        TokenResponsePayload payload;
        reader.required("access_token"_L1, payload.accessToken);
        reader.optional("refresh_token"_L1, payload.refreshToken);
        reader.optional("expires_in"_L1, payload.expiresIn);
        reader.optional("scope"_L1, payload.scope);
        reader.optional("token_type"_L1, payload.tokenType);
        return reader.finish(std::move(payload));
    }
};

// QMap iterates in key order, so equal maps feed the seed the same sequence however they were
// filled. Whatever is hashed here must also be compared by operator==, or equal configurations
// could hash apart.
std::size_t qHash(const OAuthConfiguration& configuration, std::size_t seed) {
    const auto& extra = configuration.additionalAuthorizationParameters;
    for (auto item = extra.cbegin(); item != extra.cend(); ++item) {
        seed = qHashMulti(seed, item.key(), item.value());
    }
    return qHashMulti(seed, configuration.clientID, configuration.authorizationEndpoint,
                      configuration.tokenEndpoint, configuration.scopes, configuration.redirectPath,
                      configuration.includesScopeInRefresh);
}

std::size_t qHash(const OAuthError& error, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(error.kind), error.message);
}

QByteArray randomBytes(qsizetype count) {
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype filled = 0;
    // getrandom may deliver fewer bytes than asked for, so each round requests only the rest. A
    // call interrupted by a signal (EINTR) is repeated; another error leaves the loop with the
    // buffer partly filled.
    while (filled < count) {
        const ssize_t got =
            getrandom(bytes.data() + filled, static_cast<size_t>(count - filled), 0);
        if (got > 0) {
            filled += got;
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (filled < count) {
        // Kernels without getrandom(2): Qt's system generator reads /dev/urandom.
        QRandomGenerator::system()->generate(bytes.begin() + filled, bytes.end());
    }
    return bytes;
}

// The alphabet is letters, digits, "-" and "_", so the result needs no escaping in a query or
// form. For 32 bytes, padded Base64 has 44 characters; dropping the one "=" leaves 43.
QString base64URL(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

PKCEPair PKCEPair::fromVerifier(const QString& verifier) {
    const QByteArray digest =
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return {verifier, base64URL(digest)};
}

// RFC 7636 wants at least 43 characters in a verifier, which 32 bytes just reach; 31 bytes would
// give 42.
PKCEPair PKCEPair::random() {
    return fromVerifier(base64URL(randomBytes(32)));
}

QUrl authorizationURL(const OAuthConfiguration& configuration, const QString& redirectURI,
                      const PKCEPair& pkce, const QString& state) {
    QList<std::pair<QString, QString>> items{
        {u"client_id"_s, configuration.clientID},
        {u"response_type"_s, u"code"_s},
        {u"redirect_uri"_s, redirectURI},
        {u"scope"_s, configuration.scopes.join(u' ')},
        {u"state"_s, state},
        {u"code_challenge"_s, pkce.challenge},
        {u"code_challenge_method"_s, PKCEPair::method()},
    };
    // These are appended, not merged: a name already in the list above would be sent twice.
    const auto& extra = configuration.additionalAuthorizationParameters;
    for (auto item = extra.cbegin(); item != extra.cend(); ++item) {
        items.append({item.key(), item.value()});
    }
    // Names and values are encoded before they are joined, so a "&" or "=" inside a value is not
    // read as a separator.
    QList<QByteArray> encoded;
    for (const auto& [name, value] : items) {
        encoded.append(percentEncoded(name) + '=' + percentEncoded(value));
    }
    QUrl url = configuration.authorizationEndpoint;
    url.setFragment(QString());
    // StrictMode takes the string as already encoded and makes the URL invalid on a bad character
    // instead of repairing it, hence the check that follows. The fallback is the bare endpoint,
    // without the parameters.
    url.setQuery(QString::fromLatin1(encoded.join('&')), QUrl::StrictMode);
    if (!url.isValid()) {
        return configuration.authorizationEndpoint;
    }
    return url;
}

// The provider hashes code_verifier and compares it with the challenge from the authorization URL,
// and redirect_uri must equal the one sent there; otherwise it refuses the code.
HTTPRequest tokenExchangeRequest(const OAuthConfiguration& configuration, const QString& code,
                                 const QString& redirectURI, const QString& verifier) {
    return HTTPRequest::form(configuration.tokenEndpoint,
                             {{u"client_id"_s, configuration.clientID},
                              {u"code"_s, code},
                              {u"code_verifier"_s, verifier},
                              {u"grant_type"_s, u"authorization_code"_s},
                              {u"redirect_uri"_s, redirectURI}});
}

HTTPRequest tokenRefreshRequest(const OAuthConfiguration& configuration,
                                const QString& refreshToken) {
    QMap<QString, QString> fields{{u"client_id"_s, configuration.clientID},
                                  {u"grant_type"_s, u"refresh_token"_s},
                                  {u"refresh_token"_s, refreshToken}};
    // In OAuth a refresh without a scope asks for what was already granted, so the field is sent
    // only where the configuration calls for it.
    if (configuration.includesScopeInRefresh) {
        fields.insert(u"scope"_s, configuration.scopes.join(u' '));
    }
    return HTTPRequest::form(configuration.tokenEndpoint, fields);
}

std::expected<StoredCredentials, OAuthError> parseTokenResponse(const QByteArray& body,
                                                                Date issuedAt) {
    auto payload = decodeJsonDocument<TokenResponsePayload>(body);
    if (!payload) {
        // A reply without access_token lands here, as a provider's error reply does, so the body
        // is searched for a message before it counts as malformed.
        if (auto message = apiErrorMessage(body)) {
            return std::unexpected(OAuthError::server(*message));
        }
        return std::unexpected(OAuthError::malformedResponse());
    }
    StoredCredentials credentials;
    credentials.accessToken = payload->accessToken;
    // Stays empty when the reply has no refresh_token, which OAuth permits for a refresh; nothing
    // is carried over from earlier credentials here.
    credentials.refreshToken = payload->refreshToken;
    // With expires_in 3600 the token expires one hour after issuedAt, a time the caller supplies.
    // Without the field no expiry is set.
    if (payload->expiresIn) {
        credentials.expiresAt = issuedAt + *payload->expiresIn;
    }
    credentials.scope = payload->scope;
    return credentials;
}

std::optional<QMap<QString, QString>> parseLoopbackRequestLine(const QString& line,
                                                               const QString& expectedPath) {
    // The method and the target, separated by runs of spaces; the version is not examined.
    QStringList parts;
    qsizetype position = 0;
    // "GET /cb?code=a HTTP/1.1" yields "GET" and "/cb?code=a", then the loop stops. If no space
    // follows the target, the rest of the line is taken.
    while (position < line.size() && parts.size() < 2) {
        while (position < line.size() && line.at(position) == u' ') {
            ++position;
        }
        // Only spaces were left; going on would append an empty part and let "GET " count as
        // having a target.
        if (position >= line.size()) {
            break;
        }
        const qsizetype end = line.indexOf(u' ', position);
        parts.append(line.mid(position, end < 0 ? -1 : end - position));
        position = end < 0 ? line.size() : end;
    }
    if (parts.size() < 2 || parts.at(0) != u"GET"_s) {
        return std::nullopt;
    }
    const QString& target = parts.at(1);
    const QUrl url(u"http://127.0.0.1"_s + target, QUrl::StrictMode);
    if (!url.isValid() || url.host() != u"127.0.0.1"_s ||
        url.path(QUrl::FullyDecoded) != expectedPath) {
        return std::nullopt;
    }
    QMap<QString, QString> parameters;
    // The query is split while still encoded: "state=a%26b" has to remain one item and decode to
    // "a&b" afterwards.
    const QString query = url.query(QUrl::FullyEncoded);
    // Splitting an empty query would give one empty item and so a parameter with an empty name.
    // The empty map still tells the caller that the path matched.
    if (query.isEmpty()) {
        return parameters;
    }
    for (const QString& item : query.split(u'&')) {
        // Only the first "=" separates, so "a=b=c" gives "a" the value "b=c"; an item without "="
        // is a name with an empty value.
        const qsizetype equals = item.indexOf(u'=');
        const QString name = equals < 0 ? item : item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        parameters.insert(QUrl::fromPercentEncoding(name.toLatin1()),
                          QUrl::fromPercentEncoding(value.toLatin1()));
    }
    return parameters;
}

} // namespace orvel
