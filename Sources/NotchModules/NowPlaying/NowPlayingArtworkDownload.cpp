/*
 * Fetches one cover over the network and answers with its bytes or with none. The constructor
 * starts the request and two timers; the reply's signals then lead through the redirect, header
 * and body checks. Success, refusal, error and timeout all meet in finish(), which stops the
 * timers, lets go of the reply and answers. A set m_done means that the answer is still owed, so
 * the handlers test it before they go on.
 */
#include "NotchModules/NowPlaying/NowPlayingArtworkDownload.h"

#include "NotchModules/NowPlaying/NowPlayingBridge.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace orvel {

namespace {

bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

NowPlayingArtworkDownload::NowPlayingArtworkDownload(QNetworkAccessManager& network,
                                                     Scheduler& scheduler, const QUrl& url,
                                                     Done done, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_done(std::move(done))
    , m_current(url) {
    QNetworkRequest request(url);
    // With this policy a redirect waits until redirectAllowed is emitted, which lets
    // onRedirected() judge each target before it is contacted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maximumRedirects);
    m_reply = network.get(request);
    // The body is taken as it arrives and counted; nothing piles up inside the reply.
    m_reply->setReadBufferSize(64 * 1024);
    connect(m_reply, &QNetworkReply::redirected, this, &NowPlayingArtworkDownload::onRedirected);
    connect(m_reply, &QNetworkReply::readyRead, this, &NowPlayingArtworkDownload::onReadyRead);
    // The headers go through the same checks as the body, so a bad status or too large an
    // announced length ends the transfer before body data has to arrive.
    connect(m_reply, &QNetworkReply::metaDataChanged, this,
            &NowPlayingArtworkDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &NowPlayingArtworkDownload::onFinished);
    watchForStall();
    // Set once and not renewed, unlike the stall timer, so a slow but steady trickle of bytes
    // still ends.
    m_deadline = m_scheduler.after(overallTimeout, [this] { finish(std::nullopt); });
}

NowPlayingArtworkDownload::~NowPlayingArtworkDownload() {
    m_done = nullptr;
    if (m_reply) {
        // Disconnected before the abort, which emits finished and would otherwise call back into
        // an object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void NowPlayingArtworkDownload::onRedirected(const QUrl& target) {
    // Compared with the latest hop, not the first address: http to https to http is refused at its
    // second step, while http to http passes.
    const bool downgrades =
        m_current.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
    if (!isWebScheme(target) || downgrades) {
        finish(std::nullopt);
        return;
    }
    m_current = target;
    m_body.clear();
    watchForStall();
    emit m_reply->redirectAllowed();
}

bool NowPlayingArtworkDownload::answeredOutsideSuccess() const {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status has come yet, so there is nothing to refuse.
    if (!status.isValid()) {
        return false;
    }
    const int code = status.toInt();
    // A redirect's own answer comes before the redirected signal; it is not the final answer.
    return !(code >= 200 && code < 300) && !(code >= 300 && code < 400);
}

void NowPlayingArtworkDownload::onReadyRead() {
    if (!m_reply || !m_done) {
        return;
    }
    watchForStall();
    if (answeredOutsideSuccess()) {
        finish(std::nullopt);
        return;
    }
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > nowPlayingArtworkByteLimit) {
        finish(std::nullopt);
        return;
    }
    m_body += m_reply->readAll();
    // Counted as well, because the announced length may be absent or wrong. A body of exactly the
    // limit passes.
    if (m_body.size() > nowPlayingArtworkByteLimit) {
        finish(std::nullopt);
    }
}

void NowPlayingArtworkDownload::onFinished() {
    if (!m_reply || !m_done) {
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        finish(std::nullopt);
        return;
    }
    // Takes what is still in the reply's buffer. This may itself call finish(), hence the second
    // look at m_done.
    onReadyRead();
    if (!m_done) {
        return;
    }
    // Stricter than answeredOutsideSuccess(): a redirect status is no success here, and a missing
    // status becomes 0 and fails too.
    const int code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code < 200 || code >= 300 || m_body.isEmpty()) {
        finish(std::nullopt);
        return;
    }
    finish(std::move(m_body));
}

void NowPlayingArtworkDownload::watchForStall() {
    m_stall = m_scheduler.after(stallTimeout, [this] { finish(std::nullopt); });
}

void NowPlayingArtworkDownload::finish(std::optional<QByteArray> body) {
    if (!m_done) {
        return;
    }
    m_stall.cancel();
    m_deadline.cancel();
    if (m_reply) {
        // The abort emits finished, which would re-enter finish() through onFinished() while
        // m_done is still set.
        m_reply->disconnect(this);
        if (m_reply->isRunning()) {
            m_reply->abort();
        }
        // Deleted later because this may be running inside one of the reply's own signals.
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_body.clear();
    // Taken first: the answer may destroy this download.
    const Done done = std::move(m_done);
    // A moved-from function need not be empty, so it is cleared explicitly; isFinished() is then
    // true before the answer runs.
    m_done = nullptr;
    done(std::move(body));
}

NetworkArtworkDownloader::NetworkArtworkDownloader(Scheduler& scheduler)
    : m_scheduler(scheduler)
    , m_network(std::make_unique<QNetworkAccessManager>()) {}

NetworkArtworkDownloader::~NetworkArtworkDownloader() = default;

std::unique_ptr<NowPlayingArtworkTransfer> NetworkArtworkDownloader::download(const QUrl& url,
                                                                              Done done) {
    // The downloads share one network access, which owns their replies. If it goes first, m_reply
    // turns null.
    return std::make_unique<NowPlayingArtworkDownload>(*m_network, m_scheduler, url,
                                                       std::move(done));
}

} // namespace orvel
