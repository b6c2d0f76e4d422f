#pragma once

#include "CalendarKit/CalendarProvider.h"
#include "OrvelCore/Enumeration.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

struct HTTPRequest {
    enum class Method { get, post };

    Method method = Method::get;
    // Absolute, query included.
    QUrl url;
    // Names exactly as the caller wrote them.
    QMap<QString, QString> headers;
    std::optional<QByteArray> body;

    // A POST of `fields` as "application/x-www-form-urlencoded": pairs sorted by name, names and
    // values percent-encoded byte for byte. "Content-Type" replaces a given entry of exactly that
    // name; the other headers go out as given.
    [[nodiscard]] static HTTPRequest form(const QUrl& url, const QMap<QString, QString>& fields,
                                          const QMap<QString, QString>& headers = {});

    friend bool operator==(const HTTPRequest&, const HTTPRequest&) = default;
};
std::size_t qHash(const HTTPRequest& request, std::size_t seed = 0);

template <> struct EnumCases<HTTPRequest::Method> {
    static constexpr std::array all{HTTPRequest::Method::get, HTTPRequest::Method::post};
    static constexpr std::string_view raw(HTTPRequest::Method method) {
        return method == HTTPRequest::Method::get ? "GET" : "POST";
    }
};

struct HTTPResponse {
    int statusCode = 0;
    // Reply header fields as the transport reports them; a field whose value is not text is left
    // out.
    QMap<QString, QString> headers;
    QByteArray body;

    [[nodiscard]] bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }

    friend bool operator==(const HTTPResponse&, const HTTPResponse&) = default;
};
std::size_t qHash(const HTTPResponse& response, std::size_t seed = 0);

// A transfer in progress. Cancelling it (or destroying the handle) stops the transfer; its
// completion is then never called.
class HTTPTransfer {
public:
    virtual ~HTTPTransfer() = default;
    virtual void cancel() = 0;
};

// How an HTTP client over the network behaves. A transfer that stays idle for `idleTimeout` or
// runs longer than `totalTimeout` ends as `unavailable`; `additionalHeaders` go with every request
// unless it names its own (in any case).
struct HTTPClientConfiguration {
    TimeInterval idleTimeout = 20;
    TimeInterval totalTimeout = 40;
    // Replies are read into memory whole; a longer body is no reply.
    qint64 maximumBodySize = 16 * 1024 * 1024;
    QMap<QString, QString> additionalHeaders;

    // The configuration the cloud sources use: 20 s idle, 40 s in all, JSON accepted.
    [[nodiscard]] static HTTPClientConfiguration standard();
};

// The one operation the cloud sources need of the network. A reply with an error status is a
// value, not an error: the completion receives every HTTP reply, whatever its status, and
// `CalendarProviderError::unavailable()` only when no HTTP reply was obtained.
class HTTPClient {
public:
    using Result = std::expected<HTTPResponse, CalendarProviderError>;
    using Completion = std::function<void(Result)>;

    virtual ~HTTPClient() = default;
    // Returns at once; the completion runs later on the interface thread.
    [[nodiscard]] virtual std::unique_ptr<HTTPTransfer> send(const HTTPRequest& request,
                                                             Completion completion) = 0;
};

// `text` with every byte of its UTF-8 form percent-encoded (upper-case hexadecimal) except the
// letters, digits and "-", "." , "_", "~": a space is %20, never "+".
[[nodiscard]] QByteArray percentEncoded(const QString& text);

// The calendar-source error for a reply that was not a success: 401 is `notAuthorized`; 403 is
// `unavailable` when the body mentions a rate limit or quota, else `notAuthorized`; 408, 429 and
// 5xx are `unavailable`; anything else is `provider` with "<provider>: <message>", the message
// being the body's API error text or "HTTP <status>".
[[nodiscard]] CalendarProviderError calendarError(int statusCode, const QByteArray& body,
                                                  const QString& provider);

// The error text of a JSON error body: "error.message", "error.code" (a text), then
// "error_description", then a text "error"; the first non-empty one, unchanged.
[[nodiscard]] std::optional<QString> apiErrorMessage(const QByteArray& body);

} // namespace orvel
