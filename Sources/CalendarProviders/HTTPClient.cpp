/*
 * Builds form requests, hashes requests and responses, and turns failed HTTP replies into calendar
 * errors. HTTPRequest::form writes its body through percentEncoded. calendarError decides by
 * status code first and asks apiErrorMessage for wording only when the code has no class of its
 * own. The functions share no mutable state, and nothing here sends a request.
 */
#include "CalendarProviders/HTTPClient.h"

#include "OrvelCore/Coding.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>

namespace orvel {

namespace {

// The ranges are spelled out so that the result does not depend on the locale, as isalnum() would.
// Bytes of multi-byte UTF-8 characters match none of them.
bool isUnreserved(char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Empty text and values of other types count as absent, which lets apiErrorMessage move on to its
// next candidate.
std::optional<QString> nonEmptyText(const QJsonValue& value) {
    if (value.isString() && !value.toString().isEmpty()) {
        return value.toString();
    }
    return std::nullopt;
}

// Feeds the entries in key order.
std::size_t hashHeaders(const QMap<QString, QString>& headers, std::size_t seed) {
    // Each result seeds the next step, so order matters; the map's sorted keys give equal maps
    // equal hashes.
    for (auto header = headers.cbegin(); header != headers.cend(); ++header) {
        seed = qHashMulti(seed, header.key(), header.value());
    }
    return seed;
}

} // namespace

// Works on UTF-8 bytes, not characters: "é" is C3 A9 and becomes "%C3%A9". A space becomes "%20",
// not "+".
QByteArray percentEncoded(const QString& text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray encoded;
    // Three output bytes per input byte is the worst case, so the buffer does not have to grow.
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        if (isUnreserved(byte)) {
            encoded.append(byte);
        } else {
            // Plain char may be signed, and shifting a negative value would index outside the
            // digits. As unsigned, C3 splits into 12 and 3, giving "C3".
            const auto value = static_cast<unsigned char>(byte);
            encoded.append('%');
            encoded.append(hexDigits[value >> 4]);
            encoded.append(hexDigits[value & 0x0F]);
        }
    }
    return encoded;
}

HTTPClientConfiguration HTTPClientConfiguration::standard() {
    HTTPClientConfiguration configuration;
    configuration.additionalHeaders.insert(QStringLiteral("Accept"),
                                           QStringLiteral("application/json"));
    return configuration;
}

HTTPRequest HTTPRequest::form(const QUrl& url, const QMap<QString, QString>& fields,
                              const QMap<QString, QString>& headers) {
    // QMap iterates in ascending key order, which is the order the form is written in.
    QList<QByteArray> pairs;
    pairs.reserve(fields.size());
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        // Both sides are encoded before joining, so separators inside them cannot split a pair:
        // key "a&b" with value "c=d" is written "a%26b=c%3Dd".
        pairs.append(percentEncoded(field.key()) + '=' + percentEncoded(field.value()));
    }
    HTTPRequest request;
    request.method = Method::post;
    request.url = url;
    request.headers = headers;
    // Set after the caller's headers are copied, so it replaces a value they gave under this key.
    request.headers.insert(QStringLiteral("Content-Type"),
                           QStringLiteral("application/x-www-form-urlencoded"));
    request.body = pairs.join('&');
    return request;
}

std::size_t qHash(const HTTPRequest& request, std::size_t seed) {
    // Whether there is a body is hashed separately, because value_or() alone would make a missing
    // body look like an empty one.
    return qHashMulti(hashHeaders(request.headers, seed), static_cast<int>(request.method),
                      request.url, request.body.has_value(), request.body.value_or(QByteArray()));
}

std::size_t qHash(const HTTPResponse& response, std::size_t seed) {
    return qHashMulti(hashHeaders(response.headers, seed), response.statusCode, response.body);
}

// The code is not checked for success, so this is meant for replies already known to have failed.
CalendarProviderError calendarError(int statusCode, const QByteArray& body,
                                    const QString& provider) {
    if (statusCode == 401) {
        return CalendarProviderError::notAuthorized();
    }
    if (statusCode == 403) {
        // A 403 can mean throttling as well as refusal, and only the body tells which.
        // Lower-casing lets "rateLimitExceeded" match "ratelimit".
        const QString lowered = QString::fromUtf8(body).toLower();
        if (lowered.contains(QLatin1String("ratelimit")) ||
            lowered.contains(QLatin1String("quota"))) {
            return CalendarProviderError::unavailable();
        }
        return CalendarProviderError::notAuthorized();
    }
    // These codes describe a passing condition, so they are kept apart from errors about the
    // request itself.
    if (statusCode == 408 || statusCode == 429 || (statusCode >= 500 && statusCode <= 599)) {
        return CalendarProviderError::unavailable();
    }
    // With provider "Microsoft", a 404 with no usable body reads "Microsoft: HTTP 404".
    const QString message =
        apiErrorMessage(body).value_or(QStringLiteral("HTTP %1").arg(statusCode));
    return CalendarProviderError::provider(provider + QStringLiteral(": ") + message);
}

// Handles two body shapes: an "error" object holding a message or code, and the OAuth form with
// "error" as a string beside "error_description". The more readable text is tried first in each.
std::optional<QString> apiErrorMessage(const QByteArray& body) {
    const auto document = coding::parseDocument(body);
    if (!document || !document->isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document->toObject();
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject()) {
        const QJsonObject inner = error.toObject();
        if (auto message = nonEmptyText(inner.value(QLatin1String("message")))) {
            return message;
        }
        if (auto code = nonEmptyText(inner.value(QLatin1String("code")))) {
            return code;
        }
    }
    if (auto description = nonEmptyText(object.value(QLatin1String("error_description")))) {
        return description;
    }
    // Reached with an object, this yields nothing, since only a string "error" counts as text.
    return nonEmptyText(error);
}

} // namespace orvel
