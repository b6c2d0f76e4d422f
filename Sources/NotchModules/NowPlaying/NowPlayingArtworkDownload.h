#pragma once

#include "NotchModules/NowPlaying/NowPlayingArtworkDownloader.h"
#include "OrvelBase/Scheduler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace orvel {

// One download of a cover over http or https. It accepts only a 2xx answer whose body is at most
// the artwork byte limit: a larger body (announced or arriving) ends the transfer at once rather
// than filling memory. Redirects are followed to http or https addresses, never from https down
// to http, at most five times. A transfer that stalls, or drags on too long, is given up. The
// answer comes once, on the interface thread; destroying the download cancels it without one.
// Built into the network module (OrvelBase/NetworkModule.h), with the downloader below.
class NowPlayingArtworkDownload final : public QObject, public NowPlayingArtworkTransfer {
    Q_OBJECT
public:
    // Seconds without a byte before a transfer counts as stalled, and the whole transfer's limit.
    static constexpr TimeInterval stallTimeout = 15;
    static constexpr TimeInterval overallTimeout = 60;
    static constexpr int maximumRedirects = 5;

    using Done = NowPlayingArtworkDownloader::Done;

    NowPlayingArtworkDownload(QNetworkAccessManager& network, Scheduler& scheduler, const QUrl& url,
                              Done done, QObject* parent = nullptr);
    ~NowPlayingArtworkDownload() override;

    [[nodiscard]] bool isFinished() const { return !m_done; }
    // Body bytes taken so far.
    [[nodiscard]] qint64 bytesReceived() const { return m_body.size(); }

private:
    void onRedirected(const QUrl& target);
    void onReadyRead();
    void onFinished();
    void watchForStall();
    void finish(std::optional<QByteArray> body);
    [[nodiscard]] bool answeredOutsideSuccess() const;

    Scheduler& m_scheduler;
    QPointer<QNetworkReply> m_reply;
    Done m_done;
    QByteArray m_body;
    QUrl m_current;
    TaskHandle m_stall;
    TaskHandle m_deadline;
};

// Downloads over a network access of its own, made with it.
class NetworkArtworkDownloader final : public NowPlayingArtworkDownloader {
public:
    explicit NetworkArtworkDownloader(Scheduler& scheduler);
    ~NetworkArtworkDownloader() override;

    [[nodiscard]] std::unique_ptr<NowPlayingArtworkTransfer> download(const QUrl& url,
                                                                      Done done) override;

private:
    Scheduler& m_scheduler;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace orvel
