#pragma once

#include "CalendarProviders/RedirectListener.h"
#include "CalendarProviders/RedirectWait.h"
#include "OrvelBase/Scheduler.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QTcpServer;
class QTcpSocket;

namespace orvel {

// A one-shot HTTP listener on 127.0.0.1 at a port the system picks. It reads only the request line
// of each connection (at most `maximumRequestLineSize` bytes before its CR LF), answers the browser
// with a short page, records the query of the first GET of `expectedPath` that carries the
// expected state and then closes. Everything else (other paths, a request without that state,
// before `expectState` too) gets a 404 page and the listener keeps running. An error in the
// redirect ("error", "error_description") ends the wait with `userCancelled` for "access_denied"
// and `server` with the description otherwise. A connection that has not sent its request line
// within `readDeadline` is closed, and at most `maximumConnections` are held at once: a newcomer
// beyond them takes the place of the oldest connection that has sent nothing (else of the oldest
// with part of a line), so that the browser always gets in. Built into the
// network module (OrvelBase/NetworkModule.h); sign-ins reach it through a LazyRedirectListener.
class LoopbackRedirectListener final : public QObject, public RedirectListener {
    Q_OBJECT

public:
    static constexpr qsizetype maximumRequestLineSize = 16384;
    static constexpr TimeInterval readDeadline = 10;
    static constexpr int maximumConnections = 16;

    LoopbackRedirectListener(QString expectedPath, Scheduler& scheduler, QObject* parent = nullptr);
    ~LoopbackRedirectListener() override;

    void start(StartCompletion completion) override;
    void waitForCallback(CallbackCompletion completion) override;
    void stop() override;
    void expectState(const QString& state) override;

    // Whether the listener still accepts connections.
    [[nodiscard]] bool isListening() const;

    // The pages the browser shows.
    [[nodiscard]] static QByteArray successPage();
    [[nodiscard]] static QByteArray failurePage(const QString& detail);
    [[nodiscard]] static QByteArray notFoundPage();

private:
    void accept();
    [[nodiscard]] int openConnections() const;
    [[nodiscard]] QTcpSocket* connectionToDrop(const QTcpSocket* newcomer) const;
    void consume(QTcpSocket* connection);
    void respond(QTcpSocket* connection, const char* status, const QByteArray& page);
    void close();

    QString m_expectedPath;
    Scheduler& m_scheduler;
    QTcpServer* m_server = nullptr;
    std::optional<QString> m_expectedState;
    std::optional<std::uint16_t> m_boundPort;
    quint64 m_accepted = 0;
    RedirectWait m_wait;
};

} // namespace orvel
