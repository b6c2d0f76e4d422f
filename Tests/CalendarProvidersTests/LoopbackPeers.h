#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace orvel::testsupport {

// An HTTP/1.1 server on 127.0.0.1 for tests: records every request and answers each with the next
// queued reply; with none queued it holds the request until the test releases it. One request per
// connection.
class LoopbackHTTPServer final : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target;
        // Names in lower case.
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // When set, sent as it is in place of a well-formed reply.
        std::optional<QByteArray> raw;
    };

    LoopbackHTTPServer();
    ~LoopbackHTTPServer() override;

    [[nodiscard]] QUrl url(const QString& path) const;
    void enqueue(Reply reply) { m_replies.append(std::move(reply)); }
    // Answers the requests held so far with `reply`.
    void releaseHeld(const Reply& reply);

    [[nodiscard]] const QList<Request>& requests() const { return m_requests; }
    [[nodiscard]] qsizetype heldCount() const { return m_held.size(); }

private:
    void accept();
    void read(QTcpSocket* connection);
    static void answer(QTcpSocket* connection, const Reply& reply);

    QTcpServer* m_server;
    QList<Reply> m_replies;
    QList<Request> m_requests;
    QList<QTcpSocket*> m_held;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

// Sends `pieces` one after the other to 127.0.0.1:`port` (letting the peer read between them) and
// collects everything the peer sends until it closes. No value when the connection could not be
// made or the peer did not close within the bound.
std::optional<QByteArray> exchangeRaw(quint16 port, const QList<QByteArray>& pieces,
                                      int boundMilliseconds = 5000);

// What a browser does with the authorization URL once the user has agreed: it requests the
// redirect URI with `parameters` (state taken from the URL unless given) and gives the reply.
std::optional<QByteArray> followRedirect(const QUrl& authorizationURL,
                                         QMap<QString, QString> parameters);

} // namespace orvel::testsupport
