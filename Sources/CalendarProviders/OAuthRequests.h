#pragma once

#include "CalendarProviders/HTTPClient.h"
#include "CalendarProviders/TokenStore.h"
#include "OrvelBase/Logging.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orvel {

// A provider's public OAuth client (authorization code with PKCE; there is no client secret).
struct OAuthConfiguration {
    QString clientID;
    // Its own query, if any, is replaced by the authorization parameters.
    QUrl authorizationEndpoint;
    QUrl tokenEndpoint;
    // Joined with single spaces wherever sent.
    QStringList scopes;
    // The path of the loopback redirect, and the only path the listener accepts.
    QString redirectPath;
    // Extra query items of the authorization URL only.
    QMap<QString, QString> additionalAuthorizationParameters;
    bool includesScopeInRefresh = false;

    friend bool operator==(const OAuthConfiguration&, const OAuthConfiguration&) = default;
};
std::size_t qHash(const OAuthConfiguration& configuration, std::size_t seed = 0);

// RFC 7636 with the S256 method.
struct PKCEPair {
    QString verifier;
    // base64url without padding of SHA-256(verifier as UTF-8): 43 characters.
    QString challenge;

    // The verifier is used as given, without checks.
    [[nodiscard]] static PKCEPair fromVerifier(const QString& verifier);
    // A verifier of 32 random bytes (43 characters).
    [[nodiscard]] static PKCEPair random();
    [[nodiscard]] static QString method() { return QStringLiteral("S256"); }

    friend bool operator==(const PKCEPair&, const PKCEPair&) = default;
};

// The one error of sign-in and token handling. No text of its own: `server` carries the
// provider's message or "HTTP <status>".
struct OAuthError {
    enum class Kind {
        userCancelled,
        stateMismatch,
        notAuthenticated,
        server,
        loopbackUnavailable,
        malformedResponse,
    };

    Kind kind = Kind::malformedResponse;
    QString message; // for `server` only

    [[nodiscard]] static OAuthError userCancelled() { return {Kind::userCancelled, {}}; }
    [[nodiscard]] static OAuthError stateMismatch() { return {Kind::stateMismatch, {}}; }
    [[nodiscard]] static OAuthError notAuthenticated() { return {Kind::notAuthenticated, {}}; }
    [[nodiscard]] static OAuthError server(QString message) {
        return {Kind::server, std::move(message)};
    }
    [[nodiscard]] static OAuthError loopbackUnavailable() {
        return {Kind::loopbackUnavailable, {}};
    }
    [[nodiscard]] static OAuthError malformedResponse() { return {Kind::malformedResponse, {}}; }

    friend bool operator==(const OAuthError&, const OAuthError&) = default;
};
std::size_t qHash(const OAuthError& error, std::size_t seed = 0);

// `count` bytes from the kernel's secure generator.
[[nodiscard]] QByteArray randomBytes(qsizetype count);
// Base64 with "-" and "_" for "+" and "/", without "=" padding.
[[nodiscard]] QString base64URL(const QByteArray& bytes);

// The URL the browser opens: client_id, response_type=code, redirect_uri, scope, state,
// code_challenge, code_challenge_method, then the additional parameters by name; every name and
// value percent-encoded byte for byte.
[[nodiscard]] QUrl authorizationURL(const OAuthConfiguration& configuration,
                                    const QString& redirectURI, const PKCEPair& pkce,
                                    const QString& state);
// The form POST that trades the code for tokens.
[[nodiscard]] HTTPRequest tokenExchangeRequest(const OAuthConfiguration& configuration,
                                               const QString& code, const QString& redirectURI,
                                               const QString& verifier);
// The form POST that trades the refresh token for a new access token.
[[nodiscard]] HTTPRequest tokenRefreshRequest(const OAuthConfiguration& configuration,
                                              const QString& refreshToken);
// The token endpoint's JSON body as credentials; the expiry is `issuedAt` + "expires_in". A body
// that does not decode gives `server` with its API error text, else `malformedResponse`.
[[nodiscard]] std::expected<StoredCredentials, OAuthError>
parseTokenResponse(const QByteArray& body, Date issuedAt);
// The query of a browser's request line when it is a GET of `expectedPath`, else nothing. Values
// are percent-decoded ("+" stays "+"); the last of repeated names wins.
[[nodiscard]] std::optional<QMap<QString, QString>>
parseLoopbackRequestLine(const QString& line, const QString& expectedPath);

} // namespace orvel
