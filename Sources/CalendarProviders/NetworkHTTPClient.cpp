#include "CalendarProviders/NetworkHTTPClient.h"

#include "OrvelBase/Scheduler.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>

#include <cmath>

namespace orvel {

namespace {

struct TransferState {
    QPointer<QNetworkReply> reply;
    TaskHandle deadline;
    bool timedOut = false;
    bool tooLarge = false;
    HTTPClient::Completion completion;

    void stop() {
        deadline.cancel();
        if (QNetworkReply* pending = reply.data()) {
            reply.clear();
            pending->disconnect();
            pending->abort();
            pending->deleteLater();
        }
    }
};

class NetworkTransfer final : public HTTPTransfer {
public:
    explicit NetworkTransfer(std::shared_ptr<TransferState> state)
        : m_state(std::move(state)) {}
    ~NetworkTransfer() override { cancel(); }
    void cancel() override {
        m_state->completion = nullptr;
        m_state->stop();
    }

private:
    std::shared_ptr<TransferState> m_state;
};

// Strict UTF-8: a header that does not decode is not text.
std::optional<QString> text(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

HTTPClient::Result responseOf(QNetworkReply& reply) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Network and proxy failures (codes below 200) may come after the status line: the body is
    // then cut short and the reply is no reply at all. Higher codes only restate the status.
    const bool transportFailed = reply.error() != QNetworkReply::NoError &&
                                 reply.error() < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || transportFailed) {
        return std::unexpected(CalendarProviderError::unavailable());
    }
    HTTPResponse response;
    response.statusCode = status.toInt();
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        const auto headerName = text(name);
        const auto headerValue = text(value);
        if (headerName && headerValue) {
            response.headers.insert(*headerName, *headerValue);
        }
    }
    response.body = reply.readAll();
    return response;
}

int milliseconds(TimeInterval seconds) {
    return static_cast<int>(std::lround(seconds * 1000));
}

} // namespace

NetworkHTTPClient::NetworkHTTPClient(Scheduler& scheduler, Configuration configuration,
                                     QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_configuration(std::move(configuration))
    , m_manager(new QNetworkAccessManager(this)) {}

NetworkHTTPClient::~NetworkHTTPClient() = default;

std::unique_ptr<NetworkHTTPClient> NetworkHTTPClient::standard(Scheduler& scheduler) {
    return std::make_unique<NetworkHTTPClient>(scheduler, HTTPClientConfiguration::standard());
}

std::unique_ptr<HTTPTransfer> NetworkHTTPClient::send(const HTTPRequest& request,
                                                      Completion completion) {
    QNetworkRequest platformRequest(request.url);
    platformRequest.setTransferTimeout(milliseconds(m_configuration.idleTimeout));
    // Requests carry bearer tokens and refresh tokens, which the platform would send along to
    // whatever host a redirect names. Neither the calendar services nor the token endpoints
    // redirect their API calls, so a redirect is handed back as the reply it is.
    platformRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
    // Header names compare without regard to case here, so a request's own "accept" replaces the
    // configured one.
    for (auto header = m_configuration.additionalHeaders.cbegin();
         header != m_configuration.additionalHeaders.cend(); ++header) {
        platformRequest.setRawHeader(header.key().toUtf8(), header.value().toUtf8());
    }
    for (auto header = request.headers.cbegin(); header != request.headers.cend(); ++header) {
        platformRequest.setRawHeader(header.key().toUtf8(), header.value().toUtf8());
    }

    auto state = std::make_shared<TransferState>();
    state->completion = std::move(completion);
    const QByteArray verb = rawText(request.method).toLatin1();
    QNetworkReply* reply = request.body
                               ? m_manager->sendCustomRequest(platformRequest, verb, *request.body)
                               : m_manager->sendCustomRequest(platformRequest, verb);
    state->reply = reply;
    state->deadline = m_scheduler.after(m_configuration.totalTimeout,
                                        [weak = std::weak_ptr<TransferState>(state)] {
                                            if (auto expired = weak.lock(); expired) {
                                                expired->timedOut = true;
                                                if (expired->reply) {
                                                    expired->reply->abort();
                                                }
                                            }
                                        });
    // A body past the bound is dropped as soon as it is known to be one: announced by its
    // length, or grown past the bound while arriving (chunked or ended by the close).
    const qint64 maximumBodySize = m_configuration.maximumBodySize;
    const auto checkSize = [weak = std::weak_ptr<TransferState>(state), maximumBodySize] {
        const auto transfer = weak.lock();
        QNetworkReply* pending = transfer ? transfer->reply.data() : nullptr;
        if (pending == nullptr || transfer->tooLarge) {
            return;
        }
        const QVariant announced = pending->header(QNetworkRequest::ContentLengthHeader);
        if (pending->bytesAvailable() > maximumBodySize ||
            (announced.isValid() && announced.toLongLong() > maximumBodySize)) {
            transfer->tooLarge = true;
            pending->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    connect(reply, &QNetworkReply::readyRead, reply, checkSize);
    connect(reply, &QNetworkReply::finished, reply, [state] {
        QNetworkReply* finished = state->reply.data();
        state->deadline.cancel();
        auto completion = std::exchange(state->completion, nullptr);
        if (finished == nullptr || !completion) {
            return;
        }
        state->reply.clear();
        finished->deleteLater();
        // A time-out or a body past the bound ends in the platform's cancellation error; it counts
        // as no reply.
        if (state->timedOut || state->tooLarge) {
            completion(std::unexpected(CalendarProviderError::unavailable()));
            return;
        }
        completion(responseOf(*finished));
    });
    return std::make_unique<NetworkTransfer>(std::move(state));
}

} // namespace orvel
