/*
 * Puts off making the real downloader until a download is asked for, then forwards to it.
 * fromModule() supplies the function that looks up the network module's entry and calls it;
 * m_downloader holds the outcome. When there is no downloader, an UnstartedTransfer takes the
 * place of the real transfer, so the caller handles both cases alike.
 */
#include "NotchModules/NowPlaying/NowPlayingArtworkDownloader.h"

#include "OrvelBase/InterfaceThread.h"
#include "OrvelBase/NetworkModule.h"
#include "OrvelBase/Scheduler.h"

namespace orvel {

namespace {

// The module's entry (NetworkModule::artworkDownloaderEntry): a new downloader with a network
// access of its own, owned by the caller.
using Entry = NowPlayingArtworkDownloader* (*)(Scheduler&);

// A download that could not start: its empty answer waits for its turn on the interface thread,
// and goes with the handle.
class UnstartedTransfer final : public NowPlayingArtworkTransfer {
public:
    // Answering directly would call done before the caller holds the transfer, leaving it no way
    // to cancel.
    UnstartedTransfer(Scheduler& scheduler, NowPlayingArtworkDownloader::Done done)
        : m_answer(scheduler.after(0, [done = std::move(done)] { done(std::nullopt); })) {}

private:
    TaskHandle m_answer;
};

} // namespace

LazyNowPlayingArtworkDownloader::LazyNowPlayingArtworkDownloader(Scheduler& scheduler, Make make)
    : m_scheduler(scheduler)
    , m_downloader(std::move(make)) {
    assertInterfaceThread();
}

LazyNowPlayingArtworkDownloader::~LazyNowPlayingArtworkDownloader() = default;

std::unique_ptr<LazyNowPlayingArtworkDownloader>
LazyNowPlayingArtworkDownloader::fromModule(Scheduler& scheduler, const QStringList& folders) {
    assertInterfaceThread();
    // The function runs later than this call, so it copies the folders but refers to the
    // scheduler, which must outlive it.
    return std::make_unique<LazyNowPlayingArtworkDownloader>(
        scheduler,
        [&scheduler,
         folders]() -> std::expected<std::unique_ptr<NowPlayingArtworkDownloader>, QString> {
            const std::expected<void*, QString> found =
                NetworkModule::entry(NetworkModule::artworkDownloaderEntry, folders);
            if (!found) {
                return std::unexpected(found.error());
            }
            // The compiler can't check this cast: the module's entry must have exactly the
            // signature of Entry. The unique_ptr takes over the returned object.
            return std::unique_ptr<NowPlayingArtworkDownloader>(
                reinterpret_cast<Entry>(*found)(scheduler));
        });
}

std::unique_ptr<LazyNowPlayingArtworkDownloader>
LazyNowPlayingArtworkDownloader::fromModule(Scheduler& scheduler) {
    assertInterfaceThread();
    // The folders are settled here, not at the first download.
    return fromModule(scheduler, LoadableModule::searchFolders());
}

std::unique_ptr<NowPlayingArtworkTransfer>
LazyNowPlayingArtworkDownloader::download(const QUrl& url, Done done) {
    assertInterfaceThread();
    NowPlayingArtworkDownloader* downloader = m_downloader.get();
    if (downloader == nullptr) {
        return std::make_unique<UnstartedTransfer>(m_scheduler, std::move(done));
    }
    return downloader->download(url, std::move(done));
}

} // namespace orvel
