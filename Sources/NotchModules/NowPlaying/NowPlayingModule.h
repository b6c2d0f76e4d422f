#pragma once

#include "NotchKit/NotchModule.h"
#include "NotchModules/CoalescedPasses.h"
#include "NotchModules/NowPlaying/NowPlayingBridge.h"
#include "NotchModules/NowPlaying/NowPlayingViews.h"
#include "OrvelBase/BackgroundRunner.h"
#include "OrvelBase/Date.h"
#include "OrvelBase/Scheduler.h"

#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class AudioDevices;
class NowPlayingArtworkDownloader;
class NowPlayingArtworkTransfer;

// What the module needs of the system. Every function but `playerChanges` and `runDetached` may
// block, and runs only through `runDetached`, never on the interface thread.
struct NowPlayingServices {
    // The players present, in asking order.
    std::function<QList<NowPlayingPlayer>()> runningPlayers;
    std::function<NowPlayingReading(const QList<NowPlayingPlayer>&)> probe;
    std::function<std::optional<NowPlayingArtworkSource>(const NowPlayingTrack&)> artworkProbe;
    std::function<void(const NowPlayingPlayer&, MediaPlayerCommand)> command;
    // The name of the default sound output.
    std::function<std::optional<QString>()> outputDevice;
    // Called on the interface thread whenever a player appears, vanishes or changes.
    std::function<std::unique_ptr<MediaPlayerChangeListener>(std::function<void()>)> playerChanges;
    // Runs blocking work on another thread; the process's pool when empty.
    BackgroundExecutor runDetached;

    // `players` through the bridge, and the default output of `sound`; both outlive the
    // services.
    [[nodiscard]] static NowPlayingServices system(MediaPlayers& players, AudioDevices& sound);
};

// The notch module "nowplaying": what the media players play. While active it reads the players
// at once whenever one of them changes, and every five seconds while its row or its pane is on
// screen (a player announces its track and its state, but not how far it has played). A reading
// pass runs off the interface thread and is applied here, one at a time: changes that come while
// a pass is under way cost one more pass after it, however many they are. It keeps the position
// with the moment it was read so that views can run the position on between readings, loads
// each track's cover once, and keeps the name of the sound output. It starts switched off.
class NowPlayingModule : public NotchModule {
    Q_OBJECT

public:
    using Player = NowPlayingPlayer;
    using Track = NowPlayingTrack;

    static constexpr double paneWidth = 1060;
    static constexpr double paneHeight = 280;
    static constexpr TimeInterval eventDuration = 3;
    static constexpr TimeInterval defaultPollInterval = 5;
    // Covers are kept at most this large on their longer side.
    static constexpr int artworkMaximumSide = 512;

    // Empty `clock` reads the system clock.
    NowPlayingModule(NowPlayingServices services, Scheduler& scheduler,
                     std::function<Date()> clock = {}, QObject* parent = nullptr);
    ~NowPlayingModule() override;

    // MARK: NotchModule
    [[nodiscard]] QString id() const override;
    [[nodiscard]] QString displayName() const override { return m_displayName; }
    void activate() override;
    void deactivate() override;
    [[nodiscard]] QWidget* glyphView(QWidget* parent) override;
    [[nodiscard]] QWidget* eventView(QWidget* parent) override;
    [[nodiscard]] QWidget* expandedView(QWidget* parent) override;
    [[nodiscard]] QWidget* focusedView(QWidget* parent) override;
    [[nodiscard]] double expandedMaxWidth() const override { return 250; }
    [[nodiscard]] int expandedOrder() const override { return 10; }
    [[nodiscard]] std::optional<QSizeF> focusedSize() const override {
        return QSizeF(paneWidth, paneHeight);
    }
    [[nodiscard]] std::optional<NotchToolDescriptor> toolDescriptor() const override;
    [[nodiscard]] QString toolMeta() const override;
    void activateTool(NotchController& controller) override;

    // MARK: observed state (every change sends changed())
    [[nodiscard]] const std::optional<Track>& track() const { return m_track; }
    [[nodiscard]] bool isPlaying() const { return m_isPlaying; }
    [[nodiscard]] std::optional<double> position() const { return m_position; }
    [[nodiscard]] std::optional<double> duration() const { return m_duration; }
    [[nodiscard]] std::optional<Date> positionReadAt() const { return m_positionReadAt; }
    [[nodiscard]] const std::optional<QString>& outputDevice() const { return m_outputDevice; }
    [[nodiscard]] bool isBlockedByPermission() const { return m_isBlockedByPermission; }
    [[nodiscard]] const QImage& artwork() const { return m_artwork; }
    [[nodiscard]] TimeInterval pollInterval() const { return m_pollInterval; }
    void setPollInterval(TimeInterval interval) { m_pollInterval = interval; }
    [[nodiscard]] bool isActive() const { return m_isActive; }

    // Keeps the players polled while it lives: the expanded row and the pane hold one while they
    // are on screen. The first hold reads at once, the last one's end stops the polling.
    class PollingHold final {
    public:
        explicit PollingHold(NowPlayingModule& module);
        ~PollingHold();
        PollingHold(const PollingHold&) = delete;
        PollingHold& operator=(const PollingHold&) = delete;

    private:
        QPointer<NowPlayingModule> m_module;
    };
    [[nodiscard]] std::unique_ptr<PollingHold> holdPolling();
    // True while a poll waits for its time.
    [[nodiscard]] bool isPolling() const { return m_pollTask.isPending(); }

    // The last read position run on by the time since it was read, stopped at the duration.
    [[nodiscard]] std::optional<double> interpolatedPosition(Date at) const;
    [[nodiscard]] Date now() const { return m_clock(); }
    // What the views show, read now.
    [[nodiscard]] NowPlayingSnapshot snapshot() const;

    // Send the command to the shown track's player; nothing without a track.
    void previousTrack();
    void togglePlayback();
    void nextTrack();
    // What the views do to the players.
    [[nodiscard]] NowPlayingActions actions();

    // Where covers on the web come from; when not set, the network module's, opened at the
    // first such cover (LazyNowPlayingArtworkDownloader).
    void setArtworkDownloader(std::unique_ptr<NowPlayingArtworkDownloader> downloader);

private:
    struct PassResult {
        NowPlayingReading reading;
        std::optional<QString> outputDevice;
    };

    void observePlayerChanges();
    void stopObservingPlayerChanges();
    void schedulePoll(TimeInterval delay);
    void refresh();
    void startPass();
    void holdsChanged(int delta);
    void apply(const PassResult& result);
    void fetchArtwork(const Track& track);
    void cancelArtwork();
    void setArtwork(const QImage& image, std::uint64_t generation);
    void emitTrackChange();
    void control(MediaPlayerCommand command);
    void writeTrack(const std::optional<Track>& track, bool isPlaying);

    NowPlayingServices m_services;
    Scheduler& m_scheduler;
    std::function<Date()> m_clock;
    QString m_displayName;

    std::optional<Track> m_track;
    bool m_isPlaying = false;
    std::optional<double> m_position;
    std::optional<double> m_duration;
    std::optional<Date> m_positionReadAt;
    std::optional<QString> m_outputDevice;
    bool m_isBlockedByPermission = false;
    QImage m_artwork;
    TimeInterval m_pollInterval = defaultPollInterval;

    std::optional<Track> m_lastTrack;
    bool m_isActive = false;
    // Bumped by every activation and deactivation: a pass or cover of an earlier activation is
    // dropped when it completes.
    std::uint64_t m_activation = 0;
    // Passes are numbered as they start; one that completes after a later one was applied is
    // stale and dropped.
    std::uint64_t m_passesStarted = 0;
    std::uint64_t m_passApplied = 0;
    std::uint64_t m_artworkGeneration = 0;
    TaskHandle m_pollTask;
    CoalescedPasses m_passes;
    // Views on screen that show what only polling keeps current.
    int m_pollingHolds = 0;
    TaskHandle m_eventClear;
    std::unique_ptr<MediaPlayerChangeListener> m_changeObserver;
    // The download goes before the downloader that made it.
    std::unique_ptr<NowPlayingArtworkDownloader> m_downloader;
    std::unique_ptr<NowPlayingArtworkTransfer> m_download;
    // Reads, probes and decodes off the interface thread; nothing reaches a module that is gone.
    BackgroundRunner m_background;
};

// True exactly when the two tracks differ and there is a current one.
[[nodiscard]] bool shouldFetchArtwork(const std::optional<NowPlayingTrack>& previous,
                                      const std::optional<NowPlayingTrack>& current);

// Decodes a cover, made no larger than `maximumSide` on its longer side; null when the bytes are
// no image. Runs on any thread.
[[nodiscard]] QImage decodeNowPlayingArtwork(const QByteArray& bytes, int maximumSide);

} // namespace orvel
