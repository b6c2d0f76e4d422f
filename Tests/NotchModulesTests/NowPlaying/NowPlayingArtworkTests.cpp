/*
 * Tests the way of a cover from an address to a picture. One group runs real HTTP transfers
 * against a loopback server, with bytes moving on the Qt event loop while the timeouts follow a
 * manual scheduler that the test advances. Another puts a downloader behind the now playing
 * module, and the last test hands bytes straight to the decoder. Answers arrive through a
 * callback, where an empty optional means that there is no cover, and destroying a transfer must
 * keep its callback from running.
 */
#include "NowPlayingTestSupport.h"

#include "NotchModules/NowPlaying/NowPlayingArtworkDownload.h"
#include "NotchModules/NowPlaying/NowPlayingArtworkDownloader.h"
#include "TestSupport/TestSupport.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace orvel;
using namespace orvel::nowplayingtest;
using namespace Qt::StringLiterals;

namespace {

// An HTTP server on the loopback address with one answer per path. An answer is its head and
// body; a stalled answer sends only the head and part of the body and then nothing; a streamed
// answer sends its body in pieces, each once the previous one has left, so a client that hangs
// up stops it.
class LoopbackServer final : public QObject {
public:
    // The tests fill this in braces by position, so the order of the fields matters. When stalls
    // is set it wins over streamedBytes, and a streamedBytes above zero means that body is not
    // sent at all.
    struct Answer {
        QByteArray head;
        QByteArray body;
        bool stalls = false;
        qint64 streamedBytes = 0;
    };

    // No port is given, so the system picks a free one and url() reads it back. Requests are
    // served from socket signals, so nothing is answered until the test lets the event loop turn.
    LoopbackServer() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { onRequest(socket); });
                // Counts a connection closing from either side. The socket is still emitting its
                // signal here, so it is deleted later rather than at once.
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    ++hangUps;
                    socket->deleteLater();
                });
            }
        });
    }

    QUrl url(const QString& path) const {
        return QUrl(u"http://127.0.0.1:%1%2"_s.arg(server.serverPort()).arg(path));
    }
    // The length announced is that of the whole body passed in. A stalled answer therefore
    // promises twice what it sends, and the client knows that more is due.
    static QByteArray ok(const QByteArray& body, const QByteArray& type = "image/png") {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    }

    std::map<QString, Answer> answers;
    // Grows when a piece is handed to the socket, not when the client has read it.
    qint64 streamedSent = 0;
    int hangUps = 0;
    QTcpServer server;

private:
    // A request may come in several reads, so its bytes are gathered per socket until the blank
    // line that ends the head. The path is the second word of the request line: "GET /cover.png
    // HTTP/1.1" gives "/cover.png".
    void onRequest(QTcpSocket* socket) {
        m_requests[socket] += socket->readAll();
        const QByteArray& request = m_requests[socket];
        if (!request.contains("\r\n\r\n")) {
            return;
        }
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        // The name request refers into this entry, so the path has to be copied out before the
        // removal and request must not be used after it.
        m_requests.remove(socket);
        const auto found = answers.find(path);
        if (found == answers.end()) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const Answer& answer = found->second;
        socket->write(answer.head);
        if (answer.stalls) {
            socket->write(answer.body.left(answer.body.size() / 2));
            return;
        }
        if (answer.streamedBytes > 0) {
            // The head leaving the socket sets off the first piece, and each piece leaving sets
            // off the next. For 64 MiB that makes 1024 pieces of 64 KiB. Waiting for an empty
            // write buffer keeps streamedSent close to what has really gone out, which the cut-off
            // test relies on.
            QObject::connect(socket, &QTcpSocket::bytesWritten, this,
                             [this, socket, total = answer.streamedBytes] {
                                 if (socket->bytesToWrite() == 0 && streamedSent < total &&
                                     socket->state() == QAbstractSocket::ConnectedState) {
                                     const QByteArray piece(64 * 1024, 'x');
                                     streamedSent += piece.size();
                                     socket->write(piece);
                                 }
                             });
            return;
        }
        socket->write(answer.body);
    }

    QHash<QTcpSocket*, QByteArray> m_requests;
};

// Holds one download at a time. The download is declared after the network manager and the
// scheduler it is given, so it is destroyed before them.
class ArtworkDownloadTest : public ::testing::Test {
protected:
    // Starts a download and waits until it answered (or until the bound).
    std::optional<std::optional<QByteArray>> download(const QString& path) {
        start(path);
        testsupport::waitUntil([this] { return answer.has_value(); });
        return answer;
    }
    // The old answer is cleared first, or the wait in download() would end at once on the result
    // of the previous case. The assignment destroys the earlier download, but only after the new
    // one has been built.
    void start(const QString& path) {
        answer.reset();
        current = std::make_unique<NowPlayingArtworkDownload>(
            network, scheduler, server.url(path),
            [this](std::optional<QByteArray> body) { answer = std::move(body); });
    }

    LoopbackServer server;
    QNetworkAccessManager network;
    ManualScheduler scheduler;
    std::unique_ptr<NowPlayingArtworkDownload> current;
    // The outer optional tells whether the callback ran, the inner one whether it brought a cover.
    // Empty outside means no answer yet; an empty optional inside means the download ended without
    // a cover.
    std::optional<std::optional<QByteArray>> answer;
};

// Each path is one way for a transfer to end, and a failed one must still answer, with an empty
// optional, rather than stay silent. "/missing" has no entry in the server and so gets its 404.
TEST_F(ArtworkDownloadTest, OnlyASuccessfulAnswerWithinTheLimitGivesACover) {
    const QByteArray cover = pngBytes(Qt::magenta);
    server.answers[u"/cover.png"_s] = {LoopbackServer::ok(cover), cover};
    // The relative Location has to be resolved against the server's address and followed, so this
    // case expects the same bytes as "/cover.png".
    server.answers[u"/moved"_s] = {"HTTP/1.1 302 Found\r\nLocation: /cover.png\r\n"
                                   "Content-Length: 0\r\n\r\n",
                                   {}};
    // A redirect from the web must not lead to a local file, whether or not that file exists.
    server.answers[u"/to-a-file"_s] = {"HTTP/1.1 302 Found\r\nLocation: file:///etc/hostname\r\n"
                                       "Content-Length: 0\r\n\r\n",
                                       {}};
    // The body is a valid image, so only the status can turn it down.
    server.answers[u"/gone-with-an-image"_s] = {
        "HTTP/1.1 410 Gone\r\nContent-Type: image/png\r\nContent-Length: " +
            QByteArray::number(cover.size()) + "\r\n\r\n",
        cover};
    server.answers[u"/empty"_s] = {LoopbackServer::ok({}), {}};
    // 9 * 1024 * 1024 is 9437184 bytes, more than the download accepts. The head announces that
    // length, unlike in the endless case below, where the size shows only as bytes arrive.
    const QByteArray nine(9 * 1024 * 1024, 'x');
    server.answers[u"/nine-megabytes"_s] = {LoopbackServer::ok(nine), nine};

    struct Case {
        const char* path;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"/cover.png", cover},
        {"/moved", cover},
        {"/missing", std::nullopt},
        {"/gone-with-an-image", std::nullopt},
        {"/to-a-file", std::nullopt},
        {"/empty", std::nullopt},
        {"/nine-megabytes", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = download(QString::fromLatin1(c.path));
        ASSERT_TRUE(result.has_value()) << c.path << ": no answer at all";
        EXPECT_EQ(*result, c.expected) << c.path;
    }
}

TEST_F(ArtworkDownloadTest, ABodyGrowingPastTheLimitIsCutOffNotKept) {
    // No length announced: the body just keeps coming.
    server.answers[u"/endless"_s] = {
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n",
        {},
        false,
        qint64(64) * 1024 * 1024};
    // Passing the limit must bring an empty answer, not the part of the body received so far.
    const auto result = download(u"/endless"_s);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(testsupport::waitUntil([this] { return server.hangUps > 0; }))
        << "the transfer is ended, not drained";
    // The server is ready to send 64 MiB. Less than half of that sent shows that the client hung
    // up early, with room left for data already in socket buffers.
    EXPECT_LT(server.streamedSent, qint64(32) * 1024 * 1024);
}

// The scheduler stands still while the first half arrives, so the quiet time is used up only by
// the two steps below. One step short of stallTimeout there is no answer yet, and the last step
// brings the empty one.
TEST_F(ArtworkDownloadTest, AStalledBodyIsGivenUpAfterItsQuietTime) {
    const QByteArray cover = pngBytes(Qt::cyan);
    server.answers[u"/stalled"_s] = {LoopbackServer::ok(cover), cover, true};
    start(u"/stalled"_s);
    ASSERT_TRUE(testsupport::waitUntil([this] { return current->bytesReceived() > 0; }))
        << "the head and half the body arrive, then nothing";
    EXPECT_FALSE(answer.has_value());
    scheduler.advance(NowPlayingArtworkDownload::stallTimeout - 1);
    EXPECT_FALSE(answer.has_value());
    scheduler.advance(1);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
    // Giving up must also close the connection, which the server sees as a hang-up.
    EXPECT_TRUE(testsupport::waitUntil([this] { return server.hangUps > 0; }));
}

TEST_F(ArtworkDownloadTest, CancellingByDestroyingAnswersNothing) {
    const QByteArray cover = pngBytes(Qt::cyan);
    server.answers[u"/stalled"_s] = {LoopbackServer::ok(cover), cover, true};
    start(u"/stalled"_s);
    current.reset();
    // Moves time to the overall limit, so a timer left behind by the destroyed download would fire
    // here and fill in the answer.
    scheduler.advance(NowPlayingArtworkDownload::overallTimeout);
    EXPECT_FALSE(answer.has_value());
}

// Through the network module, opened from the build tree at the first download.
TEST(NowPlayingArtworkFromTheWeb, TheModuleShowsADownloadedCover) {
    LoopbackServer server;
    const QByteArray cover = pngBytes(Qt::yellow);
    server.answers[u"/c.png"_s] = {LoopbackServer::ok(cover), cover};
    ModuleRig rig;
    rig.players.setPlayer(spotify,
                          playingState(u"Gece"_s, u"Ada"_s, server.url(u"/c.png"_s).toString()));
    rig.module->activate();
    rig.settle();
    // The track is shown before its cover has arrived; a slow download must not hold it back.
    ASSERT_TRUE(rig.module->track());
    // The download runs on the event loop; its decoding is work held for the test.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rig.work.pending() > 0; }));
    // The bytes are here but not yet decoded. This second settling runs the held decoding and
    // brings the picture into the module.
    rig.settle();
    EXPECT_EQ(rig.module->artwork().pixelColor(2, 2), QColor(Qt::yellow));
}

// Records the addresses asked for and keeps their answers for the test to give.
class HeldDownloader final : public NowPlayingArtworkDownloader {
public:
    // The transfer returned has no link to the stored callback, so dropping it cancels nothing
    // here. The test decides when to call the callback.
    std::unique_ptr<NowPlayingArtworkTransfer> download(const QUrl& url, Done done) override {
        urls.append(url);
        answers.push_back(std::move(done));
        return std::make_unique<NowPlayingArtworkTransfer>();
    }
    QList<QUrl> urls;
    std::vector<Done> answers;
};

TEST(NowPlayingArtworkFromTheWeb, TheDownloaderIsMadeOnlyForTheFirstCoverOnTheWeb) {
    ModuleRig rig;
    int made = 0;
    // Only watches the downloader. Ownership passes to the lazy downloader when the factory
    // returns, and the pointer stays null until then.
    HeldDownloader* downloader = nullptr;
    rig.module->setArtworkDownloader(std::make_unique<LazyNowPlayingArtworkDownloader>(
        rig.scheduler,
        [&]() -> std::expected<std::unique_ptr<NowPlayingArtworkDownloader>, QString> {
            ++made;
            auto held = std::make_unique<HeldDownloader>();
            downloader = held.get();
            return held;
        }));
    rig.players.setPlayer(spotify, playingState(u"Gece"_s, u"Ada"_s, rig.cover(Qt::red)));
    rig.module->activate();
    rig.settle();
    EXPECT_EQ(rig.module->artwork().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(made, 0) << "a cover in a file needs no network";

    const QUrl web(u"https://covers.example/s.png"_s);
    rig.players.setPlayer(spotify, playingState(u"Sabah"_s, u"Ada"_s, web.toString()));
    rig.settle();
    EXPECT_EQ(made, 1);
    ASSERT_NE(downloader, nullptr);
    EXPECT_EQ(downloader->urls, QList<QUrl>{web});
    // Plays the part of the finished transfer; the module still has to decode these bytes, hence
    // the settling that follows.
    downloader->answers.front()(pngBytes(Qt::green));
    rig.settle();
    EXPECT_EQ(rig.module->artwork().pixelColor(1, 1), QColor(Qt::green));
}

// The folder holds no module to load, so each download fails. That failure is reported through the
// scheduler, because a callback run inside download() would reach the caller before it holds the
// transfer.
TEST(NowPlayingArtworkFromTheWeb, WithoutTheModuleADownloadAnswersNoneLaterUnlessCancelled) {
    ManualScheduler scheduler;
    const QTemporaryDir empty;
    const auto downloader = LazyNowPlayingArtworkDownloader::fromModule(scheduler, {empty.path()});
    std::optional<std::optional<QByteArray>> answer;
    auto transfer = downloader->download(QUrl(u"https://covers.example/a.png"_s),
                                         [&](std::optional<QByteArray> body) { answer = body; });
    EXPECT_FALSE(answer) << "answers later than the call";
    scheduler.advance(0);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);

    answer.reset();
    transfer = downloader->download(QUrl(u"https://covers.example/b.png"_s),
                                    [&](std::optional<QByteArray> body) { answer = body; });
    // The failure is already queued at this point, so dropping the transfer has to stop the queued
    // answer as well.
    transfer.reset();
    scheduler.advance(0);
    EXPECT_FALSE(answer) << "a cancelled download answers nothing";
}

TEST(NowPlayingArtworkFromTheWeb, WithoutTheModuleTheTrackShowsWithoutACover) {
    ModuleRig rig;
    const QTemporaryDir empty;
    rig.module->setArtworkDownloader(
        LazyNowPlayingArtworkDownloader::fromModule(rig.scheduler, {empty.path()}));
    rig.players.setPlayer(spotify,
                          playingState(u"Gece"_s, u"Ada"_s, u"https://covers.example/c.png"_s));
    rig.module->activate();
    rig.settle();
    // Delivers the queued empty answer, and the settling after it lets the module act on it.
    // Without this step the test would only see a cover that is still awaited.
    rig.scheduler.advance(0);
    rig.settle();
    ASSERT_TRUE(rig.module->track());
    EXPECT_TRUE(rig.module->artwork().isNull());
}

// The limit applies to the longer side and the shape is kept: 2000 by 1000 with a limit of 512
// becomes 512 by 256. Bytes that are no image, and no bytes at all, give a null image.
TEST(NowPlayingArtworkDecoding, LargeCoversAreKeptSmallAndNonImagesAreNone) {
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    big.save(&buffer, "PNG");
    const QImage decoded = decodeNowPlayingArtwork(bytes, 512);
    EXPECT_EQ(decoded.size(), QSize(512, 256));
    EXPECT_TRUE(decodeNowPlayingArtwork("not an image", 512).isNull());
    EXPECT_TRUE(decodeNowPlayingArtwork({}, 512).isNull());
}

} // namespace
