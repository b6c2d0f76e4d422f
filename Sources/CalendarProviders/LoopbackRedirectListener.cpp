#include "CalendarProviders/LoopbackRedirectListener.h"

#include "OrvelBase/Logging.h"
#include "OrvelBase/Scheduler.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace orvel {

using namespace Qt::StringLiterals;

namespace {

// What a connection has read so far, kept on the socket itself.
constexpr char bufferProperty[] = "orvelRequestLine";
// The order in which connections were accepted, and whether one has been answered.
constexpr char serialProperty[] = "orvelConnectionSerial";
constexpr char answeredProperty[] = "orvelAnswered";

// The read deadline of a connection, owned by the connection so that it ends with it.
class ConnectionDeadline final : public QObject {
public:
    ConnectionDeadline(QTcpSocket* connection, TaskHandle handle)
        : QObject(connection)
        , m_handle(std::move(handle)) {}

private:
    TaskHandle m_handle;
};

QString escapedHTML(QString text) {
    text.replace(u'&', u"&amp;"_s);
    text.replace(u'<', u"&lt;"_s);
    text.replace(u'>', u"&gt;"_s);
    return text;
}

} // namespace

LoopbackRedirectListener::LoopbackRedirectListener(QString expectedPath, Scheduler& scheduler,
                                                   QObject* parent)
    : QObject(parent)
    , m_expectedPath(std::move(expectedPath))
    , m_scheduler(scheduler)
    , m_wait(scheduler) {}

LoopbackRedirectListener::~LoopbackRedirectListener() = default;

int LoopbackRedirectListener::openConnections() const {
    // A closed connection may wait for its deletion a while; it no longer counts.
    int count = 0;
    for (const QTcpSocket* connection : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        if (connection->state() != QAbstractSocket::UnconnectedState) {
            ++count;
        }
    }
    return count;
}

QByteArray LoopbackRedirectListener::successPage() {
    return QStringLiteral(
               "<!doctype html><html lang=\"tr\"><meta charset=\"utf-8\">\n"
               "<title>Orvel — Bağlandı</title>\n"
               "<body style=\"font-family:-apple-system,system-ui,sans-serif;text-align:center;"
               "padding:4rem\">\n"
               "<h1>Hesap bağlandı</h1>\n"
               "<p>Bu sekmeyi kapatıp Orvel'a dönebilirsiniz.</p>\n"
               "</body></html>")
        .toUtf8();
}

QByteArray LoopbackRedirectListener::failurePage(const QString& detail) {
    return (QStringLiteral(
                "<!doctype html><html lang=\"tr\"><meta charset=\"utf-8\">\n"
                "<title>Orvel — Bağlanamadı</title>\n"
                "<body style=\"font-family:-apple-system,system-ui,sans-serif;text-align:center;"
                "padding:4rem\">\n"
                "<h1>Bağlanamadı</h1>\n"
                "<p>") +
            escapedHTML(detail) +
            QStringLiteral("</p>\n"
                           "<p>Orvel'a dönüp yeniden deneyebilirsiniz.</p>\n"
                           "</body></html>"))
        .toUtf8();
}

QByteArray LoopbackRedirectListener::notFoundPage() {
    return QByteArrayLiteral("<!doctype html><html lang=\"tr\"><meta charset=\"utf-8\">"
                             "<title>Orvel</title><body></body></html>");
}

bool LoopbackRedirectListener::isListening() const {
    return m_server != nullptr && m_server->isListening();
}

void LoopbackRedirectListener::start(StartCompletion completion) {
    if (!m_boundPort && !m_wait.isFinished()) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &LoopbackRedirectListener::accept);
        connect(m_server, &QTcpServer::acceptError, this, [this] {
            close();
            m_wait.finish(std::unexpected(OAuthError::loopbackUnavailable()));
        });
        if (m_server->listen(QHostAddress::LocalHost, 0)) {
            m_boundPort = m_server->serverPort();
            qCDebug(lcOAuth) << "loopback dinleyici hazır";
        } else {
            close();
            m_wait.finish(std::unexpected(OAuthError::loopbackUnavailable()));
        }
    }
    std::expected<std::uint16_t, OAuthError> result =
        m_boundPort ? std::expected<std::uint16_t, OAuthError>(*m_boundPort)
                    : std::unexpected(OAuthError::loopbackUnavailable());
    m_scheduler.post([completion = std::move(completion), result] { completion(result); });
}

void LoopbackRedirectListener::waitForCallback(CallbackCompletion completion) {
    m_wait.wait(std::move(completion));
}

void LoopbackRedirectListener::stop() {
    close();
    m_wait.finish(std::unexpected(OAuthError::userCancelled()));
}

void LoopbackRedirectListener::expectState(const QString& state) {
    m_expectedState = state;
}

void LoopbackRedirectListener::close() {
    if (m_server != nullptr) {
        m_server->close();
    }
}

QTcpSocket* LoopbackRedirectListener::connectionToDrop(const QTcpSocket* newcomer) const {
    // The oldest connection that has sent nothing; failing that, the oldest that has sent part of
    // a request line. One that has been answered is on its way out already.
    QTcpSocket* silent = nullptr;
    QTcpSocket* partial = nullptr;
    const auto older = [](const QTcpSocket* candidate, const QTcpSocket* than) {
        return than == nullptr || candidate->property(serialProperty).toULongLong() <
                                      than->property(serialProperty).toULongLong();
    };
    for (QTcpSocket* connection : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        if (connection == newcomer || connection->state() == QAbstractSocket::UnconnectedState ||
            connection->property(answeredProperty).toBool()) {
            continue;
        }
        const bool sentNothing = connection->property(bufferProperty).toByteArray().isEmpty() &&
                                 connection->bytesAvailable() == 0;
        QTcpSocket*& oldest = sentNothing ? silent : partial;
        if (older(connection, oldest)) {
            oldest = connection;
        }
    }
    return silent != nullptr ? silent : partial;
}

void LoopbackRedirectListener::accept() {
    while (QTcpSocket* connection = m_server->nextPendingConnection()) {
        connection->setParent(this);
        connection->setProperty(serialProperty, QVariant::fromValue(++m_accepted));
        // Any local process can connect and hold a connection open without a word until its read
        // deadline. Turning newcomers away would let a few such peers, renewed in time, keep the
        // browser out for good; a newcomer takes the place of the oldest waiting one instead.
        if (openConnections() > maximumConnections) {
            if (QTcpSocket* dropped = connectionToDrop(connection)) {
                dropped->abort();
                dropped->deleteLater();
            } else {
                connection->abort();
                connection->deleteLater();
                continue;
            }
        }
        new ConnectionDeadline(connection,
                               m_scheduler.after(readDeadline, [connection = QPointer(connection)] {
                                   if (connection) {
                                       connection->abort();
                                       connection->deleteLater();
                                   }
                               }));
        // Bounds what Qt buffers for a peer that sends without a line end.
        connection->setReadBufferSize(maximumRequestLineSize);
        connect(connection, &QTcpSocket::readyRead, this,
                [this, connection] { consume(connection); });
        connect(connection, &QTcpSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QTcpSocket::errorOccurred, connection, [connection] {
            connection->abort();
            connection->deleteLater();
        });
        consume(connection);
    }
}

void LoopbackRedirectListener::consume(QTcpSocket* connection) {
    QByteArray buffer = connection->property(bufferProperty).toByteArray();
    qsizetype lineEnd = -1;
    while (connection->bytesAvailable() > 0) {
        const qsizetype searchFrom = std::max<qsizetype>(0, buffer.size() - 1);
        buffer.append(connection->read(maximumRequestLineSize));
        lineEnd = buffer.indexOf("\r\n", searchFrom);
        if (lineEnd >= 0) {
            break;
        }
        // The size is checked only while no line end has been seen: a line end in the read that
        // crosses the limit still counts.
        if (buffer.size() > maximumRequestLineSize) {
            connection->abort();
            connection->deleteLater();
            return;
        }
    }
    if (lineEnd < 0) {
        connection->setProperty(bufferProperty, buffer);
        return;
    }
    // Nothing after the request line is read: headers and body do not matter.
    connection->setProperty(bufferProperty, QVariant());
    connection->setProperty(answeredProperty, true);
    disconnect(connection, &QTcpSocket::readyRead, this, nullptr);

    const QString line = QString::fromUtf8(buffer.left(lineEnd));
    const auto parameters = parseLoopbackRequestLine(line, m_expectedPath);
    // Only the browser knows the state: a request without it, success or error, is not the
    // provider's answer to this sign-in, and any local process could otherwise end the sign-in
    // and have the browser's real redirect refused.
    const bool carriesTheState = parameters && m_expectedState &&
                                 parameters->contains(u"state"_s) &&
                                 parameters->value(u"state"_s) == *m_expectedState;
    if (!carriesTheState) {
        respond(connection, "404 Not Found", notFoundPage());
        return;
    }
    if (parameters->contains(u"error"_s)) {
        const QString error = parameters->value(u"error"_s);
        const QString detail = parameters->value(u"error_description"_s, error);
        respond(connection, "200 OK", failurePage(detail));
        m_wait.finish(std::unexpected(error == u"access_denied"_s ? OAuthError::userCancelled()
                                                                  : OAuthError::server(detail)));
    } else {
        respond(connection, "200 OK", successPage());
        m_wait.finish(*parameters);
    }
    close();
}

void LoopbackRedirectListener::respond(QTcpSocket* connection, const char* status,
                                       const QByteArray& page) {
    QByteArray reply = QByteArrayLiteral("HTTP/1.1 ") + status + "\r\n";
    reply += "Content-Type: text/html; charset=utf-8\r\n";
    reply += "Content-Length: " + QByteArray::number(page.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\n";
    reply += "Connection: close\r\n\r\n";
    reply += page;
    connection->write(reply);
    // Closes once everything written has gone out.
    connection->disconnectFromHost();
}

} // namespace orvel
