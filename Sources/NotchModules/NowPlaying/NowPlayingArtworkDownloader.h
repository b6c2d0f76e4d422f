#pragma once

#include "OrvelBase/LoadableModule.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class Scheduler;

// A cover download under way; destroying it cancels it without an answer.
class NowPlayingArtworkTransfer {
public:
    virtual ~NowPlayingArtworkTransfer() = default;
};

// Where the now-playing module gets its covers from the web: the one thing it needs of the
// network, so that it holds no network access of its own. Answers come once each, later on the
// interface thread: the cover's bytes, or none when there is no cover to be had.
class NowPlayingArtworkDownloader {
public:
    using Done = std::function<void(std::optional<QByteArray> body)>;

    virtual ~NowPlayingArtworkDownloader() = default;
    [[nodiscard]] virtual std::unique_ptr<NowPlayingArtworkTransfer> download(const QUrl& url,
                                                                              Done done) = 0;
};

// A downloader made at its first download rather than up front: the one over the network
// (NowPlayingArtworkDownload) lives in the network module (OrvelBase/NetworkModule.h), which is
// opened only then. When it cannot be made (the module or a library it needs missing), every
// download answers none, later, through `scheduler`. Used on the interface thread only.
class LazyNowPlayingArtworkDownloader final : public NowPlayingArtworkDownloader {
public:
    // The downloader, or why there is none.
    using Make = MadeOnFirstUse<NowPlayingArtworkDownloader>::Make;

    LazyNowPlayingArtworkDownloader(Scheduler& scheduler, Make make);
    ~LazyNowPlayingArtworkDownloader() override;
    LazyNowPlayingArtworkDownloader(const LazyNowPlayingArtworkDownloader&) = delete;
    LazyNowPlayingArtworkDownloader& operator=(const LazyNowPlayingArtworkDownloader&) = delete;

    // The network module's downloader, the module looked for in `folders`.
    [[nodiscard]] static std::unique_ptr<LazyNowPlayingArtworkDownloader>
    fromModule(Scheduler& scheduler, const QStringList& folders);
    [[nodiscard]] static std::unique_ptr<LazyNowPlayingArtworkDownloader>
    fromModule(Scheduler& scheduler);

    // Whether the first download has come (and `make` has run).
    [[nodiscard]] bool isMade() const { return m_downloader.hasRun(); }

    [[nodiscard]] std::unique_ptr<NowPlayingArtworkTransfer> download(const QUrl& url,
                                                                      Done done) override;

private:
    Scheduler& m_scheduler;
    MadeOnFirstUse<NowPlayingArtworkDownloader> m_downloader;
};

} // namespace orvel
