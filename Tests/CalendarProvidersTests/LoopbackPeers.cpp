/*
 * Provides both ends of loopback traffic for the tests: a small HTTP server with scripted replies,
 * and raw clients that talk to a listener. The server gathers bytes per connection until a request
 * is complete, records it, then answers with the next queued reply or holds the connection until
 * releaseHeld. Every answer closes its connection, so one connection carries one request. The
 * clients send bytes and take the peer's close as the end of the answer. Both sides rely on the Qt
 * event loop turning while a test waits.
 */
#include "LoopbackPeers.h"

#include "CalendarProviders/HTTPClient.h"
#include "TestSupport/TestSupport.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace orvel::testsupport {

LoopbackHTTPServer::LoopbackHTTPServer()
    : m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHTTPServer::accept);
    // Port 0 lets the system choose a free port, which url() reads back, so several servers can
    // run side by side.
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackHTTPServer::~LoopbackHTTPServer() = default;

QUrl LoopbackHTTPServer::url(const QString& path) const {
    // Uses the numeric address, which a client treats as a different host from "localhost"; the
    // redirect test depends on that difference.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path));
}

void LoopbackHTTPServer::accept() {
    // Takes every waiting connection, until nextPendingConnection returns null.
    while (QTcpSocket* connection = m_server->nextPendingConnection()) {
        connection->setParent(this);
        connect(connection, &QTcpSocket::readyRead, this, [this, connection] { read(connection); });
        connect(connection, &QTcpSocket::disconnected, this, [this, connection] {
            // A closed connection leaves the held list and the buffers here, so releaseHeld never
            // meets a deleted socket. The deletion itself is deferred because the socket is still
            // emitting its signal.
            m_held.removeAll(connection);
            m_buffers.remove(connection);
            connection->deleteLater();
        });
    }
}

void LoopbackHTTPServer::read(QTcpSocket* connection) {
    QByteArray& buffer = m_buffers[connection];
    buffer.append(connection->readAll());
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    // The head may arrive in pieces; what has come so far stays in the buffer for the next
    // readyRead.
    if (headEnd < 0) {
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        const QByteArray line = lines.at(index).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.insert(line.left(colon).trimmed().toLower(),
                                   line.mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line after the head. For the body "code=a%20b", with a length of 10,
    // parsing waits until headEnd + 14 bytes are there; without a Content-Length the body counts
    // as empty.
    if (buffer.size() < headEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headEnd + 4, length);
    // Ends the life of the buffer reference, so the body is copied out first.
    m_buffers.remove(connection);
    disconnect(connection, &QTcpSocket::readyRead, this, nullptr);
    // Recorded before it is answered, so held requests are listed too.
    m_requests.append(request);
    if (m_replies.isEmpty()) {
        m_held.append(connection);
        return;
    }
    answer(connection, m_replies.takeFirst());
}

void LoopbackHTTPServer::releaseHeld(const Reply& reply) {
    // The list is emptied before the loop, because a disconnect during an answer removes entries
    // from m_held.
    for (QTcpSocket* connection : std::exchange(m_held, {})) {
        answer(connection, reply);
    }
}

void LoopbackHTTPServer::answer(QTcpSocket* connection, const Reply& reply) {
    // Raw bytes go out unchanged, with no length or header added, which lets a test send a broken
    // or unusual reply.
    if (reply.raw) {
        connection->write(*reply.raw);
        connection->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    connection->write(head + reply.body);
    // Qt closes the socket only after the pending bytes are written, so the reply is not cut off.
    connection->disconnectFromHost();
}

// Returns nullopt when connecting or the peer's close takes too long; the bound applies to each
// wait, not to the whole exchange. The peer has to close the connection, since nothing here parses
// the answer's length.
std::optional<QByteArray> exchangeRaw(quint16 port, const QList<QByteArray>& pieces,
                                      int boundMilliseconds) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                   boundMilliseconds)) {
        return std::nullopt;
    }
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    for (const QByteArray& piece : pieces) {
        socket.write(piece);
        // Pushes the piece out at once, so that pieces are not merged into one write.
        socket.waitForBytesWritten(boundMilliseconds);
        // Lets the peer's event loop read this piece before the next one goes out.
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
    }
    if (!waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                   boundMilliseconds)) {
        return std::nullopt;
    }
    return received + socket.readAll();
}

// Plays the browser's part after a sign-in. The state is copied from the authorization URL unless
// the caller supplies one, which lets a test send a wrong state.
std::optional<QByteArray> followRedirect(const QUrl& authorizationURL,
                                         QMap<QString, QString> parameters) {
    const QUrlQuery query(authorizationURL);
    const QUrl redirect(QUrl::fromPercentEncoding(
        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyEncoded).toLatin1()));
    if (!parameters.contains(QStringLiteral("state"))) {
        parameters.insert(
            QStringLiteral("state"),
            QUrl::fromPercentEncoding(
                query.queryItemValue(QStringLiteral("state"), QUrl::FullyEncoded).toLatin1()));
    }
    QByteArray target = redirect.path(QUrl::FullyEncoded).toLatin1();
    QList<QByteArray> pairs;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        pairs.append(percentEncoded(it.key()) + '=' + percentEncoded(it.value()));
    }
    if (!pairs.isEmpty()) {
        target += '?' + pairs.join('&');
    }
    // Only the port and path of the redirect are used; the connection goes to the loopback address
    // whatever host it names.
    return exchangeRaw(static_cast<quint16>(redirect.port()),
                       {"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"});
}

} // namespace orvel::testsupport
